/*
 * Keeps a list of reference-counted item records and shows a window of them, moved by two child
 * scroll bars. Mouse, key and scroll bar events change the selected flags, anchorIndex, topIndex
 * and horizontalOffset, then call Refresh, and OnPaint draws the rows from that state. Changes of
 * items or size go through LayoutScrollBars, which settles visibleRows and which bars show, and
 * then ConfigureScrollBars, which sets their ranges. Row height and text widths are first measured
 * in AfterCreate, so layout depends on that having run. Selections made by arrow keys, paging,
 * Return or mouse release are posted to the parent.
 */
#include "gui/KwListBox.h"

#include <initializer_list>
#include <new>

#include "gui/PaintScope.h"

namespace KwSDK {

namespace {

// DrawText's single-line flag: a line break inside an item must not spill into the next row.
const int SINGLE_LINE = 0x20;

} // namespace

KwListBoxItem::KwListBoxItem() : selected(0), marked(0), text("") {}
KwListBoxItem::~KwListBoxItem() {}

// An anchor of -1 means that no row is current. rowHeight stays 0 until AfterCreate; the code
// divides by rowHeight + 1, so that is no division by zero.
KwListBox::KwListBox()
    : multipleSelection(0), anchorIndex(-1), rowHeight(0), topIndex(0), visibleRows(0),
      selectionBackground(8, 36, 107), selectionForeground(255, 255, 255), widestText(0),
      horizontalOffset(0), mouseDown(0), cornerInvalidated(0), horizontalBar(nullptr),
      verticalBar(nullptr), hIncreaseButton(nullptr), hDecreaseButton(nullptr),
      vIncreaseButton(nullptr), vDecreaseButton(nullptr), hThumb(nullptr), vThumb(nullptr),
      flatBorder(0)
{
    AppendTypeName("KwListBox");
    Init();
}

KwListBox::~KwListBox()
{
    // Gives back the reference that NewItem took for each record.
    for (int i = 0; i < items.count; ++i)
        ((KwListBoxItem*)items.GetAt(i))->Release();
    items.count = 0;
    // The parts go before their bars, and Remove comes before Release so that the list's own
    // reference keeps each bar alive while the container lets go of it.
    DropParts(&hIncreaseButton, &hDecreaseButton, &hThumb);
    DropParts(&vIncreaseButton, &vDecreaseButton, &vThumb);
    for (KwScrollBar** bar : {&horizontalBar, &verticalBar}) {
        if (*bar) {
            Remove(*bar);
            (*bar)->Release();
            *bar = nullptr;
        }
    }
}

// Keeps the bar's buttons and thumb at hand for listening and for recognising them as event
// sources. DropParts releases these pointers, so the two calls must stay paired for each bar.
void KwListBox::TakeParts(KwScrollBar* bar, KwArrowButton** increase, KwArrowButton** decrease,
                          KwScrollBarBox** thumb)
{
    *increase = bar->GetIncreaseButton();
    *decrease = bar->GetDecreaseButton();
    *thumb = bar->GetThumb();
}

// The pointers are cleared after release, so a second call finds nothing to release.
void KwListBox::DropParts(KwArrowButton** increase, KwArrowButton** decrease, KwScrollBarBox** thumb)
{
    if (*increase)
        (*increase)->Release();
    if (*decrease)
        (*decrease)->Release();
    if (*thumb)
        (*thumb)->Release();
    *increase = *decrease = nullptr;
    *thumb = nullptr;
}

void KwListBox::Init()
{
    SetWindowClassName("KwListBox");
    SetBackground(KwColor(255, 255, 255));
    horizontalBar = new (std::nothrow) KwScrollBar(SCROLLBAR_HORIZONTAL);
    verticalBar = new (std::nothrow) KwScrollBar(SCROLLBAR_VERTICAL);
    if (horizontalBar) {
        // The list's own reference, given back in the destructor or in ReplaceScrollBar. The 10 by
        // 10 size only serves until LayoutScrollBars places the bar.
        horizontalBar->AddRef();
        horizontalBar->SetSize(10, 10, 0);
        TakeParts(horizontalBar, &hIncreaseButton, &hDecreaseButton, &hThumb);
    }
    if (verticalBar) {
        verticalBar->AddRef();
        verticalBar->SetSize(10, 10, 0);
        TakeParts(verticalBar, &vIncreaseButton, &vDecreaseButton, &vThumb);
    }
    Add(horizontalBar);
    Add(verticalBar);
    flatBorder = 0;
}

// Returns the list's own pointer without adding a reference, or null outside the range. Select and
// Deselect lean on the null, so an index of -1 is harmless to them.
KwListBoxItem* KwListBox::ItemAt(int index)
{
    return Valid(index) ? (KwListBoxItem*)items.GetAt(index) : nullptr;
}

// The record comes back with one reference, which passes to the items list once it is inserted.
// Null means the allocation failed.
KwListBoxItem* KwListBox::NewItem(KwString text)
{
    KwListBoxItem* item = new (std::nothrow) KwListBoxItem();
    if (!item)
        return nullptr;
    item->AddRef();
    item->text = text;
    return item;
}

void KwListBox::InsertItem(KwString text, int index)
{
    // An index equal to the count is allowed and appends; AddItem uses this.
    if (index < 0 || index > items.count)
        return;
    KwListBoxItem* item = NewItem(text);
    if (!item)
        return;
    // The record never reached the list, so its reference has to be given back here.
    if (!items.InsertAt(index, item)) {
        item->Release();
        return;
    }
    // Before the window exists nothing is measured; AfterCreate then measures the whole list in
    // one pass. Afterwards a single comparison is enough, since an insertion can only raise the
    // maximum.
    if (attached) {
        int w = GetTextExtent(text).width;
        if (w > widestText)
            widestText = w;
        LayoutScrollBars();
        Refresh();
    }
}

void KwListBox::AddItem(KwString text) { InsertItem(text, items.count); }

// Only the first match goes; later items with the same text stay. Returning right after the
// removal also keeps the loop from running on over shifted indexes.
void KwListBox::RemoveItem(KwString text)
{
    for (int i = 0; i < items.count; ++i) {
        KwListBoxItem* item = ItemAt(i);
        if (item->text.length == text.length && item->text == text) {
            RemoveItemAt(i);
            return;
        }
    }
}

void KwListBox::RemoveItemAt(int index)
{
    if (!Valid(index))
        return;
    KwListBoxItem* item = (KwListBoxItem*)items.RemoveAt(index);
    // A full rescan is needed only when the removed text was the widest. The text is measured
    // before the Release below, which may free the record.
    if (GetTextExtent(item->text).width >= widestText)
        widestText = MaxTextWidth();
    item->Release();
    // The anchor keeps its index (the next item moves into its place), but
    // neither it nor the top row may be left past the end.
    if (anchorIndex >= items.count)
        anchorIndex = items.count - 1;
    // Falls back to the last full page: with 5 items left, 3 visible rows and a top of 5, the new
    // top is 2. The clamp covers lists shorter than a page.
    if (topIndex >= items.count) {
        topIndex = items.count - visibleRows;
        if (topIndex < 0)
            topIndex = 0;
        if (BarShows(verticalBar))
            verticalBar->SetValue(topIndex);
    }
    LayoutScrollBars();
    Refresh();
}

// Back to the empty state: no anchor, top row 0, no text width. With no rows to scroll, both bars
// are hidden directly instead of through LayoutScrollBars.
void KwListBox::RemoveAllItems()
{
    for (int i = 0; i < items.count; ++i)
        ((KwListBoxItem*)items.GetAt(i))->Release();
    items.count = 0;
    anchorIndex = -1;
    topIndex = 0;
    widestText = 0;
    if (horizontalBar)
        horizontalBar->Hide();
    if (verticalBar)
        verticalBar->Hide();
    Refresh();
}

void KwListBox::SetItemText(KwString text, int index)
{
    if (Valid(index)) {
        // The replacement is made first, so a failed allocation leaves the old item in place. It
        // is a fresh record, with selected and marked at 0.
        KwListBoxItem* item = NewItem(text);
        if (item) {
            ((KwListBoxItem*)items.GetAt(index))->Release();
            items.RemoveAt(index);
            items.InsertAt(index, item);
        }
    }
    LayoutScrollBars();
    Refresh();
}

void KwListBox::Select(int index)
{
    KwListBoxItem* item = ItemAt(index);
    if (!item)
        return;
    item->selected = 1;
    // In single selection the old anchor row is cleared, but not when it is the row just selected,
    // which would undo the line above. With the anchor at 2, Select(5) sets row 5, clears row 2
    // and moves the anchor to 5. In multiple selection the other rows keep their flags.
    if (!multipleSelection && anchorIndex != -1 && anchorIndex != index)
        Deselect(anchorIndex);
    anchorIndex = index;
    Refresh();
}

void KwListBox::SetMultipleSelection(int multiple) { multipleSelection = multiple; }
int KwListBox::IsMultipleSelection() { return multipleSelection; }

int KwListBox::IsSelected(int index)
{
    KwListBoxItem* item = ItemAt(index);
    return item ? item->selected : 0;
}

KwString KwListBox::GetItemText(int index)
{
    KwListBoxItem* item = ItemAt(index);
    return item ? item->text : KwString("");
}

int KwListBox::GetItemCount() { return items.count; }

TKwList<KwString> KwListBox::GetItems()
{
    TKwList<KwString> texts;
    for (int i = 0; i < items.count; ++i)
        texts.AddTail(ItemAt(i)->text);
    return texts;
}

TKwList<int> KwListBox::GetSelectedIndices()
{
    TKwList<int> indices;
    for (int i = 0; i < items.count; ++i) {
        if (ItemAt(i)->selected)
            indices.AddTail(i);
    }
    return indices;
}

// With several rows selected this is the lowest index, not the latest one chosen; -1 means none.
int KwListBox::GetSelectedIndex()
{
    for (int i = 0; i < items.count; ++i) {
        if (ItemAt(i)->selected)
            return i;
    }
    return -1;
}

// With nothing selected the index is -1, for which GetItemText returns an empty text.
KwString KwListBox::GetSelectedText() { return GetItemText(GetSelectedIndex()); }

TKwList<KwString> KwListBox::GetSelectedTexts()
{
    TKwList<KwString> texts;
    for (int i = 0; i < items.count; ++i) {
        if (ItemAt(i)->selected)
            texts.AddTail(ItemAt(i)->text);
    }
    return texts;
}

// The mark is separate from the selection, and toggling it does not repaint.
void KwListBox::ToggleItemMark(int index)
{
    KwListBoxItem* item = ItemAt(index);
    if (item)
        item->marked = !item->marked;
}

// Clears the flag only: the anchor stays, and the caller has to call Refresh.
void KwListBox::Deselect(int index)
{
    KwListBoxItem* item = ItemAt(index);
    if (item)
        item->selected = 0;
}

void KwListBox::SetSelectionBackground(KwColor c) { selectionBackground = c; }
void KwListBox::SetSelectionForeground(KwColor c) { selectionForeground = c; }

// Adds or removes this list as listener on the buttons and thumbs of both bars, skipping parts
// that are null. AfterCreate and OnDestroy call it as a pair.
void KwListBox::ListenToParts(int listen)
{
    IKwComponentListener* me = static_cast<IKwComponentListener*>(this);
    for (KwComponent* part : {(KwComponent*)hIncreaseButton, (KwComponent*)hDecreaseButton,
                              (KwComponent*)hThumb, (KwComponent*)vIncreaseButton,
                              (KwComponent*)vDecreaseButton, (KwComponent*)vThumb}) {
        if (!part)
            continue;
        if (listen)
            part->AddComponentListener(me);
        else
            part->RemoveComponentListener(me);
    }
}

// Swaps one bar for another, undoing the old one in order: listeners, part references, container,
// own reference. bar must not be null. Before AfterCreate no listeners are touched, because
// ListenToParts adds them to whatever parts are held by then.
void KwListBox::ReplaceScrollBar(KwScrollBar** slot, KwScrollBar* bar, KwArrowButton** increase,
                                 KwArrowButton** decrease, KwScrollBarBox** thumb)
{
    IKwComponentListener* me = static_cast<IKwComponentListener*>(this);
    if (*slot) {
        if (attached) {
            for (KwComponent* part : {(KwComponent*)*increase, (KwComponent*)*decrease, (KwComponent*)*thumb})
                if (part)
                    part->RemoveComponentListener(me);
        }
        DropParts(increase, decrease, thumb);
        Remove(*slot);
        (*slot)->Release();
    }
    *slot = bar;
    bar->AddRef();
    Add(bar);
    TakeParts(bar, increase, decrease, thumb);
    if (attached) {
        for (KwComponent* part : {(KwComponent*)*increase, (KwComponent*)*decrease, (KwComponent*)*thumb})
            if (part)
                part->AddComponentListener(me);
    }
}

void KwListBox::SetHorizontalScrollBar(KwScrollBar* bar)
{
    ReplaceScrollBar(&horizontalBar, bar, &hIncreaseButton, &hDecreaseButton, &hThumb);
}

// The caller receives a reference of its own and has to release it.
KwScrollBar* KwListBox::GetHorizontalScrollBar()
{
    horizontalBar->AddRef();
    return horizontalBar;
}

void KwListBox::SetVerticalScrollBar(KwScrollBar* bar)
{
    ReplaceScrollBar(&verticalBar, bar, &vIncreaseButton, &vDecreaseButton, &vThumb);
}

KwScrollBar* KwListBox::GetVerticalScrollBar()
{
    verticalBar->AddRef();
    return verticalBar;
}

// Decides which bars show and where. The bars depend on each other: a vertical bar narrows the
// text area and a horizontal one takes height from the rows. The first test uses visibleRows as it
// stands, which is why AfterCreate and OnResize set it from the full height before calling.
void KwListBox::LayoutScrollBars()
{
    KwSize s = GetSize();
    int F = flatBorder;
    int P = rowHeight + 1;
    bool needV = items.count > visibleRows;
    int usableW = needV ? s.width - BAR : s.width;
    bool needH = widestText > usableW;
    int usableH = needH ? s.height - BAR : s.height;
    // The 4 is the border above and below. With height 104, flatBorder 0, rowHeight 19 and no
    // horizontal bar, (104 - 4) / 20 gives 5 rows; a partly visible row is not counted.
    visibleRows = (usableH + 2 * F - 4) / P;
    if (visibleRows < 0)
        visibleRows = 0;
    // The horizontal bar may have taken the room of the last rows, so the vertical bar is tested
    // again with the new count.
    if (!needV && items.count > visibleRows)
        needV = true;
    if (horizontalBar) {
        if (needH) {
            horizontalBar->SetLocation(2 - F, s.height + F - 20, 1);
            // When both bars show, this one ends where the vertical one begins: for width 200 and
            // flatBorder 0 it runs from 2 for 178 pixels, up to 180. The corner is left free for
            // PaintCornerAndFrame.
            horizontalBar->SetSize(needV ? s.width + 2 * F - 22 : s.width + 2 * F - 4, BAR, 1);
            if (!horizontalBar->IsVisible())
                horizontalBar->Show(1);
        } else if (horizontalBar->IsVisible()) {
            horizontalBar->Hide();
        }
    }
    if (verticalBar) {
        if (needV) {
            verticalBar->SetLocation(s.width + F - 20, 2 - F, 1);
            verticalBar->SetSize(BAR, needH ? s.height + 2 * F - 22 : s.height + 2 * F - 4, 1);
            if (!verticalBar->IsVisible())
                verticalBar->Show(1);
        } else if (verticalBar->IsVisible()) {
            verticalBar->Hide();
        }
    }
    // Comes last because it looks at which bars show.
    ConfigureScrollBars();
}

int KwListBox::MaxTextWidth()
{
    int widest = 0;
    for (int i = 0; i < items.count; ++i) {
        int w = GetTextExtent(ItemAt(i)->text).width;
        if (w > widest)
            widest = w;
    }
    return widest;
}

void KwListBox::ConfigureScrollBars()
{
    KwSize s = GetSize();
    int F = flatBorder;
    bool vShows = BarShows(verticalBar);
    if (BarShows(horizontalBar)) {
        horizontalBar->SetMaximum(widestText);
        horizontalBar->SetMinimum(0);
        // The same width as RowWidth computes, so the bar's range agrees with the limit in
        // ScrollRight.
        horizontalBar->SetVisibleAmount(s.width + 2 * F - 8 - (vShows ? BAR : 0));
        // The horizontal bar counts in pixels, the vertical one below in rows; ScrollLeft and
        // ScrollRight take their step from here.
        horizontalBar->SetUnitIncrement(16);
    }
    if (vShows) {
        verticalBar->SetMaximum(items.count);
        verticalBar->SetMinimum(0);
        verticalBar->SetVisibleAmount(visibleRows);
        verticalBar->SetUnitIncrement(1);
    }
}

void KwListBox::Refresh() { InvalidateRows(horizontalBar, verticalBar, flatBorder, &cornerInvalidated); }

void KwListBox::SelectPrevious()
{
    if (StepAnchor(-1))
        PostActionToParent(EVENT_LIST_SELECTED, 0);
}

void KwListBox::SelectNext()
{
    if (StepAnchor(1))
        PostActionToParent(EVENT_LIST_SELECTED, 0);
}

// Moves the single current row by one and scrolls by one row when it leaves the view. False at
// either end of the list, so the callers post no event there. With no anchor, a step of 1 selects
// row 0.
bool KwListBox::StepAnchor(int step)
{
    int target = anchorIndex + step;
    if (!Valid(target))
        return false;
    Deselect(anchorIndex);
    anchorIndex = target;
    ItemAt(anchorIndex)->selected = 1;
    // With top 0 and 5 visible rows, stepping from row 4 to 5 leaves the view and the top becomes
    // 1.
    bool leaves = step < 0 ? anchorIndex < topIndex : anchorIndex >= topIndex + visibleRows;
    if (leaves) {
        topIndex += step;
        if (BarShows(verticalBar))
            verticalBar->SetValue(verticalBar->GetValue() + step);
    }
    Refresh();
    return true;
}

// The first press goes to the top visible row, and a press from there goes up a page. With top 10,
// 5 rows and the anchor at 12, the anchor moves to 10, then top and anchor both to 5.
void KwListBox::PageUp()
{
    int target = topIndex;
    if (anchorIndex == topIndex) {
        topIndex -= visibleRows;
        if (topIndex < 0)
            topIndex = 0;
        target = topIndex;
    }
    PageTo(target);
}

void KwListBox::PageDown()
{
    int target;
    // The anchor is already on the last visible row, so the view moves on a page. With top 0, 5
    // rows and the anchor at 4, the target is 9 and the top 5; in a list of 8 items the target
    // stops at 7 and the top at 3.
    if (topIndex + visibleRows == anchorIndex + 1) {
        target = anchorIndex + visibleRows;
        if (target > items.count - 1)
            target = items.count - 1;
        topIndex = target - visibleRows + 1;
        if (topIndex < 0)
            topIndex = 0;
    } else {
        target = topIndex + visibleRows - 1;
        if (target > items.count - 1)
            target = items.count - 1;
    }
    PageTo(target);
}

// Finishes both page moves after they have set topIndex, which it passes on to the bar. An empty
// list leads to an invalid target, so nothing happens and no event is posted.
void KwListBox::PageTo(int target)
{
    if (!Valid(target))
        return;
    ItemAt(target)->selected = 1;
    if (anchorIndex != target)
        Deselect(anchorIndex);
    anchorIndex = target;
    if (BarShows(verticalBar))
        verticalBar->SetValue(topIndex);
    Refresh();
    PostActionToParent(EVENT_LIST_SELECTED, 0);
}

// Width in pixels that the text has between the borders, less the vertical bar when it shows.
int KwListBox::RowWidth()
{
    return GetSize().width + 2 * flatBorder - 8 - (BarShows(verticalBar) ? BAR : 0);
}

void KwListBox::ScrollLeft()
{
    if (!BarShows(horizontalBar))
        return;
    horizontalOffset -= horizontalBar->GetUnitIncrement();
    if (horizontalOffset < 0)
        horizontalOffset = 0;
    horizontalBar->SetValue(horizontalOffset);
    Refresh();
}

void KwListBox::ScrollRight()
{
    if (!BarShows(horizontalBar))
        return;
    horizontalOffset += horizontalBar->GetUnitIncrement();
    // Furthest offset at which the end of the widest text is in view: text 300 wide in a row width
    // of 192 can move by 108.
    int most = widestText - RowWidth();
    if (horizontalOffset > most)
        horizontalOffset = most;
    horizontalBar->SetValue(horizontalOffset);
    Refresh();
}

// The source is compared by pointer with both bars and their parts; events from other components
// are ignored.
void KwListBox::OnPartMouseEvent(KwComponent* source)
{
    if (!source)
        return;
    for (KwComponent* part : {(KwComponent*)horizontalBar, (KwComponent*)verticalBar,
                              (KwComponent*)hIncreaseButton, (KwComponent*)hDecreaseButton,
                              (KwComponent*)hThumb, (KwComponent*)vIncreaseButton,
                              (KwComponent*)vDecreaseButton, (KwComponent*)vThumb}) {
        if (part && part == source) {
            // Whatever the focusable flag says: the press landed on a part.
            RequestFocus();
            return;
        }
    }
}

// Both ends are included and rows outside the range are cleared. The anchor does not move, so
// repeated Shift clicks pivot on it: with the anchor at 3, a click on 6 selects 3 to 6 and a later
// one on 1 selects 1 to 3.
void KwListBox::SelectRange(int from, int to)
{
    for (int i = 0; i < items.count; ++i)
        ItemAt(i)->selected = (from <= i && i <= to) ? 1 : 0;
    Refresh();
}

// Events --------------------------------------------------------------------

void KwListBox::Set3DLook(int flag)
{
    KwContainer::Set3DLook(flag);
    // Used as a pixel count in the geometry: the flat look moves the item area's edge from 2 to 1
    // on each side.
    flatBorder = flag ? 0 : 1;
}

void KwListBox::AfterCreate()
{
    KwContainer::AfterCreate();
    ListenToParts(1);
    attached = 1;
    // Order matters from here on: visibleRows divides by the row height, and LayoutScrollBars
    // needs both the row count and the widest text.
    rowHeight = GetRowHeight();
    visibleRows = (GetSize().height + 2 * flatBorder - 4) / (rowHeight + 1);
    widestText = MaxTextWidth();
    LayoutScrollBars();
}

int KwListBox::OnDestroy()
{
    // The parts must stop reporting to this list before the base class handles the destruction.
    ListenToParts(0);
    return KwContainer::OnDestroy();
}

int KwListBox::OnResize(KwResizeKind, int, int height)
{
    // Starts again from the full height, taken from the low 16 bits; LayoutScrollBars then
    // subtracts the horizontal bar if it is needed.
    visibleRows = ((height & 0xFFFF) + 2 * flatBorder - 4) / (rowHeight + 1);
    LayoutScrollBars();
    return 1;
}

// The reverse of the row position in OnPaint. With flatBorder 0, rowHeight 19 and top 3, y = 45
// gives 43 / 20 = 2, so item 5. The result may lie past the last item, so callers check it.
int KwListBox::ItemUnder(int y) { return (flatBorder + y - 2) / (rowHeight + 1) + topIndex; }

bool KwListBox::InItemArea(KwPoint p)
{
    KwSize s = GetSize();
    int F = flatBorder;
    int right = s.width - F - 2 - (BarShows(verticalBar) ? BAR : 0);
    int bottom = s.height - F - 2 - (BarShows(horizontalBar) ? BAR : 0);
    return p.x >= 2 - F && p.x <= right && p.y >= 2 - F && p.y <= bottom;
}

int KwListBox::OnMousePress(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMousePress(p);
    KwSize s = GetSize();
    int F = flatBorder;
    if (p.x < 2 - F || p.x > s.width - F - 2 || p.y < 2 - F || p.y > s.height - F - 2)
        return 1;
    // The corner between the two bars belongs to no row.
    if (BarShows(horizontalBar) && BarShows(verticalBar) && p.x > s.width + F - 20 &&
        p.y > s.height + F - 20)
        return 1;
    int i = ItemUnder(p.y);
    if (!multipleSelection) {
        // Held until the release, wherever the pointer goes meanwhile.
        mouseDown = 1;
        CaptureMouse();
        Select(i);
        return 1;
    }
    int shift = IsKeyDown(KEYCODE_SHIFT), ctrl = IsKeyDown(KEYCODE_CONTROL);
    if (shift) {
        // SelectRange wants the lower index first, whichever side of the anchor was clicked.
        SelectRange(anchorIndex < i ? anchorIndex : i, anchorIndex < i ? i : anchorIndex);
    } else if (ctrl) {
        if (Valid(i)) {
            ItemAt(i)->selected = !ItemAt(i)->selected;
            // The anchor follows the click even when the row was just switched off, so the next
            // Shift range starts here.
            anchorIndex = i;
            Refresh();
        }
    } else if (Valid(i)) {
        ItemAt(i)->selected = 1;
        if (anchorIndex != -1 && anchorIndex != i)
            Deselect(anchorIndex);
        anchorIndex = i;
        Refresh();
    }
    return 1;
}

int KwListBox::OnMouseMove(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMouseMove(p);
    // Beside or beyond the rows the drag keeps the row it last selected.
    if (!mouseDown || !InItemArea(p))
        return 1;
    DragSelectionTo(ItemUnder(p.y));
    return 1;
}

// Selects the new row before clearing the old one and does nothing while the pointer stays on the
// same row, which saves a repaint per move. No event is posted during the drag; OnMouseRelease
// does that once.
void KwListBox::DragSelectionTo(int i)
{
    if (i != anchorIndex && Valid(i)) {
        ItemAt(i)->selected = 1;
        if (anchorIndex != -1)
            Deselect(anchorIndex);
        anchorIndex = i;
        Refresh();
    }
}

int KwListBox::OnMouseRelease(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMouseRelease(p);
    // Only a press in single selection captured the mouse, so only then is there a capture to
    // release.
    if (mouseDown)
        ReleaseMouse(0);
    mouseDown = 0;
    if (GetSelectedIndex() != -1)
        PostActionToParent(EVENT_LIST_SELECTED, 0);
    return 1;
}

// Ends the drag without posting an event; later moves then leave the selection alone.
void KwListBox::DragLost() { mouseDown = 0; }

int KwListBox::OnMouseDoubleClick(KwPoint)
{
    PostActionToParent(EVENT_LIST_DOUBLE_CLICKED, 0);
    return 1;
}

int KwListBox::OnFocusGained()
{
    if (designMode)
        KwDesignComponent::OnFocusGained();
    return 1;
}

int KwListBox::OnFocusLost()
{
    if (designMode)
        KwDesignComponent::OnFocusLost();
    return 1;
}

int KwListBox::OnKeyPress(KwKeyCode key, int)
{
    switch (key) {
    case KEYCODE_RETURN:
        // Reports the present selection again without changing it.
        PostActionToParent(EVENT_LIST_SELECTED, 0);
        break;
    case KEYCODE_HOME:
        Select(0);
        topIndex = 0;
        if (BarShows(verticalBar))
            verticalBar->SetValue(0);
        break;
    case KEYCODE_END:
        Select(items.count - 1);
        // Without a vertical bar the rows all fit and the top stays as it is. With 20 items and 5
        // visible rows the top becomes 15, showing rows 15 to 19.
        if (BarShows(verticalBar)) {
            topIndex = items.count - visibleRows;
            verticalBar->SetValue(topIndex);
        }
        break;
    case KEYCODE_UP: SelectPrevious(); break;
    case KEYCODE_DOWN: SelectNext(); break;
    case KEYCODE_PAGE_UP: PageUp(); break;
    case KEYCODE_PAGE_DOWN: PageDown(); break;
    case KEYCODE_LEFT: ScrollLeft(); break;
    case KEYCODE_RIGHT: ScrollRight(); break;
    default: break;
    }
    return 1;
}

int KwListBox::OnPaint(KwRect clip, IKwGraphics* g)
{
    PaintScope paint(g, clip);
    if (!paint.Ready())
        return 1;
    KwColor* fg = paint.fore;
    KwColor* fill = paint.fill;
    KwSize s = GetSize();
    int F = flatBorder;
    bool vShows = BarShows(verticalBar);
    // The offset is added because the rows start that much further left: their right edge then
    // stays put while the text scrolls.
    int w = s.width + horizontalOffset + 2 * F - 4 - (vShows ? BAR : 0);
    // i runs over items and r over screen rows; the loop stops at the end of the view or of the
    // list, whichever comes first.
    for (int i = topIndex, r = 0; i < topIndex + visibleRows && Valid(i); ++i, ++r) {
        KwListBoxItem* item = ItemAt(i);
        int y = 2 - F + r * (rowHeight + 1);
        if (item->selected) {
            *fg = selectionBackground;
            *fill = selectionBackground;
            g->FillRect(2 - horizontalOffset - F, y, w - 1, rowHeight + 1);
            g->DrawFocusRect(2 - horizontalOffset - F, y, w - 1, rowHeight + 1, 1);
            *fg = selectionForeground;
        } else {
            // A selected row above may have left the selection's text colour in place.
            fg->SetARGB(paint.savedFore);
        }
        g->DrawTextInRect(item->text, KwRect(4 - horizontalOffset - F, y, w, rowHeight), SINGLE_LINE);
    }
    // Drawn after the rows so that the frame covers text scrolled across the border.
    PaintCornerAndFrame(paint, horizontalBar, verticalBar, F, KwColor(0, 0, 0));
    paint.Restore();
    if (designMode)
        KwDesignComponent::OnPaint(clip, g);
    return 1;
}

// Takes the new position from whichever bar moved: pixels for the horizontal one, the top row for
// the vertical one. Other action codes are ignored.
int KwListBox::ActionPerformed(KwObject* source, KwActionCode code, int)
{
    if (code != EVENT_SCROLL_CHANGED)
        return 1;
    if (horizontalBar && source == static_cast<KwObject*>(horizontalBar))
        horizontalOffset = horizontalBar->GetValue();
    else if (verticalBar && source == static_cast<KwObject*>(verticalBar))
        topIndex = verticalBar->GetValue();
    Refresh();
    return 1;
}





} // namespace KwSDK
