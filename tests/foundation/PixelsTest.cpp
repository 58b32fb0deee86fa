// Row converters and compositing: every pixel-type pairing against the blend
// formula, the checkerboard, placement and the refusals.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "TypeLayouts.h"
#include "foundation/KwPixels.h"

using namespace KwSDK;
using namespace images_test;

namespace {

// Checks the row converters and CompositeImage against expected bytes that are listed or computed
// here. Converter cases run through one loop over function pointers. The compositing tests build
// small images, combine them and compare the result's raw bytes with a plain integer blend, using
// the channel offsets in kLayouts to reach each pixel type. Images and buffers are reference
// counted, so the tests release the images they create, the results and each buffer they fetch.
struct ConvertCase {
    const char* name;
    // Takes destination, source and a count in pixels, not bytes; the test expects 1 back.
    int (*fn)(void*, const void*, int);
    std::vector<uint8_t> src;
    std::vector<uint8_t> dst;
};

// 16-bit words little-endian; the low bits of expanded channels stay 0.
std::vector<ConvertCase> ConvertCases()
{
    // Worked case for "565 to 32": bytes AA 11 form the word 0x11AA, with red 2, green 13 and blue
    // 10. Shifted up by 3, 2 and 3 bits they give 16, 52 and 80, stored blue first as 0x50, 0x34,
    // 0x10, and alpha is set to 255.
    return {
        {"565 white to 24", ConvertRGB565ToBGR24, {0xFF, 0xFF}, {248, 252, 248}},
        {"565 red/green/blue to 24", ConvertRGB565ToBGR24, {0x00, 0xF8, 0xE0, 0x07, 0x1F, 0x00},
         {0, 0, 248, 0, 252, 0, 248, 0, 0}},
        {"565 to 32", ConvertRGB565ToBGRA32, {0xAA, 0x11}, {0x50, 0x34, 0x10, 255}},
        {"555 white to 32", ConvertRGB555ToBGRA32, {0xFF, 0x7F}, {248, 248, 248, 255}},
        {"555 bit 15 ignored", ConvertRGB555ToBGR24, {0x00, 0x80, 0x1F, 0x80},
         {0, 0, 0, 248, 0, 0}},
        {"555 red/green to 24", ConvertRGB555ToBGR24, {0x00, 0x7C, 0xE0, 0x03},
         {0, 0, 248, 0, 248, 0}},
        {"swap 24", SwapRGB24, {1, 2, 3, 4, 5, 6}, {3, 2, 1, 6, 5, 4}},
        {"ARGB to BGRA", ConvertARGBToBGRA, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 2, 1, 8, 7, 6, 5}},
        {"expand 24 to 32", Expand24To32, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 255, 4, 5, 6, 255}},
    };
}

TEST(ConvertTest, RowConverters)
{
    std::vector<ConvertCase> cases = ConvertCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const ConvertCase& c = cases[i];
        // One guard byte past the row catches a converter writing too far.
        std::vector<uint8_t> out(c.dst.size() + 1, 0xEE);
        // The source pixel size follows from the converter, with 2 bytes for the 565 and 555
        // formats. A new converter with another source size must be added here, or the count below
        // comes out wrong. For the 24-bit swap, 6 bytes / 3 gives 2 pixels.
        const int srcBytes = (c.fn == SwapRGB24 || c.fn == Expand24To32) ? 3
                             : c.fn == ConvertARGBToBGRA                ? 4
                                                                        : 2;
        const int count = static_cast<int>(c.src.size()) / srcBytes;
        EXPECT_EQ(c.fn(out.data(), c.src.data(), count), 1) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end() - 1), c.dst) << c.name;
        EXPECT_EQ(out.back(), 0xEE) << c.name;
        // A count of zero or below is a success that writes nothing; a loop testing for count != 0
        // would run away on -3.
        std::vector<uint8_t> untouched(4, 0xEE);
        EXPECT_EQ(c.fn(untouched.data(), c.src.data(), 0), 1) << c.name;
        EXPECT_EQ(c.fn(untouched.data(), c.src.data(), -3), 1) << c.name;
        EXPECT_EQ(untouched, std::vector<uint8_t>(4, 0xEE)) << c.name;
    }
}

// The channels are ints rather than bytes so that an alpha of -1 can stand for a pixel type
// without alpha.
struct Rgba {
    int r, g, b, a;
};

