// The combo box's open, choose and escape cycle under real input, with the
// mouse capture handed from the arrow to the pop-up list, the choice shown
// on opening, and what is reported to the window.
#include <gtest/gtest.h>

#include "TextWidgetSupport.h"
#include "gui/KwButton.h"
#include "gui/KwComboBox.h"

using namespace texttest;

namespace {

struct ComboDesk {
    Desk desk;
    KwComboBox* combo;
    KwComboBoxListBox* list;
    ActionRecorder actions;
    std::string first;
    explicit ComboDesk(int extraItems = 0, int rows = 2) : desk(300, 200, 0)
    {
        KwFont* font = CjkFont();
        if (font) {
            desk.window->SetFont(font);
            font->Release();
        }
        first = IsGbk() ? "\xD6\xD0\xCE\xC4\xBC\xF2\xCC\xE5" : "Chinese";
        combo = new KwComboBox;
        combo->SetBounds(10, 20, 100, 22, 0);
        combo->SetEditable(0);
        desk.window->Add(combo);
        combo->SetVisibleRows(rows);
        combo->AddItem(first.c_str());
        combo->AddItem("English");
        for (int i = 0; i < extraItems; ++i) {
            KwString text;
            text.Format("extra %d", i);
            combo->AddItem(text);
        }
        combo->Select(0);
        list = combo->GetListBox();
        desk.window->AddActionListener(&actions);
        desk.Show();
    }
    ~ComboDesk()
    {
        desk.window->RemoveActionListener(&actions);
        list->Release();
    }
    HWND Box() { return WindowOf(combo); }
    HWND List() { return WindowOf(list); }
    int Pitch() { return list->GetTextHeight() + 1; }
    // Rows of the flat list start one pixel from its top.
    void PointAtRow(int row) { MoveTo(List(), 30, 1 + row * Pitch() + Pitch() / 2); }
    void OpenWithArrow()
    {
        Pump(600); // a click soon after the last one would be a double click
        ClickAt(Box(), 89, 11);
        Pump(80);
    }
    std::string Text() { KwString t = combo->GetText(); return std::string(t.data ? t.data : "", t.length); }
};

} // namespace

