// The drawing interface of an image. It draws on a surface of its own (a
// memory context holding a screen-compatible bitmap as large as the image),
// filled from the image's pixels when bound; the image copies the surface
// back into its pixels, in its own pixel type, before it next reads them.
//
// Unlike the window graphics, image rows reach the platform bottom row first:
// an image drawn into an image comes out upside down, and bitmap rows stored
// bottom row first (as metafile bitmap records store them) come out upright.
#ifndef KWSDK_FOUNDATION_IMPLKWIMAGEGRAPHICS_H
#define KWSDK_FOUNDATION_IMPLKWIMAGEGRAPHICS_H

#include <windows.h>

#include <stdint.h>

#include "foundation/IKwGraphics.h"

namespace KwSDK {

class KwBuffer;
class KwGdiDraw;

class ImplKwImageGraphics : public virtual IKwGraphics {
public:
    ImplKwImageGraphics();
    virtual ~ImplKwImageGraphics();

    // 1 when the surface was drawn into since the last bind or copy-back.
    virtual int IsDirty();
    // A new surface from the pixels, and clean; nothing changes when pixels
    // is null or a dimension is 0 or less.
    virtual void Bind(int type, KwBuffer* pixels, int width, int height);
    // Copies the surface into out in the given pixel type (1003, 1004, 1005,
    // 1007; other types leave out untouched) and makes the surface clean.
    // For the two types with alpha, a pixel keeps the image's alpha, and one
    // that had none (0) becomes opaque where drawing touched it.
    virtual void SyncToBuffer(int type, KwBuffer* out);
    virtual void DeleteBitmap();
    virtual void DeleteDC();
    // Frees the old surface and makes a new one; without it (no context, no
    // bitmap, no memory, or pixels shorter than width x height pixels) the
    // graphics stay unbound.
    virtual void CreateSurface(int type, KwBuffer* pixels, int width, int height);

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
    void DrawPolyline(KwPoint* points, int n) override;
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
    void Clear() override;
    void DrawDisabledText(KwString text, int x, int y) override;
    void DrawFocusRect(int x, int y, int w, int h, int thickness) override;
    KwSize GetTextExtent(KwString text) override;
    int GetTextHeight() override;
    // The platform's path calls on the surface. They use what the surface
    // holds between calls (a black pen of width 1, a white brush), not the
    // foreground and fill colours. Stroking or filling marks the surface drawn.
    void BeginPath() override;
    void EndPath() override;
    void StrokePath() override;
    void FillPath() override;
    void StrokeAndFillPath() override;

private:
    ImplKwImageGraphics(const ImplKwImageGraphics&) = delete;
    ImplKwImageGraphics& operator=(const ImplKwImageGraphics&) = delete;

    KwGdiDraw Painter() const;
    void Drew(bool drawn);
    void FreeAlpha();

    int32_t dirty;
    KwColor* foreground;
    KwColor* background;
    KwColor* fill;
    KwFont* font;
    int32_t width;
    int32_t height;
    HDC memoryDC;
    HBITMAP bitmap;
    HGDIOBJ initialBitmap; // what the new memory context held, put back before deleting ours
    KwBuffer* boundPixels;
    // The alpha of the bound pixels, kept aside for the two types with alpha:
    // the surface's fourth byte is the platform's, not the image's.
    uint8_t* boundAlpha;
};

} // namespace KwSDK

#endif