// Writes the colour at the layout's channel offsets. A negative alpha offset means the type has
// none, and the colour's alpha is dropped.
void Put(const TypeLayout& l, uint8_t* p, const Rgba& c)
{
    p[l.r] = static_cast<uint8_t>(c.r);
    p[l.g] = static_cast<uint8_t>(c.g);
    p[l.b] = static_cast<uint8_t>(c.b);
    if (l.a >= 0)
        p[l.a] = static_cast<uint8_t>(c.a);
}

// Reports -1 for a missing alpha, which the pairing test also puts in its expected value, so one
// comparison serves both kinds of type.
Rgba Get(const TypeLayout& l, const uint8_t* p)
{
    return {p[l.r], p[l.g], p[l.b], l.a >= 0 ? p[l.a] : -1};
}

// Each term is floored on its own before the sum, so the result can be lower than with a single
// division. With s = d = 1 and a = 128 the terms are 128 / 255 = 0 and 127 / 255 = 0, giving 0,
// where one division of 255 / 255 would give 1.
int BlendChannel(int s, int d, int a) { return s * a / 255 + d * (255 - a) / 255; }

// Returns the image holding one reference owned by the caller. A new object starts uncounted, and
// Release does not delete an uncounted object, so without this AddRef the caller's Release would
// leak it.
KwImage* NewImage(int type, const std::vector<uint8_t>& px, int w, int h)
{
    KwImage* image = new KwImage(type, px.data(), static_cast<int>(px.size()), 0, 0, w, h, 0);
    image->AddRef();
    return image;
}

// Source and destination colours chosen to hit the ends of the alpha range,
// the rounding of the two floored terms, and channels that must not mix.
const Rgba kSources[] = {
    {200, 10, 90, 128}, {255, 255, 255, 255}, {0, 0, 0, 0},   {17, 250, 3, 1},
    {128, 64, 32, 254}, {255, 0, 128, 127},   {1, 2, 3, 200}, {99, 199, 49, 77},
};
// Paired with kSources by index: entry i is the pixel underneath source i, so both tables must
// grow together.
const Rgba kDests[] = {
    {255, 255, 255, 40}, {0, 0, 0, 255}, {10, 20, 30, 0},   {250, 5, 128, 128},
    {1, 254, 77, 9},     {33, 66, 99, 0}, {205, 205, 205, 1}, {128, 128, 128, 255},
};
// Counted from kSources alone, but also used to index kDests.
const int kCount = sizeof kSources / sizeof kSources[0];

// Runs each layout as destination with each layout as source, on a single row holding one pixel
// per colour pair. The failure text names both types and the pixel.
TEST(CompositeTest, EveryPairingFollowsTheFormula)
{
    for (const TypeLayout& dl : kLayouts) {
        for (const TypeLayout& sl : kLayouts) {
            std::vector<uint8_t> dpx(kCount * dl.bytes), spx(kCount * sl.bytes);
            for (int i = 0; i < kCount; ++i) {
                Put(dl, &dpx[i * dl.bytes], kDests[i]);
                Put(sl, &spx[i * sl.bytes], kSources[i]);
            }
            KwImage* base = NewImage(dl.type, dpx, kCount, 1);
            KwImage* src = NewImage(sl.type, spx, kCount, 1);
            // With a base given, the leading width and height may be 0: the result takes its size
            // and type from the base.
            KwImage* out = CompositeImage(0, 0, base, src, 0, 0);
            ASSERT_NE(out, nullptr) << dl.type << " <- " << sl.type;
            EXPECT_EQ(out->GetType(), dl.type);
            KwBuffer* b = out->GetBuffer();
            ASSERT_NE(b, nullptr);
            // Rows are packed without padding, which the offset i * dl.bytes relies on.
            ASSERT_EQ(b->GetSize(), kCount * dl.bytes);
            const uint8_t* p = static_cast<const uint8_t*>(b->GetData(0));
            for (int i = 0; i < kCount; ++i) {
                const Rgba s = kSources[i], d = kDests[i];
                // A source type without alpha counts as opaque and simply replaces the colours.
                Rgba want = s;
                // For pair 3, red 17 at alpha 1 over 250 gives 17 / 255 = 0 plus 63500 / 255 =
                // 249, so 249 is expected.
                if (sl.a >= 0)
                    want = {BlendChannel(s.r, d.r, s.a), BlendChannel(s.g, d.g, s.a),
                            BlendChannel(s.b, d.b, s.a), 0};
                want.a = dl.a >= 0 ? d.a : -1; // the destination keeps its alpha
                const Rgba got = Get(dl, p + i * dl.bytes);
                EXPECT_TRUE(got.r == want.r && got.g == want.g && got.b == want.b && got.a == want.a)
                    << "dst " << dl.type << " src " << sl.type << " pixel " << i << ": got ("
                    << got.r << "," << got.g << "," << got.b << "," << got.a << ") want ("
                    << want.r << "," << want.g << "," << want.b << "," << want.a << ")";
            }
            b->Release();
            // The base itself is untouched: the result is a copy.
            KwBuffer* bb = base->GetBuffer();
            EXPECT_EQ(memcmp(bb->GetData(0), dpx.data(), dpx.size()), 0);
            bb->Release();
            out->Release();
            base->Release();
            src->Release();
        }
    }
}

