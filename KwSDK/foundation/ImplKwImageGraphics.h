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

#include <stdint.h>

#include "foundation/KwGdiDraw.h"

namespace KwSDK {

class KwBuffer;

class ImplKwImageGraphics : public KwGdiGraphics {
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

    // Line-to steps from point to point, without a copy of the points.
    void DrawPolyline(KwPoint* points, int n) override;
    // The platform's path calls on the surface. Stroking and filling use the
    // foreground and fill colours, like every other primitive, and mark the
    // surface drawn.
    void BeginPath() override;
    void EndPath() override;
    void StrokePath() override;
    void FillPath() override;
    void StrokeAndFillPath() override;

protected:
    void OnDrawn() override;

private:
    ImplKwImageGraphics(const ImplKwImageGraphics&) = delete;
    ImplKwImageGraphics& operator=(const ImplKwImageGraphics&) = delete;

    void FreeAlpha();

    int32_t dirty;
    KwBuffer* boundPixels;
    // The alpha of the bound pixels, kept aside for the two types with alpha:
    // the surface's fourth byte is the platform's, not the image's.
    uint8_t* boundAlpha;
};

} // namespace KwSDK

#endif
