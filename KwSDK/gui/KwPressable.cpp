/*
 * Translates mouse, capture and focus events into the hooks a widget fills in, and passes them to
 * the design layer in design mode. The held state lives in the widget, which reports it through
 * IsHeld.
 */
#include "gui/KwPressable.h"

namespace KwSDK {

KwPressable::KwPressable() {}
KwPressable::~KwPressable() {}

bool KwPressable::TakesPress() { return true; }
void KwPressable::ShowFocus(bool) {}

bool KwPressable::IsOver(KwPoint point)
{
    KwSize s = GetSize();
    return point.x >= 0 && point.x <= s.width && point.y >= 0 && point.y <= s.height;
}

int KwPressable::OnMousePress(KwPoint point)
{
    if (designMode)
        return KwDesignComponent::OnMousePress(point);
    if (TakesPress()) {
        CaptureMouse();
        PressBegan(point);
    }
    return 1;
}

int KwPressable::OnMouseMove(KwPoint point)
{
    if (designMode)
        return KwDesignComponent::OnMouseMove(point);
    if (TakesPress() && IsHeld())
        PointerMoved(IsOver(point));
    return 1;
}

int KwPressable::OnMouseRelease(KwPoint point)
{
    if (designMode)
        return KwDesignComponent::OnMouseRelease(point);
    // IsHeld is not asked here, so PressEnded must cope with a release that had no PressBegan.
    if (TakesPress()) {
        ReleaseMouse(0);
        PressEnded(point, true);
    }
    return 1;
}

int KwPressable::OnCaptureLost()
{
    if (designMode)
        return KwDesignComponent::OnCaptureLost();
    // Once the widget has cleared its held state, a later loss of capture ends nothing. The point
    // is a filler.
    if (IsHeld())
        PressEnded(KwPoint(0, 0), false);
    return 1;
}

int KwPressable::OnFocusGained()
{
    if (designMode)
        return KwDesignComponent::OnFocusGained();
    ShowFocus(true);
    return 1;
}

int KwPressable::OnFocusLost()
{
    if (designMode)
        return KwDesignComponent::OnFocusLost();
    ShowFocus(false);
    return 1;
}

} // namespace KwSDK
