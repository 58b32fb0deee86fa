// The in-memory image: regions, copies, buffer sharing and the drawing object.
#include <gtest/gtest.h>

#include <string.h>

#include <vector>

#include "foundation/IKwGraphics.h"
#include "foundation/KwImage.h"

using namespace KwSDK;

namespace {

// Pixel bytes numbered 0, 1, 2 ... so each byte says where it came from.
std::vector<uint8_t> Numbered(size_t n)
{
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = static_cast<uint8_t>(i);
    return v;
}

std::vector<uint8_t> Bytes(KwBuffer* b)
{
    const uint8_t* p = static_cast<const uint8_t*>(b->GetData(0));
    return std::vector<uint8_t>(p, p + b->GetSize());
}

struct RegionCase {
    int type, width, height;
    int left, top, right, bottom;
    // Expected byte indices of the source, -1 ends; null: null result.
    std::vector<int> expected;
    bool isNull;
};

// 4 x 4 images with numbered bytes: clamping, the exclusive right and
// bottom edges, each bytes-per-pixel class, and the refused types.
std::vector<RegionCase> RegionCases()
{
    std::vector<RegionCase> c;
    c.push_back({IMAGE_TYPE_RGB24, 4, 4, -5, -5, 2, 2, {0, 1, 2, 3, 4, 5, 12, 13, 14, 15, 16, 17}, false});
    c.push_back({IMAGE_TYPE_RGB24, 4, 4, 2, 2, 2, 9, {}, true});
    c.push_back({IMAGE_TYPE_RGB24, 4, 4, 3, 3, 1, 1, {}, true});
    c.push_back({IMAGE_TYPE_RGB24, 4, 4, 3, 3, 99, 99, {45, 46, 47}, false});
    c.push_back({IMAGE_TYPE_BGRA32, 4, 4, 1, 2, 3, 3, {36, 37, 38, 39, 40, 41, 42, 43}, false});
    c.push_back({IMAGE_TYPE_ARGB32, 4, 4, 0, 3, 1, 4, {48, 49, 50, 51}, false});
    c.push_back({IMAGE_TYPE_GRAY8, 4, 4, 1, 1, 3, 3, {5, 6, 9, 10}, false});
    c.push_back({IMAGE_TYPE_DIB8, 4, 4, 3, 0, 4, 2, {3, 7}, false});
    c.push_back({IMAGE_TYPE_DIB16, 4, 4, 2, 1, 4, 2, {12, 13, 14, 15}, false});
    c.push_back({IMAGE_TYPE_RAW16_A, 4, 4, 0, 0, 1, 1, {0, 1}, false});
    c.push_back({IMAGE_TYPE_RAW24, 4, 4, 3, 0, 4, 1, {9, 10, 11}, false});
    c.push_back({IMAGE_TYPE_CMYK32, 4, 4, 0, 0, 2, 2, {}, true});
    c.push_back({IMAGE_TYPE_BILEVEL8, 4, 4, 0, 0, 2, 2, {}, true});
    c.push_back({IMAGE_TYPE_FILE_DATA, 4, 4, 0, 0, 2, 2, {}, true});
    c.push_back({0, 4, 4, 0, 0, 2, 2, {}, true});
    return c;
}

TEST(ImageRegionTest, PackedTypes)
{
    std::vector<RegionCase> cases = RegionCases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const RegionCase& c = cases[i];
        int bpp = KwImageTypeBytes(c.type);
        std::vector<uint8_t> px = Numbered(c.width * c.height * (bpp ? bpp : 4));
        KwImage image(c.type, px.data(), static_cast<int>(px.size()), 0, 0, c.width, c.height, 0);
        KwBuffer* region = image.GetRegion(c.left, c.top, c.right, c.bottom);
        if (c.isNull) {
            EXPECT_EQ(region, nullptr) << "row " << i;
            if (region)
                region->Release();
            continue;
        }
        ASSERT_NE(region, nullptr) << "row " << i;
        std::vector<uint8_t> want;
        for (int idx : c.expected)
            want.push_back(static_cast<uint8_t>(idx));
        EXPECT_EQ(Bytes(region), want) << "row " << i;
        EXPECT_EQ(region->Release(), 0) << "row " << i << ": the caller's reference is the only one";
    }
}

