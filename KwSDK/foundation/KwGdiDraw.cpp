#include "foundation/KwGdiDraw.h"

#include <new>
#include <string.h>

#include "foundation/KwBuffer.h"
#include "foundation/KwFont.h"
#include "foundation/KwImage.h"
#include "foundation/KwSizeMath.h"

namespace KwSDK {

namespace {

// Puts the context back as the primitive found it: the objects it selected,
// the text colour, the polygon fill mode and the current position. Done by
// hand rather than with SaveDC/RestoreDC, because restoring a saved state
// also restores the path, which would drop every figure drawn inside a
// BeginPath/EndPath bracket.
class ContextState {
public:
    explicit ContextState(HDC dc)
        : dc(dc), pen(nullptr), brush(nullptr), font(nullptr),
          oldPen(nullptr), oldBrush(nullptr), oldFont(nullptr)
    {
        position.x = position.y = 0;
        ::GetCurrentPositionEx(dc, &position);
        textColour = ::GetTextColor(dc);
        fillMode = ::GetPolyFillMode(dc);
    }

    ~ContextState()
    {
        if (oldFont)
            ::SelectObject(dc, oldFont);
        if (oldBrush)
            ::SelectObject(dc, oldBrush);
        if (oldPen)
            ::SelectObject(dc, oldPen);
        ::SetTextColor(dc, textColour);
        if (fillMode)
            ::SetPolyFillMode(dc, fillMode);
        ::MoveToEx(dc, position.x, position.y, nullptr);
        if (font)
            ::DeleteObject(font);
        if (brush)
            ::DeleteObject(brush);
        if (pen)
            ::DeleteObject(pen);
    }

    bool UsePen(const KwColor* colour, int width)
    {
        if (!colour)
            return false;
        pen = ::CreatePen(PS_SOLID, width, KwGdiColorRef(*colour));
        if (!pen)
            return false;
        oldPen = ::SelectObject(dc, pen);
        return true;
    }

    bool UseBrush(const KwColor* colour)
    {
        if (!colour)
            return false;
        brush = ::CreateSolidBrush(KwGdiColorRef(*colour));
        if (!brush)
            return false;
        oldBrush = ::SelectObject(dc, brush);
        return true;
    }

    bool UseFont(KwFont* description)
    {
        font = KwGdiCreateFont(description);
        if (!font)
            return false;
        oldFont = ::SelectObject(dc, font);
        return true;
    }

private:
    ContextState(const ContextState&) = delete;
    ContextState& operator=(const ContextState&) = delete;

    HDC dc;
    HPEN pen;
    HBRUSH brush;
    HFONT font;
    HGDIOBJ oldPen;
    HGDIOBJ oldBrush;
    HGDIOBJ oldFont;
    POINT position;
    COLORREF textColour;
    int fillMode;
};

// A platform copy of a point array.
class PointArray {
public:
    PointArray(const KwPoint* points, int n) : p(nullptr)
    {
        if (!points || n <= 0)
            return;
        p = new (std::nothrow) POINT[n];
        if (!p)
            return;
        for (int i = 0; i < n; ++i) {
            p[i].x = points[i].GetX();
            p[i].y = points[i].GetY();
        }
    }
    ~PointArray() { delete[] p; }
    const POINT* Get() const { return p; }

private:
    PointArray(const PointArray&) = delete;
    PointArray& operator=(const PointArray&) = delete;
    POINT* p;
};

// The rows of a source rectangle of an image as a device-independent bitmap.
class DibRows {
public:
    DibRows() : bits(nullptr), width(0), height(0) { memset(&info, 0, sizeof info); }
    ~DibRows() { delete[] bits; }

    bool Build(KwImage* image, int sx, int sy, int sw, int sh, const KwDibOptions& options);

