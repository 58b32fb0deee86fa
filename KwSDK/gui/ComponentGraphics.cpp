/*
 * Buffers a window's client area: drawing goes to an off-screen surface, and Flush or Blit copies
 * a rectangle of it to the same coordinates of the target. The surface comes from Resize and the
 * window handle from SetWindow; neither call makes up for the other, and Flush needs both. Several
 * operations test for one of them first and do nothing, or return a fixed answer, without it.
 */
#include "gui/ComponentGraphics.h"

#include "foundation/KwBuffer.h"
#include "foundation/KwSizeMath.h"

namespace KwSDK {

namespace {

const KwDibOptions WINDOW_ROWS = {KW_DIB_TOP_DOWN, false};

// Writes the value into the colour object the getter handed out instead of replacing that object,
// then drops the reference, so live must not be used afterwards.
void CopyInto(KwColor* live, KwColor colour)
{
    if (!live)
        return;
    live->SetARGB(colour.GetARGB());
    live->Release();
}

} // namespace

ComponentGraphics::ComponentGraphics() : KwGdiGraphics(WINDOW_ROWS), window(nullptr) {}

ComponentGraphics::~ComponentGraphics() {}

void ComponentGraphics::Resize(HDC windowDC, int w, int h)
{
    CreateBuffer(windowDC, w, h);
}

void ComponentGraphics::SetWindow(HWND handle)
{
    window = handle;
}

void ComponentGraphics::SetForeground(KwColor colour)
{
    CopyInto(GetForegroundColor(), colour);
}

void ComponentGraphics::SetBackground(KwColor colour)
{
    CopyInto(GetBackgroundColor(), colour);
}

void ComponentGraphics::AttachFont(KwFont* newFont)
{
    KwGdiGraphics::SetFont(newFont);
}

void ComponentGraphics::Blit(HDC target, KwRect rect)
{
    // Only the surface matters here, as the caller supplies the target; this works without a
    // window.
    if (!Context())
        return;
    ::BitBlt(target, rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), Context(),
             rect.GetX(), rect.GetY(), SRCCOPY);
}

void ComponentGraphics::FreeBitmap()
{
    FreeSurfaceBitmap();
}

void ComponentGraphics::FreeMemoryDC()
{
    FreeSurfaceContext();
}

void ComponentGraphics::CreateBuffer(HDC windowDC, int w, int h)
{
    // The old surface goes before the new one is made, so the picture has to be painted again
    // after every Resize.
    FreeBitmap();
    FreeMemoryDC();
    SetExtent(w, h);
    MakeSurface(windowDC, w, h);
}

int ComponentGraphics::Snapshot(KwBuffer* out, int* w, int* h)
{
    KwSurfaceRows surface;
    if (!Context() || !surface.Read(Context(), Bitmap()))
        return 0;
    if (w)
        *w = surface.Width();
    if (h)
        *h = surface.Height();
    int32_t bytes = 0;
    // The size must be computed and the buffer allocated before any copying. With a null out the
    // call just reports the dimensions and still returns 1.
    if (out && KwImageBytes(surface.Width(), surface.Height(), 3, &bytes) && out->Alloc(bytes)) {
        uint8_t* dst = static_cast<uint8_t*>(out->GetData(0));
        for (int r = 0; dst && r < surface.Height(); ++r) {
            const uint8_t* s = surface.Row(r);
            // Each 4-byte pixel loses its last byte and rows are packed without padding: a row 5
            // pixels wide shrinks from 20 bytes to 15.
            for (int i = 0; i < surface.Width(); ++i, s += 4, dst += 3) {
                dst[0] = s[0];
                dst[1] = s[1];
                dst[2] = s[2];
            }
        }
    }
    return 1;
}

void ComponentGraphics::DrawPolyline(KwPoint* points, int n)
{
    if (Context())
        Painter().Polyline(points, n);
}

void ComponentGraphics::ClearRect(KwRect rect)
{
    if (window)
        KwGdiGraphics::ClearRect(rect);
}

void ComponentGraphics::Clear()
{
    if (window)
        KwGdiGraphics::Clear();
}

KwSize ComponentGraphics::GetTextExtent(KwString text)
{
    if (!window)
        return KwSize(0, 0);
    return KwGdiGraphics::GetTextExtent(text);
}

int ComponentGraphics::GetTextHeight()
{
    // -1 tells a missing window apart from a measured height.
    if (!window)
        return -1;
    return KwGdiGraphics::GetTextHeight();
}

void ComponentGraphics::Flush(int x, int y, int w, int h)
{
    if (!window || !Context())
        return;
    // The buffer holds the client area: a whole-window context would put a
    // framed window's picture over its frame.
    HDC dc = ::GetDC(window);
    // A context obtained here must go back through ReleaseDC, so nothing may return between the
    // copy and that call.
    if (!dc)
        return;
    ::BitBlt(dc, x, y, w, h, Context(), x, y, SRCCOPY);
    ::ReleaseDC(window, dc);
}

} // namespace KwSDK