// A worked example: alpha 128 of red 200 over white gives 100 + 127.
TEST(CompositeTest, HalfAlphaOverWhite)
{
    std::vector<uint8_t> white = {255, 255, 255};
    // Stored blue, green, red, alpha: red 200 is the third byte here, but the first byte of the
    // RGB24 result read below.
    std::vector<uint8_t> src = {0, 0, 200, 128};
    KwImage* base = NewImage(IMAGE_TYPE_RGB24, white, 1, 1);
    KwImage* image = NewImage(IMAGE_TYPE_BGRA32, src, 1, 1);
    KwImage* out = CompositeImage(0, 0, base, image, 0, 0);
    ASSERT_NE(out, nullptr);
    KwBuffer* b = out->GetBuffer();
    EXPECT_EQ(static_cast<const uint8_t*>(b->GetData(0))[0], 227);
    b->Release();
    out->Release();
    base->Release();
    image->Release();
}

// The blend's division by 255 is done by multiplication: it must agree with
// the exact quotient over the whole range of products.
TEST(CompositeTest, BlendMatchesExactDivisionForAllAlphas)
{
    // One pixel for each pair of alpha and value, 65536 in all, at index a * 256 + v.
    std::vector<uint8_t> dst(256 * 256 * 3), src(256 * 256 * 4);
    for (int a = 0; a < 256; ++a)
        for (int v = 0; v < 256; ++v) {
            uint8_t* d = &dst[(a * 256 + v) * 3];
            // Using 255 - v underneath makes the second term (255 - v) * (255 - a), so it too runs
            // through the products of two bytes, from 0 to 65025.
            d[0] = d[1] = d[2] = static_cast<uint8_t>(255 - v);
            uint8_t* s = &src[(a * 256 + v) * 4];
            s[0] = s[1] = s[2] = static_cast<uint8_t>(v);
            s[3] = static_cast<uint8_t>(a);
        }
    KwImage* base = NewImage(IMAGE_TYPE_BGR24, dst, 256, 256);
    KwImage* image = NewImage(IMAGE_TYPE_BGRA32, src, 256, 256);
    KwImage* out = CompositeImage(0, 0, base, image, 0, 0);
    ASSERT_NE(out, nullptr);
    KwBuffer* b = out->GetBuffer();
    const uint8_t* p = static_cast<const uint8_t*>(b->GetData(0));
    int mismatches = 0;
    for (int a = 0; a < 256; ++a)
        for (int v = 0; v < 256; ++v) {
            const int want = BlendChannel(v, 255 - v, a);
            // The three colour channels were filled alike, so the first one is enough. Only the
            // first four mismatches are printed, though the rest are still counted.
            if (p[(a * 256 + v) * 3] != want && ++mismatches < 5)
                ADD_FAILURE() << "alpha " << a << " value " << v << ": got "
                              << int(p[(a * 256 + v) * 3]) << " want " << want;
        }
    EXPECT_EQ(mismatches, 0);
    b->Release();
    out->Release();
    base->Release();
    image->Release();
}

