/*
 * Draws shapes, text, paths and images on a GDI device context, makes platform fonts and colours,
 * and reads surfaces back as 32-bit rows. A call that selects a pen, brush or font does so through
 * a local ContextState, whose destructor undoes the selection on return, early failures included.
 * Images pass through DibRows: Open clips the source and checks the buffer, then the rows are
 * converted strip by strip at their own size, or in one block for stretching. KwSurfaceRows goes
 * the other way, from bitmap to memory. KwGdiDraw itself keeps only the context and the pointers
 * it was given.
 */
#include "foundation/KwGdiDraw.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string.h>

#include "foundation/KwBuffer.h"
#include "foundation/KwFont.h"
#include "foundation/KwImage.h"
#include "foundation/KwPixels.h"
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
        // Preset, so that the destructor has a defined position to go back to even if the query
        // below fails.
        position.x = position.y = 0;
        ::GetCurrentPositionEx(dc, &position);
        textColour = ::GetTextColor(dc);
        fillMode = ::GetPolyFillMode(dc);
    }

    ~ContextState()
    {
        // Our objects must leave the context before they are deleted further down: GDI does not
        // delete a pen, brush or font that is still selected. A null old handle means nothing was
        // replaced.
        if (oldFont)
            ::SelectObject(dc, oldFont);
        if (oldBrush)
            ::SelectObject(dc, oldBrush);
        if (oldPen)
            ::SelectObject(dc, oldPen);
        ::SetTextColor(dc, textColour);
        // GetPolyFillMode returns 0 on failure, which is no valid mode to set back.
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

    // Call at most once per state, like UseBrush and UseFont: a second call would overwrite the
    // handle to delete and the original object to put back. A null colour or a refused pen gives
    // false, and the primitive then gives up without drawing.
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

    // The KwFont is only a description; the platform font made from it lives as long as this
    // state.
    bool UseFont(KwFont* description)
    {
        font = KwGdiCreateFont(description);
        if (!font)
            return false;
        oldFont = ::SelectObject(dc, font);
        return true;
    }

    // The font for text in the colour; both are needed.
    bool UseText(KwFont* description, const KwColor* colour)
    {
        // The font may already be selected when the colour turns out to be null; the destructor
        // takes it out again.
        if (!description || !UseFont(description) || !colour)
            return false;
        ::SetTextColor(dc, KwGdiColorRef(*colour));
        return true;
    }

private:
    ContextState(const ContextState&) = delete;
    ContextState& operator=(const ContextState&) = delete;

    HDC dc;
    // The pen, brush and font made here are owned and deleted by the destructor. The old handles
    // belong to the context and are only selected back.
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
        // p stays null for a null array, an empty one or a failed allocation, so callers have the
        // single test Get() to make.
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

// Names the step from an image's byte order to the B, G, R order of an uncompressed DIB. The
// 24-bit forms keep 3 bytes per pixel, the 32-bit forms keep 4.
enum RowConversion { ROW_COPY24, ROW_SWAP24, ROW_ARGB_TO_BGR0, ROW_BGRA_TO_BGR0 };

// Sets both outputs on success and leaves them untouched when it returns false, for an unlisted
// type or for RAW24 rows the caller does not accept.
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
        SwapRGB24(dst, src, pixels);
        break;
    case ROW_ARGB_TO_BGR0:
        // The source bytes run A, R, G, B, so their order is reversed and the alpha dropped: FF 10
        // 20 30 becomes 30 20 10 00.
        for (int i = 0; i < pixels; ++i, dst += 4, src += 4) {
            dst[0] = src[3];
            dst[1] = src[2];
            dst[2] = src[1];
            dst[3] = 0;
        }
        break;
    case ROW_BGRA_TO_BGR0:
        // Already in B, G, R order; only the fourth byte changes: 30 20 10 FF becomes 30 20 10 00.
        for (int i = 0; i < pixels; ++i, dst += 4, src += 4) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            dst[3] = 0;
        }
        break;
    }
}

