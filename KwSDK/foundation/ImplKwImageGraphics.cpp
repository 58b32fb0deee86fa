#include "foundation/ImplKwImageGraphics.h"

#include <new>
#include <string.h>

#include "foundation/KwBuffer.h"
#include "foundation/KwFont.h"
#include "foundation/KwGdiDraw.h"
#include "foundation/KwImage.h"
#include "foundation/KwPixels.h"
#include "foundation/KwSizeMath.h"

namespace KwSDK {

namespace {

// The fourth byte of every surface pixel filled from an image with alpha.
// Platform drawing on a 32-bit surface writes 0 there, so a pixel that no
// longer holds it was drawn.
const uint8_t UNTOUCHED = 0xFF;

const KwDibOptions IMAGE_ROWS = {KW_DIB_BOTTOM_UP, true};

bool HasAlpha(int type)
{
    return type == IMAGE_TYPE_ARGB32 || type == IMAGE_TYPE_BGRA32;
}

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

} // namespace

ImplKwImageGraphics::ImplKwImageGraphics()
    : dirty(0), foreground(nullptr), background(nullptr), fill(nullptr), font(nullptr),
      width(0), height(0), memoryDC(nullptr), bitmap(nullptr), initialBitmap(nullptr),
      boundPixels(nullptr), boundAlpha(nullptr)
{
    foreground = NewColor();
    background = NewColor();
    fill = NewColor();
    font = KwFont::CreateDefault();
}

ImplKwImageGraphics::~ImplKwImageGraphics()
{
    DeleteBitmap();
    DeleteDC();
    ReleaseObject(background);
    ReleaseObject(foreground);
    ReleaseObject(fill);
    ReleaseObject(font);
    ReleaseObject(boundPixels);
    FreeAlpha();
}

KwGdiDraw ImplKwImageGraphics::Painter() const
{
    return KwGdiDraw(memoryDC, foreground, fill, font);
}

void ImplKwImageGraphics::Drew(bool drawn)
{
    if (drawn)
        dirty = 1;
}

void ImplKwImageGraphics::FreeAlpha()
{
    delete[] boundAlpha;
    boundAlpha = nullptr;
}

int ImplKwImageGraphics::IsDirty()
{
    return dirty;
}

void ImplKwImageGraphics::Bind(int type, KwBuffer* pixels, int w, int h)
{
    if (!pixels || w <= 0 || h <= 0)
        return;
    CreateSurface(type, pixels, w, h);
    dirty = 0;
}

void ImplKwImageGraphics::DeleteBitmap()
{
    if (!bitmap)
        return;
    if (memoryDC && initialBitmap)
        ::SelectObject(memoryDC, initialBitmap);
    ::DeleteObject(bitmap);
    bitmap = nullptr;
}

void ImplKwImageGraphics::DeleteDC()
{
    if (!memoryDC)
        return;
    ::DeleteDC(memoryDC);
    memoryDC = nullptr;
    initialBitmap = nullptr;
}

void ImplKwImageGraphics::CreateSurface(int type, KwBuffer* pixels, int w, int h)
{
    DeleteBitmap();
    DeleteDC();
    ReleaseObject(boundPixels);
    boundPixels = nullptr;
    FreeAlpha();

    const bool alpha = HasAlpha(type);
    const int bpp = alpha ? 4 : 3;
    width = w;
    height = h;

    const bool copied = type == IMAGE_TYPE_RGB24 || type == IMAGE_TYPE_BGR24 || alpha;
    int32_t imageBytes = 0, stride = 0;
    uint64_t rowsBytes = 0;
    if (!KwImageBytes(w, h, bpp, &imageBytes) || !KwRowBytes(w, bpp * 8, 4, &stride)
        || !KwSafeMul(static_cast<uint64_t>(stride), static_cast<uint64_t>(h), &rowsBytes)
        || rowsBytes > KW_MAX_IMAGE_BYTES)
        return;
    const uint8_t* src = nullptr;
    if (copied) {
        if (!pixels || pixels->GetSize() < imageBytes)
            return;
        src = static_cast<const uint8_t*>(pixels->GetData(0));
        if (!src)
            return;
    }

    HWND desktop = ::GetDesktopWindow();
    HDC screen = ::GetWindowDC(desktop);
    memoryDC = ::CreateCompatibleDC(screen);
    if (!memoryDC) {
        ::ReleaseDC(desktop, screen);
        return;
    }
    bitmap = ::CreateCompatibleBitmap(screen, w, h);
    if (!bitmap) {
        DeleteDC();
        ::ReleaseDC(desktop, screen);
        return;
    }
    initialBitmap = ::SelectObject(memoryDC, bitmap);

    // Zeroed: rows of the types that are not copied, and the padding of the
    // others, start black rather than as whatever the heap held.
    uint8_t* rows = new (std::nothrow) uint8_t[static_cast<size_t>(rowsBytes)]();
    if (alpha && rows) {
        boundAlpha = new (std::nothrow) uint8_t[static_cast<size_t>(w) * h];
        if (!boundAlpha) {
            delete[] rows;
            rows = nullptr;
        }
    }
    if (!rows) {
        DeleteBitmap();
        DeleteDC();
        ::ReleaseDC(desktop, screen);
        return;
    }

    const size_t srcRow = static_cast<size_t>(w) * bpp;
    for (int r = 0; src && r < h; ++r) {
        const uint8_t* s = src + r * srcRow;
        uint8_t* d = rows + static_cast<size_t>(r) * stride;
        uint8_t* a = boundAlpha ? boundAlpha + static_cast<size_t>(r) * w : nullptr;
        switch (type) {
        case IMAGE_TYPE_RGB24:
            SwapRGB24(d, s, w);
            break;
        case IMAGE_TYPE_BGR24:
            memcpy(d, s, srcRow);
            break;
        case IMAGE_TYPE_ARGB32:
            for (int i = 0; i < w; ++i, s += 4, d += 4) {
                d[0] = s[3];
                d[1] = s[2];
                d[2] = s[1];
                d[3] = UNTOUCHED;
                a[i] = s[0];
            }
            break;
        case IMAGE_TYPE_BGRA32:
            for (int i = 0; i < w; ++i, s += 4, d += 4) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = UNTOUCHED;
                a[i] = s[3];
            }
            break;
        }
    }

    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bpp * 8);
    info.bmiHeader.biCompression = BI_RGB;
    ::StretchDIBits(memoryDC, 0, 0, w, h, 0, 0, w, h, rows, &info, DIB_RGB_COLORS, SRCCOPY);
    delete[] rows;
    ::ReleaseDC(desktop, screen);

    boundPixels = pixels;
    if (boundPixels)
        boundPixels->AddRef();
}

