#ifndef KWSDK_GUI_KWBUTTON_H
#define KWSDK_GUI_KWBUTTON_H

#include "gui/KwContainer.h"
#include "gui/KwPressable.h"

namespace KwSDK {

// A tooltip: a small pop-up of the text in black on pale yellow inside a
// one-pixel black border, sized to its text.
class KwHelper : public virtual KwPopupWindow {
public:
    KwHelper();
    virtual ~KwHelper();

    // Sizes the pop-up to the text: its extent plus (4, 2).
    virtual void SetText(KwString text);
    virtual KwString GetText();

    virtual void AfterCreate() override;
    virtual int OnPaint(KwRect clip, IKwGraphics* graphics) override;

protected:
    void FitToText();

    KwString text;
};

// A push button with a self-drawn caption, pressed, focused and disabled
// looks and an optional tooltip. A completed click (a release inside after a
// press, or any Space release) is posted to the parent window as
// EVENT_BUTTON_CLICKED with value 0, so it arrives after the current message.
// The pressed state is the design layer's drag flag and the focus state its
// selection flag.
class KwButton : public virtual KwPressable {
public:
    KwButton();
    virtual ~KwButton();

    // Repaints at once.
    virtual void SetText(KwString text);
    virtual KwString GetText();
    virtual void SetToolTip(KwString text);
    // Replaces the tooltip object; a reference is added to the new one.
    virtual void SetToolTipHelper(KwHelper* helper);

    virtual void Enable() override;
    virtual void Disable() override;
    virtual int OnPaint(KwRect clip, IKwGraphics* graphics) override;
    virtual int OnKeyPress(KwKeyCode key, int flags) override;
    virtual int OnKeyRelease(KwKeyCode key, int flags) override;
    virtual int OnMouseExit() override;
    virtual int OnMouseHover(KwPoint point) override;

    // For tests and owners that place the tooltip themselves: no reference added.
    KwHelper* PeekToolTip() { return toolTip; }

protected:
    bool TakesPress() override { return !buttonDisabled; }
    bool IsHeld() override { return dragging != 0; }
    void PressBegan(KwPoint point) override;
    void PointerMoved(bool over) override;
    void PressEnded(KwPoint point, bool released) override;
    void ShowFocus(bool focused) override;
    void SetEnabled(bool enabled);

    KwString text;
    int buttonDisabled; // the button's own copy, kept with KwComponent::disabled
    int outside;
    int hasToolTip;
    int toolTipCreated;
    KwHelper* toolTip;
};

} // namespace KwSDK

#endif
