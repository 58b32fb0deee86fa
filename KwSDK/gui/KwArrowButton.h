#ifndef KWSDK_GUI_KWARROWBUTTON_H
#define KWSDK_GUI_KWARROWBUTTON_H

#include "gui/KwPressable.h"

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
class KwArrowButton : public virtual KwPressable {
public:
    explicit KwArrowButton(int direction);
    KwArrowButton();
    virtual ~KwArrowButton();

    virtual void SetDirection(int direction);
    // A negative inset is ignored.
    virtual void SetArrowInset(int inset);

    virtual int OnPaint(KwRect clip, IKwGraphics* graphics) override;

protected:
    bool IsHeld() override { return pressed != 0; }
    void PressBegan(KwPoint point) override;
    void PointerMoved(bool over) override;
    void PressEnded(KwPoint point, bool released) override;

    int direction;
    int arrowInset;
    int pressedLook;
    int pressed;
};

} // namespace KwSDK

#endif
