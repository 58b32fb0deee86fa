// Arrow buttons and scroll bars: the triangle's pixels, the synchronous
// press and release codes, layout, stepping, paging, auto-repeat and thumb
// dragging, with the values the bar reports.
#include <gtest/gtest.h>

#include "WidgetSupport.h"
#include "gui/KwArrowButton.h"
#include "gui/KwScrollBar.h"

using namespace widgettest;

namespace {

const unsigned TRACK = Rgb(50, 50, 50);
const unsigned BAR_GROUND = Rgb(220, 220, 220);

// A thumb whose travel limits a test can read.
class ProbeThumb : public KwScrollBarBox {
public:
    int Max() { return maxPosition; }
    int Min() { return minPosition; }
};

struct ArrowDesk {
    Desk desk;
    KwArrowButton* arrow;
    ActionRecorder actions;
    ArrowDesk(int direction, int look3D, int size = 18) : desk(100, 80, look3D)
    {
        arrow = new KwArrowButton(direction);
        desk.Add(arrow, 20, 20, size, size);
        arrow->AddActionListener(&actions);
    }
    ~ArrowDesk() { arrow->RemoveActionListener(&actions); }
    HWND Arrow() { return WindowOf(arrow); }
};

} // namespace

// Catches triangle corners off their fixed offsets, a pressed look that does
// not move the triangle, and the flat pressed look not drawn white on black.
TEST(ArrowButton, TriangleInEveryLook)
{
    static const struct {
        int look3D;
        bool pressed;
        unsigned triangle, ground;
        int dx, dy;
    } rows[] = {
        {1, false, BLACK, WHITE, 0, 0},
        {0, false, BLACK, WHITE, 0, 0},
        {1, true, BLACK, WHITE, 1, 1},
        {0, true, WHITE, BLACK, 0, 1},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        ArrowDesk d(ARROW_DOWN, rows[i].look3D);
        d.desk.Show();
        if (rows[i].pressed) {
            MoveTo(d.Arrow(), 3, 15);
            PressLeft();
            Pump(50);
        }
        Shot s(d.Arrow());
        SaveShot(d.desk.Window(), "arrow-" + std::string(rows[i].look3D ? "3d" : "flat") +
                                      (rows[i].pressed ? "-pressed" : ""));
        if (rows[i].pressed)
            ReleaseLeft();
        int dx = rows[i].dx, dy = rows[i].dy;
        for (auto p : {std::make_pair(6, 6), std::make_pair(12, 6), std::make_pair(9, 9),
                       std::make_pair(9, 7)})
            EXPECT_EQ(s.At(p.first + dx, p.second + dy), rows[i].triangle)
                << "row " << i << " at (" << p.first << ", " << p.second << ")";
        for (auto p : {std::make_pair(5, 6), std::make_pair(9, 10), std::make_pair(13, 6)})
            EXPECT_EQ(s.At(p.first + dx, p.second + dy), rows[i].ground)
                << "row " << i << " outside at (" << p.first << ", " << p.second << ")";
        if (rows[i].pressed) {
            EXPECT_EQ(s.At(0, 0), Rgb(130, 130, 132)) << "row " << i << ": pressed frame";
        }
    }
}

// Catches an inset that is not applied, a negative inset accepted, and a
// bad direction that still draws.
TEST(ArrowButton, InsetAndUnknownDirection)
{
    ArrowDesk d(ARROW_DOWN, 1, 26);
    d.desk.Show();
    EventRecorder paints;
    d.arrow->AddComponentListener(&paints);
    d.arrow->SetArrowInset(-1);
    Pump(60);
    EXPECT_EQ(paints.Count(EV_PAINT), 0) << "a negative inset repainted";
    d.arrow->SetArrowInset(2);
    Pump(60);
    Shot s(d.Arrow());
    EXPECT_EQ(s.At(8, 8), BLACK);
    EXPECT_EQ(s.At(18, 8), BLACK);
    EXPECT_EQ(s.At(13, 15), BLACK);
    EXPECT_EQ(s.At(13, 16), WHITE);
    EXPECT_EQ(s.At(7, 8), WHITE);
    d.arrow->SetDirection(7);
    Pump(60);
    Shot none(d.Arrow());
    EXPECT_EQ(none.Count(BLACK, 2, 2, 23, 23), 0) << "direction 7 drew a triangle";
    d.arrow->RemoveComponentListener(&paints);
}