// Catches a list that opens on item 0 whatever is chosen, a choice lost or
// replaced when the list closes with Escape, a capture not handed to the
// list, a change reported twice or not at all, and Return reported while it
// only closed the list.
TEST(ComboBox, OpenChooseAndEscapeCycle)
{
    ComboDesk d;
    EXPECT_EQ(d.Text(), d.first);
    EXPECT_EQ(d.combo->GetSelectedIndex(), 0);
    KwPoint at = d.combo->GetLocation();
    EXPECT_EQ(at.x, 10);

    d.OpenWithArrow();
    ASSERT_TRUE(d.list->IsVisible());
    EXPECT_TRUE(d.list->HasMouseCapture()) << "the arrow's release hands the capture to the list";
    EXPECT_EQ(d.list->GetSelectedIndex(), 0);
    KwPoint listAt = d.list->GetLocation();
    KwPoint boxAt = d.combo->GetScreenLocation();
    EXPECT_EQ(listAt.x, boxAt.x);
    EXPECT_EQ(listAt.y, boxAt.y + 22 - 1);
    d.PointAtRow(1);
    Pump(50);
    EXPECT_EQ(d.list->GetSelectedIndex(), 1) << "hovering highlights";
    EXPECT_EQ(d.actions.Count(EVENT_COMBO_CHANGED), 0) << "hovering reports nothing";
    SaveShot(d.List(), std::string("combo-open-cp") + (IsGbk() ? "936" : "1252"));
    PressLeft();
    ReleaseLeft();
    Pump(120);
    EXPECT_FALSE(d.list->IsVisible());
    EXPECT_FALSE(d.list->HasMouseCapture());
    EXPECT_EQ(d.actions.Count(EVENT_COMBO_CHANGED), 1);
    EXPECT_EQ(d.combo->GetSelectedIndex(), 1);
    EXPECT_EQ(d.Text(), "English");

    // Opening again shows English highlighted; Escape keeps it chosen.
    d.OpenWithArrow();
    ASSERT_TRUE(d.list->IsVisible());
    EXPECT_EQ(d.list->GetSelectedIndex(), 1) << "the current choice is highlighted";
    d.PointAtRow(0);
    Pump(50);
    EXPECT_EQ(d.list->GetSelectedIndex(), 0);
    d.actions.Clear();
    Tap(VK_ESCAPE);
    Pump(80);
    EXPECT_FALSE(d.list->IsVisible());
    EXPECT_EQ(d.combo->GetSelectedIndex(), 1) << "Escape leaves the choice as it was";
    EXPECT_EQ(d.Text(), "English");
    EXPECT_EQ(d.actions.Count(EVENT_COMBO_ESCAPE), 1);
    EXPECT_EQ(d.actions.Count(EVENT_COMBO_CHANGED), 0);

    // Open and Return at once: English is chosen again, nothing changed.
    d.OpenWithArrow();
    EXPECT_EQ(d.list->GetSelectedIndex(), 1);
    d.actions.Clear();
    Tap(VK_RETURN);
    Pump(80);
    EXPECT_FALSE(d.list->IsVisible());
    EXPECT_EQ(d.combo->GetSelectedIndex(), 1);
    EXPECT_EQ(d.actions.Count(EVENT_COMBO_CHANGED), 0);
    EXPECT_EQ(d.actions.Count(EVENT_COMBO_RETURN), 0) << "that Return closed the list";
    Tap(VK_RETURN);
    Pump(80);
    EXPECT_EQ(d.actions.Count(EVENT_COMBO_RETURN), 1);

    // Down opens the list and moves its highlight; a press outside closes it.
    Tap(VK_DOWN);
    Pump(50);
    ASSERT_TRUE(d.list->IsVisible());
    EXPECT_TRUE(d.list->HasMouseCapture());
    Tap(VK_UP);
    EXPECT_EQ(d.list->GetSelectedIndex(), 0);
    ClickAt(d.desk.Window(), 250, 180);
    Pump(80);
    EXPECT_FALSE(d.list->IsVisible());
    EXPECT_EQ(d.combo->GetSelectedIndex(), 1) << "closing without a choice keeps it";
    SaveShot(d.desk.Window(), "combo-closed");
}

// Catches the first choice after Select not being reported (nothing was
// reported yet) and a repeated choice reported again.
TEST(ComboBox, FirstChoiceIsReportedEvenWhenAlreadyShown)
{
    ComboDesk d;
    d.OpenWithArrow();
    d.PointAtRow(0);
    PressLeft();
    ReleaseLeft();
    Pump(120);
    EXPECT_EQ(d.actions.Count(EVENT_COMBO_CHANGED), 1);
    d.OpenWithArrow();
    d.PointAtRow(0);
    PressLeft();
    ReleaseLeft();
    Pump(120);
    EXPECT_EQ(d.actions.Count(EVENT_COMBO_CHANGED), 1);
    EXPECT_EQ(d.combo->GetSelectedIndex(), 0);
    EXPECT_EQ(d.Text(), d.first);
}