// Squares of 8 with a white top-left one, partial squares at the edges, and
// the overlay's delay carried into the result.
TEST(CompositeTest, CheckerboardWithoutABase)
{
    // Alpha 0, so the overlay pixel must leave the board's corner white instead of showing its 9s.
    std::vector<uint8_t> px = {9, 9, 9, 0};
    KwImage* image = NewImage(IMAGE_TYPE_BGRA32, px, 1, 1);
    image->SetDelay(40);
    // With no base, the first two arguments set the size of the result.
    KwImage* out = CompositeImage(20, 10, nullptr, image, 0, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->GetType(), IMAGE_TYPE_RGB24);
    EXPECT_EQ(out->GetWidth(), 20);
    EXPECT_EQ(out->GetHeight(), 10);
    EXPECT_EQ(out->GetDelay(), 40);
    KwBuffer* b = out->GetBuffer();
    ASSERT_EQ(b->GetSize(), 20 * 10 * 3);
    const uint8_t* p = static_cast<const uint8_t*>(b->GetData(0));
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 20; ++c) {
            // Squares alternate with the parity of column plus row index. Column 8 in row 0 gives
            // 1 + 0, odd, so grey 0xCD; column 8 in row 8 gives 1 + 1, even, so white.
            const int want = ((c / 8 + r / 8) % 2) ? 0xCD : 0xFF;
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(p[(r * 20 + c) * 3 + k], want) << "column " << c << " row " << r;
        }
    b->Release();
    out->Release();
    // Without a base, a zero or negative side leaves nothing to draw on, so the result is null.
    EXPECT_EQ(CompositeImage(0, 5, nullptr, image, 0, 0), nullptr);
    EXPECT_EQ(CompositeImage(-4, 5, nullptr, image, 0, 0), nullptr);
    image->Release();
}

// Puts the source's top-left corner at (x, y) and names the base rectangle it should cover; 0
// columns and rows mean no overlap. In the last row, x = 4 leaves room for source column 0 alone,
// and y = -9 brings source row 9 to base row 0, so one pixel is covered.
struct PlaceCase {
    int x, y;
    // Expected source index (column, row of the 10 x 10 source) for each base
    // pixel, or -1 where the base stays.
    int firstSrcCol, firstSrcRow, dstCol0, dstRow0, cols, rows;
};

// A 10 x 10 source over a 5 x 5 base.
const PlaceCase kPlacements[] = {
    {-3, -3, 3, 3, 0, 0, 5, 5},
    {0, 0, 0, 0, 0, 0, 5, 5},
    {2, 3, 0, 0, 2, 3, 3, 2},
    {-9, 0, 9, 0, 0, 0, 1, 5},
    {-10, 0, 0, 0, 0, 0, 0, 0},
    {6, 0, 0, 0, 0, 0, 0, 0},
    {5, 0, 0, 0, 0, 0, 0, 0},
    {0, 5, 0, 0, 0, 0, 0, 0},
    {4, -9, 0, 9, 4, 0, 1, 1},
};

TEST(CompositeTest, PlacementCutsTheSourceAtEveryEdge)
{
    std::vector<uint8_t> basePx(5 * 5 * 3, 0);
    std::vector<uint8_t> srcPx(10 * 10 * 3);
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 10; ++c) {
            // Column and row are stored plus one, so a copied pixel has no zero byte and cannot be
            // mistaken for the black base.
            srcPx[(r * 10 + c) * 3] = static_cast<uint8_t>(c + 1);
            srcPx[(r * 10 + c) * 3 + 1] = static_cast<uint8_t>(r + 1);
            srcPx[(r * 10 + c) * 3 + 2] = 0x77;
        }
    KwImage* base = NewImage(IMAGE_TYPE_RGB24, basePx, 5, 5);
    KwImage* src = NewImage(IMAGE_TYPE_RGB24, srcPx, 10, 10);
    for (size_t i = 0; i < sizeof kPlacements / sizeof kPlacements[0]; ++i) {
        const PlaceCase& c = kPlacements[i];
        KwImage* out = CompositeImage(0, 0, base, src, c.x, c.y);
        // A source lying wholly outside still yields a result, which is then just the base's
        // pixels.
        ASSERT_NE(out, nullptr) << "row " << i;
        KwBuffer* b = out->GetBuffer();
        const uint8_t* p = static_cast<const uint8_t*>(b->GetData(0));
        for (int r = 0; r < 5; ++r)
            for (int col = 0; col < 5; ++col) {
                const uint8_t* px = p + (r * 5 + col) * 3;
                const bool covered = col >= c.dstCol0 && col < c.dstCol0 + c.cols &&
                                     r >= c.dstRow0 && r < c.dstRow0 + c.rows;
                if (covered) {
                    // For the placement at (2, 3), base pixel (4, 4) shows source column 0 + 4 - 2
                    // = 2 and row 0 + 4 - 3 = 1, stored as 3 and 2.
                    EXPECT_EQ(px[0], c.firstSrcCol + col - c.dstCol0 + 1) << "row " << i << " at " << col << "," << r;
                    EXPECT_EQ(px[1], c.firstSrcRow + r - c.dstRow0 + 1) << "row " << i << " at " << col << "," << r;
                    EXPECT_EQ(px[2], 0x77) << "row " << i;
                } else {
                    EXPECT_EQ(px[0] | px[1] | px[2], 0) << "row " << i << " at " << col << "," << r;
                }
            }
        b->Release();
        out->Release();
    }
    base->Release();
    src->Release();
}