void ImplKwImageGraphics::SyncToBuffer(int type, KwBuffer* out)
{
    if (!out || !memoryDC || !bitmap)
        return;
    KwSurfaceRows surface;
    if (!surface.Read(memoryDC, bitmap))
        return;
    const int w = surface.Width(), h = surface.Height();
    const bool alpha = HasAlpha(type);
    const int bpp = alpha ? 4 : 3;
    const bool known = type == IMAGE_TYPE_RGB24 || type == IMAGE_TYPE_BGR24 || alpha;
    int32_t bytes = 0;
    if (known && KwImageBytes(w, h, bpp, &bytes) && out->Alloc(bytes)) {
        uint8_t* dst = static_cast<uint8_t*>(out->GetData(0));
        // The alpha kept aside applies only to the surface it was taken for.
        const uint8_t* kept = (boundAlpha && w == width && h == height) ? boundAlpha : nullptr;
        const bool marked = surface.SurfaceBits() == 32;
        for (int r = 0; dst && r < h; ++r) {
            const uint8_t* s = surface.Row(r);
            const uint8_t* a = kept ? kept + static_cast<size_t>(r) * w : nullptr;
            for (int i = 0; i < w; ++i, s += 4, dst += bpp) {
                uint8_t opacity = 255;
                if (a) {
                    const bool drawn = !marked || s[3] != UNTOUCHED;
                    opacity = (drawn && a[i] == 0) ? 255 : a[i];
                }
                switch (type) {
                case IMAGE_TYPE_RGB24:
                    dst[0] = s[2];
                    dst[1] = s[1];
                    dst[2] = s[0];
                    break;
                case IMAGE_TYPE_BGR24:
                    dst[0] = s[0];
                    dst[1] = s[1];
                    dst[2] = s[2];
                    break;
                case IMAGE_TYPE_ARGB32:
                    dst[0] = opacity;
                    dst[1] = s[2];
                    dst[2] = s[1];
                    dst[3] = s[0];
                    break;
                case IMAGE_TYPE_BGRA32:
                    dst[0] = s[0];
                    dst[1] = s[1];
                    dst[2] = s[2];
                    dst[3] = opacity;
                    break;
                }
            }
        }
    }
    dirty = 0;
}

