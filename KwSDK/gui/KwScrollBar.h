#ifndef KWSDK_GUI_KWSCROLLBAR_H
#define KWSDK_GUI_KWSCROLLBAR_H

#include "gui/KwArrowButton.h"
#include "gui/KwContainer.h"

namespace KwSDK {

// Any nonzero orientation is vertical.
typedef int KwScrollBarOrientation;
enum {
    SCROLLBAR_HORIZONTAL = 0,
    SCROLLBAR_VERTICAL = 1
};

// Which part of the track a held press is paging.
enum {
    TRACK_SIDE_NONE = 0,
    TRACK_SIDE_DECREASE = 1,
    TRACK_SIDE_INCREASE = 2
};

// What the next tick of the scroll bar's timer does.
enum {
    REPEAT_NONE = 0,
    REPEAT_UNIT_INCREASE = 1,
    REPEAT_UNIT_DECREASE = 2,
    REPEAT_PAGE_DECREASE = 3,
    REPEAT_PAGE_INCREASE = 4
};

// The scroll bar's draggable thumb. It moves itself along its axis within
// its travel limits (in the parent's coordinates) and posts
// EVENT_THUMB_DRAGGED for each accepted step and EVENT_THUMB_RELEASED on
// every release to its parent.
class KwScrollBarBox : public virtual KwComponent {
public:
    KwScrollBarBox();
    virtual ~KwScrollBarBox();

    virtual void SetVertical(int vertical);
    // Refused when below the minimum position.
    virtual void SetMaxPosition(int position);
    // Refused when above the maximum position.
    virtual void SetMinPosition(int position);

    virtual int OnPaint(KwRect clip, IKwGraphics* graphics) override;
    virtual int OnMousePress(KwPoint point) override;
    virtual int OnMouseRelease(KwPoint point) override;
    virtual int OnMouseMove(KwPoint point) override;
    virtual int OnCaptureLost() override;

protected:
    int vertical;
    int dragging;
    KwPoint pressPoint;
    int maxPosition;
    int minPosition;
};

// A self-drawn scroll bar: a decrease arrow, an increase arrow and a thumb
// inside a container. It keeps a range, a value, a page size (visible
// amount) and a unit step; arrows step by a unit, a press on the bare track
// pages, both repeat on the timer while held, and dragging the thumb sets the
// value. Every user-driven change is posted to the parent as
// EVENT_SCROLL_CHANGED with value 0: the receiver reads GetValue.
class KwScrollBar : public virtual KwContainer {
public:
    explicit KwScrollBar(int orientation);
    KwScrollBar();
    virtual ~KwScrollBar();

    virtual void SetOrientation(int orientation);
    // Refused unless above the minimum.
    virtual void SetMaximum(int maximum);
    virtual int GetMaximum();
    // Refused unless below the maximum.
    virtual void SetMinimum(int minimum);
    virtual int GetMinimum();
    // Clamped to [minimum, maximum]; posts nothing.
    virtual void SetValue(int value);
    virtual int GetValue();
    virtual void SetVisibleAmount(int amount);
    virtual int GetVisibleAmount();
    virtual void SetUnitIncrement(int increment);
    virtual int GetUnitIncrement();
    // Kept only when greater than 0.
    virtual void SetRepeatInterval(int milliseconds);
    // The part setters replace the part in the container (the old part goes
    // with the container's reference); the getters add a reference.
    virtual void SetIncreaseButton(KwArrowButton* button);
    virtual KwArrowButton* GetIncreaseButton();
    virtual void SetDecreaseButton(KwArrowButton* button);
    virtual KwArrowButton* GetDecreaseButton();
    virtual void SetThumb(KwScrollBarBox* thumb);
    virtual KwScrollBarBox* GetThumb();
    virtual void SetTrackColor(KwColor colour);
    virtual void Init();
    virtual void LayoutArrows();
    virtual void LayoutThumb();
    virtual void MoveThumbToValue();
    virtual int ValueFromThumb();

    using KwComponent::SetSize;
    virtual void SetSize(int width, int height, int repaint) override;
    virtual void AfterCreate() override;
    virtual int OnPaint(KwRect clip, IKwGraphics* graphics) override;
    virtual int OnMousePress(KwPoint point) override;
    virtual int OnMouseRelease(KwPoint point) override;
    virtual int OnMouseMove(KwPoint point) override;
    virtual int OnResize(KwResizeKind kind, int width, int height) override;
    virtual int OnTimer() override;
    virtual int OnCaptureLost() override;
    virtual int ActionPerformed(KwObject* source, KwActionCode code, int value) override;

protected:
    // A press on the bare track: one page towards the press, repeated on
    // the timer while held, and posted; and its end.
    void PressTrack(KwPoint point);
    void EndTrackPress();

    int orientation;
    int maximum;
    int minimum;
    int value;
    int visibleAmount;
    int unitIncrement;
    int repeatInterval;
    KwColor trackColor;
    int trackPressed;
    int trackSide;
    int repeatMode;
    KwArrowButton* increaseButton;
    KwArrowButton* decreaseButton;
    KwScrollBarBox* thumb;

private:
    // Lengths along the bar's axis.
    int BarLength();
    int BarThickness();
    int LengthOf(KwComponent* part);
    bool LongerThanThick();
    // The thumb's travel in pixels and the span of values it stands for.
    void ThumbScale(int track, int* pixels, int* values);
    int ThumbOffset(int track);
    // Each returns whether the value moved.
    bool StepUnitUp();
    bool StepUnitDown();
    void PageDown();
    void PageUp();
    void SwapPart(KwComponent* old, KwComponent* part);
};

} // namespace KwSDK

#endif