// The rows of a source rectangle of an image, converted for the platform as a
// device-independent bitmap. The source is clipped to the image, and read
// straight from its pixels (brought up to date by GetBuffer) once the buffer
// is known to hold the whole image: the image's size is a plain value that
// nothing ties to its buffer.
class DibRows {
public:
    DibRows()
        : pixels(nullptr), src(nullptr), bits(nullptr), x(0), y(0), width(0), height(0),
          bpp(0), stride(0), imageRow(0), order(KW_DIB_TOP_DOWN), conversion(ROW_COPY24)
    {
    }
    ~DibRows()
    {
        delete[] bits;
        // Gives back the reference taken in Open. Open stores it before its last checks, so it is
        // released here also when Open fails.
        if (pixels)
            pixels->Release();
    }

    bool Open(KwImage* image, int sx, int sy, int sw, int sh, const KwDibOptions& options);
    // Converts every row into one block (bits); false when out of memory.
    bool ConvertAll();
    // Copies the rows at their own size with (dx, dy) the top-left corner, a
    // strip at a time, so that no block as large as the image is needed;
    // false when out of memory.
    bool CopyUnscaled(HDC dc, int dx, int dy);
    // The header of `rows` converted rows.
    BITMAPINFO Header(int rows) const;

    int Width() const { return width; }
    int Height() const { return height; }
    const uint8_t* Bits() const { return bits; }

private:
    DibRows(const DibRows&) = delete;
    DibRows& operator=(const DibRows&) = delete;

    void Convert(int first, int count, uint8_t* dst) const;

    // Held for as long as src is used, since src points into this buffer's data.
    KwBuffer* pixels;
    const uint8_t* src;
    uint8_t* bits;
    // The source rectangle after clipping, in image pixels.
    int x, y, width, height;
    int bpp;
    // Bytes per converted row, padded to a multiple of 4 as DIB rows must be; imageRow is the
    // unpadded length of a row in the image's own buffer.
    int32_t stride;
    size_t imageRow;
    KwDibRowOrder order;
    RowConversion conversion;
};

// Must succeed before any other step, and is meant to be called once per object, because a second
// call would overwrite the buffer reference without releasing it.
bool DibRows::Open(KwImage* image, int sx, int sy, int sw, int sh, const KwDibOptions& options)
{
    if (!image || !RowConversionOf(image->GetType(), options.acceptRaw24, &conversion, &bpp))
        return false;
    order = options.order;

    // Only the right and bottom are clipped as a rule; a negative origin is
    // cut off the same way, so no pixel outside the image is ever asked for.
    int64_t left = sx, top = sy, w = sw, h = sh;
    // A source from -10 that is 50 wide becomes one from 0 that is 40 wide. The sums are done in
    // 64 bits, so extreme origins and sizes cannot overflow.
    if (left < 0) {
        w += left;
        left = 0;
    }
    if (top < 0) {
        h += top;
        top = 0;
    }
    const int imageW = image->GetWidth(), imageH = image->GetHeight();
    // Continuing that example on an image 30 wide, the 40 columns are cut to 30. An origin beyond
    // the edge gives a width of zero or less, refused below.
    if (left + w > imageW)
        w = imageW - left;
    if (top + h > imageH)
        h = imageH - top;
    uint64_t total = 0;
    // The sign tests come first: the casts to unsigned further along are only meaningful for
    // positive sizes. The limit on the total also bounds the block that ConvertAll allocates.
    if (w <= 0 || h <= 0 || !KwRowBytes(w, bpp * 8, 4, &stride)
        || !KwSafeMul(static_cast<uint64_t>(stride), static_cast<uint64_t>(h), &total)
        || total > KW_MAX_IMAGE_BYTES)
        return false;

    pixels = image->GetBuffer();
    if (!KwBufferHolds(pixels, imageW, imageH, bpp))
        return false;
    src = static_cast<const uint8_t*>(pixels->GetData(0));
    // These narrowings lose nothing: with a positive width and height left, the rectangle lies
    // inside the image, whose sizes are ints.
    x = static_cast<int>(left);
    y = static_cast<int>(top);
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    imageRow = static_cast<size_t>(imageW) * bpp;
    return src != nullptr;
}

