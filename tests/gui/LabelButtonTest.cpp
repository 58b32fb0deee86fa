// Labels, push buttons and their tooltips, on real windows with the real
// pointer and keyboard; pixels read back from the screen.
#include <gtest/gtest.h>

#include "WidgetSupport.h"
#include "gui/KwButton.h"
#include "gui/KwLabel.h"

using namespace widgettest;

namespace {

enum Expect { LEFT, RIGHT, CENTRE, EMPTY };

struct Box {
    int left = 0, top = 0, right = -1, bottom = -1;
    bool any = false;
};

Box InkOf(HWND window)
{
    Shot shot(window);
    Box b;
    b.any = shot.BoundsOfOther(WHITE, &b.left, &b.top, &b.right, &b.bottom);
    return b;
}

// Bounding box of black pixels inside a region.
Box BlackIn(const Shot& shot, int x0, int y0, int x1, int y1)
{
    Box b;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            if (shot.At(x, y) != BLACK)
                continue;
            if (!b.any) {
                b.left = b.right = x;
                b.top = b.bottom = y;
                b.any = true;
            }
            b.left = std::min(b.left, x);
            b.right = std::max(b.right, x);
            b.top = std::min(b.top, y);
            b.bottom = std::max(b.bottom, y);
        }
    }
    return b;
}

} // namespace

// Catches wrong format flags for an alignment, vertical centring, and text
// drawn when there is none.
TEST(Label, AlignsWithinItsRectangleAndStaysAtTheTop)
{
    static const struct {
        const char* text;
        int alignment;
        Expect expect;
    } rows[] = {
        {"Label text", LABEL_ALIGN_LEFT, LEFT},
        {"Label text", LABEL_ALIGN_RIGHT, RIGHT},
        {"Label text", LABEL_ALIGN_CENTER, CENTRE},
        {"", LABEL_ALIGN_CENTER, EMPTY},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        Desk desk(260, 80);
        KwLabel* label = new KwLabel(rows[i].text, rows[i].alignment);
        desk.Add(label, 20, 10, 200, 50);
        desk.Show();
        Box ink = InkOf(WindowOf(label));
        if (rows[i].expect == EMPTY) {
            EXPECT_FALSE(ink.any) << "row " << i;
            continue;
        }
        ASSERT_TRUE(ink.any) << "row " << i;
        EXPECT_LE(ink.top, 4) << "row " << i << ": text is not at the top";
        EXPECT_LT(ink.bottom, 25) << "row " << i;
        if (rows[i].expect == LEFT) {
            EXPECT_LE(ink.left, 2) << "row " << i;
        } else if (rows[i].expect == RIGHT) {
            EXPECT_GE(ink.right, 196) << "row " << i;
        } else {
            EXPECT_NEAR((ink.left + ink.right) / 2, 100, 2) << "row " << i;
        }
    }
}

// Catches an alignment setter that repaints, and an unknown code that is
// still laid out on one line.
TEST(Label, AlignmentShowsAtNextPaintAndUnknownCodeIsMultiLine)
{
    Desk desk(260, 80);
    KwLabel* label = new KwLabel("Label text", LABEL_ALIGN_LEFT);
    desk.Add(label, 20, 10, 200, 50);
    desk.Show();
    label->SetAlignment(LABEL_ALIGN_RIGHT);
    Pump(100);
    EXPECT_LE(InkOf(WindowOf(label)).left, 2) << "SetAlignment repainted";
    label->Repaint();
    Pump(50);
    EXPECT_GE(InkOf(WindowOf(label)).right, 196);

    label->SetAlignment(LABEL_ALIGN_LEFT);
    label->SetText("one\r\ntwo");
    Pump(50);
    Box single = InkOf(WindowOf(label));
    label->SetAlignment(5);
    label->Repaint();
    Pump(50);
    Box multi = InkOf(WindowOf(label));
    ASSERT_TRUE(single.any && multi.any);
    EXPECT_GT(multi.bottom - multi.top, (single.bottom - single.top) * 3 / 2);
}

namespace {

// A button on a desk, with a recorder of what the desk receives.
struct ButtonDesk {
    Desk desk;
    KwButton* button;
    ActionRecorder actions;
    explicit ButtonDesk(int look3D = 1) : desk(300, 160, look3D)
    {
        button = new KwButton;
        button->SetText("Next");
        desk.Add(button, 40, 40, 100, 40);
        desk.window->AddActionListener(&actions);
        desk.Show();
    }
    ~ButtonDesk() { desk.window->RemoveActionListener(&actions); }
    HWND Button() { return WindowOf(button); }
};

enum Op { END, PRESS, MOVE, RELEASE };
struct Step {
    Op op;
    int x, y;
};

} // namespace