// Catches missing edges: leaving and re-entering a held arrow report
// released and pressed, at once, and a release always reports released.
TEST(ArrowButton, PressAndReleaseCodesAreFiredSynchronously)
{
    static const struct {
        bool comeBack;
        std::vector<int> codes;
    } rows[] = {
        {true, {EVENT_ARROW_PRESSED, EVENT_ARROW_RELEASED, EVENT_ARROW_PRESSED, EVENT_ARROW_RELEASED}},
        {false, {EVENT_ARROW_PRESSED, EVENT_ARROW_RELEASED, EVENT_ARROW_RELEASED}},
    };
    for (size_t i = 0; i < 2; ++i) {
        ArrowDesk d(ARROW_UP, 1);
        d.desk.Show();
        MoveTo(d.Arrow(), 5, 5);
        d.arrow->OnMousePress(KwPoint(5, 5));
        EXPECT_EQ(d.actions.Count(EVENT_ARROW_PRESSED), 1) << "row " << i << ": not synchronous";
        d.arrow->OnMouseRelease(KwPoint(5, 5));
        d.actions.Clear();

        PressLeft();
        MoveTo(d.Arrow(), 40, 5);
        MoveTo(d.Arrow(), 18, 18); // the edges count as over the button
        MoveTo(d.Arrow(), 19, 18);
        if (rows[i].comeBack)
            MoveTo(d.Arrow(), 5, 5);
        ReleaseLeft();
        std::vector<int> expected = rows[i].codes;
        if (!rows[i].comeBack)
            expected = {EVENT_ARROW_PRESSED, EVENT_ARROW_RELEASED, EVENT_ARROW_PRESSED,
                        EVENT_ARROW_RELEASED, EVENT_ARROW_RELEASED};
        else
            expected = {EVENT_ARROW_PRESSED, EVENT_ARROW_RELEASED, EVENT_ARROW_PRESSED,
                        EVENT_ARROW_RELEASED, EVENT_ARROW_PRESSED, EVENT_ARROW_RELEASED};
        EXPECT_EQ(d.actions.Codes(), expected) << "row " << i;
    }
}