    BITMAPINFO info;
    uint8_t* bits;
    int width;
    int height;

private:
    DibRows(const DibRows&) = delete;
    DibRows& operator=(const DibRows&) = delete;
};

enum RowConversion { ROW_COPY24, ROW_SWAP24, ROW_ARGB_TO_BGR0, ROW_BGRA_TO_BGR0 };

bool RowConversionOf(int type, bool acceptRaw24, RowConversion* conversion, int* bytesPerPixel)
{
    switch (type) {
    case IMAGE_TYPE_RGB24:  *conversion = ROW_SWAP24; *bytesPerPixel = 3; return true;
    case IMAGE_TYPE_BGR24:  *conversion = ROW_COPY24; *bytesPerPixel = 3; return true;
    case IMAGE_TYPE_ARGB32: *conversion = ROW_ARGB_TO_BGR0; *bytesPerPixel = 4; return true;
    case IMAGE_TYPE_BGRA32: *conversion = ROW_BGRA_TO_BGR0; *bytesPerPixel = 4; return true;
    case IMAGE_TYPE_RAW24:
        if (!acceptRaw24)
            return false;
        *conversion = ROW_COPY24;
        *bytesPerPixel = 3;
        return true;
    default:
        return false;
    }
}

// The fourth byte of 32-bit rows is written 0: images are drawn opaque, and a
// surface that keeps an image's alpha aside reads a 0 there as "drawn".
void ConvertRow(uint8_t* dst, const uint8_t* src, int pixels, RowConversion conversion)
{
    switch (conversion) {
    case ROW_COPY24:
        memcpy(dst, src, static_cast<size_t>(pixels) * 3);
        break;
    case ROW_SWAP24:
        for (int i = 0; i < pixels; ++i, dst += 3, src += 3) {
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
        break;
    case ROW_ARGB_TO_BGR0:
        for (int i = 0; i < pixels; ++i, dst += 4, src += 4) {
            dst[0] = src[3];
            dst[1] = src[2];
            dst[2] = src[1];
            dst[3] = 0;
        }
        break;
    case ROW_BGRA_TO_BGR0:
        for (int i = 0; i < pixels; ++i, dst += 4, src += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 0;
        }
        break;
    }
}

bool DibRows::Build(KwImage* image, int sx, int sy, int sw, int sh, const KwDibOptions& options)
{
    if (!image)
        return false;
    RowConversion conversion;
    int bpp = 0;
    if (!RowConversionOf(image->GetType(), options.acceptRaw24, &conversion, &bpp))
        return false;

    // Only the right and bottom are clipped as a rule; a negative origin is
    // cut off the same way, so no pixel outside the image is ever asked for.
    int64_t x = sx, y = sy, w = sw, h = sh;
    if (x < 0) {
        w += x;
        x = 0;
    }
    if (y < 0) {
        h += y;
        y = 0;
    }
    const int64_t imageW = image->GetWidth(), imageH = image->GetHeight();
    if (x + w > imageW)
        w = imageW - x;
    if (y + h > imageH)
        h = imageH - y;
    if (w <= 0 || h <= 0)
        return false;

    int32_t regionBytes = 0, stride = 0;
    uint64_t total = 0;
    if (!KwImageBytes(w, h, bpp, &regionBytes) || !KwRowBytes(w, bpp * 8, 4, &stride)
        || !KwSafeMul(static_cast<uint64_t>(stride), static_cast<uint64_t>(h), &total)
        || total > KW_MAX_IMAGE_BYTES)
        return false;

    KwBuffer* region = image->GetRegion(static_cast<int>(x), static_cast<int>(y),
                                        static_cast<int>(x + w), static_cast<int>(y + h));
    if (!region)
        return false;
    // The region is built from the image's buffer, which nothing guarantees
    // to hold width x height pixels: read only what it really holds.
    const uint8_t* src = region->GetSize() >= regionBytes
                             ? static_cast<const uint8_t*>(region->GetData(0)) : nullptr;
    if (src)
        bits = new (std::nothrow) uint8_t[static_cast<size_t>(total)]();
    if (!src || !bits) {
        region->Release();
        return false;
    }
    const int pixelsPerRow = static_cast<int>(w);
    const size_t srcRow = static_cast<size_t>(w) * bpp;
    for (int r = 0; r < static_cast<int>(h); ++r)
        ConvertRow(bits + static_cast<size_t>(r) * stride, src + r * srcRow, pixelsPerRow, conversion);
    region->Release();

    width = pixelsPerRow;
    height = static_cast<int>(h);
    BITMAPINFOHEADER& header = info.bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = options.order == KW_DIB_TOP_DOWN ? -height : height;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bpp * 8);
    header.biCompression = BI_RGB;
    return true;
}

const char* TextBytes(const KwString& text)
{
    return text.data ? text.data : "";
}

int TextLength(const KwString& text)
{
    return text.data ? text.length : 0;
}

} // namespace

COLORREF KwGdiColorRef(const KwColor& colour)
{
    return colour.GetColorRef() & 0x00FFFFFF;
}

HFONT KwGdiCreateFont(KwFont* font)
{
    if (!font)
        return nullptr;
    const KwString face = font->GetFaceName();
    return ::CreateFontA(font->GetHeight(), font->GetWidth(), 0, 0, font->GetWeight(),
                         font->GetItalic() ? TRUE : FALSE, font->GetUnderline() ? TRUE : FALSE,
                         font->GetStrikeOut() ? TRUE : FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                         TextBytes(face));
}

KwSurfaceRows::KwSurfaceRows() : bits(nullptr), width(0), height(0), surfaceBits(0) {}

KwSurfaceRows::~KwSurfaceRows()
{
    delete[] bits;
}

bool KwSurfaceRows::Read(HDC dc, HBITMAP bitmap)
{
    delete[] bits;
    bits = nullptr;
    width = height = surfaceBits = 0;
    if (!dc || !bitmap)
        return false;
    BITMAP description;
    if (!::GetObjectA(bitmap, sizeof description, &description))
        return false;
    int32_t bytes = 0;
    if (!KwImageBytes(description.bmWidth, description.bmHeight, 4, &bytes))
        return false;
    bits = new (std::nothrow) uint8_t[bytes]();
    if (!bits)
        return false;
    // Always read as 32-bit rows: the platform converts any surface depth,
    // and no row size then depends on a header the platform fills in.
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = description.bmWidth;
    info.bmiHeader.biHeight = -description.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    if (::GetDIBits(dc, bitmap, 0, description.bmHeight, bits, &info, DIB_RGB_COLORS)
        != description.bmHeight) {
        delete[] bits;
        bits = nullptr;
        return false;
    }
    width = description.bmWidth;
    height = description.bmHeight;
    surfaceBits = description.bmBitsPixel * description.bmPlanes;
    return true;
}

KwGdiDraw::KwGdiDraw(HDC dc, const KwColor* pen, const KwColor* fill, KwFont* font)
    : dc(dc), pen(pen), fill(fill), font(font)
{
}

bool KwGdiDraw::Rect(int x, int y, int w, int h)
{
    ContextState state(dc);
    if (!state.UsePen(pen, 1))
        return false;
    const POINT corners[5] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}, {x, y}};
    ::MoveToEx(dc, x, y, nullptr);
    ::Polyline(dc, corners, 5);
    return true;
}