// Catches a drop-down list whose scroll-bar parts never see the pointer
// (the list holds the capture), a bar press that closes the list or reports
// a choice, and a track press that does not page.
TEST(ComboBox, OpenListForwardsPressesToItsScrollBar)
{
    ComboDesk d(8, 4);
    d.OpenWithArrow();
    ASSERT_TRUE(d.list->IsVisible());
    KwScrollBar* bar = d.list->GetVerticalScrollBar();
    bar->Release();
    ASSERT_TRUE(bar->IsVisible());
    KwSize s = d.list->GetSize();
    EXPECT_EQ(s.width, 99);
    d.actions.Clear();
    // The down arrow at the bottom of the bar's column (flat look: g = 1).
    MoveTo(d.List(), s.width - 10, s.height - 10);
    PressLeft();
    Pump(30);
    ReleaseLeft();
    Pump(100);
    EXPECT_TRUE(d.list->IsVisible()) << "a bar press leaves the list open";
    EXPECT_EQ(d.list->GetTopIndex(), 1);
    EXPECT_EQ(bar->GetValue(), 1);
    // The track below the thumb pages by the rows shown.
    KwScrollBarBox* thumb = bar->GetThumb();
    int below = thumb->GetLocation().y + thumb->GetSize().height + 4;
    thumb->Release();
    MoveTo(d.List(), s.width - 10, below);
    PressLeft();
    Pump(30);
    ReleaseLeft();
    Pump(100);
    EXPECT_TRUE(d.list->IsVisible());
    EXPECT_EQ(bar->GetValue(), 1 + 4) << "paged by the rows shown";
    EXPECT_EQ(d.list->GetTopIndex(), 1 + 4);
    EXPECT_EQ(d.actions.Count(EVENT_COMBO_CHANGED), 0);
    SaveShot(d.List(), "combo-list-scrolled");
    // A row press and release then chooses and closes.
    d.PointAtRow(1);
    PressLeft();
    ReleaseLeft();
    Pump(120);
    EXPECT_FALSE(d.list->IsVisible());
    EXPECT_EQ(d.combo->GetSelectedIndex(), 5 + 1);
    EXPECT_EQ(d.Text(), "extra 4");
    EXPECT_EQ(d.actions.Count(EVENT_COMBO_CHANGED), 1);
}

// Catches Escape with the arrow still held leaving the capture hand-over
// pending: the arrow's release then gave the capture to the closed list,
// and the next click anywhere was swallowed by it.
TEST(ComboBox, EscapeWithTheArrowHeldLeavesNoCaptureBehind)
{
    ComboDesk d;
    KwButton* button = new KwButton;
    button->SetBounds(180, 120, 80, 30, 0);
    d.desk.window->Add(button);
    Pump(600);
    MoveTo(d.Box(), 89, 11);
    PressLeft();
    ASSERT_TRUE(d.list->IsVisible());
    Tap(VK_ESCAPE);
    Pump(50);
    EXPECT_FALSE(d.list->IsVisible());
    ReleaseLeft();
    Pump(50);
    EXPECT_FALSE(d.list->HasMouseCapture()) << "the closed list took the capture";
    EXPECT_EQ(GetCapture(), (HWND)nullptr);
    d.actions.Clear();
    ClickAt(WindowOf(button), 40, 15);
    Pump(80);
    EXPECT_EQ(d.actions.Count(EVENT_BUTTON_CLICKED), 1) << "the next click was swallowed";
}

// Catches the arrow reporting its release twice when that release hands the
// capture to the list (once as the arrow loses the capture, once from its
// own release handling), a press dragged into the list reporting its end
// again after leaving the arrow had reported it, and a release reported for
// the click that closes the list, whose press went to the list.
TEST(ComboBox, ArrowReportsOnePressAndOneRelease)
{
    static const struct {
        const char* name;
        bool dragIntoList;
    } rows[] = {
        {"click", false},
        {"press dragged into the list", true},
    };
    const std::vector<int> once = {EVENT_ARROW_PRESSED, EVENT_ARROW_RELEASED};
    for (const auto& row : rows) {
        ComboDesk d;
        KwArrowButton* arrow = d.combo->GetArrowButton();
        ActionRecorder edges;
        arrow->AddActionListener(&edges);
        Pump(600);
        MoveTo(d.Box(), 89, 11);
        PressLeft();
        ASSERT_TRUE(d.list->IsVisible()) << row.name;
        if (row.dragIntoList)
            d.PointAtRow(1);
        ReleaseLeft();
        Pump(50);
        EXPECT_TRUE(d.list->HasMouseCapture()) << row.name;
        EXPECT_EQ(edges.Codes(), once) << row.name << ": opening";

        Pump(600);
        ClickAt(d.Box(), 89, 11);
        Pump(50);
        EXPECT_FALSE(d.list->IsVisible()) << row.name << ": a click on the arrow closes the list";
        EXPECT_EQ(edges.Codes(), once) << row.name << ": closing";
        arrow->RemoveActionListener(&edges);
        arrow->Release();
    }
}
