/*
 * Converts runs of packed pixels between layouts and lays one image over another. The converters
 * handle count pixels without checking room, so the caller must supply buffers large enough for
 * both sides. CompositeImage draws into a clone of the base or a new checkerboard, so neither
 * input is painted on. It clips the image to that result, checks that both buffers hold their
 * stated sizes, and passes the overlap to the Combine instance chosen by the two pixel types.
 */
#include "foundation/KwPixels.h"

#include <stdint.h>
#include <string.h>

#include <new>

#include "foundation/KwSizeMath.h"

namespace KwSDK {

// ---- Row converters

namespace {

// Joins two bytes, low one first, so the source needs no alignment: 0x1F, 0x7C gives 0x7C1F.
inline unsigned Word(const uint8_t* p) { return p[0] | static_cast<unsigned>(p[1]) << 8; }

// Each 5-bit channel moves to the top of its byte with zeros below, so 31 becomes 248, not 255.
// The word 0x7C1F gives blue 248, green 0 and red 248; the top bit is ignored. Output pixels are
// wider than input ones, so converting in place would overwrite words not yet read.
template <int DstBytes>
void From555(uint8_t* d, const uint8_t* s, int count)
{
    for (int i = 0; i < count; ++i, s += 2, d += DstBytes) {
        const unsigned w = Word(s);
        d[0] = static_cast<uint8_t>((w & 0x1F) << 3);
        d[1] = static_cast<uint8_t>(((w >> 5) & 0x1F) << 3);
        d[2] = static_cast<uint8_t>(((w >> 10) & 0x1F) << 3);
        if (DstBytes == 4)
            d[3] = 255;
    }
}

// Green has 6 bits here, so it shifts by 2 and red starts at bit 11: 0xFFE0 gives blue 0, green
// 252 and red 248.
template <int DstBytes>
void From565(uint8_t* d, const uint8_t* s, int count)
{
    for (int i = 0; i < count; ++i, s += 2, d += DstBytes) {
        const unsigned w = Word(s);
        d[0] = static_cast<uint8_t>((w & 0x1F) << 3);
        d[1] = static_cast<uint8_t>(((w >> 5) & 0x3F) << 2);
        d[2] = static_cast<uint8_t>(((w >> 11) & 0x1F) << 3);
        if (DstBytes == 4)
            d[3] = 255;
    }
}

} // namespace

int ConvertRGB555ToBGR24(void* dst, const void* src, int count)
{
    From555<3>(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), count);
    return 1;
}

int ConvertRGB555ToBGRA32(void* dst, const void* src, int count)
{
    From555<4>(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), count);
    return 1;
}

int ConvertRGB565ToBGR24(void* dst, const void* src, int count)
{
    From565<3>(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), count);
    return 1;
}

int ConvertRGB565ToBGRA32(void* dst, const void* src, int count)
{
    From565<4>(static_cast<uint8_t*>(dst), static_cast<const uint8_t*>(src), count);
    return 1;
}

// Swapping twice restores the order, so this serves both directions. The buffers must be separate:
// in place, 1, 2, 3 would become 3, 2, 3.
int SwapRGB24(void* dst, const void* src, int count)
{
    uint8_t* d = static_cast<uint8_t*>(dst);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    for (int i = 0; i < count; ++i, s += 3, d += 3) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
    }
    return 1;
}

// Reverses the four bytes, so it also turns BGRA into ARGB. It too needs separate buffers, because
// the first bytes written are read again later.
int ConvertARGBToBGRA(void* dst, const void* src, int count)
{
    uint8_t* d = static_cast<uint8_t*>(dst);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    for (int i = 0; i < count; ++i, s += 4, d += 4) {
        d[0] = s[3];
        d[1] = s[2];
        d[2] = s[1];
        d[3] = s[0];
    }
    return 1;
}

// The colour order is kept, so BGR input gives BGRA, while RGB input gives R, G, B, 255.
int Expand24To32(void* dst, const void* src, int count)
{
    uint8_t* d = static_cast<uint8_t*>(dst);
    const uint8_t* s = static_cast<const uint8_t*>(src);
    for (int i = 0; i < count; ++i, s += 3, d += 4) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
        d[3] = 255;
    }
    return 1;
}

// ---- Compositing