void ImplKwImageGraphics::DrawRect(int x, int y, int w, int h)
{
    if (memoryDC)
        Drew(Painter().Rect(x, y, w, h));
}

void ImplKwImageGraphics::DrawRoundRect(int x, int y, int w, int h, int ellipseW, int ellipseH)
{
    if (memoryDC)
        Drew(Painter().RoundRect(x, y, w, h, ellipseW, ellipseH));
}

int ImplKwImageGraphics::DrawImageRect(KwImage* image, int sx, int sy, int sw, int sh,
                                       int dx, int dy, int dw, int dh)
{
    if (!memoryDC)
        return 0;
    const int drawn = Painter().Image(image, sx, sy, sw, sh, dx, dy, dw, dh, IMAGE_ROWS);
    Drew(drawn != 0);
    return drawn;
}

int ImplKwImageGraphics::DrawImageScaled(KwImage* image, int x, int y, int w, int h)
{
    if (!image)
        return 0;
    return DrawImageRect(image, 0, 0, image->GetWidth(), image->GetHeight(), x, y, w, h);
}

int ImplKwImageGraphics::DrawImage(KwImage* image, int x, int y)
{
    if (!image)
        return 0;
    return DrawImageRect(image, 0, 0, image->GetWidth(), image->GetHeight(), x, y,
                         image->GetWidth(), image->GetHeight());
}

int ImplKwImageGraphics::DrawImageTransparent(KwImage* image, int sx, int sy, int sw, int sh,
                                              int dx, int dy, int dw, int dh, KwColor key)
{
    if (!memoryDC)
        return 0;
    const int drawn =
        Painter().ImageTransparent(image, sx, sy, sw, sh, dx, dy, dw, dh, key, IMAGE_ROWS);
    Drew(drawn != 0);
    return drawn;
}

int ImplKwImageGraphics::DrawArc(int x, int y, int w, int h, int xStart, int yStart, int xEnd,
                                 int yEnd)
{
    if (!memoryDC)
        return 0;
    const bool drawn = Painter().Arc(x, y, w, h, xStart, yStart, xEnd, yEnd);
    Drew(drawn);
    return drawn ? 1 : 0;
}

void ImplKwImageGraphics::DrawLine(int x1, int y1, int x2, int y2, int w)
{
    if (memoryDC)
        Drew(Painter().Line(x1, y1, x2, y2, w));
}

void ImplKwImageGraphics::DrawOval(int x, int y, int w, int h)
{
    if (memoryDC)
        Drew(Painter().Oval(x, y, w, h));
}

void ImplKwImageGraphics::DrawPolyline(KwPoint* points, int n)
{
    if (memoryDC)
        Drew(Painter().LineChain(points, n));
}

int ImplKwImageGraphics::DrawBezier(KwPoint* points, int n)
{
    if (!memoryDC)
        return 0;
    const int result = Painter().Bezier(points, n);
    Drew(result != 0);
    return result;
}