// An image whose stored size says more than its buffer holds must not be
// read past its end (a decoder or caller may have set the size alone).
TEST(ImageRegionTest, RefusesPixelsShorterThanTheImage)
{
    std::vector<uint8_t> px = Numbered(4 * 4 * 3);
    KwImage image(IMAGE_TYPE_RGB24, px.data(), static_cast<int>(px.size()), 0, 0, 4, 4, 0);
    image.SetHeight(5000);
    EXPECT_EQ(image.GetRegion(0, 4000, 4, 4001), nullptr);
    EXPECT_EQ(image.GetRegion(0, 0, 1, 1), nullptr);
    // A width x height x 3 that wraps in 32 bits must not pass the check.
    image.SetWidth(0x40000000);
    image.SetHeight(4);
    EXPECT_EQ(image.GetRegion(0, 0, 1, 1), nullptr);
    image.SetWidth(4);
    KwBuffer* ok = image.GetRegion(0, 0, 1, 1);
    ASSERT_NE(ok, nullptr);
    ok->Release();
    KwImage planar(IMAGE_TYPE_PLANAR420, px.data(), 20, 0, 0, 4, 4, 0);
    EXPECT_EQ(planar.GetRegion(0, 0, 2, 2), nullptr);
}

// Planar 4:2:0: the width is made even and the quarter planes follow the
// full plane; bytes that no plane row reaches are zero, not heap garbage.
TEST(ImageRegionTest, PlanarUsesAnEvenWidth)
{
    const int w = 8, h = 4;
    std::vector<uint8_t> px(w * h * 3 / 2);
    for (int i = 0; i < w * h; ++i)
        px[i] = static_cast<uint8_t>(i);
    for (int i = 0; i < w * h / 4; ++i) {
        px[w * h + i] = static_cast<uint8_t>(100 + i);
        px[w * h + w * h / 4 + i] = static_cast<uint8_t>(200 + i);
    }
    KwImage image(IMAGE_TYPE_PLANAR420, px.data(), static_cast<int>(px.size()), 0, 0, w, h, 0);

    KwBuffer* r = image.GetRegion(0, 0, 3, 1);
    ASSERT_NE(r, nullptr);
    // Even width 2, one row: n = 2, two planes of n / 4 = 0 bytes, 3 bytes in all.
    std::vector<uint8_t> want = {0, 1, 0};
    EXPECT_EQ(Bytes(r), want);
    r->Release();

    r = image.GetRegion(4, 0, 8, 2);
    ASSERT_NE(r, nullptr);
    // w = 4, n = 8: rows 4..7 and 12..15, then per row one byte of each quarter
    // plane from ((4 + row x 8) / 4).
    want = {4, 5, 6, 7, 12, 13, 14, 15, 101, 103, 201, 203};
    EXPECT_EQ(Bytes(r), want);
    r->Release();

    EXPECT_EQ(image.GetRegion(0, 0, 1, 4), nullptr) << "an even width of 0 gives nothing";
}

TEST(ImageTest, TransparentColourStartsUnset)
{
    KwImage image;
    KwColor out(9, 9, 9);
    EXPECT_EQ(image.GetTransparentColor(&out), 0);
    EXPECT_EQ(out.GetARGB(), 0x00090909u) << "an unset colour must leave out untouched";
    KwColor key(1, 2, 3);
    key.SetAlpha(4);
    EXPECT_EQ(image.SetTransparentColor(&key), 1);
    EXPECT_EQ(image.GetTransparentColor(&out), 1);
    EXPECT_EQ(out.GetARGB(), 0x04010203u);
    EXPECT_STREQ(image.GetTypePath(), "KwObject.KwImage");
}

// SetBuffer shares: the image keeps its own reference, and GetBuffer hands
// out the very same object with one more.
TEST(ImageTest, SetBufferSharesTheBuffer)
{
    KwBuffer* b = new KwBuffer(12);
    b->AddRef();
    KwImage* image = new KwImage();
    image->AddRef();
    image->SetBuffer(IMAGE_TYPE_RGB24, b);
    EXPECT_EQ(b->Release(), 1);
    KwBuffer* got = image->GetBuffer();
    EXPECT_EQ(got, b);
    EXPECT_EQ(got->AddRef(), 3);
    got->Release();
    got->Release();
    // Setting the buffer the image already holds must not free it first.
    image->SetBuffer(IMAGE_TYPE_BGR24, b);
    EXPECT_EQ(image->GetType(), IMAGE_TYPE_BGR24);
    got = image->GetBuffer();
    ASSERT_EQ(got, b);
    EXPECT_EQ(got->GetSize(), 12);
    got->Release();
    EXPECT_EQ(image->Release(), 0);
}

