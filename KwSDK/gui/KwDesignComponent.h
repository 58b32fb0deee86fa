#ifndef KWSDK_GUI_KWDESIGNCOMPONENT_H
#define KWSDK_GUI_KWDESIGNCOMPONENT_H

#include "gui/KwComponent.h"

namespace KwSDK {

// Run-time design mode: the user moves a component with the mouse and resizes
// it by eight grab handles, numbered clockwise from the top-left corner
// (1 top-left ... 8 left-middle; 0 none). Outside design mode it only passes
// painting on to KwComponent::OnPaint.
class KwDesignComponent : public virtual KwComponent {
public:
    KwDesignComponent();
    virtual ~KwDesignComponent();

    virtual void SetDesignMode(int designMode);
    virtual void SetShowHandles(int showHandles);
    virtual int HitTestHandle(KwPoint point);

    virtual int OnPaint(KwRect clip, IKwGraphics* graphics) override;
    virtual int OnMousePress(KwPoint point) override;
    virtual int OnMouseRelease(KwPoint point) override;
    virtual int OnMouseMove(KwPoint point) override;
    virtual int OnFocusGained() override;
    virtual int OnFocusLost() override;
    virtual int OnCaptureLost() override;

protected:
    int designMode;
    int dragging;
    KwPoint pressPoint;
    int handle;
    int showHandles;
    int selected;
    int inset;
};

} // namespace KwSDK

#endif