bool KwGdiDraw::RoundRect(int x, int y, int w, int h, int ellipseW, int ellipseH)
{
    ContextState state(dc);
    if (!state.UseBrush(fill) || !state.UsePen(pen, 1))
        return false;
    ::RoundRect(dc, x, y, x + w, y + h, ellipseW, ellipseH);
    return true;
}

bool KwGdiDraw::Arc(int x, int y, int w, int h, int xStart, int yStart, int xEnd, int yEnd)
{
    ContextState state(dc);
    if (!state.UsePen(pen, 1))
        return false;
    ::Arc(dc, x, y, x + w, y + h, xStart, yStart, xEnd, yEnd);
    return true;
}

bool KwGdiDraw::Line(int x1, int y1, int x2, int y2, int width)
{
    if (width <= 0)
        return false;
    ContextState state(dc);
    if (!state.UsePen(pen, width))
        return false;
    ::MoveToEx(dc, x1, y1, nullptr);
    ::LineTo(dc, x2, y2);
    return true;
}

bool KwGdiDraw::Oval(int x, int y, int w, int h)
{
    ContextState state(dc);
    if (!state.UsePen(pen, 1))
        return false;
    // Start and end radials through the same point: the whole ellipse.
    ::Arc(dc, x, y, x + w, y + h, x, y, x, y);
    return true;
}