// Catches a click fired on a release outside, an exclusive edge test, a
// re-entry that is not seen, and a click without a press.
TEST(Button, ClickCompletesOnlyOnReleaseInsideAfterPress)
{
    static const struct {
        Step steps[5];
        int clicks;
    } rows[] = {
        {{{PRESS, 10, 10}, {RELEASE, 10, 10}, {END, 0, 0}}, 1},
        {{{PRESS, 10, 10}, {MOVE, 130, 10}, {RELEASE, 130, 10}, {END, 0, 0}}, 0},
        {{{PRESS, 10, 10}, {MOVE, 130, 10}, {MOVE, 10, 10}, {RELEASE, 10, 10}, {END, 0, 0}}, 1},
        // the right and bottom edges (w, h) still count as inside
        {{{PRESS, 10, 10}, {MOVE, 105, 45}, {MOVE, 100, 40}, {RELEASE, 100, 40}, {END, 0, 0}}, 1},
        {{{PRESS, 10, 10}, {MOVE, 101, 40}, {RELEASE, 101, 40}, {END, 0, 0}}, 0},
        {{{PRESS, 10, 10}, {MOVE, 100, 41}, {RELEASE, 100, 41}, {END, 0, 0}}, 0},
        // pressed on the desk, released over the button
        {{{PRESS, -20, 10}, {MOVE, 10, 10}, {RELEASE, 10, 10}, {END, 0, 0}}, 0},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        ButtonDesk d;
        for (const Step* s = rows[i].steps; s->op != END; ++s) {
            MoveTo(d.Button(), s->x, s->y);
            if (s->op == PRESS)
                PressLeft();
            if (s->op == RELEASE)
                ReleaseLeft();
        }
        Pump(80);
        EXPECT_EQ(d.actions.Count(EVENT_BUTTON_CLICKED), rows[i].clicks) << "row " << i;
        for (const Action& a : d.actions.actions) {
            EXPECT_EQ(a.value, 0) << "row " << i;
            EXPECT_EQ(a.source, static_cast<KwObject*>(d.button)) << "row " << i;
        }
    }
}

// Catches a click delivered inside the release handler instead of after it.
TEST(Button, ClickIsPostedNotFired)
{
    ButtonDesk d;
    d.button->OnMousePress(KwPoint(5, 5));
    d.button->OnMouseRelease(KwPoint(5, 5));
    EXPECT_EQ(d.actions.Count(EVENT_BUTTON_CLICKED), 0);
    Pump(50);
    EXPECT_EQ(d.actions.Count(EVENT_BUTTON_CLICKED), 1);
}

// Catches keys other than Space clicking, a Space release that needs a
// press, and a disabled button that still reacts.
TEST(Button, SpaceReleaseClicksAndDisabledButtonIgnoresInput)
{
    ButtonDesk d;
    ClickAt(d.Button(), 10, 10);
    Pump(50);
    ASSERT_EQ(GetFocus(), d.Button());
    d.actions.Clear();

    static const struct {
        WORD key;
        bool press, release;
        int clicks;
    } rows[] = {
        {VK_SPACE, true, true, 1},
        {VK_SPACE, false, true, 1},
        {VK_RETURN, true, true, 0},
        {'A', true, true, 0},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        d.actions.Clear();
        if (rows[i].press)
            KeyDown(rows[i].key);
        if (rows[i].release)
            KeyUp(rows[i].key);
        Pump(60);
        EXPECT_EQ(d.actions.Count(EVENT_BUTTON_CLICKED), rows[i].clicks) << "row " << i;
    }

    d.button->Disable();
    Pump(50);
    d.actions.Clear();
    ClickAt(d.Button(), 10, 10);
    KeyDown(VK_SPACE);
    KeyUp(VK_SPACE);
    Pump(60);
    EXPECT_EQ(d.actions.Count(EVENT_BUTTON_CLICKED), 0);
    Shot shot(d.Button());
    // The disabled caption is embossed grey and white, never black.
    EXPECT_EQ(BlackIn(shot, 8, 8, 92, 32).any, false);
    EXPECT_GT(shot.CountOther(WHITE, 8, 8, 92, 32), 10);
    SaveShot(d.desk.Window(), "button-disabled");
}

