/*
 * Lets the user move and resize a component with the mouse while design mode is on. A press
 * captures the mouse and records the press point and the handle under it; later moves turn the
 * distance from that point into a new location or size for the peer. Releasing the button or
 * losing the capture ends the drag. Focus sets the selected flag, which OnPaint and OnMouseMove
 * consult for the handles and the resize cursors.
 */
#include "gui/KwDesignComponent.h"

#include <new>

#include "gui/ImplKwComponent.h"

namespace KwSDK {

namespace {

// A drag never makes a side this short or shorter.
const int MinimumSide = 5;

// Both ends count, so a range from 0 to 5 covers six pixels.
bool Within(int value, int low, int high)
{
    return value >= low && value <= high;
}

} // namespace

KwDesignComponent::KwDesignComponent()
    : designMode(0), dragging(0), handle(0), showHandles(0), selected(0), inset(0)
{
    AppendTypeName("KwDesignComponent");
    SetWindowClassName("KwDesignComponent");
}

KwDesignComponent::~KwDesignComponent() {}

void KwDesignComponent::SetDesignMode(int flag) { designMode = flag; }
void KwDesignComponent::SetShowHandles(int flag) { showHandles = flag; }

// The first match wins where bands overlap in a small component. With a width of 8, x = 4 lies in
// the left, middle and right bands, and at y = 0 the answer is handle 1.
int KwDesignComponent::HitTestHandle(KwPoint point)
{
    KwSize s = GetSize();
    int w = s.width, h = s.height, i = inset;
    int mx = w / 2, my = h / 2;
    int x = point.x, y = point.y;
    bool top = Within(y, 0, 5);
    bool middleRow = Within(y, my - 2, my + 2);
    bool bottom = Within(y, h - i - 5, h - i);
    bool left = Within(x, 0, 5);
    bool middleColumn = Within(x, mx - 2, mx + 2);
    bool right = Within(x, w - i - 5, w - i);
    if (left && top) return 1;
    if (middleColumn && top) return 2;
    if (right && top) return 3;
    if (right && middleRow) return 4;
    if (right && bottom) return 5;
    if (middleColumn && bottom) return 6;
    if (left && bottom) return 7;
    if (left && middleRow) return 8;
    return 0;
}

int KwDesignComponent::OnPaint(KwRect clip, IKwGraphics* graphics)
{
    if (!designMode) {
        KwComponent::OnPaint(clip, graphics);
        return 1;
    }
    if (!graphics)
        return 1;
    graphics->SetTransparent(1);
    KwSize s = GetSize();
    int w = s.width, h = s.height, i = inset;
    int mx = w / 2, my = h / 2;
    if (!selected && !showHandles)
        return 1;
    if (dragging) {
        graphics->DrawFocusRect(0, 0, w - i, h - i, 1);
        return 1;
    }
    KwColor* colour = graphics->GetForegroundColor();
    if (!colour)
        return 1;
    // The colour object is changed in place, so its old value is kept and put back before the
    // reference is released.
    uint32_t saved = colour->GetARGB();
    colour->SetRed(0);
    colour->SetGreen(0);
    colour->SetBlue(255);
    // Squares are 5 by 5. With a width of 100 the middle one starts at 48 and covers 48 to 52, the
    // same columns HitTestHandle accepts.
    const int squares[8][2] = {
        {0, 0}, {mx - 2, 0}, {w - i - 5, 0}, {0, my - 2},
        {w - i - 5, my - 2}, {0, h - i - 5}, {mx - 2, h - i - 5}, {w - i - 5, h - i - 5},
    };
    for (const auto& square : squares)
        graphics->FillRect(square[0], square[1], 5, 5);
    colour->SetARGB(saved);
    colour->Release();
    return 1;
}

int KwDesignComponent::OnMousePress(KwPoint point)
{
    if (!designMode)
        return 1;
    CaptureMouse();
    dragging = 1;
    handle = HitTestHandle(point);
    pressPoint = point;
    RequestFocus();
    Invalidate();
    return 1;
}

int KwDesignComponent::OnMouseRelease(KwPoint)
{
    if (!designMode)
        return 1;
    ReleaseMouse(0);
    dragging = 0;
    handle = 0;
    Invalidate();
    return 1;
}

// The dragging flag is the guard: after OnMouseRelease has cleared it, this does nothing.
int KwDesignComponent::OnCaptureLost()
{
    if (!dragging)
        return 1;
    dragging = 0;
    handle = 0;
    Invalidate();
    return 1;
}

int KwDesignComponent::OnFocusGained()
{
    if (designMode) {
        selected = 1;
        Invalidate();
    }
    return 1;
}

int KwDesignComponent::OnFocusLost()
{
    if (designMode) {
        selected = 0;
        Invalidate();
    }
    return 1;
}

int KwDesignComponent::OnMouseMove(KwPoint point)
{
    if (!designMode)
        return 1;
    if (dragging) {
        int dx = point.x - pressPoint.x;
        int dy = point.y - pressPoint.y;
        KwPoint at = GetLocation();
        KwSize s = GetSize();
        int x = at.x, y = at.y, w = s.width, h = s.height;
        bool apply = false;
        int nx = x, ny = y, nw = w, nh = h, px = 0, py = 0;
        // Dragging a left or top edge changes the origin as well as the size, so the opposite edge
        // stays put. With x = 20, w = 100 and dx = 10, handle 1 gives x = 30 and w = 90, and the
        // right edge stays at 120.
        switch (handle) {
        case 0:
            apply = dx != 0 || dy != 0;
            nx = x + dx; ny = y + dy;
            break;
        case 1:
            apply = dx < w - MinimumSide && dy < h - MinimumSide;
            nx = x + dx; ny = y + dy; nw = w - dx; nh = h - dy;
            break;
        case 2:
            apply = dy < h - MinimumSide;
            ny = y + dy; nh = h - dy;
            break;
        case 3:
            apply = w + dx > MinimumSide && dy < h - MinimumSide;
            ny = y + dy; nw = w + dx; nh = h - dy; px = dx;
            break;
        case 4:
            apply = w + dx > MinimumSide;
            nw = w + dx; px = dx;
            break;
        case 5:
            apply = w + dx > MinimumSide && h + dy > MinimumSide;
            nw = w + dx; nh = h + dy; px = dx; py = dy;
            break;
        case 6:
            apply = h + dy > MinimumSide;
            nh = h + dy; py = dy;
            break;
        case 7:
            apply = dx < w - MinimumSide && h + dy > MinimumSide;
            nx = x + dx; nw = w - dx; nh = h + dy; py = dy;
            break;
        case 8:
            apply = dx < w - MinimumSide;
            nx = x + dx; nw = w - dx;
            break;
        }
        if (apply && peer) {
            if (nx != x || ny != y)
                peer->SetLocation(nx, ny, 1);
            if (nw != w || nh != h)
                peer->SetSize(nw, nh, 1);
            // When the right or bottom edge moves, the origin stays, so the press point must
            // follow the mouse or the same distance would be added again. A move from 98 to 108
            // widens by 10; the next one to 109 then widens by 1.
            pressPoint.Offset(px, py);
        }
        return 1;
    }
    if (selected) {
        int shape;
        switch (HitTestHandle(point)) {
        case 1: case 5: shape = CURSOR_SIZE_NWSE; break;
        case 2: case 6: shape = CURSOR_SIZE_NS; break;
        case 3: case 7: shape = CURSOR_SIZE_NESW; break;
        case 4: case 8: shape = CURSOR_SIZE_WE; break;
        default: shape = CURSOR_ARROW; break;
        }
        KwCursor* cursor = new (std::nothrow) KwCursor;
        if (cursor) {
            cursor->AddRef();
            cursor->SetShape(shape);
            SetCursor(cursor);
            cursor->Release();
        }
    }
    return 1;
}

} // namespace KwSDK