// Catches layout off by a pixel: arrows as long as the bar is thick (the
// horizontal increase arrow one pixel short of the edge), the thumb's
// length and place from the range, its 6-pixel minimum and its limits, and
// a raised thumb placed as if it still had its proportional length.
TEST(ScrollBar, LayoutFromSizeAndRange)
{
    static const struct {
        int orientation, w, h, maximum, value;
        KwRect increase, decrease, thumb;
        int minPos, maxPos; // -1: not checked
    } rows[] = {
        {0, 100, 18, 100, 0, {81, 0, 18, 18}, {0, 0, 18, 18}, {18, 0, 5, 18}, 18, 76},
        {0, 200, 18, 100, 50, {181, 0, 18, 18}, {0, 0, 18, 18}, {100, 0, 15, 18}, 18, 166},
        {1, 18, 200, 50, 0, {0, 182, 18, 18}, {0, 0, 18, 18}, {0, 18, 18, 31}, 18, 150},
        {1, 18, 200, 50, 40, {0, 182, 18, 18}, {0, 0, 18, 18}, {0, 149, 18, 31}, 18, 150},
        // raised to 6 pixels: the last page stands at the end of the travel
        {1, 18, 200, 100000, 99990, {0, 182, 18, 18}, {0, 0, 18, 18}, {0, 176, 18, 5}, 18, 176},
        {1, 18, 200, 100000, 49995, {0, 182, 18, 18}, {0, 0, 18, 18}, {0, 97, 18, 5}, 18, 176},
        // as long as thick: the short arrow layout, the thumb never laid out
        {0, 10, 10, 100, 50, {4, 0, 5, 10}, {0, 0, 4, 10}, {0, 0, 10, 10}, -1, -1},
        {1, 30, 10, 100, 50, {0, 5, 30, 5}, {0, 0, 30, 4}, {0, 0, 10, 10}, -1, -1},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        KwScrollBar* bar = new KwScrollBar(rows[i].orientation);
        bar->AddRef();
        ProbeThumb* thumb = new ProbeThumb;
        thumb->SetVertical(rows[i].orientation);
        thumb->SetSize(10, 10, 0);
        bar->SetThumb(thumb);
        bar->SetMaximum(rows[i].maximum);
        bar->SetSize(rows[i].w, rows[i].h, 0);
        bar->SetValue(rows[i].value);
        struct { const char* name; KwComponent* part; KwRect want; } parts[] = {
            {"increase", bar->GetIncreaseButton(), rows[i].increase},
            {"decrease", bar->GetDecreaseButton(), rows[i].decrease},
            {"thumb", bar->GetThumb(), rows[i].thumb},
        };
        for (auto& p : parts) {
            KwPoint at = p.part->GetLocation();
            KwSize s = p.part->GetSize();
            EXPECT_EQ(at.x, p.want.x) << "row " << i << " " << p.name;
            EXPECT_EQ(at.y, p.want.y) << "row " << i << " " << p.name;
            EXPECT_EQ(s.width, p.want.width) << "row " << i << " " << p.name;
            EXPECT_EQ(s.height, p.want.height) << "row " << i << " " << p.name;
            p.part->Release();
        }
        if (rows[i].minPos >= 0) {
            EXPECT_EQ(thumb->Min(), rows[i].minPos) << "row " << i;
            EXPECT_EQ(thumb->Max(), rows[i].maxPos) << "row " << i;
        }
        bar->Release();
    }
}

// Catches range setters that accept an empty range, a value left outside
// the range, and a SetValue capped at maximum - visible amount.
TEST(ScrollBar, RangeSettersKeepTheValueInRange)
{
    KwScrollBar bar(SCROLLBAR_HORIZONTAL);
    bar.SetSize(200, 18, 0);
    bar.SetValue(1000);
    EXPECT_EQ(bar.GetValue(), 100) << "SetValue clamps to the maximum, not to maximum - visible";
    bar.SetValue(-5);
    EXPECT_EQ(bar.GetValue(), 0);

    bar.SetValue(100);
    bar.SetMaximum(5);
    EXPECT_EQ(bar.GetMaximum(), 5);
    EXPECT_EQ(bar.GetValue(), 0) << "a page larger than the range left the value below the minimum";

    bar.SetMaximum(50);
    bar.SetValue(45);
    bar.SetMaximum(40);
    EXPECT_EQ(bar.GetValue(), 30);

    bar.SetMinimum(40);
    EXPECT_EQ(bar.GetMinimum(), 0) << "minimum equal to the maximum accepted";
    bar.SetMinimum(35);
    EXPECT_EQ(bar.GetValue(), 35);
    bar.SetMaximum(35);
    EXPECT_EQ(bar.GetMaximum(), 40) << "maximum equal to the minimum accepted";
    bar.SetMinimum(0);
    bar.SetRepeatInterval(0);
    bar.SetRepeatInterval(-3); // refused; nothing to observe but no failure
}

namespace {

struct ScrollDesk {
    Desk desk;
    KwScrollBar* bar;
    ActionRecorder actions;
    explicit ScrollDesk(int orientation = SCROLLBAR_HORIZONTAL, int look3D = 1)
        : desk(260, 240, look3D)
    {
        bar = new KwScrollBar(orientation);
        bar->AddRef();
        if (orientation)
            desk.Add(bar, 20, 20, 18, 200, false);
        else
            desk.Add(bar, 20, 20, 200, 18, false);
        desk.window->AddActionListener(&actions);
    }
    ~ScrollDesk()
    {
        desk.window->RemoveActionListener(&actions);
        bar->Release();
    }
    HWND Bar() { return WindowOf(bar); }
    int Changes() { return actions.Count(EVENT_SCROLL_CHANGED); }
    int ThumbX()
    {
        KwScrollBarBox* t = bar->GetThumb();
        int x = t->GetLocation().x;
        t->Release();
        return x;
    }
};

} // namespace

