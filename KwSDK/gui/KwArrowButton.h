#ifndef KWSDK_GUI_KWARROWBUTTON_H
#define KWSDK_GUI_KWARROWBUTTON_H

#include "gui/KwDesignComponent.h"

namespace KwSDK {

// Direction of the triangle; any other value draws none.
typedef int KwArrowDirection;
enum {
    ARROW_LEFT = 0,
    ARROW_UP = 1,
    ARROW_RIGHT = 2,
    ARROW_DOWN = 3
};

// A small button showing a filled triangle. It reports both edges of a press
// synchronously: EVENT_ARROW_PRESSED when the press starts or the pointer
// comes back over the held button, EVENT_ARROW_RELEASED when the press ends
// or the pointer leaves, so an owner can repeat while it is held. The
// triangle sits at fixed offsets from the top-left corner that grow with the
// arrow inset; the shapes suit buttons of about 18 pixels.
class KwArrowButton : public virtual KwDesignComponent {
public:
    explicit KwArrowButton(int direction);
    KwArrowButton();
    virtual ~KwArrowButton();

    virtual void SetDirection(int direction);
    // A negative inset is ignored.
    virtual void SetArrowInset(int inset);

    virtual int OnPaint(KwRect clip, IKwGraphics* graphics) override;
    virtual int OnMousePress(KwPoint point) override;
    virtual int OnMouseRelease(KwPoint point) override;
    virtual int OnMouseMove(KwPoint point) override;
    virtual int OnCaptureLost() override;

protected:
    int direction;
    int arrowInset;
    int pressedLook;
    int pressed;
};

} // namespace KwSDK

#endif
