/*
 * Keeps an image's drawing surface and moves pixels between it and the image's buffer. Bind builds
 * the surface through CreateSurface, which copies the rows over in bands, sets the alpha bytes
 * aside and marks those pixels as untouched. Drawing changes the surface and sets the dirty flag;
 * SyncToBuffer later reads the surface back, merges the alpha with the help of the marks and
 * clears the flag. Alpha array and marks describe one surface, so they are replaced together with
 * it.
 */
#include "foundation/ImplKwImageGraphics.h"

#include <new>
#include <string.h>

#include "foundation/KwBuffer.h"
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

// Rows of `rowBytes` that make a band of about a megabyte, at least one.
int BandRows(int rowBytes)
{
    // A row of 4000 bytes gives 1048576 / 4000 = 262 rows. The result is at least 1 because the
    // band loops advance by it.
    const int BAND_BYTES = 1024 * 1024;
    return rowBytes > 0 && rowBytes < BAND_BYTES ? BAND_BYTES / rowBytes : 1;
}

// Also settles the pixel size in both copy directions: 4 bytes with alpha, otherwise 3.
bool HasAlpha(int type)
{
    return type == IMAGE_TYPE_ARGB32 || type == IMAGE_TYPE_BGRA32;
}

void ReleaseObject(KwObject* object)
{
    if (object)
        object->Release();
}

} // namespace

ImplKwImageGraphics::ImplKwImageGraphics()
    : KwGdiGraphics(IMAGE_ROWS), dirty(0), boundPixels(nullptr), boundAlpha(nullptr)
{
}

// Gives back the reference taken on the pixels. Drawing that was not synced before this point is
// not written to them.
ImplKwImageGraphics::~ImplKwImageGraphics()
{
    ReleaseObject(boundPixels);
    FreeAlpha();
}

// Only notes the change; the pixels move in SyncToBuffer, so many drawing calls share one copy.
void ImplKwImageGraphics::OnDrawn()
{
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
    // Tested here because CreateSurface begins by tearing the old surface down.
    if (!pixels || w <= 0 || h <= 0)
        return;
    CreateSurface(type, pixels, w, h);
    dirty = 0;
}

void ImplKwImageGraphics::DeleteBitmap()
{
    FreeSurfaceBitmap();
}

void ImplKwImageGraphics::DeleteDC()
{
    FreeSurfaceContext();
}