TEST(CompositeTest, RefusesWhatItCannotCombine)
{
    // 64 bytes cover 4 x 4 pixels even at four bytes each, so the type refusals below cannot come
    // from a short buffer.
    std::vector<uint8_t> px(4 * 4 * 4, 1);
    KwImage* rgb = NewImage(IMAGE_TYPE_RGB24, px, 4, 4);
    KwImage* grey = NewImage(IMAGE_TYPE_GRAY8, px, 4, 4);
    KwImage* cmyk = NewImage(IMAGE_TYPE_CMYK32, px, 4, 4);
    // Has a size but no buffer; the cast gives the null the type KwBuffer*.
    KwImage* empty = new KwImage(IMAGE_TYPE_RGB24, static_cast<KwBuffer*>(nullptr), 0, 0, 4, 4, 0);
    empty->AddRef();
    // The 4 x 4 size passed here is valid by itself, so a null result comes from the images.
    EXPECT_EQ(CompositeImage(4, 4, rgb, nullptr, 0, 0), nullptr);
    EXPECT_EQ(CompositeImage(4, 4, grey, rgb, 0, 0), nullptr) << "grey base";
    EXPECT_EQ(CompositeImage(4, 4, rgb, cmyk, 0, 0), nullptr) << "CMYK source";
    EXPECT_EQ(CompositeImage(4, 4, nullptr, grey, 0, 0), nullptr) << "grey over the checkerboard";
    EXPECT_EQ(CompositeImage(4, 4, empty, rgb, 0, 0), nullptr) << "base without pixels";
    EXPECT_EQ(CompositeImage(4, 4, rgb, empty, 0, 0), nullptr) << "source without pixels";
    empty->Release();
    grey->Release();
    cmyk->Release();
    rgb->Release();
}

// Sizes set apart from the pixels must not make the loops read or write
// past the buffers: such images are refused, not trusted.
TEST(CompositeTest, RefusesBuffersShorterThanTheirImage)
{
    std::vector<uint8_t> px(4 * 4 * 3, 1);
    KwImage* base = NewImage(IMAGE_TYPE_RGB24, px, 4, 4);
    KwImage* src = NewImage(IMAGE_TYPE_RGB24, px, 4, 4);
    src->SetHeight(400);
    // At y = -396 the claimed rows 396 to 399 would land on the base. Row 396 starts at byte 396 *
    // 4 * 3 = 4752, far beyond the 48 bytes held.
    EXPECT_EQ(CompositeImage(0, 0, base, src, 0, -396), nullptr) << "short source";
    src->SetHeight(4);
    base->SetWidth(4000);
    // Here the write side is at stake: column 3000 of the claimed width starts at byte 9000 of a
    // 48-byte buffer.
    EXPECT_EQ(CompositeImage(0, 0, base, src, 3000, 0), nullptr) << "short base";
    // 0x20000000 * 8 is 2 to the power 32, which becomes 0 in 32 bits, so a size check done in
    // that width would let the image through.
    base->SetWidth(0x20000000);
    base->SetHeight(8);
    EXPECT_EQ(CompositeImage(0, 0, base, src, 0, 0), nullptr) << "size that wraps in 32 bits";
    base->SetWidth(4);
    base->SetHeight(4);
    // With the true sizes restored the same two images combine, which shows that the sizes alone
    // caused the refusals.
    KwImage* ok = CompositeImage(0, 0, base, src, 0, 0);
    EXPECT_NE(ok, nullptr);
    if (ok)
        ok->Release();
    base->Release();
    src->Release();
}

} // namespace
