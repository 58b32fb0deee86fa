// Real pictures made by ImageMagick and netpbm, composited, cut and converted
// by the library, and compared with what ImageMagick computes for the same
// operation.
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "TypeLayouts.h"
#include "foundation/KwPixels.h"

using namespace KwSDK;
using namespace images_test;

namespace {

// A decoded test picture: 8-bit samples, R, G, B (and A) per pixel.
struct Picture {
    int width = 0, height = 0, channels = 0;
    std::vector<uint8_t> samples;
};

std::string DataPath(const char* name)
{
    const char* dir = getenv("KW_TESTDATA");
    return std::string(dir ? dir : ".") + "\\images\\" + name;
}

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return bytes;
    uint8_t chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.insert(bytes.end(), chunk, chunk + n);
    fclose(f);
    return bytes;
}

// The tiny reader the tests need: binary PGM, PPM and PAM with a maximum of
// 255 and no comments, as ImageMagick and netpbm write them.
bool ReadNetpbm(const char* name, Picture* pic)
{
    std::vector<uint8_t> f = ReadFile(DataPath(name));
    size_t pos = 0;
    auto token = [&]() {
        while (pos < f.size() && isspace(f[pos]))
            ++pos;
        std::string t;
        while (pos < f.size() && !isspace(f[pos]))
            t += static_cast<char>(f[pos++]);
        return t;
    };
    std::string magic = token();
    int maxval = 0;
    if (magic == "P5" || magic == "P6") {
        pic->width = atoi(token().c_str());
        pic->height = atoi(token().c_str());
        maxval = atoi(token().c_str());
        pic->channels = magic == "P5" ? 1 : 3;
        ++pos; // the one whitespace byte before the samples
    } else if (magic == "P7") {
        for (std::string t = token(); t != "ENDHDR" && !t.empty(); t = token()) {
            if (t == "WIDTH")
                pic->width = atoi(token().c_str());
            else if (t == "HEIGHT")
                pic->height = atoi(token().c_str());
            else if (t == "DEPTH")
                pic->channels = atoi(token().c_str());
            else if (t == "MAXVAL")
                maxval = atoi(token().c_str());
        }
        ++pos;
    } else {
        return false;
    }
    const size_t n = static_cast<size_t>(pic->width) * pic->height * pic->channels;
    if (maxval != 255 || pic->width <= 0 || pic->height <= 0 || f.size() < pos + n)
        return false;
    pic->samples.assign(f.begin() + pos, f.begin() + pos + n);
    if (pic->channels == 1) {
        std::vector<uint8_t> rgb;
        for (uint8_t v : pic->samples)
            rgb.insert(rgb.end(), 3, v);
        pic->samples.swap(rgb);
        pic->channels = 3;
    }
    return true;
}

// The 16-bit rows of an uncompressed bitmap, top row first, unpadded.
bool ReadBmp16(const char* name, int* width, int* height, std::vector<uint8_t>* rows)
{
    std::vector<uint8_t> f = ReadFile(DataPath(name));
    if (f.size() < 54 || f[0] != 'B' || f[1] != 'M')
        return false;
    auto u32 = [&](size_t at) { return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | f[at + 3] << 24; };
    const size_t offset = u32(10);
    *width = static_cast<int>(u32(18));
    *height = static_cast<int>(u32(22)); // positive: stored bottom row first
    if ((f[28] | f[29] << 8) != 16 || *width <= 0 || *height <= 0)
        return false;
    const size_t stride = (static_cast<size_t>(*width) * 2 + 3) & ~size_t(3);
    if (f.size() < offset + stride * *height)
        return false;
    rows->clear();
    for (int r = *height - 1; r >= 0; --r)
        rows->insert(rows->end(), f.begin() + offset + r * stride,
                     f.begin() + offset + r * stride + *width * 2);
    return true;
}

// The picture in one of the four compositing types; pixels without alpha in
// the picture get 255.
KwImage* ToImage(const Picture& pic, const TypeLayout& l)
{
    std::vector<uint8_t> px(static_cast<size_t>(pic.width) * pic.height * l.bytes);
    for (int i = 0; i < pic.width * pic.height; ++i) {
        const uint8_t* s = &pic.samples[i * pic.channels];
        uint8_t* d = &px[i * l.bytes];
        d[l.r] = s[0];
        d[l.g] = s[1];
        d[l.b] = s[2];
        if (l.a >= 0)
            d[l.a] = pic.channels == 4 ? s[3] : 255;
    }
    KwImage* image = new KwImage(l.type, px.data(), static_cast<int>(px.size()), 0, 0,
                                 pic.width, pic.height, 0);
    image->AddRef();
    return image;
}