// Converts rows first to first + count, counted from the top of the clipped rectangle, into dst,
// which must have room for count times stride bytes.
void DibRows::Convert(int first, int count, uint8_t* dst) const
{
    const size_t rowBytes = static_cast<size_t>(width) * bpp;
    for (int r = first; r < first + count; ++r, dst += stride) {
        // With 10-pixel rows of 3 bytes (imageRow 30), x 4, y 2 and r 1, the source offset is 3 *
        // 30 + 4 * 3 = 102.
        ConvertRow(dst, src + (static_cast<size_t>(y) + r) * imageRow + static_cast<size_t>(x) * bpp,
                   width, conversion);
        // Clears the padding, so no uninitialised bytes are handed over: 5 pixels of 3 bytes fill
        // 15 of a 16-byte stride, leaving one to clear.
        memset(dst + rowBytes, 0, static_cast<size_t>(stride) - rowBytes);
    }
}

bool DibRows::ConvertAll()
{
    // Widened before multiplying, so the product is not computed in 32-bit int. The block belongs
    // to this object and is freed by its destructor.
    bits = new (std::nothrow) uint8_t[static_cast<size_t>(stride) * height];
    if (!bits)
        return false;
    Convert(0, height, bits);
    return true;
}

BITMAPINFO DibRows::Header(int rows) const
{
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    BITMAPINFOHEADER& header = info.bmiHeader;
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    // A negative height tells GDI that the first row in memory is the top one; a positive height
    // makes it the bottom one. The rows themselves are converted in the same order either way.
    header.biHeight = order == KW_DIB_TOP_DOWN ? -rows : rows;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(bpp * 8);
    header.biCompression = BI_RGB;
    return info;
}

bool DibRows::CopyUnscaled(HDC dc, int dx, int dy)
{
    const int STRIP_BYTES = 256 * 1024;
    // A stride of 4000 bytes gives 262144 / 4000 = 65 rows per strip. A row longer than a whole
    // strip would give 0, so at least one row is taken, which also keeps the loop advancing.
    const int rowsPerStrip = std::max(1, std::min(height, STRIP_BYTES / stride));
    uint8_t* strip = new (std::nothrow) uint8_t[static_cast<size_t>(stride) * rowsPerStrip];
    if (!strip)
        return false;
    for (int first = 0; first < height; first += rowsPerStrip) {
        // The last strip may be shorter, which is why the header is made anew for each count.
        const int count = std::min(rowsPerStrip, height - first);
        Convert(first, count, strip);
        const BITMAPINFO info = Header(count);
        // Bottom row first: the strip's first row lands above the rows before it.
        const int top = order == KW_DIB_TOP_DOWN ? dy + first : dy + height - first - count;
        ::StretchDIBits(dc, dx, top, width, count, 0, 0, width, count, strip, &info,
                        DIB_RGB_COLORS, SRCCOPY);
    }
    delete[] strip;
    return true;
}

// Stands in an empty string for missing data, so the text calls get a valid pointer; TextLength
// gives 0 for the same case.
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
    // Keeps the low three bytes: 0x80112233 becomes 0x00112233.
    return colour.GetColorRef() & 0x00FFFFFF;
}

HFONT KwGdiCreateFont(KwFont* font)
{
    if (!font)
        return nullptr;
    // Kept in a local so that the bytes passed below stay alive until CreateFontA returns.
    const KwString face = font->GetFaceName();
    return ::CreateFontA(font->GetHeight(), font->GetWidth(), 0, 0, font->GetWeight(),
                         font->GetItalic() ? TRUE : FALSE, font->GetUnderline() ? TRUE : FALSE,
                         font->GetStrikeOut() ? TRUE : FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                         TextBytes(face));
}

KwSurfaceRows::KwSurfaceRows()
    : bits(nullptr), width(0), height(0), top(0), count(0), surfaceBits(0)
{
}

KwSurfaceRows::~KwSurfaceRows()
{
    delete[] bits;
}

bool KwSurfaceRows::Read(HDC dc, HBITMAP bitmap)
{
    // INT_MAX rows are cut down to the bitmap's height by ReadBand.
    return ReadBand(dc, bitmap, 0, INT_MAX);
}

