// The list box under real input: single and multiple selection by mouse
// with Ctrl and Shift, the keyboard moves and what they post, the scroll-bar
// layout, the item texts and removals that leave the anchor or the top row
// past the end.
#include <gtest/gtest.h>

#include "TextWidgetSupport.h"
#include "gui/KwListBox.h"

using namespace texttest;

namespace {

struct ListDesk {
    Desk desk;
    KwListBox* list;
    ActionRecorder actions;
    ListDesk(int items, int multiple = 0) : desk(260, 160)
    {
        list = new KwListBox;
        list->SetMultipleSelection(multiple);
        for (int i = 0; i < items; ++i) {
            KwString text;
            text.Format("item %d", i);
            list->AddItem(text);
        }
        desk.Add(list, 20, 20, 200, 100);
        desk.window->AddActionListener(&actions);
        desk.Show();
    }
    ~ListDesk() { desk.window->RemoveActionListener(&actions); }
    HWND List() { return WindowOf(list); }
    int Pitch() { return list->GetTextHeight() + 1; }
    void ClickRow(int row) { ClickAt(List(), 40, 2 + row * Pitch() + Pitch() / 2); Pump(30); }
    std::vector<int> Selected()
    {
        std::vector<int> out;
        for (int i = 0; i < list->GetItemCount(); ++i)
            if (list->IsSelected(i))
                out.push_back(i);
        return out;
    }
    KwScrollBar* VerticalBar()
    {
        KwScrollBar* bar = list->GetVerticalScrollBar();
        bar->Release();
        return bar;
    }
};

// Wine reads a modifier held through SendInput as up while it handles a
// mouse press; held at the X server, it reads down.
void ClickRowHolding(ListDesk& d, const char* xKey, int row)
{
    RunUnix(std::string("xdotool keydown ") + xKey);
    Pump(50);
    d.ClickRow(row);
    RunUnix(std::string("xdotool keyup ") + xKey);
    Pump(50);
}

} // namespace

// Catches a single-selection list that keeps the old row, keyboard moves
// that post nothing or post on Home and End, and a top row that does not
// follow the moves.
TEST(ListBox, SingleSelectionByMouseAndKeys)
{
    ListDesk d(12);
    int rows = d.list->GetVisibleRows();
    ASSERT_EQ(rows, (100 - 4) / d.Pitch());
    EXPECT_TRUE(d.VerticalBar()->IsVisible());
    EXPECT_EQ(d.VerticalBar()->GetLocation().x, 180);
    EXPECT_EQ(d.VerticalBar()->GetSize().height, 96);
    static const struct {
        int click; // row to click, or -1 for the key
        WORD key;
        std::vector<int> selected;
        int posts;
    } steps[] = {
        {1, 0, {1}, 1},
        {3, 0, {3}, 1},
        {-1, VK_DOWN, {4}, 1},
        {-1, VK_UP, {3}, 1},
        {-1, VK_HOME, {0}, 0},
        {-1, VK_UP, {0}, 0},
        {-1, VK_END, {11}, 0},
        {-1, VK_DOWN, {11}, 0},
        {-1, VK_RETURN, {11}, 1},
    };
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        d.actions.Clear();
        if (steps[i].click >= 0)
            d.ClickRow(steps[i].click);
        else
            Tap(steps[i].key);
        Pump(40);
        EXPECT_EQ(d.Selected(), steps[i].selected) << "step " << i;
        EXPECT_EQ(d.actions.Count(EVENT_LIST_SELECTED), steps[i].posts) << "step " << i;
    }
    EXPECT_EQ(d.list->GetTopIndex(), 12 - rows) << "End shows the last page";
    Tap(VK_PRIOR);
    EXPECT_EQ(d.list->GetSelectedIndex(), 12 - rows) << "Page Up goes to the top row first";
    SaveShot(d.desk.Window(), "listbox-single");
}