// Compares the colour channels of image with the picture. ImageMagick rounds
// its floating-point blend, the library floors each of the two terms: the
// library's channel is never above ImageMagick's and at most `below` under it.
void ExpectMatches(KwImage* image, const TypeLayout& l, const Picture& want, int below,
                   const std::string& what)
{
    ASSERT_NE(image, nullptr) << what;
    ASSERT_EQ(image->GetWidth(), want.width) << what;
    ASSERT_EQ(image->GetHeight(), want.height) << what;
    KwBuffer* b = image->GetBuffer();
    ASSERT_NE(b, nullptr) << what;
    const uint8_t* p = static_cast<const uint8_t*>(b->GetData(0));
    int bad = 0;
    for (int i = 0; i < want.width * want.height && bad < 5; ++i) {
        const int got[3] = {p[i * l.bytes + l.r], p[i * l.bytes + l.g], p[i * l.bytes + l.b]};
        for (int k = 0; k < 3; ++k) {
            const int diff = want.samples[i * want.channels + k] - got[k];
            if (diff < 0 || diff > below) {
                ++bad;
                ADD_FAILURE() << what << ": pixel (" << i % want.width << ", " << i / want.width
                              << ") channel " << k << " is " << got[k] << ", ImageMagick has "
                              << int(want.samples[i * want.channels + k]);
            }
        }
    }
    b->Release();
}

// Composites source over base at (x, y) for every destination type and every
// source type with alpha (or, withAlpha false, without), each compared with
// want; what leads the failure messages.
void ExpectEveryPairMatches(const Picture& base, const Picture& source, bool withAlpha, int x,
                            int y, const Picture& want, int below, const std::string& what)
{
    for (const TypeLayout& dl : kLayouts) {
        for (const TypeLayout& sl : kLayouts) {
            if ((sl.a >= 0) != withAlpha)
                continue;
            KwImage* b = ToImage(base, dl);
            KwImage* s = ToImage(source, sl);
            KwImage* out = CompositeImage(0, 0, b, s, x, y);
            ExpectMatches(out, dl, want, below,
                          what + "dst " + std::to_string(dl.type) + " src " + std::to_string(sl.type));
            if (out)
                out->Release();
            b->Release();
            s->Release();
        }
    }
}

class RealImagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ReadNetpbm("base.ppm", &base)) << DataPath("base.ppm");
        ASSERT_TRUE(ReadNetpbm("overlay.pam", &overlay));
        ASSERT_EQ(overlay.channels, 4);
        ASSERT_TRUE(ReadNetpbm("ramp.ppm", &ramp));
    }
    Picture base, overlay, ramp;
};

struct OverCase {
    const char* expected;
    int x, y;
};

// Every destination type under both alpha types, placed inside and across
// the top-left edges.
TEST_F(RealImagesTest, AlphaOverlayMatchesImageMagick)
{
    const OverCase cases[] = {{"over_alpha.ppm", 10, 5}, {"over_alpha_neg.ppm", -7, -4}};
    for (const OverCase& c : cases) {
        Picture want;
        ASSERT_TRUE(ReadNetpbm(c.expected, &want));
        ExpectEveryPairMatches(base, overlay, true, c.x, c.y, want, 2,
                               std::string(c.expected) + " ");
    }
}

// Opaque sources are copied exactly, cut at the right and bottom edges.
TEST_F(RealImagesTest, OpaqueOverlayMatchesImageMagickExactly)
{
    Picture want;
    ASSERT_TRUE(ReadNetpbm("over_opaque.ppm", &want));
    ExpectEveryPairMatches(base, ramp, false, 50, 40, want, 0, "");
}