// Catches an Enable that repaints when nothing changes.
TEST(Button, EnablingTwiceRepaintsOnce)
{
    ButtonDesk d;
    d.button->Disable();
    Pump(50);
    EventRecorder paints;
    d.button->AddComponentListener(&paints);
    d.button->Enable();
    d.button->Enable();
    Pump(80);
    EXPECT_EQ(paints.Count(EV_PAINT), 1);
    d.button->RemoveComponentListener(&paints);
}

// Catches the wrong held look: a focused, held 3-D button draws a black
// rectangle instead of the raised frame and shifts its caption by (1, 1);
// the flat look fills grey 211.
TEST(Button, HeldLookInBothLooks)
{
    static const struct {
        int look3D;
        unsigned heldInterior;
    } rows[] = {{1, WHITE}, {0, Rgb(211, 211, 211)}};
    for (size_t i = 0; i < 2; ++i) {
        ButtonDesk d(rows[i].look3D);
        // Focus without a click: a second press at once would be a double click.
        SetFocus(d.Button());
        Pump(50);
        Shot idle(d.Button());
        MoveTo(d.Button(), 10, 10);
        PressLeft();
        Pump(50);
        Shot held(d.Button());
        SaveShot(d.desk.Window(), std::string("button-held-") + (rows[i].look3D ? "3d" : "flat"));
        ReleaseLeft();
        Pump(50);

        EXPECT_EQ(held.At(0, 0), BLACK) << "row " << i << ": outer focus border";
        EXPECT_EQ(held.At(1, 1), BLACK) << "row " << i;
        EXPECT_EQ(held.At(97, 1), BLACK) << "row " << i;
        EXPECT_EQ(held.At(50, 3), rows[i].heldInterior) << "row " << i;
        if (rows[i].look3D) {
            EXPECT_EQ(idle.At(1, 1), WHITE) << "raised frame's light edge";
            EXPECT_EQ(idle.At(98, 20), BLACK) << "raised frame's dark edge";
            EXPECT_EQ(idle.At(97, 20), Rgb(123, 123, 123)) << "raised frame's grey edge";
        }
        Box a = BlackIn(idle, 8, 8, 92, 32), b = BlackIn(held, 8, 8, 92, 32);
        ASSERT_TRUE(a.any && b.any) << "row " << i;
        EXPECT_EQ(b.left - a.left, 1) << "row " << i;
        EXPECT_EQ(b.top - a.top, 1) << "row " << i;
    }
}

// Catches a tooltip at the wrong place (21 pixels below the pointer), sized
// off its text, in the wrong colours, or left showing after the exit.
TEST(Button, TooltipAppearsOnHoverBelowThePointer)
{
    ButtonDesk d;
    d.button->SetToolTip("Go to the next page");
    KwHelper* tip = d.button->PeekToolTip();
    MoveTo(d.desk.Window(), 5, 5);
    Pump(100);
    MoveTo(d.Button(), 5, 7);
    ASSERT_TRUE(PumpUntil([&] { HWND w = WindowOf(tip); return w && IsWindowVisible(w); }, 3000))
        << "no tooltip after hovering";
    Pump(100);
    HWND tipWindow = WindowOf(tip);
    KwPoint at = d.button->GetScreenLocation();
    RECT r;
    GetWindowRect(tipWindow, &r);
    EXPECT_EQ(r.left, at.x + 5);
    EXPECT_EQ(r.top, at.y + 7 + 21);
    KwSize extent = tip->GetTextExtent("Go to the next page");
    ASSERT_GT(extent.width, 0);
    EXPECT_EQ(r.right - r.left, extent.width + 4);
    EXPECT_EQ(r.bottom - r.top, extent.height + 2);

    Shot shot(tipWindow);
    int w = shot.width, h = shot.height;
    EXPECT_EQ(shot.At(0, 0), BLACK);
    EXPECT_EQ(shot.At(w - 1, h - 1), BLACK);
    EXPECT_EQ(shot.At(w / 2, 0), BLACK);
    EXPECT_EQ(shot.At(0, h / 2), BLACK);
    EXPECT_GT(shot.Count(Rgb(255, 255, 225), 1, 1, w - 1, h - 1), (w - 2) * (h - 2) / 2);
    EXPECT_GT(shot.Count(BLACK, 2, 1, w - 1, h - 1), 20) << "no text";
    SaveShot(tipWindow, "tooltip");

    MoveTo(d.desk.Window(), 250, 140);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(tipWindow); }, 2000))
        << "tooltip still shown after the pointer left";
}
