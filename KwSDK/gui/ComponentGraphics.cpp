#include "gui/ComponentGraphics.h"

#include <new>
#include <string.h>

#include "foundation/KwBuffer.h"
#include "foundation/KwFont.h"
#include "foundation/KwGdiDraw.h"
#include "foundation/KwImage.h"
#include "foundation/KwSizeMath.h"

namespace KwSDK {

namespace {

const KwDibOptions WINDOW_ROWS = {KW_DIB_TOP_DOWN, false};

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

ComponentGraphics::ComponentGraphics()
    : window(nullptr), memoryDC(nullptr), bitmap(nullptr), initialBitmap(nullptr),
      foreground(nullptr), background(nullptr), fill(nullptr), font(nullptr),
      bufferRect(0, 0, 0, 0)
{
    foreground = NewColor();
    background = NewColor();
    fill = NewColor();
    font = KwFont::CreateDefault();
}

ComponentGraphics::~ComponentGraphics()
{
    FreeBitmap();
    FreeMemoryDC();
    ReleaseObject(foreground);
    ReleaseObject(background);
    ReleaseObject(fill);
    ReleaseObject(font);
}

KwGdiDraw ComponentGraphics::Painter() const
{
    return KwGdiDraw(memoryDC, foreground, fill, font);
}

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
    if (foreground)
        foreground->SetARGB(colour.GetARGB());
}

void ComponentGraphics::SetBackground(KwColor colour)
{
    if (background)
        background->SetARGB(colour.GetARGB());
}

void ComponentGraphics::AttachFont(KwFont* newFont)
{
    if (!newFont)
        return;
    newFont->AddRef();
    ReleaseObject(font);
    font = newFont;
}

void ComponentGraphics::Blit(HDC target, KwRect rect)
{
    if (!memoryDC)
        return;
    ::BitBlt(target, rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), memoryDC,
             rect.GetX(), rect.GetY(), SRCCOPY);
}

void ComponentGraphics::FreeBitmap()
{
    if (!bitmap)
        return;
    if (memoryDC && initialBitmap)
        ::SelectObject(memoryDC, initialBitmap);
    ::DeleteObject(bitmap);
    bitmap = nullptr;
}

void ComponentGraphics::FreeMemoryDC()
{
    if (!memoryDC)
        return;
    ::DeleteDC(memoryDC);
    memoryDC = nullptr;
    initialBitmap = nullptr;
}

void ComponentGraphics::CreateBuffer(HDC windowDC, int w, int h)
{
    FreeBitmap();
    FreeMemoryDC();
    bufferRect = KwRect(0, 0, w, h);
    memoryDC = ::CreateCompatibleDC(windowDC);
    if (!memoryDC)
        return;
    bitmap = ::CreateCompatibleBitmap(windowDC, w, h);
    if (!bitmap) {
        FreeMemoryDC();
        return;
    }
    initialBitmap = ::SelectObject(memoryDC, bitmap);
}

int ComponentGraphics::Snapshot(KwBuffer* out, int* w, int* h)
{
    KwSurfaceRows surface;
    if (!memoryDC || !surface.Read(memoryDC, bitmap))
        return 0;
    if (w)
        *w = surface.Width();
    if (h)
        *h = surface.Height();
    int32_t bytes = 0;
    if (out && KwImageBytes(surface.Width(), surface.Height(), 3, &bytes) && out->Alloc(bytes)) {
        uint8_t* dst = static_cast<uint8_t*>(out->GetData(0));
        for (int r = 0; dst && r < surface.Height(); ++r) {
            const uint8_t* s = surface.Row(r);
            for (int i = 0; i < surface.Width(); ++i, s += 4, dst += 3) {
                dst[0] = s[0];
                dst[1] = s[1];
                dst[2] = s[2];
            }
        }
    }
    return 1;
}

void ComponentGraphics::DrawRect(int x, int y, int w, int h)
{
    if (memoryDC)
        Painter().Rect(x, y, w, h);
}

void ComponentGraphics::DrawRoundRect(int x, int y, int w, int h, int ellipseW, int ellipseH)
{
    if (memoryDC)
        Painter().RoundRect(x, y, w, h, ellipseW, ellipseH);
}

int ComponentGraphics::DrawImageRect(KwImage* image, int sx, int sy, int sw, int sh,
                                     int dx, int dy, int dw, int dh)
{
    if (!memoryDC)
        return 0;
    return Painter().Image(image, sx, sy, sw, sh, dx, dy, dw, dh, WINDOW_ROWS);
}

int ComponentGraphics::DrawImageScaled(KwImage* image, int x, int y, int w, int h)
{
    if (!image)
        return 0;
    return DrawImageRect(image, 0, 0, image->GetWidth(), image->GetHeight(), x, y, w, h);
}

int ComponentGraphics::DrawImage(KwImage* image, int x, int y)
{
    if (!image)
        return 0;
    return DrawImageRect(image, 0, 0, image->GetWidth(), image->GetHeight(), x, y,
                         image->GetWidth(), image->GetHeight());
}