bool KwSurfaceRows::ReadBand(HDC dc, HBITMAP bitmap, int first, int rows)
{
    // An object can be reused: the earlier rows are dropped first, and a failed read leaves it
    // empty with all sizes 0.
    delete[] bits;
    bits = nullptr;
    width = height = top = count = surfaceBits = 0;
    if (!dc || !bitmap)
        return false;
    BITMAP description;
    if (!::GetObjectA(bitmap, sizeof description, &description))
        return false;
    const int h = description.bmHeight;
    if (first < 0 || first >= h || rows <= 0)
        return false;
    // Compares with the rows left instead of adding first and rows, which would overflow for the
    // INT_MAX that Read passes.
    const int n = rows < h - first ? rows : h - first;
    int32_t bytes = 0;
    // Sized for the band, not the whole bitmap, at 4 bytes per pixel.
    if (!KwImageBytes(description.bmWidth, n, 4, &bytes))
        return false;
    bits = new (std::nothrow) uint8_t[bytes]();
    if (!bits)
        return false;
    // Always read as 32-bit rows: the platform converts any surface depth,
    // and no row size then depends on a header the platform fills in. The
    // header describes the whole bitmap bottom row first: the platform counts
    // the scan lines of a band from the bottom.
    BITMAPINFO info;
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = description.bmWidth;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // For rows 10 to 29 of a bitmap 100 high, the start line is 100 - 10 - 20 = 70 counted from
    // the bottom. Row 29 then comes first in memory and row 10 last, the order that Row()
    // reverses. Fewer lines than asked for counts as failure.
    if (::GetDIBits(dc, bitmap, static_cast<UINT>(h - first - n), static_cast<UINT>(n), bits, &info,
                    DIB_RGB_COLORS) != n) {
        delete[] bits;
        bits = nullptr;
        return false;
    }
    // Set only once the rows are in, so the sizes never describe rows that were not read.
    width = description.bmWidth;
    height = h;
    top = first;
    count = n;
    surfaceBits = description.bmBitsPixel * description.bmPlanes;
    return true;
}

// The colours and font are borrowed and must outlive this object. Null is accepted here and
// matters only to the operations that need that one: a missing fill stops Ellipse but not Rect.
KwGdiDraw::KwGdiDraw(HDC dc, const KwColor* pen, const KwColor* fill, KwFont* font)
    : dc(dc), pen(pen), fill(fill), font(font)
{
}

bool KwGdiDraw::Rect(int x, int y, int w, int h)
{
    ContextState state(dc);
    if (!state.UsePen(pen, 1))
        return false;
    // A polyline leaves the inside alone, where a platform rectangle would also fill it with the
    // current brush. The lines run along x + w and y + h, so a 10 by 5 outline at the origin
    // reaches column 10 and row 5.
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

// The box is given by corner and size, while the start and end points only set directions: the arc
// runs between the radials from the centre through them.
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
    // GDI treats a pen of width 0 as one pixel wide, so without this test a zero width would still
    // draw a line.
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
    // Each step starts where the last one ended, through the context's current position. A single
    // point adds no segment but still returns true.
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
    // PolyBezier wants one starting point and three more per curve, so 4 points make one curve and
    // 7 make two; it returns 0 for a count that does not fit.
    return ::PolyBezier(dc, platform.Get(), static_cast<DWORD>(n));
}

bool KwGdiDraw::TextInRect(const KwString& text, const KwRect& rect, int format)
{
    ContextState state(dc);
    if (!state.UseText(font, pen))
        return false;
    // Turns corner and size into edges: (10, 20) sized 30 by 40 becomes 10, 20, 40, 60. Being a
    // local copy, it keeps format flags that adjust the rectangle from reaching the caller's.
    RECT box = {rect.GetX(), rect.GetY(), rect.GetX() + rect.GetWidth(), rect.GetY() + rect.GetHeight()};
    ::DrawTextA(dc, TextBytes(text), TextLength(text), &box, static_cast<UINT>(format));
    return true;
}

bool KwGdiDraw::Text(const KwString& text, int x, int y)
{
    ContextState state(dc);
    if (!state.UseText(font, pen))
        return false;
    ::TextOutA(dc, x, y, TextBytes(text), TextLength(text));
    return true;
}

// Needs no ContextState, since SetPixel takes the colour directly and uses no selected object.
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