// Catches a step past maximum - visible, a post when nothing moved, and a
// timer started at the limit.
TEST(ScrollBar, ArrowClicksStepByUnitUpToTheLastPage)
{
    ScrollDesk d;
    d.bar->SetRepeatInterval(5000);
    d.bar->SetValue(88);
    d.desk.Show();
    static const int after[3] = {89, 90, 90};
    for (int i = 0; i < 3; ++i) {
        ClickAt(d.Bar(), 190, 9);
        Pump(550); // the next press is not a double click
        EXPECT_EQ(d.bar->GetValue(), after[i]) << "click " << i;
    }
    EXPECT_EQ(d.Changes(), 2) << "the third click posted at the limit";
    for (const Action& a : d.actions.actions) {
        EXPECT_EQ(a.value, 0);
        EXPECT_EQ(a.source, static_cast<KwObject*>(d.bar));
    }
    d.bar->SetValue(1);
    d.actions.Clear();
    ClickAt(d.Bar(), 9, 9);
    Pump(550);
    ClickAt(d.Bar(), 9, 9);
    EXPECT_EQ(d.bar->GetValue(), 0);
    EXPECT_EQ(d.Changes(), 1);
}

// Catches a held arrow that does not repeat, repeats after the pointer left
// it, or does not step at once when the pointer comes back.
TEST(ScrollBar, HeldArrowRepeatsUntilThePointerLeaves)
{
    ScrollDesk d;
    d.desk.Show();
    MoveTo(d.Bar(), 190, 9);
    PressLeft();
    Pump(650);
    int held = d.bar->GetValue();
    EXPECT_GE(held, 4);
    EXPECT_LE(held, 8);
    MoveTo(d.Bar(), 190, 60);
    int left = d.bar->GetValue();
    Pump(400);
    EXPECT_EQ(d.bar->GetValue(), left) << "repeat went on after the pointer left";
    MoveTo(d.Bar(), 190, 9);
    EXPECT_EQ(d.bar->GetValue(), left + 1) << "no step on coming back";
    Pump(350);
    EXPECT_GT(d.bar->GetValue(), left + 1);
    ReleaseLeft();
    int released = d.bar->GetValue();
    Pump(300);
    EXPECT_EQ(d.bar->GetValue(), released) << "repeat went on after the release";
    Pump(50);
    EXPECT_EQ(d.Changes(), released) << "one post per step";
}

// Catches paging by the wrong amount or past the last page, a press at the
// limit that posts nothing, and the pressed part of the track not shown.
TEST(ScrollBar, TrackPressPagesAndPostsEvenAtTheLimit)
{
    ScrollDesk d;
    d.bar->SetRepeatInterval(5000);
    d.bar->SetValue(85);
    d.desk.Show();
    ClickAt(d.Bar(), 180, 9); // thumb 157..171 (165..179 at 90), increase arrow from 181
    Pump(550);
    EXPECT_EQ(d.bar->GetValue(), 90);
    EXPECT_EQ(d.Changes(), 1);
    ClickAt(d.Bar(), 180, 9);
    Pump(50);
    EXPECT_EQ(d.bar->GetValue(), 90);
    EXPECT_EQ(d.Changes(), 2) << "no post when the value was at its limit";

    d.bar->SetValue(30);
    MoveTo(d.Bar(), 25, 9);
    PressLeft();
    Pump(50);
    EXPECT_EQ(d.bar->GetValue(), 20);
    Shot held(d.Bar());
    SaveShot(d.desk.Window(), "scrollbar-track-pressed");
    ReleaseLeft();
    Pump(50);
    Shot after(d.Bar());
    int thumbX = d.ThumbX();
    EXPECT_EQ(held.At(19, 9), TRACK);
    EXPECT_EQ(held.At(thumbX - 1, 9), TRACK);
    EXPECT_EQ(held.At(thumbX + 20, 9), BAR_GROUND) << "the other side is not pressed";
    EXPECT_EQ(after.At(19, 9), BAR_GROUND) << "track still shown pressed after the release";
}