int ComponentGraphics::DrawImageTransparent(KwImage* image, int sx, int sy, int sw, int sh,
                                            int dx, int dy, int dw, int dh, KwColor key)
{
    if (!memoryDC)
        return 0;
    return Painter().ImageTransparent(image, sx, sy, sw, sh, dx, dy, dw, dh, key, WINDOW_ROWS);
}

int ComponentGraphics::DrawArc(int x, int y, int w, int h, int xStart, int yStart, int xEnd,
                               int yEnd)
{
    if (!memoryDC)
        return 0;
    return Painter().Arc(x, y, w, h, xStart, yStart, xEnd, yEnd) ? 1 : 0;
}

void ComponentGraphics::DrawLine(int x1, int y1, int x2, int y2, int w)
{
    if (memoryDC)
        Painter().Line(x1, y1, x2, y2, w);
}

void ComponentGraphics::DrawOval(int x, int y, int w, int h)
{
    if (memoryDC)
        Painter().Oval(x, y, w, h);
}

void ComponentGraphics::DrawPolyline(KwPoint* points, int n)
{
    if (memoryDC)
        Painter().Polyline(points, n);
}

int ComponentGraphics::DrawBezier(KwPoint* points, int n)
{
    if (!memoryDC)
        return 0;
    return Painter().Bezier(points, n);
}

void ComponentGraphics::DrawTextInRect(KwString text, KwRect rect, int format)
{
    if (memoryDC)
        Painter().TextInRect(text, rect, format);
}

void ComponentGraphics::DrawString(KwString text, int x, int y)
{
    if (memoryDC)
        Painter().Text(text, x, y);
}

void ComponentGraphics::SetPixel(int x, int y, KwColor colour)
{
    if (memoryDC)
        Painter().Pixel(x, y, colour);
}

void ComponentGraphics::FillPie(int x, int y, int w, int h, int xStart, int yStart, int xEnd,
                                int yEnd)
{
    if (memoryDC)
        Painter().Pie(x, y, w, h, xStart, yStart, xEnd, yEnd);
}

void ComponentGraphics::FillOval(int x, int y, int w, int h)
{
    if (memoryDC)
        Painter().Ellipse(x, y, w, h);
}

void ComponentGraphics::FillRect(int x, int y, int w, int h)
{
    if (memoryDC)
        Painter().FilledRect(x, y, w, h);
}

void ComponentGraphics::FillPolygon(KwPoint* points, int n, int alternate)
{
    if (memoryDC)
        Painter().Polygon(points, n, alternate);
}

KwFont* ComponentGraphics::GetFont()
{
    if (font)
        font->AddRef();
    return font;
}

int ComponentGraphics::SetFont(KwFont* newFont)
{
    if (!newFont)
        return 0;
    AttachFont(newFont);
    return 1;
}

KwColor* ComponentGraphics::GetBackgroundColor()
{
    if (background)
        background->AddRef();
    return background;
}

KwColor* ComponentGraphics::GetForegroundColor()
{
    if (foreground)
        foreground->AddRef();
    return foreground;
}

KwColor* ComponentGraphics::GetFillColor()
{
    if (fill)
        fill->AddRef();
    return fill;
}

void ComponentGraphics::SetTransparent(int flag)
{
    if (memoryDC)
        Painter().SetTransparent(flag);
}

void ComponentGraphics::ClearRect(KwRect rect)
{
    if (window && memoryDC && background)
        Painter().FillArea(rect.GetX(), rect.GetY(), rect.GetWidth(), rect.GetHeight(), *background);
}

void ComponentGraphics::Clear()
{
    if (window && memoryDC && background)
        Painter().FillArea(0, 0, bufferRect.GetWidth(), bufferRect.GetHeight(), *background);
}

void ComponentGraphics::DrawDisabledText(KwString text, int x, int y)
{
    if (memoryDC)
        Painter().DisabledText(text, x, y);
}

void ComponentGraphics::DrawFocusRect(int x, int y, int w, int h, int thickness)
{
    if (memoryDC)
        Painter().FocusRect(x, y, w, h, thickness);
}

KwSize ComponentGraphics::GetTextExtent(KwString text)
{
    if (!window)
        return KwSize(0, 0);
    return Painter().TextExtent(text);
}

int ComponentGraphics::GetTextHeight()
{
    if (!window)
        return -1;
    return Painter().TextHeight();
}

void ComponentGraphics::Flush(int x, int y, int w, int h)
{
    if (!window || !memoryDC)
        return;
    // The buffer holds the client area: a whole-window context would put a
    // framed window's picture over its frame.
    HDC dc = ::GetDC(window);
    if (!dc)
        return;
    ::BitBlt(dc, x, y, w, h, memoryDC, x, y, SRCCOPY);
    ::ReleaseDC(window, dc);
}

} // namespace KwSDK