// Rectangle leaves out the right and bottom edges, so the same sizes cover one column and one row
// less than the outline drawn by Rect.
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
    // The fill mode is already changed at this point; if the copy fails, the state's destructor
    // still restores it.
    PointArray platform(points, n);
    if (!platform.Get())
        return false;
    ::Polygon(dc, platform.Get(), n);
    return true;
}

bool KwGdiDraw::StrokePath()
{
    ContextState state(dc);
    // Without a pen the platform call is skipped, so the path stays on the context; a successful
    // call uses the path up. The two fill variants work the same way.
    return state.UsePen(pen, 1) && ::StrokePath(dc) != 0;
}

bool KwGdiDraw::FillPath()
{
    ContextState state(dc);
    return state.UseBrush(fill) && ::FillPath(dc) != 0;
}

bool KwGdiDraw::StrokeAndFillPath()
{
    ContextState state(dc);
    return state.UsePen(pen, 1) && state.UseBrush(fill) && ::StrokeAndFillPath(dc) != 0;
}

bool KwGdiDraw::FillArea(int x, int y, int w, int h, const KwColor& colour)
{
    // FillRect takes the brush as an argument, so nothing is selected and the brush can be deleted
    // straight after the call.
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
    // The font is optional here: without one the text is drawn in whatever font the context holds.
    // The pen colour plays no part, as the disabled look comes from the platform.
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
        // Each pass draws a ring one pixel further in: 20 by 10 at the origin gives edges 0, 0,
        // 20, 10 and then 1, 1, 19, 9. DrawFocusRect works by XOR, so rings must not overlap, and
        // repeating the same call erases the rectangle.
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
    // Measures with the KwFont when there is one and otherwise with the context's font; a KwFont
    // that cannot be made gives (0, 0) rather than a size in the wrong font.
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
    if (!rows.Open(image, sx, sy, sw, sh, options))
        return 0;
    // COLORONCOLOR; it stays set on the context.
    ::SetStretchBltMode(dc, COLORONCOLOR);
    // Compares with the clipped size, not with sw and sh: a 50-wide source cut to 30 and drawn 50
    // wide is stretched. Equal sizes take the strip route, which avoids a block for the whole
    // image.
    if (dw == rows.Width() && dh == rows.Height())
        return rows.CopyUnscaled(dc, dx, dy) ? 1 : 0;
    if (!rows.ConvertAll())
        return 0;
    const BITMAPINFO info = rows.Header(rows.Height());
    ::StretchDIBits(dc, dx, dy, dw, dh, 0, 0, rows.Width(), rows.Height(), rows.Bits(), &info,
                    DIB_RGB_COLORS, SRCCOPY);
    return 1;
}

// TransparentBlt reads from a device context, so the rows are first copied at their own size onto
// a scratch bitmap, then stretched to the destination without the pixels of the key colour.
int KwGdiDraw::ImageTransparent(KwImage* image, int sx, int sy, int sw, int sh,
                                int dx, int dy, int dw, int dh, const KwColor& key,
                                const KwDibOptions& options)
{
    DibRows rows;
    if (!rows.Open(image, sx, sy, sw, sh, options))
        return 0;
    HDC scratch = ::CreateCompatibleDC(dc);
    if (!scratch)
        return 0;
    // Made from dc and not from scratch: a new memory context holds a monochrome bitmap, and one
    // compatible with it would lose the colours.
    HBITMAP bitmap = ::CreateCompatibleBitmap(dc, rows.Width(), rows.Height());
    if (!bitmap) {
        ::DeleteDC(scratch);
        return 0;
    }
    // The original bitmap is remembered because it must be selected back before ours can be
    // deleted.
    HGDIOBJ old = ::SelectObject(scratch, bitmap);
    // Fails only when the strip cannot be allocated. The blit is then skipped, but the scratch
    // objects are still released below.
    const bool copied = rows.CopyUnscaled(scratch, 0, 0);
    if (copied)
        ::TransparentBlt(dc, dx, dy, dw, dh, scratch, 0, 0, rows.Width(), rows.Height(),
                         KwGdiColorRef(key));
    ::SelectObject(scratch, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(scratch);
    return copied ? 1 : 0;
}

} // namespace KwSDK
