#ifndef KWSDK_GUI_KWCHECKBOX_H
#define KWSDK_GUI_KWCHECKBOX_H

#include "gui/KwPressable.h"

namespace KwSDK {

// What check boxes and radio buttons share: the label, the state, the mouse
// press that completes only on a release inside, the focus flag and the paint
// skeleton (interior, focus rectangle, frame and mark, text at x = 20). Adds
// nothing to the type path.
class KwTwoStateButton : public virtual KwPressable {
public:
    explicit KwTwoStateButton(KwString text);
    virtual ~KwTwoStateButton();

    // Repaints.
    virtual void SetText(KwString text);
    virtual KwString GetText();
    // Repaints; fires nothing.
    virtual void SetChecked(int checked);
    virtual int IsChecked();

    virtual int OnPaint(KwRect clip, IKwGraphics* graphics) override;

protected:
    // The interior in the fill colour already set.
    virtual void PaintInterior(IKwGraphics* graphics, int height) = 0;
    // Frame and mark; savedFore is the foreground colour before the paint.
    virtual void PaintFrameAndMark(IKwGraphics* graphics, int height, uint32_t savedFore) = 0;
    virtual bool ShowsFocus() = 0;
    virtual int TextTopOffset() = 0;
    // A release inside completed the click.
    virtual void Clicked() = 0;

    bool IsHeld() override { return pressed != 0; }
    void PressBegan(KwPoint point) override;
    void PointerMoved(bool over) override;
    void PressEnded(KwPoint point, bool released) override;
    void ShowFocus(bool focused) override;

    KwString text;
    int checked;
    int pressed;
    int inside;
    int focused;
};

// A box with a tick: toggles on a click or a Space release and fires
// EVENT_CHECKBOX_TOGGLED (value 0) synchronously, after the state changed.
class KwCheckBox : public KwTwoStateButton {
public:
    explicit KwCheckBox(KwString text);
    virtual ~KwCheckBox();

    virtual int OnKeyRelease(KwKeyCode key, int flags) override;

protected:
    void PaintInterior(IKwGraphics* graphics, int height) override;
    void PaintFrameAndMark(IKwGraphics* graphics, int height, uint32_t savedFore) override;
    bool ShowsFocus() override;
    int TextTopOffset() override { return 1; }
    void Clicked() override;
};

// A circle that only ever turns itself on: a click or a Space release checks
// it and fires EVENT_RADIO_SELECTED (value 0) synchronously. Its group turns
// the others off.
class KwRadioButton : public KwTwoStateButton {
public:
    explicit KwRadioButton(KwString text);
    virtual ~KwRadioButton();

    virtual int OnKeyPress(KwKeyCode key, int flags) override;
    virtual int OnKeyRelease(KwKeyCode key, int flags) override;

protected:
    void PaintInterior(IKwGraphics* graphics, int height) override;
    void PaintFrameAndMark(IKwGraphics* graphics, int height, uint32_t savedFore) override;
    bool ShowsFocus() override { return focused != 0; }
    int TextTopOffset() override { return 0; }
    void Clicked() override;
};

// Keeps one member checked: listens to its members' actions and checks the
// source of an EVENT_RADIO_SELECTED, unchecking every other member (any
// other code from a member unchecks them all). Holds a reference to itself
// from construction, so an embedded group is never deleted by a release.
class KwRadioButtonGroup : public virtual KwObject, public virtual IKwActionListener {
public:
    KwRadioButtonGroup();
    virtual ~KwRadioButtonGroup();

    // Duplicates are not refused.
    virtual void Add(KwRadioButton* button);
    virtual void Remove(KwRadioButton* button);
    virtual void RemoveAll();
    virtual int GetCount();

    virtual int ActionPerformed(KwObject* source, KwActionCode code, int value) override;

protected:
    TKwVector<KwRadioButton*> members; // not counted
};

} // namespace KwSDK

#endif
