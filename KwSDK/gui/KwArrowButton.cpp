#include "gui/KwArrowButton.h"

#include "gui/PaintScope.h"

namespace KwSDK {

namespace {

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
    PaintScope paint(g, clip);
    KwColor* fore = paint.fore;
    KwColor* fill = paint.fill;
    if (fore && fill) {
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
    }
    paint.Restore();
    if (designMode)
        KwDesignComponent::OnPaint(clip, g);
    return 1;
}

void KwArrowButton::PressBegan(KwPoint)
{
    pressedLook = 1;
    pressed = 1;
    Repaint();
    FireAction(EVENT_ARROW_PRESSED, 0);
}

void KwArrowButton::PointerMoved(bool over)
{
    if (over == (pressedLook != 0))
        return;
    pressedLook = over ? 1 : 0;
    Repaint();
    FireAction(over ? EVENT_ARROW_PRESSED : EVENT_ARROW_RELEASED, 0);
}

// A press ends once: at its release, wherever the pointer is, or when the
// capture is taken away first (as the combo box does, handing it to its
// list), and then a release that follows ends nothing. So does a release
// whose press went to another window. A lost capture reports the end only
// while the pointer is over the arrow: leaving reported it already, and an
// owner repeating while the arrow is held has stopped then.
void KwArrowButton::PressEnded(KwPoint, bool released)
{
    if (!pressed)
        return;
    const bool report = released || pressedLook;
    pressedLook = 0;
    pressed = 0;
    Repaint();
    if (report)
        FireAction(EVENT_ARROW_RELEASED, 0);
}

} // namespace KwSDK
