#include "gui/KwArrowButton.h"

namespace KwSDK {

namespace {

void SetChannels(KwColor* colour, int red, int green, int blue)
{
    colour->SetRed(red);
    colour->SetGreen(green);
    colour->SetBlue(blue);
}

// The triangle's corners for inset m, before the pressed-look offset.
bool TrianglePoints(int direction, int m, KwPoint* p)
{
    switch (direction) {
    case ARROW_LEFT:
        p[0].Set(m + 6, 2 * m + 9);
        p[1].Set(3 * m + 9, m + 6);
        p[2].Set(3 * m + 9, 3 * m + 12);
        return true;
    case ARROW_UP:
        p[0].Set(2 * m + 9, m + 6);
        p[1].Set(m + 6, 3 * m + 9);
        p[2].Set(3 * m + 12, 3 * m + 9);
        return true;
    case ARROW_RIGHT:
        p[0].Set(m + 6, m + 6);
        p[1].Set(m + 6, 3 * m + 12);
        p[2].Set(3 * m + 9, 2 * m + 9);
        return true;
    case ARROW_DOWN:
        p[0].Set(m + 6, m + 6);
        p[1].Set(3 * m + 12, m + 6);
        p[2].Set(2 * m + 9, 3 * m + 9);
        return true;
    default:
        return false;
    }
}

} // namespace

KwArrowButton::KwArrowButton(int direction)
    : direction(direction), arrowInset(0), pressedLook(0), pressed(0)
{
    AppendTypeName("KwArrowButton");
    SetWindowClassName("KwArrowButton");
}

KwArrowButton::KwArrowButton() : direction(ARROW_DOWN), arrowInset(0), pressedLook(0), pressed(0)
{
    AppendTypeName("KwArrowButton");
    SetWindowClassName("KwArrowButton");
}

KwArrowButton::~KwArrowButton() {}

void KwArrowButton::SetDirection(int value)
{
    direction = value;
    Repaint();
}

void KwArrowButton::SetArrowInset(int inset)
{
    if (inset < 0)
        return;
    arrowInset = inset;
    Repaint();
}

int KwArrowButton::OnPaint(KwRect clip, IKwGraphics* g)
{
    if (!g)
        return 1;
    g->AddRef();
    KwComponent::OnPaint(clip, g);
    g->SetTransparent(1);
    KwColor* fore = g->GetForegroundColor();
    KwColor* fill = g->GetFillColor();
    if (fore && fill) {
        uint32_t savedFore = fore->GetARGB();
        uint32_t savedFill = fill->GetARGB();
        KwSize s = GetSize();
        int w = s.width, h = s.height;
        int triangle = 0; // 0 black, 255 white
        int dx = 0, dy = 0;
        if (pressedLook) {
            SetChannels(fore, 130, 130, 132);
            g->DrawRect(0, 0, w - 1, h - 1);
            if (look3D) {
                dx = 1;
                dy = 1;
            } else {
                SetChannels(fore, 0, 0, 0);
                fill->SetARGB(fore->GetARGB());
                g->FillRect(1, 1, w - 2, h - 2);
                triangle = 255;
                dy = 1;
            }
        } else if (look3D) {
            g->Draw3DFrame(0, 0, w - 1, h - 1, FRAME_RAISED);
        } else {
            SetChannels(fore, 172, 168, 153);
            g->DrawRect(0, 0, w - 1, h - 1);
        }
        KwPoint points[3];
        if (TrianglePoints(direction, arrowInset, points)) {
            for (KwPoint& p : points)
                p.Offset(dx, dy);
            SetChannels(fore, triangle, triangle, triangle);
            fill->SetARGB(fore->GetARGB());
            g->FillPolygon(points, 3, 0);
        }
        fore->SetARGB(savedFore);
        fill->SetARGB(savedFill);
    }
    if (fore)
        fore->Release();
    if (fill)
        fill->Release();
    if (designMode)
        KwDesignComponent::OnPaint(clip, g);
    g->Release();
    return 1;
}

int KwArrowButton::OnMousePress(KwPoint point)
{
    if (designMode)
        return KwDesignComponent::OnMousePress(point);
    CaptureMouse();
    pressedLook = 1;
    pressed = 1;
    Repaint();
    FireAction(EVENT_ARROW_PRESSED, 0);
    return 1;
}

int KwArrowButton::OnMouseRelease(KwPoint point)
{
    if (designMode)
        return KwDesignComponent::OnMouseRelease(point);
    ReleaseMouse(0);
    pressedLook = 0;
    pressed = 0;
    Repaint();
    FireAction(EVENT_ARROW_RELEASED, 0);
    return 1;
}

int KwArrowButton::OnMouseMove(KwPoint point)
{
    if (designMode)
        return KwDesignComponent::OnMouseMove(point);
    if (!pressed)
        return 1;
    KwSize s = GetSize();
    bool over = point.x >= 0 && point.x <= s.width && point.y >= 0 && point.y <= s.height;
    if (!over && pressedLook) {
        pressedLook = 0;
        Repaint();
        FireAction(EVENT_ARROW_RELEASED, 0);
    } else if (over && !pressedLook) {
        pressedLook = 1;
        Repaint();
        FireAction(EVENT_ARROW_PRESSED, 0);
    }
    return 1;
}

// Reported as a release, so that an owner repeating while the arrow is held stops.
int KwArrowButton::OnCaptureLost()
{
    if (designMode)
        return KwDesignComponent::OnCaptureLost();
    if (!pressed)
        return 1;
    pressedLook = 0;
    pressed = 0;
    Repaint();
    FireAction(EVENT_ARROW_RELEASED, 0);
    return 1;
}

} // namespace KwSDK
