#ifndef KWSDK_GUI_KWPRESSABLE_H
#define KWSDK_GUI_KWPRESSABLE_H

#include "gui/KwDesignComponent.h"

namespace KwSDK {

// What the push button, the arrow button, the check box and the radio
// button share: outside design mode a press holds the mouse capture until
// the release, and while it is held the pointer is over the component or
// away from it (both edges count as over); a capture taken away ends the
// press without a release. The focus shows or hides the component's focus
// look. Each widget says what the press, a change of side, the release,
// the lost press and the focus do to its own state. In design mode every
// event is the design layer's. Adds nothing to the type path.
class KwPressable : public virtual KwDesignComponent {
public:
    KwPressable();
    virtual ~KwPressable();

    virtual int OnMousePress(KwPoint point) override;
    virtual int OnMouseRelease(KwPoint point) override;
    virtual int OnMouseMove(KwPoint point) override;
    virtual int OnCaptureLost() override;
    virtual int OnFocusGained() override;
    virtual int OnFocusLost() override;

protected:
    // Whether the mouse may press it at all (a disabled button may not).
    virtual bool TakesPress();
    // A press is in progress.
    virtual bool IsHeld() = 0;
    virtual void PressBegan(KwPoint point) = 0;
    // While held, on every move: whether the pointer is over the component.
    virtual void PointerMoved(bool over) = 0;
    // released: the button came up at point, after the capture was given
    // back; otherwise the capture was taken away first.
    virtual void PressEnded(KwPoint point, bool released) = 0;
    // Outside design mode; the default shows nothing.
    virtual void ShowFocus(bool focused);
    bool IsOver(KwPoint point);
};

} // namespace KwSDK

#endif