TEST(ImageTest, CloneCopiesPixelsAndNumbersOnly)
{
    KwImage empty;
    EXPECT_EQ(empty.Clone(), nullptr);

    std::vector<uint8_t> px = Numbered(6);
    KwImage image(IMAGE_TYPE_BGR24, px.data(), 6, 3, 4, 2, 1, 70);
    image.SetResolution(300, 300);
    KwColor key(1, 1, 1);
    image.SetTransparentColor(&key);
    image.SetExtraData("xy", 2);
    KwImage* copy = image.Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetType(), IMAGE_TYPE_BGR24);
    EXPECT_EQ(copy->GetX(), 3);
    EXPECT_EQ(copy->GetY(), 4);
    EXPECT_EQ(copy->GetWidth(), 2);
    EXPECT_EQ(copy->GetHeight(), 1);
    EXPECT_EQ(copy->GetDelay(), 70);
    KwBuffer* a = image.GetBuffer();
    KwBuffer* b = copy->GetBuffer();
    EXPECT_NE(a, b) << "a clone must not share the pixels";
    EXPECT_EQ(Bytes(a), Bytes(b));
    a->Release();
    b->Release();
    int rx = -1, ry = -1;
    copy->GetResolution(&rx, &ry);
    EXPECT_EQ(rx, 0);
    EXPECT_EQ(copy->GetTransparentColor(&key), 0);
    EXPECT_EQ(copy->GetExtraBuffer(), nullptr);
    KwObject* asObject = static_cast<KwObject*>(copy)->Clone();
    ASSERT_NE(asObject, nullptr);
    EXPECT_NE(dynamic_cast<KwImage*>(asObject), nullptr);
    asObject->Release();
    EXPECT_EQ(copy->Release(), 0);
}

TEST(ImageTest, CopyToGivesOwnPixelsAndSharedExtra)
{
    std::vector<uint8_t> px = Numbered(12);
    KwImage source(IMAGE_TYPE_BGRA32, px.data(), 12, 1, 2, 3, 1, 5);
    source.SetExtraData("abc", 3);
    KwColor key(7, 8, 9);
    source.SetTransparentColor(&key);
    source.SetResolution(72, 72);
    KwImage target;
    target.SetData(IMAGE_TYPE_GRAY8, "zz", 2);
    source.CopyTo(&target);
    EXPECT_EQ(target.GetType(), IMAGE_TYPE_BGRA32);
    EXPECT_EQ(target.GetWidth(), 3);
    EXPECT_EQ(target.GetDelay(), 5);
    KwColor out;
    EXPECT_EQ(target.GetTransparentColor(&out), 1);
    EXPECT_EQ(out.GetRed(), 7);
    int rx = -1, ry = -1;
    target.GetResolution(&rx, &ry);
    EXPECT_EQ(rx, 0) << "the resolution is not copied";
    KwBuffer* e1 = source.GetExtraBuffer();
    KwBuffer* e2 = target.GetExtraBuffer();
    EXPECT_EQ(e1, e2);
    e1->Release();
    e2->Release();
    KwBuffer* p1 = source.GetBuffer();
    KwBuffer* p2 = target.GetBuffer();
    ASSERT_NE(p2, nullptr);
    EXPECT_NE(p1, p2);
    EXPECT_EQ(Bytes(p1), Bytes(p2));
    p1->Release();
    p2->Release();
    // Copying onto itself would drop the pixels before copying them.
    source.CopyTo(&source);
    KwBuffer* kept = source.GetBuffer();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(Bytes(kept), px);
    kept->Release();
}

TEST(ImageTest, SetDataWithNothingLeavesNoPixels)
{
    KwImage image(IMAGE_TYPE_RGB24, "abc", 3, 0, 0, 1, 1, 0);
    image.SetData(IMAGE_TYPE_RGB24, nullptr, 3);
    EXPECT_EQ(image.GetBuffer(), nullptr);
    image.SetData(IMAGE_TYPE_RGB24, "abc", 0);
    EXPECT_EQ(image.GetBuffer(), nullptr);
}

// Two requests give the same drawing object, each counted; drawing shows
// in the pixels read next (also through a clone).
TEST(ImageGraphicsTest, DrawingReachesThePixels)
{
    uint8_t px[6] = {0, 0, 0, 0, 0, 0};
    KwImage* image = new KwImage(IMAGE_TYPE_RGB24, px, 6, 0, 0, 2, 1, 0);
    image->AddRef();
    IKwGraphics* g1 = image->GetGraphics();
    IKwGraphics* g2 = image->GetGraphics();
    ASSERT_NE(g1, nullptr);
    EXPECT_EQ(g1, g2);
    EXPECT_EQ(g2->Release(), 2) << "image and first caller still hold it";
    g1->SetPixel(1, 0, KwColor(10, 20, 30));
    KwImage* copy = image->Clone();
    ASSERT_NE(copy, nullptr);
    KwBuffer* b = copy->GetBuffer();
    ASSERT_NE(b, nullptr);
    std::vector<uint8_t> want = {0, 0, 0, 10, 20, 30};
    EXPECT_EQ(Bytes(b), want);
    b->Release();
    KwBuffer* region = image->GetRegion(1, 0, 2, 1);
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(Bytes(region), std::vector<uint8_t>({10, 20, 30}));
    region->Release();
    copy->Release();
    g1->Release();
    EXPECT_EQ(image->Release(), 0);
}

} // namespace
