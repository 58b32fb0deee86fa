/*
 * Implements a scroll bar whose track, two arrow buttons and thumb work on one shared value. Arrow
 * and thumb events arrive in ActionPerformed, a press on the track goes through PressTrack, and
 * OnTimer repeats the step that repeatMode names. Arrow and track steps change the value and then
 * move the thumb to match, while a drag moves the thumb first and reads the value off it;
 * ThumbScale serves both directions. These paths post EVENT_SCROLL_CHANGED to the parent without
 * the value, which the parent has to ask for, and the setters post nothing.
 */
#include "gui/KwScrollBar.h"

#include <new>

#include "gui/PaintScope.h"

namespace KwSDK {

namespace {

// Thumbs are never drawn shorter than this along the axis.
const int MinimumThumb = 6;

} // namespace

KwScrollBarBox::KwScrollBarBox()
    : vertical(0), dragging(0), pressPoint(0, 0), maxPosition(0), minPosition(0)
{
    AppendTypeName("KwScrollBarBox");
    SetWindowClassName("KwScrollBarBox");
}

KwScrollBarBox::~KwScrollBarBox() {}

void KwScrollBarBox::SetVertical(int flag) { vertical = flag; }

// A limit that would cross the other is ignored, which keeps minPosition at or below maxPosition.
// The order of the two calls therefore matters: from the initial 0 and 0, a minimum of 16 is
// refused until the maximum has been raised.
void KwScrollBarBox::SetMaxPosition(int position)
{
    if (position >= minPosition)
        maxPosition = position;
}

void KwScrollBarBox::SetMinPosition(int position)
{
    if (position <= maxPosition)
        minPosition = position;
}

int KwScrollBarBox::OnPaint(KwRect clip, IKwGraphics* g)
{
    PaintScope paint(g, clip);
    if (!paint.Ready())
        return 1;
    KwSize s = GetSize();
    if (look3D) {
        g->Draw3DFrame(0, 0, s.width - 1, s.height - 1, FRAME_RAISED);
    } else {
        // An outlined, filled rectangle.
        paint.fore->SetARGB(KwColor(172, 168, 153).GetARGB());
        paint.fill->SetARGB(KwColor(236, 233, 216).GetARGB());
        g->FillRect(0, 0, s.width, s.height);
    }
    return 1;
}

int KwScrollBarBox::OnMousePress(KwPoint point)
{
    CaptureMouse();
    dragging = 1;
    // Kept in the thumb's own coordinates. After the thumb has followed the pointer, the pointer
    // is back at this point, so the difference in OnMouseMove is a step from the present location
    // and not from the start of the drag.
    pressPoint = point;
    return 1;
}

int KwScrollBarBox::OnMouseRelease(KwPoint)
{
    ReleaseMouse(0);
    dragging = 0;
    PostActionToParent(EVENT_THUMB_RELEASED, 0);
    return 1;
}

int KwScrollBarBox::OnMouseMove(KwPoint point)
{
    if (!dragging)
        return 1;
    KwPoint at = GetLocation();
    int d = vertical ? point.y - pressPoint.y : point.x - pressPoint.x;
    int candidate = (vertical ? at.y : at.x) + d;
    // Out-of-range steps are dropped, not clamped: the thumb stays where it
    // last was accepted.
    if (d == 0 || candidate < minPosition || candidate > maxPosition)
        return 1;
    if (vertical)
        SetLocation(at.x, candidate, 1);
    else
        SetLocation(candidate, at.y, 1);
    PostActionToParent(EVENT_THUMB_DRAGGED, 0);
    return 1;
}

// Ends the drag where the thumb stands and, unlike a release, posts no EVENT_THUMB_RELEASED.
int KwScrollBarBox::OnCaptureLost()
{
    dragging = 0;
    return 1;
}

KwScrollBar::KwScrollBar(int orientation)
    : orientation(orientation), maximum(100), minimum(0), value(0), visibleAmount(10),
      unitIncrement(1), repeatInterval(100), trackPressed(0), trackSide(TRACK_SIDE_NONE),
      repeatMode(REPEAT_NONE), increaseButton(nullptr), decreaseButton(nullptr), thumb(nullptr)
{
    AppendTypeName("KwScrollBar");
    SetWindowClassName("KwScrollBar");
    // Init reads orientation to choose the arrow directions and the thumb's axis, so the
    // initializer list has to set it first.
    Init();
}

KwScrollBar::KwScrollBar()
    : orientation(SCROLLBAR_HORIZONTAL), maximum(100), minimum(0), value(0), visibleAmount(10),
      unitIncrement(1), repeatInterval(100), trackPressed(0), trackSide(TRACK_SIDE_NONE),
      repeatMode(REPEAT_NONE), increaseButton(nullptr), decreaseButton(nullptr), thumb(nullptr)
{
    AppendTypeName("KwScrollBar");
    SetWindowClassName("KwScrollBar");
    Init();
}

KwScrollBar::~KwScrollBar() {}

// Must run once per bar: a further call would create and add new parts without removing the
// earlier ones.
void KwScrollBar::Init()
{
    maximum = 100;
    minimum = 0;
    value = 0;
    visibleAmount = 10;
    unitIncrement = 1;
    repeatInterval = 100;
    trackColor.SetRed(50);
    trackColor.SetGreen(50);
    trackColor.SetBlue(50);
    trackPressed = 0;
    trackSide = TRACK_SIDE_NONE;
    repeatMode = REPEAT_NONE;
    SetBackground(KwColor(220, 220, 220));
    // Without memory a part stays null and the bar works on without it, which is why the parts are
    // tested before use throughout.
    thumb = new (std::nothrow) KwScrollBarBox;
    increaseButton = new (std::nothrow) KwArrowButton(orientation ? ARROW_DOWN : ARROW_RIGHT);
    decreaseButton = new (std::nothrow) KwArrowButton(orientation ? ARROW_UP : ARROW_LEFT);
    if (thumb)
        thumb->SetVertical(orientation ? 1 : 0);
    SetFocusable(0);
    if (increaseButton) {
        increaseButton->SetSize(10, 10, 1);
        Add(increaseButton);
    }
    if (decreaseButton) {
        decreaseButton->SetSize(10, 10, 1);
        Add(decreaseButton);
    }
    if (thumb) {
        thumb->SetSize(10, 10, 1);
        Add(thumb);
    }
}

void KwScrollBar::SetOrientation(int value)
{
    if (value == orientation)
        return;
    if (increaseButton)
        increaseButton->SetDirection(value ? ARROW_DOWN : ARROW_RIGHT);
    if (decreaseButton)
        decreaseButton->SetDirection(value ? ARROW_UP : ARROW_LEFT);
    if (thumb)
        thumb->SetVertical(value ? 1 : 0);
    // Stored before the two layout calls, which read it to choose the axis.
    orientation = value;
    LayoutArrows();
    LayoutThumb();
}

void KwScrollBar::SetMaximum(int newMaximum)
{
    // Keeps the range above zero, since ThumbScale and LayoutThumb divide by it.
    if (minimum >= newMaximum)
        return;
    // The cap keeps a full page in range; where the page is larger than the
    // range the value still may not fall below the minimum.
    if (value > newMaximum - visibleAmount) {
        // With a page of 10 and a new maximum of 80, a value of 85 becomes 70. With a minimum of 0
        // and a new maximum of 5 the result is -5, and the next test raises it to 0.
        value = newMaximum - visibleAmount;
        if (value < minimum)
            value = minimum;
    }
    maximum = newMaximum;
    LayoutThumb();
}

int KwScrollBar::GetMaximum() { return maximum; }

void KwScrollBar::SetMinimum(int newMinimum)
{
    // The same guard as in SetMaximum: an empty or reversed range is refused and nothing changes.
    if (newMinimum >= maximum)
        return;
    if (value < newMinimum)
        value = newMinimum;
    minimum = newMinimum;
    LayoutThumb();
}

int KwScrollBar::GetMinimum() { return minimum; }

// Clamps to the whole range and not to the last page: with a maximum of 100 and a page of 10, a
// value of 95 is kept, although the arrows stop at 90. The thumb's length does not depend on the
// value, so moving it is enough.
void KwScrollBar::SetValue(int newValue)
{
    if (newValue < minimum)
        newValue = minimum;
    if (newValue > maximum)
        newValue = maximum;
    value = newValue;
    MoveThumbToValue();
}

int KwScrollBar::GetValue() { return value; }

void KwScrollBar::SetVisibleAmount(int amount)
{
    // The page sets the thumb's length as well as the end of its travel, so a full layout is
    // needed.
    visibleAmount = amount;
    LayoutThumb();
}

int KwScrollBar::GetVisibleAmount() { return visibleAmount; }

void KwScrollBar::SetUnitIncrement(int increment)
{
    unitIncrement = increment;
    LayoutThumb();
}

int KwScrollBar::GetUnitIncrement() { return unitIncrement; }

void KwScrollBar::SetRepeatInterval(int milliseconds)
{
    if (milliseconds > 0)
        repeatInterval = milliseconds;
}

// The new part must not be null, which the setters check before they call.
void KwScrollBar::SwapPart(KwComponent* old, KwComponent* part)
{
    // Held across the removal, so that putting back the same part keeps it.
    part->AddRef();
    if (old)
        Remove(old);
    Add(part);
    part->Release();
}

void KwScrollBar::SetIncreaseButton(KwArrowButton* button)
{
    if (!button)
        return;
    SwapPart(increaseButton, button);
    increaseButton = button;
    LayoutArrows();
}

// The caller gets a reference of its own to release, as with the other part getters.
KwArrowButton* KwScrollBar::GetIncreaseButton()
{
    if (increaseButton)
        increaseButton->AddRef();
    return increaseButton;
}

void KwScrollBar::SetDecreaseButton(KwArrowButton* button)
{
    if (!button)
        return;
    SwapPart(decreaseButton, button);
    decreaseButton = button;
    LayoutArrows();
}

KwArrowButton* KwScrollBar::GetDecreaseButton()
{
    if (decreaseButton)
        decreaseButton->AddRef();
    return decreaseButton;
}

void KwScrollBar::SetThumb(KwScrollBarBox* box)
{
    if (!box)
        return;
    SwapPart(thumb, box);
    thumb = box;
    LayoutThumb();
}

KwScrollBarBox* KwScrollBar::GetThumb()
{
    if (thumb)
        thumb->AddRef();
    return thumb;
}

void KwScrollBar::SetTrackColor(KwColor colour) { trackColor.SetARGB(colour.GetARGB()); }

int KwScrollBar::BarLength()
{
    KwSize s = GetSize();
    return orientation ? s.height : s.width;
}

int KwScrollBar::BarThickness()
{
    KwSize s = GetSize();
    return orientation ? s.width : s.height;
}

int KwScrollBar::LengthOf(KwComponent* part)
{
    // A missing arrow counts as length 0, so the track extends to that end of the bar.
    if (!part)
        return 0;
    KwSize s = part->GetSize();
    return orientation ? s.height : s.width;
}

// The thumb is placed and moved only when this holds; otherwise it is left as it was.
bool KwScrollBar::LongerThanThick() { return BarLength() > BarThickness(); }

void KwScrollBar::LayoutArrows()
{
    // The arrows are laid out as a pair, so with one missing the other is left where it is.
    if (!increaseButton || !decreaseButton)
        return;
    KwSize s = GetSize();
    int w = s.width, h = s.height;
    if (!orientation) {
        if (w > h) {
            // A bar 100 wide and 16 high gets its increase arrow at x 83, covering 83 to 98.
            increaseButton->SetLocation(w - h - 1, 0, 1);
            increaseButton->SetSize(h, h, 1);
            decreaseButton->SetLocation(0, 0, 1);
            decreaseButton->SetSize(h, h, 1);
            // A height of 27 gives an inset of 2. Integer division truncates towards zero, so
            // heights from 16 to 22 give 0.
            increaseButton->SetArrowInset((h - 19) / 4);
            decreaseButton->SetArrowInset((h - 19) / 4);
        } else {
            // Too short for two square arrows, so they share the width: at 20 wide, the decrease
            // arrow covers 0 to 8 and the increase arrow 9 to 18.
            increaseButton->SetLocation(w / 2 - 1, 0, 1);
            increaseButton->SetSize(w / 2, h, 1);
            decreaseButton->SetLocation(0, 0, 1);
            decreaseButton->SetSize(w / 2 - 1, h, 1);
        }
    } else {
        if (w <= h) {
            // Flush with the bottom: a bar 16 wide and 100 high has this arrow at y 84.
            increaseButton->SetLocation(0, h - w, 1);
            increaseButton->SetSize(w, w, 1);
            decreaseButton->SetLocation(0, 0, 1);
            decreaseButton->SetSize(w, w, 1);
            increaseButton->SetArrowInset((w - 19) / 4);
            decreaseButton->SetArrowInset((w - 19) / 4);
        } else {
            increaseButton->SetLocation(0, h / 2, 1);
            increaseButton->SetSize(w, h / 2, 1);
            decreaseButton->SetLocation(0, 0, 1);
            decreaseButton->SetSize(w, h / 2 - 1, 1);
        }
    }
}

// A thumb of its proportional length travels the track less one page, and
// the proportional scale maps the end of that travel onto the last page. A
// thumb raised to the minimum length travels less than that: its travel is
// mapped onto the values from the minimum to the last page instead, so that
// the end of the travel still stands for the last page.
void KwScrollBar::ThumbScale(int track, int* pixels, int* values)
{
    int range = maximum - minimum;
    *pixels = track;
    *values = range;
    // Multiplied in 64 bits because a large page times the track could overflow an int. For a
    // range of 1000, a page of 10 and a track of 200 the length is 2, below the minimum, so 194
    // pixels stand for 990 values.
    int64_t length = (int64_t)visibleAmount * track / range;
    // The last two tests keep both results above zero, as each serves as a divisor.
    if (length < MinimumThumb && track > MinimumThumb && range > visibleAmount) {
        *pixels = track - MinimumThumb;
        *values = range - visibleAmount;
    }
}

int KwScrollBar::ThumbOffset(int track)
{
    int pixels, values;
    ThumbScale(track, &pixels, &values);
    // With 194 pixels for 990 values from a minimum of 0, a value of 500 gives offset 97.
    int64_t offset = (int64_t)(value - minimum) * pixels / values;
    // A value past the last page, which SetValue allows, would push a minimum-length thumb beyond
    // its travel: 1000 gives 195 in that example and is cut to 194.
    if (pixels < track && offset > pixels)
        offset = pixels;
    return (int)offset;
}

void KwScrollBar::LayoutThumb()
{
    if (!thumb || !LongerThanThick())
        return;
    int d = LengthOf(decreaseButton), i = LengthOf(increaseButton);
    int track = BarLength() - d - i;
    int range = maximum - minimum;
    int offset = ThumbOffset(track);
    // Take a vertical bar 16 wide and 232 high with a range of 100 from 0, a page of 10 and value
    // 90. The arrows take 16 each, the track is 200, the length 20 and the offset 180, so the
    // thumb is set at y 196 with a height of 19.
    int length = visibleAmount * track / range;
    if (length < MinimumThumb)
        length = MinimumThumb;
    int thickness = BarThickness();
    if (orientation)
        thumb->SetBounds(0, d + offset, thickness, length - 1, 1);
    else
        thumb->SetBounds(d + offset, 0, length - 1, thickness, 1);
    // In that example the limit is 232 - 16 - 20 = 196, the very place of the last page. The
    // maximum goes first because the box refuses a minimum above its current maximum.
    thumb->SetMaxPosition(BarLength() - i - length);
    thumb->SetMinPosition(d);
}

// For changes of the value alone: the thumb keeps its size and drag limits. LayoutThumb is needed
// when the range, the page or the bar's size changes.
void KwScrollBar::MoveThumbToValue()
{
    if (!thumb || !LongerThanThick())
        return;
    int d = LengthOf(decreaseButton), i = LengthOf(increaseButton);
    int offset = ThumbOffset(BarLength() - d - i);
    if (orientation)
        thumb->SetLocation(0, d + offset, 1);
    else
        thumb->SetLocation(d + offset, 0, 1);
}

// The inverse of ThumbOffset, used while the thumb is dragged.
int KwScrollBar::ValueFromThumb()
{
    if (!thumb)
        return value;
    int d = LengthOf(decreaseButton), i = LengthOf(increaseButton);
    int track = BarLength() - d - i;
    // With no track there is nothing to divide by, so the value stands.
    if (track == 0)
        return value;
    KwPoint at = thumb->GetLocation();
    int p = orientation ? at.y : at.x;
    int pixels, values;
    // With a track of 200 for 100 values, a thumb 50 pixels past the decrease arrow stands for 25
    // above the minimum.
    ThumbScale(track, &pixels, &values);
    // Single precision, truncated: the value a thumb location stands for.
    float share = (float)values * (float)(p - d) / (float)pixels;
    // Storing through a volatile float drops any extra precision the quotient was computed with,
    // so the truncation works on the single-precision result.
    volatile float rounded = share;
    int result = minimum + (int)rounded;
    // The end of the travel is the last page, as far as an arrow steps.
    int lastPage = maximum - visibleAmount;
    // A page larger than the range puts lastPage below the minimum, and the cap is then skipped.
    if (lastPage >= minimum && result > lastPage)
        result = lastPage;
    return result;
}

void KwScrollBar::SetSize(int width, int height, int repaint)
{
    KwComponent::SetSize(width, height, repaint);
    LayoutArrows();
    LayoutThumb();
}

void KwScrollBar::AfterCreate()
{
    LayoutArrows();
    LayoutThumb();
    KwContainer::AfterCreate();
}

int KwScrollBar::OnPaint(KwRect clip, IKwGraphics* g)
{
    PaintScope paint(g, clip);
    if (!paint.Ready())
        return 1;
    if (designMode) {
        KwDesignComponent::OnPaint(clip, g);
        return 1;
    }
    paint.fore->SetARGB(trackColor.GetARGB());
    paint.fill->SetARGB(trackColor.GetARGB());
    // Colours the stretch between the thumb and the arrow on the pressed side; trackSide is set by
    // paging and cleared when the press ends.
    if (thumb && trackSide != TRACK_SIDE_NONE) {
        KwSize s = GetSize();
        int w = s.width, h = s.height;
        int d = LengthOf(decreaseButton), i = LengthOf(increaseButton);
        KwPoint p = thumb->GetLocation();
        KwSize t = thumb->GetSize();
        if (trackSide == TRACK_SIDE_DECREASE) {
            if (orientation)
                g->FillRect(0, d, w, p.y - d);
            else
                g->FillRect(d, 0, p.x - d, h);
        } else if (trackSide == TRACK_SIDE_INCREASE) {
            if (orientation)
                g->FillRect(0, p.y + t.height, w, h - i - t.height - p.y);
            else
                g->FillRect(p.x + t.width, 0, w - i - t.width - p.x, h);
        }
    }
    return 1;
}

// Returns false at the last page, so that callers neither post a change nor start repeating. With
// a maximum of 100, a page of 10 and a step of 5, a value of 88 goes to 93 and is cut back to 90.
bool KwScrollBar::StepUnitUp()
{
    if (value >= maximum - visibleAmount)
        return false;
    value += unitIncrement;
    if (value > maximum - visibleAmount)
        value = maximum - visibleAmount;
    MoveThumbToValue();
    return true;
}

// The mirror of StepUnitUp, stopping at the minimum.
bool KwScrollBar::StepUnitDown()
{
    if (value <= minimum)
        return false;
    value -= unitIncrement;
    if (value < minimum)
        value = minimum;
    MoveThumbToValue();
    return true;
}

// Lowers the value by a page and marks that side of the track for painting. The caller still has
// to move the thumb, invalidate the bar and post the change.
void KwScrollBar::PageDown()
{
    value -= visibleAmount;
    if (value < minimum)
        value = minimum;
    trackSide = TRACK_SIDE_DECREASE;
}

// Raises the value by a page, with the same duties left to the caller. With a maximum of 100 and a
// page of 10, 85 becomes 90.
void KwScrollBar::PageUp()
{
    value += visibleAmount;
    if (value + visibleAmount > maximum)
        value = maximum - visibleAmount;
    trackSide = TRACK_SIDE_INCREASE;
}

int KwScrollBar::OnMousePress(KwPoint point)
{
    if (designMode)
        return KwDesignComponent::OnMousePress(point);
    // Capture keeps the moves and the release coming here when the pointer leaves the bar.
    CaptureMouse();
    PressTrack(point);
    return 1;
}

void KwScrollBar::PressTrack(KwPoint point)
{
    trackPressed = 1;
    KwPoint at = thumb ? thumb->GetLocation() : KwPoint(0, 0);
    int along = orientation ? point.y : point.x;
    int thumbAt = orientation ? at.y : at.x;
    // The thumb's near edge decides the side, so a press beyond it pages up. With no thumb the
    // edge counts as 0.
    if (along < thumbAt) {
        PageDown();
        repeatMode = REPEAT_PAGE_DECREASE;
    } else {
        PageUp();
        repeatMode = REPEAT_PAGE_INCREASE;
    }
    // The first page has been made by now; the timer adds further ones for as long as the button
    // is held.
    StartTimer(repeatInterval);
    MoveThumbToValue();
    Invalidate();
    PostActionToParent(EVENT_SCROLL_CHANGED, 0);
}

int KwScrollBar::OnMouseMove(KwPoint point)
{
    if (designMode)
        return KwDesignComponent::OnMouseMove(point);
    if (!trackPressed || !thumb)
        return 1;
    KwSize s = GetSize();
    int w = s.width, h = s.height;
    int d = LengthOf(decreaseButton), i = LengthOf(increaseButton);
    KwPoint p = thumb->GetLocation();
    KwSize t = thumb->GetSize();
    int x = point.x, y = point.y;
    // True while the pointer is on the track between the thumb and the arrow of the pressed side.
    // The thumb's location is read on each move, so paging pauses when a move finds that the thumb
    // has reached the pointer.
    bool inside = false;
    if (!orientation) {
        if (trackSide == TRACK_SIDE_DECREASE)
            inside = d < x && x < p.x && 0 < y && y < h;
        else if (trackSide == TRACK_SIDE_INCREASE)
            inside = p.x + t.width < x && x < w - i && 0 < y && y < t.height;
    } else {
        if (trackSide == TRACK_SIDE_DECREASE)
            inside = 0 < x && x < w && d < y && y < p.y;
        else if (trackSide == TRACK_SIDE_INCREASE)
            inside = 0 < x && x < w && p.y + t.height < y && y < h - i;
    }
    // Leaving the area stops the timer but keeps trackPressed and repeatMode, so coming back
    // resumes the paging.
    if (inside)
        StartTimer(repeatInterval);
    else
        StopTimer();
    return 1;
}

int KwScrollBar::OnMouseRelease(KwPoint point)
{
    if (designMode)
        return KwDesignComponent::OnMouseRelease(point);
    // The press is ended before the capture is given back, so an OnCaptureLost that follows finds
    // trackPressed cleared and does nothing.
    EndTrackPress();
    ReleaseMouse(0);
    return 1;
}

void KwScrollBar::EndTrackPress()
{
    trackPressed = 0;
    trackSide = TRACK_SIDE_NONE;
    repeatMode = REPEAT_NONE;
    StopTimer();
    // Repaints the bar without the coloured side.
    Invalidate();
}

// A held track press stops paging.
int KwScrollBar::OnCaptureLost()
{
    if (designMode)
        return KwDesignComponent::OnCaptureLost();
    if (trackPressed)
        EndTrackPress();
    return 1;
}

// The arguments are not needed, as the layout reads the current size itself.
int KwScrollBar::OnResize(KwResizeKind, int, int)
{
    LayoutArrows();
    LayoutThumb();
    return 1;
}

int KwScrollBar::OnTimer()
{
    // The timer is not stopped at the end of the range; further ticks go on until the press ends.
    // Unit steps then post nothing, while page steps post on each tick.
    switch (repeatMode) {
    case REPEAT_UNIT_INCREASE:
        if (StepUnitUp())
            PostActionToParent(EVENT_SCROLL_CHANGED, 0);
        break;
    case REPEAT_UNIT_DECREASE:
        if (StepUnitDown())
            PostActionToParent(EVENT_SCROLL_CHANGED, 0);
        break;
    case REPEAT_PAGE_DECREASE:
        PageDown();
        MoveThumbToValue();
        Invalidate();
        PostActionToParent(EVENT_SCROLL_CHANGED, 0);
        break;
    case REPEAT_PAGE_INCREASE:
        PageUp();
        MoveThumbToValue();
        Invalidate();
        PostActionToParent(EVENT_SCROLL_CHANGED, 0);
        break;
    default:
        break;
    }
    return 1;
}

int KwScrollBar::ActionPerformed(KwObject* source, KwActionCode code, int)
{
    // Converted to the common base so that the parts can be compared with source by address.
    KwObject* increase = increaseButton ? static_cast<KwObject*>(increaseButton) : nullptr;
    KwObject* decrease = decreaseButton ? static_cast<KwObject*>(decreaseButton) : nullptr;
    KwObject* box = thumb ? static_cast<KwObject*>(thumb) : nullptr;
    if (!source)
        return 1;
    if (code == EVENT_ARROW_PRESSED && source == increase) {
        // The first step is made on the press itself, and repeating starts only if the value could
        // move.
        if (StepUnitUp()) {
            repeatMode = REPEAT_UNIT_INCREASE;
            StartTimer(repeatInterval);
            PostActionToParent(EVENT_SCROLL_CHANGED, 0);
        }
    } else if (code == EVENT_ARROW_PRESSED && source == decrease) {
        if (StepUnitDown()) {
            repeatMode = REPEAT_UNIT_DECREASE;
            StartTimer(repeatInterval);
            PostActionToParent(EVENT_SCROLL_CHANGED, 0);
        }
    } else if (code == EVENT_THUMB_DRAGGED && source == box) {
        // The thumb has already moved itself, so the value follows it. MoveThumbToValue is left
        // out, as it could shift the thumb away from the pointer.
        int v = ValueFromThumb();
        // Neighbouring thumb locations can stand for the same value, and the parent hears only of
        // a real change.
        if (v != value) {
            value = v;
            PostActionToParent(EVENT_SCROLL_CHANGED, 0);
        }
    } else if (code == EVENT_ARROW_RELEASED && (source == increase || source == decrease)) {
        // Ends the repeating that the arrow's press began.
        repeatMode = REPEAT_NONE;
        StopTimer();
    }
    return 1;
}

} // namespace KwSDK