void ImplKwImageGraphics::DrawTextInRect(KwString text, KwRect rect, int format)
{
    if (memoryDC)
        Drew(Painter().TextInRect(text, rect, format));
}

void ImplKwImageGraphics::DrawString(KwString text, int x, int y)
{
    if (memoryDC)
        Drew(Painter().Text(text, x, y));
}

void ImplKwImageGraphics::SetPixel(int x, int y, KwColor colour)
{
    if (memoryDC)
        Drew(Painter().Pixel(x, y, colour));
}

void ImplKwImageGraphics::FillPie(int x, int y, int w, int h, int xStart, int yStart, int xEnd,
                                  int yEnd)
{
    if (memoryDC)
        Drew(Painter().Pie(x, y, w, h, xStart, yStart, xEnd, yEnd));
}

void ImplKwImageGraphics::FillOval(int x, int y, int w, int h)
{
    if (memoryDC)
        Drew(Painter().Ellipse(x, y, w, h));
}

void ImplKwImageGraphics::FillRect(int x, int y, int w, int h)
{
    if (memoryDC)
        Drew(Painter().FilledRect(x, y, w, h));
}

void ImplKwImageGraphics::FillPolygon(KwPoint* points, int n, int alternate)
{
    if (memoryDC)
        Drew(Painter().Polygon(points, n, alternate));
}

KwFont* ImplKwImageGraphics::GetFont()
{
    if (font)
        font->AddRef();
    return font;
}

int ImplKwImageGraphics::SetFont(KwFont* newFont)
{
    if (!newFont)
        return 0;
    newFont->AddRef();
    ReleaseObject(font);
    font = newFont;
    return 1;
}

KwColor* ImplKwImageGraphics::GetBackgroundColor()
{
    if (background)
        background->AddRef();
    return background;
}

KwColor* ImplKwImageGraphics::GetForegroundColor()
{
    if (foreground)
        foreground->AddRef();
    return foreground;
}

KwColor* ImplKwImageGraphics::GetFillColor()
{
    if (fill)
        fill->AddRef();
    return fill;
}

void ImplKwImageGraphics::SetTransparent(int flag)
{
    if (memoryDC)
        Painter().SetTransparent(flag);
}

void ImplKwImageGraphics::ClearRect(KwRect rect)
{
    if (memoryDC && background)
        Drew(Painter().FillArea(rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(),
                                *background));
}

void ImplKwImageGraphics::Clear()
{
    if (memoryDC && background)
        Drew(Painter().FillArea(0, 0, width, height, *background));
}

void ImplKwImageGraphics::DrawDisabledText(KwString text, int x, int y)
{
    if (memoryDC)
        Drew(Painter().DisabledText(text, x, y));
}

void ImplKwImageGraphics::DrawFocusRect(int x, int y, int w, int h, int thickness)
{
    if (memoryDC)
        Drew(Painter().FocusRect(x, y, w, h, thickness));
}

KwSize ImplKwImageGraphics::GetTextExtent(KwString text)
{
    return Painter().TextExtent(text);
}

int ImplKwImageGraphics::GetTextHeight()
{
    return Painter().TextHeight();
}

void ImplKwImageGraphics::BeginPath()
{
    if (memoryDC)
        ::BeginPath(memoryDC);
}

void ImplKwImageGraphics::EndPath()
{
    if (memoryDC)
        ::EndPath(memoryDC);
}

void ImplKwImageGraphics::StrokePath()
{
    if (memoryDC)
        Drew(::StrokePath(memoryDC) != 0);
}

void ImplKwImageGraphics::FillPath()
{
    if (memoryDC)
        Drew(::FillPath(memoryDC) != 0);
}

void ImplKwImageGraphics::StrokeAndFillPath()
{
    if (memoryDC)
        Drew(::StrokeAndFillPath(memoryDC) != 0);
}

} // namespace KwSDK
