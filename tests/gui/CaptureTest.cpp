// The mouse capture taken from a widget in the middle of a press, as a
// message box, another window or the system does it: the press ends there,
// repeats stop, and the capture count starts again, so that later presses
// give their capture back.
#include <gtest/gtest.h>

#include "TextWidgetSupport.h"
#include "gui/KwButton.h"
#include "gui/KwCheckBox.h"
#include "gui/KwComboBox.h"
#include "gui/KwListBox.h"
#include "gui/KwScrollBar.h"
#include "gui/KwTextView.h"

using namespace texttest;

namespace {

// Two ways the capture leaves a widget without its release: a plain window
// of the test (not the toolkit's) claims it, or it is released from outside.
enum Taker { OTHER_WINDOW, RELEASED_OUTSIDE };
const Taker TAKERS[] = {OTHER_WINDOW, RELEASED_OUTSIDE};
const char* TakerName(Taker t) { return t == OTHER_WINDOW ? "another window" : "released outside"; }

class CaptureTaker {
public:
    CaptureTaker()
    {
        other = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    }
    ~CaptureTaker()
    {
        GiveBack();
        DestroyWindow(other);
    }
    void Take(Taker how)
    {
        if (how == OTHER_WINDOW)
            SetCapture(other);
        else
            ReleaseCapture();
        Pump(30);
    }
    void GiveBack()
    {
        if (GetCapture() == other)
            ReleaseCapture();
    }
    HWND other;
};

} // namespace

// Catches a button that still clicks on a release after its press lost the
// capture, and a count left at the lost capture, so that the next button
// keeps the capture after its release (later clicks in the window are lost).
TEST(LostCapture, ButtonPressEndsWithoutClickAndTheCountStartsAgain)
{
    for (Taker how : TAKERS) {
        Desk desk(300, 120);
        KwButton* held = new KwButton;
        KwButton* next = new KwButton;
        desk.Add(held, 20, 20, 100, 30);
        desk.Add(next, 160, 20, 100, 30);
        ActionRecorder clicks;
        desk.window->AddActionListener(&clicks);
        desk.Show();
        CaptureTaker taker;
        MoveTo(WindowOf(held), 50, 15);
        PressLeft();
        ASSERT_EQ(GetCapture(), WindowOf(held)) << TakerName(how);
        taker.Take(how);
        EXPECT_EQ(ImplKwComponent::captureCount, 0) << TakerName(how);
        ReleaseLeft();
        taker.GiveBack();
        Pump(50);
        EXPECT_EQ(clicks.Count(EVENT_BUTTON_CLICKED), 0) << TakerName(how) << ": the lost press clicked";

        ClickAt(WindowOf(next), 50, 15);
        Pump(50);
        EXPECT_EQ(clicks.Count(EVENT_BUTTON_CLICKED), 1) << TakerName(how);
        EXPECT_EQ(GetCapture(), (HWND)nullptr) << TakerName(how) << ": the next button kept the capture";
        EXPECT_EQ(ImplKwComponent::captureCount, 0) << TakerName(how);
        desk.window->RemoveActionListener(&clicks);
    }
}

// Catches a held arrow or track that goes on stepping after the capture was
// taken from it, and an arrow still drawn pressed.
TEST(LostCapture, ScrollBarRepeatStops)
{
    static const struct {
        const char* part;
        int x; // where the press lands on the 200 x 18 bar
    } rows[] = {
        {"increase arrow", 190},
        {"track", 100},
    };
    for (const auto& row : rows) {
        for (Taker how : TAKERS) {
            Desk desk(260, 80);
            KwScrollBar* bar = new KwScrollBar(SCROLLBAR_HORIZONTAL);
            desk.Add(bar, 20, 20, 200, 18, false);
            desk.Show();
            CaptureTaker taker;
            MoveTo(WindowOf(bar), row.x, 9);
            PressLeft();
            Pump(250);
            int before = bar->GetValue();
            EXPECT_GT(before, 0) << row.part << ", " << TakerName(how) << ": no repeat to stop";
            taker.Take(how);
            int taken = bar->GetValue();
            Pump(400);
            EXPECT_EQ(bar->GetValue(), taken) << row.part << ", " << TakerName(how) << ": still repeating";
            KwArrowButton* arrow = bar->GetIncreaseButton();
            Shot face(WindowOf(arrow));
            EXPECT_NE(face.At(0, 0), Rgb(130, 130, 132)) << row.part << ", " << TakerName(how)
                                                         << ": the arrow still looks pressed";
            arrow->Release();
            ReleaseLeft();
            taker.GiveBack();
        }
    }
}

