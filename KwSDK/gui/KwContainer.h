#ifndef KWSDK_GUI_KWCONTAINER_H
#define KWSDK_GUI_KWCONTAINER_H

#include "gui/KwDesignComponent.h"

namespace KwSDK {

// A component that owns child components, each in its own child window. No
// layout and no focus traversal: children sit at their own bounds, in the
// order added. While the container's window exists (attached) its children
// report their window events and fired actions to it.
class KwContainer : public virtual KwDesignComponent {
public:
    KwContainer();
    virtual ~KwContainer();

    virtual void Add(KwComponent* child);
    virtual int Remove(KwComponent* child);
    virtual void RemoveAll();
    virtual int GetComponentCount();
    virtual KwComponent* GetComponentAt(KwPoint point);
    virtual KwComponent* GetComponentAt(int x, int y);

    virtual void SetFocusable(int focusable) override;
    virtual int HasFocus() override;
    virtual void Set3DLook(int look3D) override;
    virtual void AfterCreate() override;
    virtual void Repaint(KwRect rect) override;
    virtual void Repaint() override;
    virtual int OnDestroy() override;
    virtual int MousePressed(KwObject* source, KwPoint point) override;

protected:
    void Hook(KwComponent* child, KwFont* font);
    void Unhook(KwComponent* child);

    TKwVector<void*> children;
    int attached;
};

// The top-level frame: creating it also runs the message loop, and its
// destruction ends the loop.
class KwWindow : public virtual KwContainer {
public:
    KwWindow();
    virtual ~KwWindow();

    virtual void Quit();
    virtual void Close();
    virtual void Maximize();
    virtual void Minimize();
    virtual void Restore();
    virtual void SetTopMost(int topMost);
    virtual void BringToTop();

    virtual int Create(HINSTANCE instance, ImplKwComponent* parent) override;
    virtual int OnDestroy() override;
};

// A container in a pop-up window (tooltips, drop-down lists).
class KwPopupWindow : public virtual KwContainer {
public:
    KwPopupWindow();
    virtual ~KwPopupWindow();
};

} // namespace KwSDK

#endif