bool KwGdiDraw::Polyline(const KwPoint* points, int n)
{
    if (!points || n <= 0)
        return false;
    ContextState state(dc);
    if (!state.UsePen(pen, 1))
        return false;
    PointArray platform(points, n);
    if (!platform.Get())
        return false;
    ::MoveToEx(dc, platform.Get()[0].x, platform.Get()[0].y, nullptr);
    ::Polyline(dc, platform.Get(), n);
    return true;
}

bool KwGdiDraw::LineChain(const KwPoint* points, int n)
{
    if (!points || n <= 0)
        return false;
    ContextState state(dc);
    if (!state.UsePen(pen, 1))
        return false;
    ::MoveToEx(dc, points[0].GetX(), points[0].GetY(), nullptr);
    for (int i = 1; i < n; ++i)
        ::LineTo(dc, points[i].GetX(), points[i].GetY());
    return true;
}

int KwGdiDraw::Bezier(const KwPoint* points, int n)
{
    if (!points || n <= 0)
        return 0;
    ContextState state(dc);
    if (!state.UsePen(pen, 1))
        return 0;
    PointArray platform(points, n);
    if (!platform.Get())
        return 0;
    return ::PolyBezier(dc, platform.Get(), static_cast<DWORD>(n));
}

bool KwGdiDraw::TextInRect(const KwString& text, const KwRect& rect, int format)
{
    if (!font)
        return false;
    ContextState state(dc);
    if (!state.UseFont(font) || !pen)
        return false;
    ::SetTextColor(dc, KwGdiColorRef(*pen));
    RECT box = {rect.GetX(), rect.GetY(), rect.GetX() + rect.GetWidth(), rect.GetY() + rect.GetHeight()};
    ::DrawTextA(dc, TextBytes(text), TextLength(text), &box, static_cast<UINT>(format));
    return true;
}

bool KwGdiDraw::Text(const KwString& text, int x, int y)
{
    if (!font)
        return false;
    ContextState state(dc);
    if (!state.UseFont(font) || !pen)
        return false;
    ::SetTextColor(dc, KwGdiColorRef(*pen));
    ::TextOutA(dc, x, y, TextBytes(text), TextLength(text));
    return true;
}

bool KwGdiDraw::Pixel(int x, int y, const KwColor& colour)
{
    ::SetPixel(dc, x, y, KwGdiColorRef(colour));
    return true;
}

bool KwGdiDraw::Pie(int x, int y, int w, int h, int xStart, int yStart, int xEnd, int yEnd)
{
    ContextState state(dc);
    if (!state.UsePen(pen, 1) || !state.UseBrush(fill))
        return false;
    ::Pie(dc, x, y, x + w, y + h, xStart, yStart, xEnd, yEnd);
    return true;
}

bool KwGdiDraw::Ellipse(int x, int y, int w, int h)
{
    ContextState state(dc);
    if (!state.UsePen(pen, 1) || !state.UseBrush(fill))
        return false;
    ::Ellipse(dc, x, y, x + w, y + h);
    return true;
}

bool KwGdiDraw::FilledRect(int x, int y, int w, int h)
{
    ContextState state(dc);
    if (!state.UsePen(pen, 1) || !state.UseBrush(fill))
        return false;
    ::Rectangle(dc, x, y, x + w, y + h);
    return true;
}