// Catches paging that stops when the thumb reaches the pointer, and a
// timer that keeps running after the pointer left the paged region.
TEST(ScrollBar, HeldTrackPagesToTheEndUnlessThePointerLeaves)
{
    ScrollDesk d;
    d.desk.Show();
    MoveTo(d.Bar(), 100, 9);
    PressLeft();
    PumpUntil([&] { return d.bar->GetValue() == 90; }, 2500);
    Pump(250);
    ReleaseLeft();
    EXPECT_EQ(d.bar->GetValue(), 90) << "paging stopped at the pointer";
    Pump(50);
    EXPECT_GE(d.Changes(), 9);

    d.bar->SetValue(0);
    d.actions.Clear();
    MoveTo(d.Bar(), 170, 9);
    PressLeft();
    MoveTo(d.Bar(), 170, 40);
    Pump(500);
    EXPECT_EQ(d.bar->GetValue(), 10) << "paging went on outside the region";
    MoveTo(d.Bar(), 170, 9);
    Pump(350);
    EXPECT_GT(d.bar->GetValue(), 10) << "a move back into the region did not restart it";
    ReleaseLeft();
}

// Catches a drag that does not follow the grip point, a value not taken
// from the thumb's place, and a thumb clamped (or moved) by a jump beyond
// its limit.
TEST(ScrollBar, ThumbDragSetsTheValueFromItsPlace)
{
    for (int orientation = 0; orientation < 2; ++orientation) {
        ScrollDesk d(orientation);
        d.desk.Show();
        KwScrollBarBox* thumb = d.bar->GetThumb();
        auto along = [&] {
            KwPoint p = thumb->GetLocation();
            return orientation ? p.y : p.x;
        };
        auto point = [&](int a) { return orientation ? std::make_pair(9, a) : std::make_pair(a, 9); };
        EXPECT_EQ(along(), 18);
        auto p = point(23);
        MoveTo(d.Bar(), p.first, p.second);
        PressLeft();
        p = point(43);
        MoveTo(d.Bar(), p.first, p.second);
        p = point(64);
        MoveTo(d.Bar(), p.first, p.second);
        Pump(50);
        EXPECT_EQ(along(), 59) << "orientation " << orientation;
        // 100 x (59 - 18) / 164 = 25
        EXPECT_EQ(d.bar->GetValue(), 25) << "orientation " << orientation;
        int posted = d.Changes();
        EXPECT_GE(posted, 1) << "orientation " << orientation;
        p = point(400);
        MoveTo(d.Bar(), p.first, p.second);
        Pump(50);
        EXPECT_EQ(along(), 59) << "orientation " << orientation << ": jump beyond the limit moved it";
        EXPECT_EQ(d.bar->GetValue(), 25) << "orientation " << orientation;
        ReleaseLeft();
        Pump(50);
        EXPECT_EQ(d.Changes(), posted) << "the release changed the value";
        thumb->Release();
    }
}

// The bars in both looks and orientations, for people to look at.
TEST(ScrollBar, Screenshots)
{
    for (int look3D = 1; look3D >= 0; --look3D) {
        Desk desk(260, 240, look3D);
        KwScrollBar* h = new KwScrollBar(SCROLLBAR_HORIZONTAL);
        h->SetValue(40);
        KwScrollBar* v = new KwScrollBar(SCROLLBAR_VERTICAL);
        v->SetValue(70);
        desk.Add(h, 20, 20, 200, 18, false);
        desk.Add(v, 230, 20, 18, 200, false);
        desk.Show();
        Shot s(WindowOf(h));
        EXPECT_EQ(s.At(100, 9), BAR_GROUND);
        SaveShot(desk.Window(), std::string("scrollbars-") + (look3D ? "3d" : "flat"));
    }
}
