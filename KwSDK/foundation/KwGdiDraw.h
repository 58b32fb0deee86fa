// Where the drawing interface meets Win32 GDI: the primitives shared by the
// window's back buffer and the surface of an image, each on one device
// context. Every primitive creates the pen, brush or font it needs and puts
// the context back as it found it before deleting them; only the text
// background mode and the stretch mode stay on a context.
#ifndef KWSDK_FOUNDATION_KWGDIDRAW_H
#define KWSDK_FOUNDATION_KWGDIDRAW_H

#include <windows.h>

#include <stdint.h>

#include "foundation/IKwGraphics.h"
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

// Rows of a surface read back from the platform: 32 bits per pixel, B, G, R
// and a fourth byte, rows packed. A large surface can be read a band of rows
// at a time, so that no second copy of it is made.
class KwSurfaceRows {
public:
    KwSurfaceRows();
    ~KwSurfaceRows();

    // Reads the whole bitmap (selected or not into dc); false when the
    // platform cannot describe or read it, or it is too large.
    bool Read(HDC dc, HBITMAP bitmap);
    // Reads rows [top, top + count) of the bitmap, fewer where it ends;
    // false as Read, or when no row of the band lies inside the bitmap.
    bool ReadBand(HDC dc, HBITMAP bitmap, int top, int count);

    // The size of the whole bitmap.
    int Width() const { return width; }
    int Height() const { return height; }
    // The rows read: Row(0) is row Top() of the bitmap.
    int Top() const { return top; }
    int Count() const { return count; }
    // Bits per pixel of the surface itself (not of the rows read).
    int SurfaceBits() const { return surfaceBits; }
    // Held bottom row first, as the platform hands them over.
    const uint8_t* Row(int r) const { return bits + static_cast<size_t>(count - 1 - r) * width * 4; }

private:
    KwSurfaceRows(const KwSurfaceRows&) = delete;
    KwSurfaceRows& operator=(const KwSurfaceRows&) = delete;

    uint8_t* bits;
    int width;
    int height;
    int top;
    int count;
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
    // The path closed on the context: outlined with the pen, filled with the
    // brush, or both; the platform's result.
    bool StrokePath();
    bool FillPath();
    bool StrokeAndFillPath();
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

// What the window's back buffer and an image's surface have in common: a
// memory context with one bitmap selected into it, the live colours and font,
// and the drawing operations that behave alike on both. It adds nothing to
// the type path. A subclass keeps what differs: where the surface comes from,
// how its rows are handed over, what it needs beside the context, and what
// drawing marks.
class KwGdiGraphics : public virtual IKwGraphics {
public:
    void DrawRect(int x, int y, int w, int h) override;
    void DrawRoundRect(int x, int y, int w, int h, int ellipseW, int ellipseH) override;
    int DrawImageRect(KwImage* image, int sx, int sy, int sw, int sh,
                      int dx, int dy, int dw, int dh) override;
    int DrawImageScaled(KwImage* image, int x, int y, int w, int h) override;
    int DrawImage(KwImage* image, int x, int y) override;
    int DrawImageTransparent(KwImage* image, int sx, int sy, int sw, int sh,
                             int dx, int dy, int dw, int dh, KwColor key) override;
    int DrawArc(int x, int y, int w, int h, int xStart, int yStart, int xEnd, int yEnd) override;
    void DrawLine(int x1, int y1, int x2, int y2, int width) override;
    void DrawOval(int x, int y, int w, int h) override;
    int DrawBezier(KwPoint* points, int n) override;
    void DrawTextInRect(KwString text, KwRect rect, int format) override;
    void DrawString(KwString text, int x, int y) override;
    void SetPixel(int x, int y, KwColor colour) override;
    void FillPie(int x, int y, int w, int h, int xStart, int yStart, int xEnd, int yEnd) override;
    void FillOval(int x, int y, int w, int h) override;
    void FillRect(int x, int y, int w, int h) override;
    void FillPolygon(KwPoint* points, int n, int alternate) override;
    KwFont* GetFont() override;
    int SetFont(KwFont* font) override;
    KwColor* GetBackgroundColor() override;
    KwColor* GetForegroundColor() override;
    KwColor* GetFillColor() override;
    void SetTransparent(int flag) override;
    void ClearRect(KwRect rect) override;
    // Fills the extent last given to SetExtent.
    void Clear() override;
    void DrawDisabledText(KwString text, int x, int y) override;
    void DrawFocusRect(int x, int y, int w, int h, int thickness) override;
    // Without a surface the platform measurement fails: (0, 0) and -1.
    KwSize GetTextExtent(KwString text) override;
    int GetTextHeight() override;

protected:
    explicit KwGdiGraphics(const KwDibOptions& rows);
    ~KwGdiGraphics() override;

    // A memory context compatible with dc holding a new width by height
    // bitmap compatible with dc; false, and no context, when either cannot be
    // made. The old surface must have been freed first.
    bool MakeSurface(HDC dc, int width, int height);
    // Takes the bitmap out of the context before deleting it.
    void FreeSurfaceBitmap();
    void FreeSurfaceContext();
    // The size of the surface asked for, kept also when it could not be made.
    void SetExtent(int width, int height);
    int ExtentWidth() const { return width; }
    int ExtentHeight() const { return height; }

    HDC Context() const { return memoryDC; }
    HBITMAP Bitmap() const { return bitmap; }
    KwGdiDraw Painter() const;
    // Called for every operation that drew something on the surface.
    virtual void OnDrawn();
    void Drew(bool drawn);

private:
    KwGdiGraphics(const KwGdiGraphics&) = delete;
    KwGdiGraphics& operator=(const KwGdiGraphics&) = delete;

    KwDibOptions rows;
    HDC memoryDC;
    HBITMAP bitmap;
    HGDIOBJ initialBitmap; // what the new memory context held, put back before deleting ours
    KwColor* foreground;
    KwColor* background;
    KwColor* fill;
    KwFont* font;
    int32_t width;
    int32_t height;
};

} // namespace KwSDK

#endif