bool KwGdiDraw::Polygon(const KwPoint* points, int n, int alternate)
{
    if (!points || n <= 0)
        return false;
    ContextState state(dc);
    if (!state.UsePen(pen, 1) || !state.UseBrush(fill))
        return false;
    ::SetPolyFillMode(dc, alternate ? ALTERNATE : WINDING);
    PointArray platform(points, n);
    if (!platform.Get())
        return false;
    ::Polygon(dc, platform.Get(), n);
    return true;
}

bool KwGdiDraw::FillArea(int x, int y, int w, int h, const KwColor& colour)
{
    HBRUSH brush = ::CreateSolidBrush(KwGdiColorRef(colour));
    if (!brush)
        return false;
    RECT box = {x, y, x + w, y + h};
    ::FillRect(dc, &box, brush);
    ::DeleteObject(brush);
    return true;
}

bool KwGdiDraw::DisabledText(const KwString& text, int x, int y)
{
    ContextState state(dc);
    if (font && !state.UseFont(font))
        return false;
    // 0x22: DST_PREFIXTEXT | DSS_DISABLED; a length of 0 reads up to the NUL.
    ::DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(TextBytes(text)), 0, x, y, 0, 0,
                 DST_PREFIXTEXT | DSS_DISABLED);
    return true;
}

bool KwGdiDraw::FocusRect(int x, int y, int w, int h, int thickness)
{
    if (thickness <= 0)
        return false;
    for (int k = 0; k < thickness; ++k) {
        RECT box = {x + k, y + k, x + w - k, y + h - k};
        ::DrawFocusRect(dc, &box);
    }
    return true;
}

KwSize KwGdiDraw::TextExtent(const KwString& text)
{
    if (!dc)
        return KwSize(0, 0);
    ContextState state(dc);
    if (font && !state.UseFont(font))
        return KwSize(0, 0);
    SIZE extent = {0, 0};
    if (!::GetTextExtentPoint32A(dc, TextBytes(text), TextLength(text), &extent))
        return KwSize(0, 0);
    return KwSize(extent.cx, extent.cy);
}

int KwGdiDraw::TextHeight()
{
    TEXTMETRICA metrics;
    if (!dc || !::GetTextMetricsA(dc, &metrics))
        return -1;
    return metrics.tmHeight;
}

void KwGdiDraw::SetTransparent(int flag)
{
    ::SetBkMode(dc, flag ? TRANSPARENT : OPAQUE);
}

int KwGdiDraw::Image(KwImage* image, int sx, int sy, int sw, int sh,
                     int dx, int dy, int dw, int dh, const KwDibOptions& options)
{
    DibRows rows;
    if (!rows.Build(image, sx, sy, sw, sh, options))
        return 0;
    // COLORONCOLOR; it stays set on the context.
    ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchDIBits(dc, dx, dy, dw, dh, 0, 0, rows.width, rows.height, rows.bits, &rows.info,
                    DIB_RGB_COLORS, SRCCOPY);
    return 1;
}

int KwGdiDraw::ImageTransparent(KwImage* image, int sx, int sy, int sw, int sh,
                                int dx, int dy, int dw, int dh, const KwColor& key,
                                const KwDibOptions& options)
{
    DibRows rows;
    if (!rows.Build(image, sx, sy, sw, sh, options))
        return 0;
    HDC scratch = ::CreateCompatibleDC(dc);
    if (!scratch)
        return 0;
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, rows.width, rows.height);
    if (!bitmap) {
        ::DeleteDC(scratch);
        return 0;
    }
    HGDIOBJ old = ::SelectObject(scratch, bitmap);
    ::StretchDIBits(scratch, 0, 0, rows.width, rows.height, 0, 0, rows.width, rows.height,
                    rows.bits, &rows.info, DIB_RGB_COLORS, SRCCOPY);
    ::TransparentBlt(dc, dx, dy, dw, dh, scratch, 0, 0, rows.width, rows.height,
                     KwGdiColorRef(key));
    ::SelectObject(scratch, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(scratch);
    return 1;
}

} // namespace KwSDK