TEST_F(RealImagesTest, CheckerboardMatchesImageMagick)
{
    Picture checker, checkerOver;
    ASSERT_TRUE(ReadNetpbm("checker.ppm", &checker));
    ASSERT_TRUE(ReadNetpbm("checker_over.ppm", &checkerOver));
    const TypeLayout& rgb = kLayouts[0];
    for (const TypeLayout& sl : kLayouts) {
        if (sl.a < 0)
            continue;
        KwImage* s = ToImage(overlay, sl);
        KwImage* out = CompositeImage(checker.width, checker.height, nullptr, s, 3, 2);
        ExpectMatches(out, rgb, checkerOver, 2, "over the checkerboard, src " + std::to_string(sl.type));
        if (out)
            out->Release();
        // Placed wholly outside, the backdrop alone remains.
        out = CompositeImage(checker.width, checker.height, nullptr, s, checker.width + 1, 0);
        ExpectMatches(out, rgb, checker, 0, "bare checkerboard");
        if (out)
            out->Release();
        s->Release();
    }
}

TEST_F(RealImagesTest, RegionMatchesImageMagickCrop)
{
    Picture want;
    ASSERT_TRUE(ReadNetpbm("crop.ppm", &want));
    for (const TypeLayout& l : kLayouts) {
        KwImage* image = ToImage(base, l);
        KwBuffer* region = image->GetRegion(5, 3, 25, 13);
        ASSERT_NE(region, nullptr);
        KwImage cut(l.type, region, 0, 0, 20, 10, 0);
        ExpectMatches(&cut, l, want, 0, "crop of type " + std::to_string(l.type));
        region->Release();
        image->Release();
    }
}

TEST_F(RealImagesTest, ChannelSwapMatchesImageMagick)
{
    Picture want;
    ASSERT_TRUE(ReadNetpbm("swapped.ppm", &want));
    std::vector<uint8_t> out(base.samples.size());
    for (int r = 0; r < base.height; ++r)
        SwapRGB24(&out[r * base.width * 3], &base.samples[r * base.width * 3], base.width);
    EXPECT_EQ(out, want.samples);
}

// ImageMagick's 16-bit bitmaps, unpacked by the library, against
// ImageMagick's own reading of them: the library leaves the low bits 0,
// ImageMagick scales up, so the library's value is ImageMagick's with its
// low bits cleared.
TEST_F(RealImagesTest, SixteenBitRowsMatchImageMagick)
{
    struct Case {
        const char* bmp;
        const char* reading;
        bool is565;
    } cases[] = {{"base565.bmp", "base565.ppm", true}, {"base555.bmp", "base555.ppm", false}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        std::vector<uint8_t> words;
        ASSERT_TRUE(ReadBmp16(c.bmp, &w, &h, &words)) << c.bmp;
        Picture want;
        ASSERT_TRUE(ReadNetpbm(c.reading, &want));
        ASSERT_EQ(w, want.width);
        std::vector<uint8_t> bgr(static_cast<size_t>(w) * h * 3), bgra(static_cast<size_t>(w) * h * 4);
        if (c.is565) {
            ConvertRGB565ToBGR24(bgr.data(), words.data(), w * h);
            ConvertRGB565ToBGRA32(bgra.data(), words.data(), w * h);
        } else {
            ConvertRGB555ToBGR24(bgr.data(), words.data(), w * h);
            ConvertRGB555ToBGRA32(bgra.data(), words.data(), w * h);
        }
        const int greenMask = c.is565 ? 0xFC : 0xF8;
        int bad = 0;
        for (int i = 0; i < w * h && bad < 5; ++i) {
            const uint8_t* m = &want.samples[i * 3];
            const int wantBgr[3] = {m[2] & 0xF8, m[1] & greenMask, m[0] & 0xF8};
            for (int k = 0; k < 3; ++k) {
                if (bgr[i * 3 + k] != wantBgr[k] || bgra[i * 4 + k] != wantBgr[k]) {
                    ++bad;
                    ADD_FAILURE() << c.bmp << " pixel " << i << " byte " << k << ": "
                                  << int(bgr[i * 3 + k]) << "/" << int(bgra[i * 4 + k])
                                  << " want " << wantBgr[k];
                }
            }
            if (bgra[i * 4 + 3] != 255 && ++bad)
                ADD_FAILURE() << c.bmp << " pixel " << i << ": alpha " << int(bgra[i * 4 + 3]);
        }
    }
}

} // namespace
