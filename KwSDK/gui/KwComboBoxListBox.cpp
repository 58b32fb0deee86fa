/*
 * Builds the parts of a drop-down list and routes each pointer event to one of them. A press is
 * turned into a part code by PartAt and InRegion and kept in partCode until the release, so moves
 * and releases follow the part that was pressed, wherever the pointer has gone. Arrows and tracks
 * get their events through Forward, which uses Target to shift the point into the part's own
 * coordinates, while thumbs are dragged here. Code 0 means no bar part: moves then highlight rows,
 * and a release closes the list. AfterCreate links the arrows to the list and OnDestroy must
 * unlink them.
 */
#include "gui/KwComboBox.h"

#include <initializer_list>
#include <new>

namespace KwSDK {

namespace {

enum { FORWARD_PRESS, FORWARD_RELEASE, FORWARD_MOVE };

// Part codes of a press, tested in this order for each set of shown bars.
const int BOTH_BARS[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
// With a single bar its far arrow moves into the corner and the track grows by 18, so these
// layouts need codes of their own. At width 100 and flatBorder 0, the right arrow spans x 63 to 79
// as code 4 but 81 to 97 as code 11.
const int H_BAR_ONLY[] = {10, 11, 12, 13, 0};
const int V_BAR_ONLY[] = {14, 15, 16, 17, 0};

// An arrow has one code for the layout with both bars and another for its bar alone, except that
// codes 1 and 14, and 3 and 10, also cover the same place.
bool IsArrowCode(int code)
{
    return code == 1 || code == 2 || code == 3 || code == 4 || code == 10 || code == 11 ||
           code == 14 || code == 15;
}

// Both ends are excluded, so a point exactly on an edge shared by two regions belongs to neither.
bool Between(int low, int v, int high) { return low < v && v < high; }

} // namespace

// Not focusable, because KwComponent::MousePressed requests the focus for a focusable component
// and a press on an arrow would then move it.
KwComboBoxArrowButton::KwComboBoxArrowButton(int value) : listBox(nullptr)
{
    direction = value;
    arrowInset = 0;
    pressedLook = 0;
    pressed = 0;
    SetFocusable(0);
}

KwComboBoxArrowButton::~KwComboBoxArrowButton() { ClearListBox(); }

// Takes a counted reference, so list must not be null. The new reference is taken before the old
// one is dropped, which keeps the list alive when the same one is set again.
void KwComboBoxArrowButton::SetListBox(KwComboBoxListBox* list)
{
    list->AddRef();
    if (listBox)
        listBox->Release();
    listBox = list;
}

void KwComboBoxArrowButton::ClearListBox()
{
    if (listBox)
        listBox->Release();
    listBox = nullptr;
}

// The pressed state is set before the action is fired, since FireAction runs the listeners before
// it returns and they may look at it.
int KwComboBoxArrowButton::OnMousePress(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMousePress(p);
    pressed = pressedLook = 1;
    Invalidate();
    FireAction(EVENT_ARROW_PRESSED, 0);
    return 1;
}

int KwComboBoxArrowButton::OnMouseRelease(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMouseRelease(p);
    pressed = pressedLook = 0;
    Invalidate();
    FireAction(EVENT_ARROW_RELEASED, 0);
    return 1;
}

KwComboBoxScrollBar::KwComboBoxScrollBar(int value)
{
    // Stored without SetOrientation: the list replaces the arrows and moves
    // the thumb itself.
    orientation = value;
    SetFocusable(0);
}

KwComboBoxScrollBar::~KwComboBoxScrollBar() {}

// The list holds the capture: the bar's track press pages without touching it.
int KwComboBoxScrollBar::OnMousePress(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMousePress(p);
    PressTrack(p);
    return 1;
}

int KwComboBoxScrollBar::OnMouseRelease(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMouseRelease(p);
    EndTrackPress();
    return 1;
}

KwComboBoxListBox::KwComboBoxListBox()
    : hIncreaseArrow(nullptr), hDecreaseArrow(nullptr), vIncreaseArrow(nullptr),
      vDecreaseArrow(nullptr), hGrab(0), vGrab(0), partCode(0), arrowInside(0), hBar(nullptr),
      vBar(nullptr)
{
    hBar = new (std::nothrow) KwComboBoxScrollBar(SCROLLBAR_HORIZONTAL);
    vBar = new (std::nothrow) KwComboBoxScrollBar(SCROLLBAR_VERTICAL);
    hIncreaseArrow = new (std::nothrow) KwComboBoxArrowButton(ARROW_RIGHT);
    hDecreaseArrow = new (std::nothrow) KwComboBoxArrowButton(ARROW_LEFT);
    vIncreaseArrow = new (std::nothrow) KwComboBoxArrowButton(ARROW_DOWN);
    vDecreaseArrow = new (std::nothrow) KwComboBoxArrowButton(ARROW_UP);
    // All six parts exist or none does. No reference has been taken yet, so plain delete is right
    // here, and deleting a null pointer does nothing. The members are nulled because the
    // destructor, AfterCreate and OnDestroy test them.
    if (!hBar || !vBar || !hIncreaseArrow || !hDecreaseArrow || !vIncreaseArrow || !vDecreaseArrow) {
        delete hBar;
        delete vBar;
        delete hIncreaseArrow;
        delete hDecreaseArrow;
        delete vIncreaseArrow;
        delete vDecreaseArrow;
        hBar = vBar = nullptr;
        hIncreaseArrow = hDecreaseArrow = vIncreaseArrow = vDecreaseArrow = nullptr;
        return;
    }
    // The list keeps a reference of its own to each arrow and, below, to each bar; the destructor
    // gives them back.
    for (KwComboBoxArrowButton* a : {hIncreaseArrow, hDecreaseArrow, vIncreaseArrow, vDecreaseArrow}) {
        a->AddRef();
        a->SetSize(1, 1, 1);
    }
    hBar->AddRef();
    vBar->AddRef();
    hBar->SetSize(20, 20, 1);
    vBar->SetSize(20, 20, 1);
    // Arrows first, so that the list's references to the bars' parts are
    // taken from the finished bars.
    hBar->SetIncreaseButton(hIncreaseArrow);
    hBar->SetDecreaseButton(hDecreaseArrow);
    vBar->SetIncreaseButton(vIncreaseArrow);
    vBar->SetDecreaseButton(vDecreaseArrow);
    SetHorizontalScrollBar(hBar);
    SetVerticalScrollBar(vBar);
    hBar->SetFocusable(0);
    vBar->SetFocusable(0);
}

KwComboBoxListBox::~KwComboBoxListBox()
{
    // The arrows link back to the list; break the links so both can go.
    for (KwComboBoxArrowButton* a : {hIncreaseArrow, hDecreaseArrow, vIncreaseArrow, vDecreaseArrow}) {
        if (a) {
            a->ClearListBox();
            a->Release();
        }
    }
    if (hBar)
        hBar->Release();
    if (vBar)
        vBar->Release();
}

// Clears every other row, so an invalid index leaves nothing selected and the anchor at -1 without
// scrolling.
void KwComboBoxListBox::Highlight(int index)
{
    for (int i = 0; i < items.count; ++i)
        ItemAt(i)->selected = i == index ? 1 : 0;
    anchorIndex = Valid(index) ? index : -1;
    if (Valid(index) && (index < topIndex || index >= topIndex + visibleRows)) {
        // Scrolls no further than needed: a row above the view becomes the first one, a row below
        // it the last. With topIndex 0, five visible rows and index 7, topIndex becomes 3 and rows
        // 3 to 7 show.
        topIndex = index < topIndex ? index : index - visibleRows + 1;
        if (topIndex < 0)
            topIndex = 0;
        if (BarShows(verticalBar))
            verticalBar->SetValue(topIndex);
    }
    Refresh();
}

// From here on list and arrows refer to each other, so the counts cannot reach zero until
// OnDestroy breaks the links.
void KwComboBoxListBox::AfterCreate()
{
    KwListBox::AfterCreate();
    for (KwComboBoxArrowButton* a : {hIncreaseArrow, hDecreaseArrow, vIncreaseArrow, vDecreaseArrow}) {
        if (a)
            a->SetListBox(this);
    }
}

int KwComboBoxListBox::OnDestroy()
{
    // Breaks the arrows' links back to the list, which would keep both alive.
    for (KwComboBoxArrowButton* a : {hIncreaseArrow, hDecreaseArrow, vIncreaseArrow, vDecreaseArrow}) {
        if (a)
            a->ClearListBox();
    }
    return KwListBox::OnDestroy();
}

// Tests one part code against a point in list coordinates. The bars lie in strips along the right
// and bottom edges, and flatBorder moves all the bounds outwards. At width 100 the vertical strip
// takes x 81 to 97 with flatBorder 0, and 82 to 98 with 1.
bool KwComboBoxListBox::InRegion(int code, int x, int y)
{
    KwSize s = GetSize();
    int W = s.width, H = s.height, g = flatBorder;
    bool inCol = Between(W + g - 20, x, W + g - 2);
    bool inRow = Between(H + g - 20, y, H + g - 2);
    KwPoint ht = hThumb ? hThumb->GetLocation() : KwPoint(0, 0);
    KwSize hs = hThumb ? hThumb->GetSize() : KwSize(0, 0);
    KwPoint vt = vThumb ? vThumb->GetLocation() : KwPoint(0, 0);
    KwSize vs = vThumb ? vThumb->GetSize() : KwSize(0, 0);
    // Thumb locations are relative to their bar, which starts at 2 - g in the list, hence the
    // shift. A missing thumb counts as empty at the origin.
    int hLo = ht.x + 2 - g, hHi = ht.x + hs.width + 2 - g;
    int vLo = vt.y + 2 - g, vHi = vt.y + vs.height + 2 - g;
    switch (code) {
    case 1:
    case 14: return inCol && Between(2 - g, y, 20 - g);
    case 2: return inCol && Between(H + g - 38, y, H + g - 20);
    case 3:
    case 10: return inRow && Between(2 - g, x, 20 - g);
    case 4: return inRow && Between(W + g - 38, x, W + g - 20);
    case 5: return inCol && inRow;
    case 6:
    case 12: return inRow && Between(hLo, x, hHi);
    case 7:
    case 16: return inCol && Between(vLo, y, vHi);
    case 8: return inRow && (Between(20 - g, x, hLo) || Between(hHi, x, W + g - 38));
    case 9: return inCol && (Between(20 - g, y, vLo) || Between(vHi, y, H + g - 38));
    case 11: return inRow && Between(W + g - 20, x, W + g - 2);
    case 13: return inRow && (Between(20 - g, x, hLo) || Between(hHi, x, W + g - 20));
    case 15: return inCol && Between(H + g - 20, y, H + g - 2);
    case 17: return inCol && (Between(20 - g, y, vLo) || Between(vHi, y, H + g - 20));
    default: return false;
    }
}

// Only the codes of the current layout are tried; with no bar showing there is no table and the
// answer is 0, as it is for the rows.
int KwComboBoxListBox::PartAt(int x, int y)
{
    bool h = BarShows(horizontalBar), v = BarShows(verticalBar);
    const int* table = h && v ? BOTH_BARS : h ? H_BAR_ONLY : v ? V_BAR_ONLY : nullptr;
    for (; table && *table; ++table) {
        if (InRegion(*table, x, y))
            return *table;
    }
    return 0;
}

// Gives the part for a code and its top left corner in the list. Thumbs and the corner between the
// bars yield null, because no event is forwarded to them.
KwComponent* KwComboBoxListBox::Target(int code, int* dx, int* dy)
{
    KwSize s = GetSize();
    int W = s.width, H = s.height, g = flatBorder;
    switch (code) {
    case 1:
    case 14: *dx = W + g - 20; *dy = 2 - g; return vDecreaseArrow;
    case 2: *dx = W + g - 20; *dy = H + g - 38; return vIncreaseArrow;
    case 15: *dx = W + g - 20; *dy = H + g - 20; return vIncreaseArrow;
    case 3:
    case 10: *dx = 2 - g; *dy = H + g - 20; return hDecreaseArrow;
    case 4: *dx = W + g - 38; *dy = H + g - 20; return hIncreaseArrow;
    case 11: *dx = W + g - 20; *dy = H + g - 20; return hIncreaseArrow;
    case 8:
    case 13: *dx = 2 - g; *dy = H + g - 20; return hBar;
    case 9:
    case 17: *dx = W + g - 20; *dy = 2 - g; return vBar;
    default: return nullptr;
    }
}

// Calls the part's event method with the part itself as source, so that the IsSelf test in
// KwComponent lets it through. At width 100 and flatBorder 0, the point (85, 10) reaches the upper
// arrow as (5, 8). The point may lie outside the part.
void KwComboBoxListBox::Forward(int code, int kind, int x, int y)
{
    int dx = 0, dy = 0;
    KwComponent* part = Target(code, &dx, &dy);
    if (!part)
        return;
    KwObject* source = static_cast<KwObject*>(part);
    KwPoint at(x - dx, y - dy);
    if (kind == FORWARD_PRESS)
        part->MousePressed(source, at);
    else if (kind == FORWARD_RELEASE)
        part->MouseReleased(source, at);
    else
        part->MouseMoved(source, at);
}

int KwComboBoxListBox::OnMousePress(KwPoint p)
{
    int code = PartAt(p.x, p.y);
    if (code == 0)
        return KwListBox::OnMousePress(p);
    partCode = code;
    int g = flatBorder;
    if (IsArrowCode(code)) {
        Forward(code, FORWARD_PRESS, p.x, p.y);
        arrowInside = 1;
    } else if (code == 6 || code == 12) {
        // The distance from the thumb's edge to the pointer, which the drag keeps constant.
        hGrab = p.x - (hThumb->GetLocation().x + 2 - g);
    } else if (code == 7 || code == 16) {
        vGrab = p.y - (vThumb->GetLocation().y + 2 - g);
    } else if (code != 5) {
        Forward(code, FORWARD_PRESS, p.x, p.y);
    }
    return 1;
}

int KwComboBoxListBox::OnMouseMove(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMouseMove(p);
    KwSize s = GetSize();
    int g = flatBorder;
    if (IsArrowCode(partCode)) {
        // The arrow gets one press or release per crossing of its edge, so a held arrow stops when
        // the pointer leaves it and starts again on return.
        bool inside = InRegion(partCode, p.x, p.y);
        if (inside && !arrowInside) {
            Forward(partCode, FORWARD_PRESS, p.x, p.y);
            arrowInside = 1;
        } else if (!inside && arrowInside) {
            Forward(partCode, FORWARD_RELEASE, p.x, p.y);
            arrowInside = 0;
        }
    } else if (partCode == 6 || partCode == 12) {
        // Undoes the shift used for the grab. With flatBorder 0, a thumb at 30 pressed at x 40
        // gives a grab of 8; moving to x 50 puts it at 40.
        int t = p.x + g - 2 - hGrab;
        int most = hBar->GetSize().width - hThumb->GetSize().width - 18;
        // Keeps the thumb between the two arrows, each 18 long: in a bar 120 wide, a thumb of 30
        // moves from 18 to 72.
        t = t < 18 ? 18 : (t > most ? most : t);
        hThumb->SetLocation(t, hThumb->GetLocation().y, 1);
        hThumb->PostActionToParent(EVENT_THUMB_DRAGGED, 0);
    } else if (partCode == 7 || partCode == 16) {
        int u = p.y + g - 2 - vGrab;
        int most = vBar->GetSize().height - vThumb->GetSize().height - 18;
        u = u < 18 ? 18 : (u > most ? most : u);
        vThumb->SetLocation(vThumb->GetLocation().x, u, 1);
        vThumb->PostActionToParent(EVENT_THUMB_DRAGGED, 0);
    } else if (partCode != 5 && partCode != 0) {
        Forward(partCode, FORWARD_MOVE, p.x, p.y);
    } else if (partCode == 0) {
        // The rows end where a shown bar begins; outside them the highlight stays where it was.
        int right = s.width + g - 2 - (BarShows(verticalBar) ? 18 : 0);
        int bottom = s.height + g - 2 - (BarShows(horizontalBar) ? 18 : 0);
        if (Between(2 - g, p.x, right) && Between(2 - g, p.y, bottom)) {
            // Each row takes one pixel more than rowHeight. With rowHeight 15, flatBorder 0 and
            // topIndex 4, y 35 gives 33 / 16 = 2, so row 6.
            int i = (g + p.y - 2) / (rowHeight + 1) + topIndex;
            DragSelectionTo(i);
        }
    }
    return 1;
}

// Only a release with no bar part held closes the list; after a bar part, partCode is cleared and
// the list stays open.
int KwComboBoxListBox::OnMouseRelease(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMouseRelease(p);
    mouseDown = 0;
    if (IsArrowCode(partCode)) {
        Forward(partCode, FORWARD_RELEASE, p.x, p.y);
    } else if (partCode == 6 || partCode == 12) {
        hGrab = 0;
    } else if (partCode == 7 || partCode == 16) {
        vGrab = 0;
    } else if (partCode == 8 || partCode == 13 || partCode == 9 || partCode == 17) {
        Forward(partCode, FORWARD_RELEASE, p.x, p.y);
    } else if (partCode == 0) {
        ReleaseMouse(1);
        Hide();
        PostActionToParent(EVENT_LIST_SELECTED, 0);
        return 1;
    }
    partCode = 0;
    return 1;
}

// A bar part held through the list stops as at a release; the list stays open.
// An arrow the pointer has left was given its release then.
void KwComboBoxListBox::DragLost()
{
    const bool held = IsArrowCode(partCode)
                          ? arrowInside != 0
                          : partCode == 8 || partCode == 13 || partCode == 9 || partCode == 17;
    // Must run before partCode is cleared, as the code picks the part. The point (-1, -1) lies
    // outside the list, so it hits nothing.
    if (held)
        Forward(partCode, FORWARD_RELEASE, -1, -1);
    partCode = 0;
    arrowInside = 0;
    hGrab = vGrab = 0;
    KwListBox::DragLost();
}

void KwComboBoxListBox::SelectPrevious() { StepAnchor(-1); }
void KwComboBoxListBox::SelectNext() { StepAnchor(1); }

} // namespace KwSDK