// Catches Ctrl+click that does not toggle, a plain click that clears every
// row instead of the anchor's, and a Shift range that moves the anchor.
TEST(ListBox, MultipleSelectionWithCtrlAndShift)
{
    ListDesk d(5, 1);
    d.ClickRow(1);
    ClickRowHolding(d, "ctrl", 3);
    EXPECT_EQ(d.Selected(), (std::vector<int>{1, 3}));
    d.ClickRow(4);
    EXPECT_EQ(d.Selected(), (std::vector<int>{1, 4})) << "a plain click drops only the anchor row";
    ClickRowHolding(d, "shift", 2);
    EXPECT_EQ(d.Selected(), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(d.list->GetAnchorIndex(), 4);
    ClickRowHolding(d, "ctrl", 3);
    EXPECT_EQ(d.Selected(), (std::vector<int>{2, 4}));
    TKwList<KwString> texts = d.list->GetSelectedTexts();
    EXPECT_EQ(texts.GetCount(), 2);
    SaveShot(d.desk.Window(), "listbox-multiple");
}

// Catches GetItems handing back no texts, and removals that leave the
// anchor or the top row past the end so that later moves read outside.
TEST(ListBox, ItemsAndRemovalsStayInsideTheList)
{
    ListDesk d(12);
    TKwList<KwString> items = d.list->GetItems();
    ASSERT_EQ(items.GetCount(), 12);
    items.MoveFirst();
    EXPECT_STREQ(items.GetCurrent()->data, "item 0");
    items.MoveLast();
    EXPECT_STREQ(items.GetCurrent()->data, "item 11");
    d.ClickRow(0);
    Tap(VK_END);
    int top = d.list->GetTopIndex();
    EXPECT_GT(top, 0);
    d.list->RemoveItemAt(11);
    EXPECT_LT(d.list->GetAnchorIndex(), d.list->GetItemCount());
    for (int i = d.list->GetItemCount() - 1; i >= 2; --i)
        d.list->RemoveItemAt(i);
    Pump(50);
    EXPECT_LT(d.list->GetTopIndex(), d.list->GetItemCount());
    EXPECT_LT(d.list->GetAnchorIndex(), d.list->GetItemCount());
    Tap(VK_DOWN);
    Tap(VK_UP);
    Tap(VK_NEXT);
    EXPECT_GE(d.list->GetSelectedIndex(), 0);
    EXPECT_LT(d.list->GetSelectedIndex(), 2);
    d.list->InsertItem("first", 0);
    d.list->RemoveItem("item 0");
    EXPECT_EQ(d.list->GetItemCount(), 2);
    EXPECT_STREQ(d.list->GetItemText(0).data, "first");
    d.list->RemoveAllItems();
    EXPECT_EQ(d.list->GetAnchorIndex(), -1);
    EXPECT_EQ(d.list->GetSelectedIndex(), -1);
    SaveShot(d.desk.Window(), "listbox-after-removals");
}

// Catches a single-selection drag that lets go of the pointer when it
// leaves the list: the release outside was lost, no EVENT_LIST_SELECTED
// came, and hovering afterwards moved the selection with no button held.
TEST(ListBox, DragReleasedOutsideTheListEndsThere)
{
    ListDesk d(12);
    int p = d.Pitch();
    MoveTo(d.List(), 40, 2 + p + p / 2);
    PressLeft();
    MoveTo(d.List(), 40, 2 + 3 * p + p / 2);
    EXPECT_EQ(d.Selected(), (std::vector<int>{3}));
    MoveTo(d.List(), 40, 130); // below the list
    MoveTo(d.List(), 300, 200); // beside it and off the desk
    EXPECT_EQ(d.Selected(), (std::vector<int>{3})) << "moves outside the rows changed the selection";
    d.actions.Clear();
    ReleaseLeft();
    Pump(50);
    EXPECT_EQ(d.actions.Count(EVENT_LIST_SELECTED), 1) << "the release outside was not reported";
    EXPECT_EQ(GetCapture(), (HWND)nullptr);
    MoveTo(d.List(), 40, 2 + 5 * p + p / 2);
    Pump(30);
    EXPECT_EQ(d.Selected(), (std::vector<int>{3})) << "hovering moved the selection";
    EXPECT_EQ(d.actions.Count(EVENT_LIST_SELECTED), 1);
}

namespace {

// A font whose metrics cannot be read: GetTextHeight reports -1.
class NoMetricsList : public KwListBox {
public:
    int GetTextHeight() override { return -1; }
};

} // namespace

// Catches a row pitch taken from a failed text-height measurement: the
// layout and every hit test divide by it.
TEST(ListBox, FailedTextHeightStillGivesRows)
{
    Desk desk(260, 160);
    NoMetricsList* list = new NoMetricsList;
    for (int i = 0; i < 80; ++i) {
        KwString text;
        text.Format("item %d", i);
        list->AddItem(text);
    }
    desk.Add(list, 20, 20, 200, 100);
    desk.Show();
    EXPECT_EQ(list->GetVisibleRows(), (100 - 4) / 2) << "rows of the least height, 1 pixel and the gap";
    ClickAt(WindowOf(list), 40, 2 + 2 * 10 + 1);
    EXPECT_EQ(list->GetSelectedIndex(), 10);
}
