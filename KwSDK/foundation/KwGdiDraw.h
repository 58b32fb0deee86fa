// Where the drawing interface meets Win32 GDI: the primitives shared by the
// window's back buffer and the surface of an image, each on one device
// context. Every primitive creates the pen, brush or font it needs and puts
// the context back as it found it before deleting them; only the text
// background mode and the stretch mode stay on a context.
#ifndef KWSDK_FOUNDATION_KWGDIDRAW_H
#define KWSDK_FOUNDATION_KWGDIDRAW_H

#include <windows.h>

#include <stdint.h>

#include "foundation/KwGeometry.h"
#include "foundation/KwString.h"

namespace KwSDK {

class KwFont;
class KwImage;

// The platform colour of a KwColor. Its fourth byte is alpha, not one of the
// COLORREF flag bytes (palette index, palette RGB), so it is left out.
COLORREF KwGdiColorRef(const KwColor& colour);

// A platform font from the description, for one call; null when there is no
// font or the platform refuses it. The caller deletes it.
HFONT KwGdiCreateFont(KwFont* font);

// How the image rows are handed to the platform.
enum KwDibRowOrder {
    KW_DIB_TOP_DOWN,  // the image's top row on the destination's top row
    KW_DIB_BOTTOM_UP  // the image's top row on the destination's bottom row
};

struct KwDibOptions {
    KwDibRowOrder order;
    bool acceptRaw24; // IMAGE_TYPE_RAW24 rows drawn as they are, like B, G, R
};

// Rows of a surface read back from the platform: 32 bits per pixel,
// B, G, R and a fourth byte, top row first, rows packed.
class KwSurfaceRows {
public:
    KwSurfaceRows();
    ~KwSurfaceRows();

    // Reads the whole bitmap (selected or not into dc); false when the
    // platform cannot describe or read it, or it is too large.
    bool Read(HDC dc, HBITMAP bitmap);

    int Width() const { return width; }
    int Height() const { return height; }
    // Bits per pixel of the surface itself (not of the rows read).
    int SurfaceBits() const { return surfaceBits; }
    const uint8_t* Row(int r) const { return bits + static_cast<size_t>(r) * width * 4; }

private:
    KwSurfaceRows(const KwSurfaceRows&) = delete;
    KwSurfaceRows& operator=(const KwSurfaceRows&) = delete;

    uint8_t* bits;
    int width;
    int height;
    int surfaceBits;
};

// One primitive call's view of a drawing object: the context and the live
// colours and font it draws with. Each operation returns whether it drew.
class KwGdiDraw {
public:
    KwGdiDraw(HDC dc, const KwColor* pen, const KwColor* fill, KwFont* font);

    bool Rect(int x, int y, int w, int h);
    bool RoundRect(int x, int y, int w, int h, int ellipseW, int ellipseH);
    bool Arc(int x, int y, int w, int h, int xStart, int yStart, int xEnd, int yEnd);
    bool Line(int x1, int y1, int x2, int y2, int width);
    bool Oval(int x, int y, int w, int h);
    // Polyline through a platform copy of the points.
    bool Polyline(const KwPoint* points, int n);
    // The same segments as line-to steps, without a copy of the points.
    bool LineChain(const KwPoint* points, int n);
    // The platform's result; 0 also when the point copy cannot be made.
    int Bezier(const KwPoint* points, int n);
    bool TextInRect(const KwString& text, const KwRect& rect, int format);
    bool Text(const KwString& text, int x, int y);
    bool Pixel(int x, int y, const KwColor& colour);
    bool Pie(int x, int y, int w, int h, int xStart, int yStart, int xEnd, int yEnd);
    bool Ellipse(int x, int y, int w, int h);
    bool FilledRect(int x, int y, int w, int h);
    bool Polygon(const KwPoint* points, int n, int alternate);
    // Fills (x, y)-(x + w, y + h) with a solid brush of the colour.
    bool FillArea(int x, int y, int w, int h, const KwColor& colour);
    bool DisabledText(const KwString& text, int x, int y);
    bool FocusRect(int x, int y, int w, int h, int thickness);
    KwSize TextExtent(const KwString& text);
    // From the context as it stands: its own font, not the KwFont.
    int TextHeight();
    void SetTransparent(int flag);

    // The source rectangle of the image, clipped to the image, stretched into
    // the destination; 0 when nothing can be drawn (pixel type, empty or
    // short source, no memory).
    int Image(KwImage* image, int sx, int sy, int sw, int sh,
              int dx, int dy, int dw, int dh, const KwDibOptions& options);
    int ImageTransparent(KwImage* image, int sx, int sy, int sw, int sh,
                         int dx, int dy, int dw, int dh, const KwColor& key,
                         const KwDibOptions& options);

private:
    HDC dc;
    const KwColor* pen;
    const KwColor* fill;
    KwFont* font;
};

} // namespace KwSDK

#endif