// Catches a check box still drawn pressed, and a list or text view that goes
// on following the pointer with no button held, after the capture was taken
// from their press.
TEST(LostCapture, PressedLookAndDragsEnd)
{
    for (Taker how : TAKERS) {
        Desk desk(420, 200);
        KwCheckBox* box = new KwCheckBox(KwString("check"));
        KwListBox* list = new KwListBox;
        for (int i = 0; i < 6; ++i) {
            KwString text;
            text.Format("item %d", i);
            list->AddItem(text);
        }
        KwTextView* view = new KwTextView;
        view->AppendText("first row of text\r\nsecond row of text\r\nthird row of text");
        desk.Add(box, 10, 10, 100, 20, false); // grey while pressed, on white
        desk.Add(list, 10, 40, 150, 140);
        desk.Add(view, 200, 40, 200, 140);
        desk.Show();
        CaptureTaker taker;
        const char* name = TakerName(how);

        // The box's interior turns grey while it is pressed.
        MoveTo(WindowOf(box), 6, 10);
        PressLeft();
        EXPECT_NE(Shot(WindowOf(box)).At(6, 9), WHITE) << name << ": no pressed look to end";
        taker.Take(how);
        EXPECT_EQ(Shot(WindowOf(box)).At(6, 9), WHITE) << name << ": still drawn pressed";
        ReleaseLeft();
        taker.GiveBack();

        int pitch = list->GetTextHeight() + 1;
        MoveTo(WindowOf(list), 40, 2 + pitch / 2);
        PressLeft();
        taker.Take(how);
        ReleaseLeft();
        taker.GiveBack();
        MoveTo(WindowOf(list), 40, 2 + 4 * pitch + pitch / 2);
        Pump(30);
        EXPECT_EQ(list->GetSelectedIndex(), 0) << name << ": the list follows a button no longer held";

        int lh = view->GetTextHeight();
        MoveTo(WindowOf(view), 10, 3 + lh / 2);
        PressLeft();
        taker.Take(how);
        ReleaseLeft();
        taker.GiveBack();
        MoveTo(WindowOf(view), 120, 3 + 2 * (lh + 1) + lh / 2);
        Pump(30);
        EXPECT_EQ(view->GetSelectionEnd().row, 0) << name << ": the selection follows a button no longer held";
    }
}

// Catches the drop-down list's lost drag reporting a release to a bar arrow
// that the pointer had left (leaving reported it), and a held arrow of the
// list that goes on stepping after the list lost the capture.
TEST(LostCapture, DropDownListArrowReportsItsReleaseOnce)
{
    const std::vector<int> once = {EVENT_ARROW_PRESSED, EVENT_ARROW_RELEASED};
    for (bool leaves : {false, true}) {
        for (Taker how : TAKERS) {
            const std::string name = std::string(leaves ? "pointer left the arrow, " : "") + TakerName(how);
            Desk desk(300, 200, 0);
            KwComboBox* combo = new KwComboBox;
            combo->SetBounds(10, 20, 100, 22, 0);
            combo->SetEditable(0);
            desk.window->Add(combo);
            combo->SetVisibleRows(4);
            for (int i = 0; i < 40; ++i) {
                KwString text;
                text.Format("item %d", i);
                combo->AddItem(text);
            }
            desk.Show();
            KwComboBoxListBox* list = combo->GetListBox();
            KwScrollBar* bar = list->GetVerticalScrollBar();
            KwArrowButton* down = bar->GetIncreaseButton();
            ActionRecorder edges;
            down->AddActionListener(&edges);
            CaptureTaker taker;
            Pump(600);
            ClickAt(WindowOf(combo), 89, 11);
            ASSERT_TRUE(list->HasMouseCapture()) << name;

            KwSize s = list->GetSize();
            MoveTo(WindowOf(list), s.width - 10, s.height - 10);
            PressLeft();
            Pump(250);
            EXPECT_GT(bar->GetValue(), 0) << name << ": the arrow did not step";
            if (leaves)
                MoveTo(WindowOf(list), 30, 10);
            taker.Take(how);
            EXPECT_EQ(edges.Codes(), once) << name;
            int taken = bar->GetValue();
            Pump(400);
            EXPECT_EQ(bar->GetValue(), taken) << name << ": still stepping";
            // Released away from the list's parts, which only the list feeds.
            MoveTo(desk.Window(), 250, 180);
            ReleaseLeft();
            taker.GiveBack();
            down->RemoveActionListener(&edges);
            down->Release();
            bar->Release();
            list->Release();
        }
    }
}
