/*
 * Draws shapes, text and images into an off-screen bitmap selected into a memory device context.
 * MakeSurface creates the pair, the two Free methods take it apart, and SetExtent records the area
 * that Clear fills. A drawing call checks for a context, asks Painter for a KwGdiDraw over that
 * context and the current colours and font, and passes the outcome to Drew, which calls OnDrawn on
 * success. The colours and the font are counted objects: one reference is held here, and their
 * getters add another for the caller.
 */
#include "foundation/KwGdiDraw.h"

#include <new>

#include "foundation/KwFont.h"
#include "foundation/KwImage.h"

namespace KwSDK {

namespace {

// Returns a colour with one reference for the owner, or null when memory runs out, which is why
// ClearRect and Clear test background before using it.
KwColor* NewColor()
{
    KwColor* c = new (std::nothrow) KwColor();
    if (c)
        c->AddRef();
    return c;
}

void ReleaseObject(KwObject* object)
{
    if (object)
        object->Release();
}

// Adds the caller's reference on the way out. The getters hand back the live object, so changing
// the colour from GetFillColor changes what the next Painter receives.
template <class T>
T* Shared(T* object)
{
    if (object)
        object->AddRef();
    return object;
}

} // namespace

KwGdiGraphics::KwGdiGraphics(const KwDibOptions& rows)
    : rows(rows), memoryDC(nullptr), bitmap(nullptr), initialBitmap(nullptr),
      foreground(NewColor()), background(NewColor()), fill(NewColor()),
      font(KwFont::CreateDefault()), width(0), height(0)
{
}

KwGdiGraphics::~KwGdiGraphics()
{
    FreeSurfaceBitmap();
    FreeSurfaceContext();
    ReleaseObject(foreground);
    ReleaseObject(background);
    ReleaseObject(fill);
    ReleaseObject(font);
}

bool KwGdiGraphics::MakeSurface(HDC dc, int w, int h)
{
    memoryDC = ::CreateCompatibleDC(dc);
    if (!memoryDC)
        return false;
    // Made from dc, not memoryDC: a new memory context holds a one-pixel monochrome bitmap, and a
    // bitmap compatible with it would be monochrome too.
    bitmap = ::CreateCompatibleBitmap(dc, w, h);
    if (!bitmap) {
        // With memoryDC null again, the drawing calls do nothing.
        FreeSurfaceContext();
        return false;
    }
    // The bitmap that came with the context is kept, because it has to be selected back before
    // bitmap can be deleted.
    initialBitmap = ::SelectObject(memoryDC, bitmap);
    return true;
}

// Must run before FreeSurfaceContext, as in the destructor: that method clears memoryDC and
// initialBitmap, which are needed here to take bitmap out of the context. GDI does not delete a
// bitmap that is still selected.
void KwGdiGraphics::FreeSurfaceBitmap()
{
    if (!bitmap)
        return;
    if (memoryDC && initialBitmap)
        ::SelectObject(memoryDC, initialBitmap);
    ::DeleteObject(bitmap);
    bitmap = nullptr;
}

void KwGdiGraphics::FreeSurfaceContext()
{
    if (!memoryDC)
        return;
    ::DeleteDC(memoryDC);
    memoryDC = nullptr;
    initialBitmap = nullptr;
}

void KwGdiGraphics::SetExtent(int w, int h)
{
    width = w;
    height = h;
}

// Built anew for each call, so it picks up the font and colours current at that moment. background
// is not included; the clearing methods pass it as an argument.
KwGdiDraw KwGdiGraphics::Painter() const
{
    return KwGdiDraw(memoryDC, foreground, fill, font);
}

void KwGdiGraphics::OnDrawn() {}

void KwGdiGraphics::Drew(bool drawn)
{
    if (drawn)
        OnDrawn();
}

void KwGdiGraphics::DrawRect(int x, int y, int w, int h)
{
    if (memoryDC)
        Drew(Painter().Rect(x, y, w, h));
}

void KwGdiGraphics::DrawRoundRect(int x, int y, int w, int h, int ellipseW, int ellipseH)
{
    if (memoryDC)
        Drew(Painter().RoundRect(x, y, w, h, ellipseW, ellipseH));
}

// Returns the painter's own result, where 0 counts as nothing drawn, and also 0 when there is no
// surface.
int KwGdiGraphics::DrawImageRect(KwImage* image, int sx, int sy, int sw, int sh,
                                 int dx, int dy, int dw, int dh)
{
    if (!memoryDC)
        return 0;
    const int drawn = Painter().Image(image, sx, sy, sw, sh, dx, dy, dw, dh, rows);
    Drew(drawn != 0);
    return drawn;
}

int KwGdiGraphics::DrawImageScaled(KwImage* image, int x, int y, int w, int h)
{
    // Tested here because the size is read from image before DrawImageRect is reached.
    if (!image)
        return 0;
    return DrawImageRect(image, 0, 0, image->GetWidth(), image->GetHeight(), x, y, w, h);
}

// Source and destination have the same size, so nothing is scaled: a 32 by 16 image at (5, 7)
// gives source (0, 0, 32, 16) and destination (5, 7, 32, 16).
int KwGdiGraphics::DrawImage(KwImage* image, int x, int y)
{
    if (!image)
        return 0;
    return DrawImageRect(image, 0, 0, image->GetWidth(), image->GetHeight(), x, y,
                         image->GetWidth(), image->GetHeight());
}

int KwGdiGraphics::DrawImageTransparent(KwImage* image, int sx, int sy, int sw, int sh,
                                        int dx, int dy, int dw, int dh, KwColor key)
{
    if (!memoryDC)
        return 0;
    const int drawn = Painter().ImageTransparent(image, sx, sy, sw, sh, dx, dy, dw, dh, key, rows);
    Drew(drawn != 0);
    return drawn;
}

int KwGdiGraphics::DrawArc(int x, int y, int w, int h, int xStart, int yStart, int xEnd, int yEnd)
{
    if (!memoryDC)
        return 0;
    const bool drawn = Painter().Arc(x, y, w, h, xStart, yStart, xEnd, yEnd);
    Drew(drawn);
    return drawn ? 1 : 0;
}

void KwGdiGraphics::DrawLine(int x1, int y1, int x2, int y2, int w)
{
    if (memoryDC)
        Drew(Painter().Line(x1, y1, x2, y2, w));
}

void KwGdiGraphics::DrawOval(int x, int y, int w, int h)
{
    if (memoryDC)
        Drew(Painter().Oval(x, y, w, h));
}

int KwGdiGraphics::DrawBezier(KwPoint* points, int n)
{
    if (!memoryDC)
        return 0;
    const int result = Painter().Bezier(points, n);
    Drew(result != 0);
    return result;
}

void KwGdiGraphics::DrawTextInRect(KwString text, KwRect rect, int format)
{
    if (memoryDC)
        Drew(Painter().TextInRect(text, rect, format));
}

void KwGdiGraphics::DrawString(KwString text, int x, int y)
{
    if (memoryDC)
        Drew(Painter().Text(text, x, y));
}

void KwGdiGraphics::SetPixel(int x, int y, KwColor colour)
{
    if (memoryDC)
        Drew(Painter().Pixel(x, y, colour));
}

void KwGdiGraphics::FillPie(int x, int y, int w, int h, int xStart, int yStart, int xEnd, int yEnd)
{
    if (memoryDC)
        Drew(Painter().Pie(x, y, w, h, xStart, yStart, xEnd, yEnd));
}

void KwGdiGraphics::FillOval(int x, int y, int w, int h)
{
    if (memoryDC)
        Drew(Painter().Ellipse(x, y, w, h));
}

void KwGdiGraphics::FillRect(int x, int y, int w, int h)
{
    if (memoryDC)
        Drew(Painter().FilledRect(x, y, w, h));
}

void KwGdiGraphics::FillPolygon(KwPoint* points, int n, int alternate)
{
    if (memoryDC)
        Drew(Painter().Polygon(points, n, alternate));
}

KwFont* KwGdiGraphics::GetFont()
{
    return Shared(font);
}

// Returns 1 when the font was taken and 0 for null, which leaves the current font in place.
int KwGdiGraphics::SetFont(KwFont* newFont)
{
    if (!newFont)
        return 0;
    // The new reference comes first: newFont may already be the current font, and releasing it
    // first could destroy it.
    newFont->AddRef();
    ReleaseObject(font);
    font = newFont;
    return 1;
}

KwColor* KwGdiGraphics::GetBackgroundColor()
{
    return Shared(background);
}

KwColor* KwGdiGraphics::GetForegroundColor()
{
    return Shared(foreground);
}

KwColor* KwGdiGraphics::GetFillColor()
{
    return Shared(fill);
}

// Bypasses Drew, so OnDrawn does not run for this call.
void KwGdiGraphics::SetTransparent(int flag)
{
    if (memoryDC)
        Painter().SetTransparent(flag);
}

void KwGdiGraphics::ClearRect(KwRect rect)
{
    if (memoryDC && background)
        Drew(Painter().FillArea(rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(),
                                *background));
}

// Covers the size given to SetExtent, which MakeSurface does not record; until SetExtent is called
// that size is 0 by 0.
void KwGdiGraphics::Clear()
{
    if (memoryDC && background)
        Drew(Painter().FillArea(0, 0, width, height, *background));
}

void KwGdiGraphics::DrawDisabledText(KwString text, int x, int y)
{
    if (memoryDC)
        Drew(Painter().DisabledText(text, x, y));
}

void KwGdiGraphics::DrawFocusRect(int x, int y, int w, int h, int thickness)
{
    if (memoryDC)
        Drew(Painter().FocusRect(x, y, w, h, thickness));
}

KwSize KwGdiGraphics::GetTextExtent(KwString text)
{
    return Painter().TextExtent(text);
}

int KwGdiGraphics::GetTextHeight()
{
    return Painter().TextHeight();
}

} // namespace KwSDK