namespace {

// Where each channel sits in a pixel of one of the four compositing types;
// alpha is -1 for the opaque ones.
template <int Type> struct Layout;
// Other types have no definition, so a Combine for one fails to compile. A new type also needs
// entries in TypeIndex, Row and Pairing.
template <> struct Layout<IMAGE_TYPE_RGB24> {
    enum { bytes = 3, r = 0, g = 1, b = 2, a = -1 };
};
template <> struct Layout<IMAGE_TYPE_ARGB32> {
    enum { bytes = 4, r = 1, g = 2, b = 3, a = 0 };
};
template <> struct Layout<IMAGE_TYPE_BGR24> {
    enum { bytes = 3, r = 2, g = 1, b = 0, a = -1 };
};
template <> struct Layout<IMAGE_TYPE_BGRA32> {
    enum { bytes = 4, r = 2, g = 1, b = 0, a = 3 };
};

// x / 255 for every x up to 255 x 255: x * 0x8081 stays below 2^32 there.
inline unsigned Div255(unsigned x) { return (x * 0x8081u) >> 23; }

// Both parts round down, so the sum cannot pass 255. With s = 200, d = 100 and a = 128 it is 100 +
// 49 = 149.
inline uint8_t Blend(unsigned s, unsigned d, unsigned a)
{
    return static_cast<uint8_t>(Div255(s * a) + Div255(d * (255 - a)));
}

// The overlap after clipping: its corner in each image, its common size, and both full widths in
// pixels as row strides. Combine relies on it lying inside both images.
struct Placement {
    int dstX, dstY, srcX, srcY, w, h;
    int dstWidth, srcWidth;
};

// One loop per pairing: the channel offsets are constants of the instance.
template <int DstType, int SrcType>
void Combine(uint8_t* dst, const uint8_t* src, const Placement& p)
{
    typedef Layout<DstType> D;
    typedef Layout<SrcType> S;
    for (int row = 0; row < p.h; ++row) {
        // The offset is computed in size_t so that large images do not overflow int. __restrict
        // requires that the two buffers do not overlap, which holds because the result has its own
        // pixels.
        uint8_t* __restrict d =
            dst + (static_cast<size_t>(p.dstY + row) * p.dstWidth + p.dstX) * D::bytes;
        const uint8_t* __restrict s =
            src + (static_cast<size_t>(p.srcY + row) * p.srcWidth + p.srcX) * S::bytes;
        for (int col = 0; col < p.w; ++col, d += D::bytes, s += S::bytes) {
            // The inner choice keeps the index valid for opaque types, whose alpha offset is -1.
            const unsigned a = S::a < 0 ? 255 : s[S::a < 0 ? 0 : S::a];
            // The blend gives exactly the source at 255 and the destination
            // at 0; animation frames and icons are mostly such pixels.
            if (a == 255) {
                d[D::r] = s[S::r];
                d[D::g] = s[S::g];
                d[D::b] = s[S::b];
            } else if (a != 0) {
                // Only colour is blended; a destination alpha byte keeps its value.
                d[D::r] = Blend(s[S::r], d[D::r], a);
                d[D::g] = Blend(s[S::g], d[D::g], a);
                d[D::b] = Blend(s[S::b], d[D::b], a);
            }
        }
    }
}

typedef void (*CombineFn)(uint8_t*, const uint8_t*, const Placement&);

// The numbers are positions in Row's table, so the two orders must match. The -1 also serves
// CompositeImage as its test for unsupported types.
int TypeIndex(int type)
{
    switch (type) {
    case IMAGE_TYPE_RGB24:
        return 0;
    case IMAGE_TYPE_ARGB32:
        return 1;
    case IMAGE_TYPE_BGR24:
        return 2;
    case IMAGE_TYPE_BGRA32:
        return 3;
    default:
        return -1;
    }
}

template <int DstType> struct Row {
    static constexpr CombineFn fns[4] = {
        Combine<DstType, IMAGE_TYPE_RGB24>, Combine<DstType, IMAGE_TYPE_ARGB32>,
        Combine<DstType, IMAGE_TYPE_BGR24>, Combine<DstType, IMAGE_TYPE_BGRA32>};
};

// Both types must have passed TypeIndex: a source index of -1 would read before the table, and an
// unknown destination would be treated as BGRA32.
CombineFn Pairing(int dstType, int srcType)
{
    const int s = TypeIndex(srcType);
    switch (dstType) {
    case IMAGE_TYPE_RGB24:
        return Row<IMAGE_TYPE_RGB24>::fns[s];
    case IMAGE_TYPE_ARGB32:
        return Row<IMAGE_TYPE_ARGB32>::fns[s];
    case IMAGE_TYPE_BGR24:
        return Row<IMAGE_TYPE_BGR24>::fns[s];
    default:
        return Row<IMAGE_TYPE_BGRA32>::fns[s];
    }
}

// White and grey (0xCD) squares of 8 x 8, the top-left one white.
KwImage* NewCheckerboard(int width, int height)
{
    int32_t size;
    if (!KwImageBytes(width, height, 3, &size))
        return nullptr;
    KwBuffer* buffer = new (std::nothrow) KwBuffer();
    if (!buffer)
        return nullptr;
    buffer->AddRef();
    if (!buffer->Alloc(size)) {
        buffer->Release();
        return nullptr;
    }
    uint8_t* p = static_cast<uint8_t*>(buffer->GetData(0));
    const size_t rowBytes = static_cast<size_t>(width) * 3;
    for (int r = 0; r < height; ++r) {
        uint8_t* row = p + r * rowBytes;
        // Rows 0 to 7 and the first row of each later band are drawn, the rest copied. At height
        // 32 that is 11 drawn and 21 copied.
        if (r >= 8 && (r & 7) != 0) {
            // Same as the row above it.
            memcpy(row, row - rowBytes, rowBytes);
            continue;
        }
        // The parity of the square's column plus row picks the colour: pixel (8, 0) gives 1, grey,
        // and (8, 8) gives 2, white.
        for (int c = 0; c < width; ++c)
            memset(row + c * 3, ((c / 8 + r / 8) & 1) ? 0xCD : 0xFF, 3);
    }
    KwImage* image = new (std::nothrow) KwImage(IMAGE_TYPE_RGB24, buffer, 0, 0, width, height, 0);
    // The image holds its own reference by now, so this drops the local one; if the image was not
    // created, it frees the buffer.
    buffer->Release();
    if (image)
        image->AddRef();
    return image;
}

} // namespace