void ImplKwImageGraphics::CreateSurface(int type, KwBuffer* pixels, int w, int h)
{
    // The old surface goes first, so a failure further down leaves nothing of the previous image
    // bound. pixels gets its reference only at the end; until then the caller's own reference has
    // to keep it alive.
    DeleteBitmap();
    DeleteDC();
    ReleaseObject(boundPixels);
    boundPixels = nullptr;
    FreeAlpha();

    const bool alpha = HasAlpha(type);
    const int bpp = alpha ? 4 : 3;
    // SyncToBuffer compares this extent with the bitmap's real size before it uses the alpha
    // array.
    SetExtent(w, h);

    const bool copied = type == IMAGE_TYPE_RGB24 || type == IMAGE_TYPE_BGR24 || alpha;
    int32_t imageBytes = 0, stride = 0;
    uint64_t rowsBytes = 0;
    // Image rows are packed, band rows are padded to 4 bytes as the platform requires: 5 pixels of
    // 24 bits take 15 bytes in the image and 16 in the band.
    if (!KwImageBytes(w, h, bpp, &imageBytes) || !KwRowBytes(w, bpp * 8, 4, &stride)
        || !KwSafeMul(static_cast<uint64_t>(stride), static_cast<uint64_t>(h), &rowsBytes)
        || rowsBytes > KW_MAX_IMAGE_BYTES)
        return;
    const uint8_t* src = nullptr;
    // Other types need no pixels: src stays null and the zeroed band paints the surface black.
    if (copied) {
        if (!pixels || pixels->GetSize() < imageBytes)
            return;
        src = static_cast<const uint8_t*>(pixels->GetData(0));
        if (!src)
            return;
    }

    HWND desktop = ::GetDesktopWindow();
    HDC screen = ::GetWindowDC(desktop);
    // From here on every way out has to release the screen context.
    if (!MakeSurface(screen, w, h)) {
        ::ReleaseDC(desktop, screen);
        return;
    }
    if (alpha) {
        // One byte per pixel without row padding: the alpha of column x in row y sits at y * w +
        // x.
        boundAlpha = new (std::nothrow) uint8_t[static_cast<size_t>(w) * h];
        if (!boundAlpha) {
            DeleteBitmap();
            DeleteDC();
            ::ReleaseDC(desktop, screen);
            return;
        }
    }

    // The rows go over a band at a time: the surface is the only full-size
    // copy of the pixels beside the image's own. Zeroed: rows of the types
    // that are not copied, and the padding of the others, start black rather
    // than as whatever the heap held.
    const int bandRows = BandRows(stride);
    uint8_t* band = new (std::nothrow) uint8_t[static_cast<size_t>(stride) * bandRows]();
    if (!band) {
        FreeAlpha();
        DeleteBitmap();
        DeleteDC();
        ::ReleaseDC(desktop, screen);
        return;
    }

    BITMAPINFO info;
    // Uncompressed 24-bit and 32-bit rows need no colour table, so the remaining fields can stay
    // 0.
    memset(&info, 0, sizeof info);
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = static_cast<WORD>(bpp * 8);
    info.bmiHeader.biCompression = BI_RGB;
    const size_t srcRow = static_cast<size_t>(w) * bpp;
    for (int top = 0; top < h; top += bandRows) {
        // The last band may be shorter: 1000 rows in bands of 262 start at 0, 262, 524 and 786,
        // the last with 214 rows.
        const int n = h - top < bandRows ? h - top : bandRows;
        for (int r = top; src && r < top + n; ++r) {
            const uint8_t* s = src + r * srcRow;
            uint8_t* d = band + static_cast<size_t>(r - top) * stride;
            uint8_t* a = boundAlpha ? boundAlpha + static_cast<size_t>(r) * w : nullptr;
            switch (type) {
            case IMAGE_TYPE_RGB24:
                SwapRGB24(d, s, w);
                break;
            case IMAGE_TYPE_BGR24:
                memcpy(d, s, srcRow);
                break;
            case IMAGE_TYPE_ARGB32:
                // Hex bytes 80 10 20 30 become 30 20 10 FF on the surface, and 80 goes to the
                // alpha array.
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
        // A negative height tells the platform that the band's first row is the top one. It is set
        // for each band because n changes with the last.
        info.bmiHeader.biHeight = -n;
        ::StretchDIBits(Context(), 0, top, w, n, 0, 0, w, n, band, &info, DIB_RGB_COLORS, SRCCOPY);
    }
    delete[] band;
    ::ReleaseDC(desktop, screen);

    // Reached only when the whole setup worked; the next CreateSurface or the destructor releases
    // this reference.
    boundPixels = pixels;
    if (boundPixels)
        boundPixels->AddRef();
}

void ImplKwImageGraphics::SyncToBuffer(int type, KwBuffer* out)
{
    if (!out || !Context() || !Bitmap())
        return;
    BITMAP description;
    // This return, like a failed band read below, leaves the surface dirty, so a later call can
    // try again.
    if (!::GetObjectA(Bitmap(), sizeof description, &description))
        return;
    const int w = description.bmWidth, h = description.bmHeight;
    const bool alpha = HasAlpha(type);
    const int bpp = alpha ? 4 : 3;
    const bool known = type == IMAGE_TYPE_RGB24 || type == IMAGE_TYPE_BGR24 || alpha;
    int32_t bytes = 0;
    if (!known || !KwImageBytes(w, h, bpp, &bytes)) {
        dirty = 0;
        return;
    }
    // The surface comes back a band of rows at a time, into the image's own
    // pixels when they already have the size: no second full-size copy.
    const int bandRows = BandRows(w * 4);
    KwSurfaceRows surface;
    // The first band is read before out is resized, because Alloc discards the old pixels: when
    // the surface cannot be read, out still has them.
    if (!surface.ReadBand(Context(), Bitmap(), 0, bandRows))
        return;
    if (out->GetSize() != bytes && !out->Alloc(bytes)) {
        dirty = 0;
        return;
    }
    // Fetched after Alloc, which replaces the block.
    uint8_t* dst = static_cast<uint8_t*>(out->GetData(0));
    // The alpha kept aside applies only to the surface it was taken for.
    const uint8_t* kept = (boundAlpha && w == ExtentWidth() && h == ExtentHeight()) ? boundAlpha : nullptr;
    // The mark needs a fourth byte in the surface itself; at any other depth each pixel counts as
    // drawn.
    const bool marked = surface.SurfaceBits() == 32;
    for (int top = 0; dst && top < h; top += bandRows) {
        // Band 0 is already in hand. A failure here keeps the rows written so far, and the next
        // successful call writes all of them again.
        if (top > 0 && !surface.ReadBand(Context(), Bitmap(), top, bandRows))
            return;
        for (int r = 0; r < surface.Count(); ++r) {
            const uint8_t* s = surface.Row(r);
            const uint8_t* a = kept ? kept + static_cast<size_t>(top + r) * w : nullptr;
            // dst runs on through the whole image: its rows are packed, so the end of one is the
            // start of the next and they must be visited in order.
            for (int i = 0; i < w; ++i, s += 4, dst += bpp) {
                uint8_t opacity = 255;
                if (a) {
                    const bool drawn = !marked || s[3] != UNTOUCHED;
                    // Kept alpha 0 gives 255 when the mark is gone and stays 0 when it is still
                    // there; kept alpha 128 stays 128 either way.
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

void ImplKwImageGraphics::DrawPolyline(KwPoint* points, int n)
{
    if (Context())
        Drew(Painter().LineChain(points, n));
}

void ImplKwImageGraphics::BeginPath()
{
    // The :: is needed: the plain name finds this member, which takes no context. Recording a path
    // paints nothing, so the surface is not reported as drawn here.
    if (Context())
        ::BeginPath(Context());
}

void ImplKwImageGraphics::EndPath()
{
    if (Context())
        ::EndPath(Context());
}

// Needs a path closed by EndPath. The platform drops a path once it is painted, so outline and
// interior together take StrokeAndFillPath, not two calls.
void ImplKwImageGraphics::StrokePath()
{
    if (Context())
        Drew(Painter().StrokePath());
}

void ImplKwImageGraphics::FillPath()
{
    if (Context())
        Drew(Painter().FillPath());
}

void ImplKwImageGraphics::StrokeAndFillPath()
{
    if (Context())
        Drew(Painter().StrokeAndFillPath());
}

} // namespace KwSDK