// The width and height count only without a base; otherwise the result has the base's size. The
// caller receives one reference, or null on failure.
KwImage* CompositeImage(int width, int height, KwImage* base, KwImage* image, int x, int y)
{
    if (!image)
        return nullptr;
    KwImage* result = nullptr;
    try {
        result = base ? base->Clone() : NewCheckerboard(width, height);
    } catch (const std::bad_alloc&) {
        result = nullptr;
    }
    if (!result)
        return nullptr;
    // The result takes the timing of the image laid on top, not the base's.
    result->SetDelay(image->GetDelay());

    const int dstType = result->GetType();
    const int srcType = image->GetType();
    if (TypeIndex(dstType) < 0 || TypeIndex(srcType) < 0) {
        result->Release();
        return nullptr;
    }

    Placement p;
    p.dstWidth = result->GetWidth();
    p.srcWidth = image->GetWidth();
    const int dstHeight = result->GetHeight();
    const int srcHeight = image->GetHeight();
    // An image placed wholly outside is no failure: the caller gets the background unchanged. An x
    // equal to the width passes here and ends at the empty-overlap test below.
    if (x > p.dstWidth || y > dstHeight)
        return result;
    // 64 bits are needed because negating the lowest int would overflow. With x = -10, an image 30
    // wide and a result 15 wide, sx becomes 10, w drops to 20 and is then cut to 15.
    int64_t w = p.srcWidth, h = srcHeight;
    int64_t sx = 0, sy = 0;
    if (x < 0) {
        sx = -static_cast<int64_t>(x);
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy = -static_cast<int64_t>(y);
        h += y;
        y = 0;
    }
    if (w > p.dstWidth - x)
        w = p.dstWidth - x;
    if (h > dstHeight - y)
        h = dstHeight - y;
    if (w <= 0 || h <= 0)
        return result;
    p.dstX = x;
    p.dstY = y;
    p.srcX = static_cast<int>(sx);
    p.srcY = static_cast<int>(sy);
    p.w = static_cast<int>(w);
    p.h = static_cast<int>(h);

    // GetBuffer adds a reference to each, released below whether or not the check succeeds. The
    // first is the result's own pixel buffer, so writing to it changes the result.
    KwBuffer* dstPixels = result->GetBuffer();
    KwBuffer* srcPixels = image->GetBuffer();
    // Both sizes are plain values next to the buffers: the rows read and
    // written must really be there.
    const bool ok = KwBufferHolds(dstPixels, p.dstWidth, dstHeight, KwImageTypeBytes(dstType)) &&
                    KwBufferHolds(srcPixels, p.srcWidth, srcHeight, KwImageTypeBytes(srcType));
    if (ok)
        Pairing(dstType, srcType)(static_cast<uint8_t*>(dstPixels->GetData(0)),
                                  static_cast<const uint8_t*>(srcPixels->GetData(0)), p);
    if (dstPixels)
        dstPixels->Release();
    if (srcPixels)
        srcPixels->Release();
    // A buffer shorter than its stated size gives null, not a partly drawn picture.
    if (!ok) {
        result->Release();
        return nullptr;
    }
    return result;
}

} // namespace KwSDK
