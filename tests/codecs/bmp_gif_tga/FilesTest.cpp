// BMP, TGA and GIF files written by ImageMagick and netpbm, decoded by our
// decoders and compared with the tools' own decode of the same file.
#include "codecs/bmp/KwBMPDecoder.h"
#include "codecs/gif/KwGIFDecoder.h"
#include "codecs/tga/KwTGADecoder.h"
#include "foundation/KwParam.h"

#include "RefImage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

using namespace KwSDK;

namespace {

std::string Prop(KwParam& p, const char* key)
{
    return p.GetString(key, "").data;
}

// Compares a B,G,R or B,G,R,A image with a reference; `mask` keeps the bits
// that the format stores (a 5-bit channel widened by shifting differs from
// the tools' widening in its low bits only).
struct Rect {
    int x, y, w, h;
    // The right and bottom edges are outside: with x 2 and w 3 the columns 2, 3 and 4 belong to
    // it, and 5 does not. Neighbouring rectangles therefore share no pixel.
    bool Contains(int px, int py) const { return px >= x && py >= y && px < x + w && py < y + h; }
};

// `covered`, when given, lists the frames laid on a GIF canvas so far: a
// pixel none of them reached must stay transparent (the background colour
// plays no part), where ImageMagick shows the background colour instead.
void ExpectPixels(KwImage* image, const RefImage& ref, int refX, int refY, const unsigned char mask[3],
                  bool compareAlpha, const std::string& what, const std::vector<Rect>* covered = nullptr)
{
    // A failed ASSERT leaves this helper only and the calling test runs on, so callers that use
    // the image afterwards check it for null themselves.
    ASSERT_NE(image, nullptr) << what;
    const int w = image->GetWidth(), h = image->GetHeight();
    const int bpp = image->GetType() == IMAGE_TYPE_BGRA32 ? 4 : 3;
    KwBuffer* px = image->GetBuffer();
    ASSERT_NE(px, nullptr) << what;
    // Requires rows without padding, which the offset below relies on. A 5 x 2 image of 3 bytes a
    // pixel has 30 bytes, and its pixel (1,1) starts at (1 * 5 + 1) * 3 = 18.
    ASSERT_EQ(px->GetSize(), w * h * bpp) << what;
    // The image may be a part of the reference, placed at refX, refY. It has to lie inside, or At
    // would be asked for pixels beyond the edge.
    ASSERT_LE(refX + w, ref.width) << what;
    ASSERT_LE(refY + h, ref.height) << what;
    const unsigned char* p = static_cast<const unsigned char*>(px->GetData(0));
    // Both loops stop at five bad pixels, so a wholly wrong picture does not flood the log.
    int bad = 0;
    for (int y = 0; y < h && bad < 5; ++y) {
        for (int x = 0; x < w && bad < 5; ++x) {
            const unsigned char* ours = p + ((size_t)y * w + x) * bpp;
            const unsigned char* theirs = ref.At(refX + x, refY + y);
            // A side without an alpha channel counts as opaque, so 3-byte and 4-byte pixels can be
            // compared with one another.
            const int alpha = bpp == 4 ? ours[3] : 255;
            const int refAlpha = ref.channels == 4 ? theirs[3] : 255;
            bool same = true;
            // Without a list each pixel counts as reached. With one, the search ends at the first
            // frame that holds the pixel. The rectangles are in canvas coordinates and are tested
            // against x, y without refX, refY, so a list may be passed only for an image that
            // starts at the canvas origin.
            bool reached = !covered;
            for (size_t r = 0; covered && r < covered->size() && !reached; ++r)
                reached = (*covered)[r].Contains(x, y);
            if (!reached) {
                if (alpha != 0) {
                    ++bad;
                    ADD_FAILURE() << what << " pixel (" << x << "," << y << ") no frame reached has alpha " << alpha;
                }
                // The reference holds the background colour here, so comparing it would report a
                // false difference.
                continue;
            }
            if (compareAlpha && alpha != refAlpha)
                same = false;
            // Colours of transparent pixels are not defined by the formats.
            if (refAlpha != 0 || !compareAlpha) {
                // c runs over R, G, B as in the reference and the mask, while our bytes are B, G,
                // R; 2 - c turns the order round, so red (c = 0) is ours[2].
                for (int c = 0; c < 3; ++c)
                    if ((ours[2 - c] & mask[c]) != (theirs[c] & mask[c]))
                        same = false;
            }
            if (!same) {
                ++bad;
                ADD_FAILURE() << what << " pixel (" << x << "," << y << "): ours B,G,R,A "
                              << (int)ours[0] << "," << (int)ours[1] << "," << (int)ours[2] << "," << alpha
                              << " tools R,G,B,A " << (int)theirs[0] << "," << (int)theirs[1] << ","
                              << (int)theirs[2] << "," << refAlpha;
            }
        }
    }
    px->Release();
}

const unsigned char kAllBits[3] = {0xFF, 0xFF, 0xFF};
// Keeps the top five bits. The largest 5-bit value, 31, becomes 248 when shifted and 255 in a
// full-range widening; both give 248 under 0xF8.
const unsigned char k555[3] = {0xF8, 0xF8, 0xF8};
// Green has six stored bits, hence 0xFC in the middle: 63 shifted by two is 252, and 255 masked is
// 252 as well.
const unsigned char k565[3] = {0xF8, 0xFC, 0xF8};

} // namespace

// Each row names the variant it guards: header versions (palette behind a
// 108- or 124-byte header), palettes shorter than 2^bits, row order, masks.
TEST(BmpFiles, DecodeLikeTheTools)
{
    struct Case {
        const char* file;
        int type;
        // Expected IMAGE_ImageType as text. It goes with `type`: the BGR24 rows expect 1003 and
        // the BGRA32 rows 1004.
        const char* propertyType;
        // Describes the stored file, not the decoded image: palette files expect 1 although they
        // decode to three bytes a pixel, and the 32-bit files expect 3 because their fourth byte
        // is not counted.
        const char* components;
        const unsigned char* mask;
    } cases[] = {
        {"bmp1-v3.bmp", IMAGE_TYPE_BGR24, "1003", "1", kAllBits},
        {"bmp1-v4.bmp", IMAGE_TYPE_BGR24, "1003", "1", kAllBits},
        {"bmp4-v3.bmp", IMAGE_TYPE_BGR24, "1003", "1", kAllBits},
        {"bmp8-v3.bmp", IMAGE_TYPE_BGR24, "1003", "1", kAllBits},
        {"bmp8-v3-200colours.bmp", IMAGE_TYPE_BGR24, "1003", "1", kAllBits},
        {"bmp8-v3-topdown.bmp", IMAGE_TYPE_BGR24, "1003", "1", kAllBits},
        {"bmp8-v5.bmp", IMAGE_TYPE_BGR24, "1003", "1", kAllBits},
        {"bmp16-555-v5.bmp", IMAGE_TYPE_BGR24, "1003", "3", k555},
        {"bmp16-555-nomask.bmp", IMAGE_TYPE_BGR24, "1003", "3", k555},
        {"bmp16-565-v5.bmp", IMAGE_TYPE_BGR24, "1003", "3", k565},
        {"bmp24-v3.bmp", IMAGE_TYPE_BGR24, "1003", "3", kAllBits},
        {"bmp24-v3-topdown.bmp", IMAGE_TYPE_BGR24, "1003", "3", kAllBits},
        {"bmp24-v5.bmp", IMAGE_TYPE_BGR24, "1003", "3", kAllBits},
        {"bmp32-v5.bmp", IMAGE_TYPE_BGRA32, "1004", "3", kAllBits},
        {"bmp32-v5-topdown.bmp", IMAGE_TYPE_BGRA32, "1004", "3", kAllBits},
        {"bmp32-alpha-v5.bmp", IMAGE_TYPE_BGRA32, "1004", "3", kAllBits},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Cuts the four characters of ".bmp", so "bmp8-v5.bmp" is checked against
        // "bmp8-v5.ref.ppm".
        std::string base = std::string(c.file).substr(0, std::strlen(c.file) - 4);
        RefImage ref;
        ASSERT_TRUE(LoadRef(DataPath(base + ".ref.ppm"), &ref));
        KwBMPDecoder d;
        ASSERT_EQ(d.OpenFile(KwString(DataPath(c.file).c_str())), 1);
        KwParam props;
        // Asked before CreateImage, so the type and size must be known from opening the file
        // alone.
        ASSERT_EQ(d.GetProperties(&props), 1);
        EXPECT_EQ(Prop(props, "IMAGE_ImageType"), c.propertyType);
        EXPECT_EQ(Prop(props, "IMAGE_Width"), std::to_string(ref.width));
        EXPECT_EQ(Prop(props, "IMAGE_Height"), std::to_string(ref.height));
        EXPECT_EQ(Prop(props, "BMP_ComponeNumber"), c.components);
        KwImage* image = d.CreateImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetType(), c.type);
        // The stored fourth byte is never alpha: 32-bit images are opaque.
        ExpectPixels(image, ref, 0, 0, c.mask, false, c.file);
        // ExpectPixels was told to ignore alpha, so opacity is checked here, up to the first pixel
        // that fails.
        if (c.type == IMAGE_TYPE_BGRA32) {
            KwBuffer* px = image->GetBuffer();
            const unsigned char* p = static_cast<const unsigned char*>(px->GetData(0));
            for (int i = 0; i < ref.width * ref.height; ++i)
                if (p[i * 4 + 3] != 255) {
                    ADD_FAILURE() << "alpha " << (int)p[i * 4 + 3] << " at pixel " << i;
                    break;
                }
            px->Release();
        }
        // Raw output: the count first, then the same bytes.
        const int bytes = ref.width * ref.height * (c.type == IMAGE_TYPE_BGRA32 ? 4 : 3);
        // With a null target the call returns the byte count, which then sizes the buffer for the
        // second call.
        EXPECT_EQ(d.GetOutput(static_cast<void*>(nullptr)), bytes);
        std::vector<unsigned char> raw(bytes);
        EXPECT_EQ(d.GetOutput(static_cast<void*>(raw.data())), bytes);
        KwBuffer* px = image->GetBuffer();
        // Ties the two ways out of the decoder together: the raw copy must have the image buffer's
        // byte order and row order, again without padding.
        EXPECT_EQ(std::memcmp(raw.data(), px->GetData(0), bytes), 0);
        px->Release();
        image->Release();
    }
}

TEST(BmpFiles, ResolutionProperties)
{
    // ImageMagick writes 72 dots per inch as 2834 or 2835 pixels per metre.
    KwBMPDecoder d;
    ASSERT_EQ(d.OpenFile(KwString(DataPath("bmp24-v5.bmp").c_str())), 1);
    KwParam props;
    ASSERT_EQ(d.GetProperties(&props), 1);
    // The expected value is worked out from what the file stores because the product is cut to a
    // whole number: 2835 * 0.0254 = 72.009 gives 72, but 2834 * 0.0254 = 71.98 gives 71. A fixed
    // 72 would fail for the second.
    const int perMetre = std::atoi(Prop(props, "BMP_XPerMeter").c_str());
    EXPECT_EQ(std::atoi(Prop(props, "BMP_XPerInch").c_str()), (int)(perMetre * 0.0254));
    EXPECT_EQ(d.GetXPerMeter(), perMetre);
}

TEST(TgaFiles, DecodeLikeTheTools)
{
    struct Case {
        const char* file;
        int type;
        const char* alphaBits;
    } cases[] = {
        {"tga24-raw-bottom.tga", IMAGE_TYPE_BGR24, "0"},
        {"tga24-raw-top.tga", IMAGE_TYPE_BGR24, "0"},
        {"tga24-rle-bottom.tga", IMAGE_TYPE_BGR24, "0"},
        {"tga24-rle-top.tga", IMAGE_TYPE_BGR24, "0"},
        {"tga24-rle-pamtotga.tga", IMAGE_TYPE_BGR24, "0"},
        {"tga32-raw-bottom.tga", IMAGE_TYPE_BGRA32, "8"},
        {"tga32-rle-bottom.tga", IMAGE_TYPE_BGRA32, "8"},
        {"tga32-rle-top.tga", IMAGE_TYPE_BGRA32, "8"},
        {"tga8-cmap-raw.tga", IMAGE_TYPE_BGR24, "0"},
        {"tga8-cmap-raw-pamtotga.tga", IMAGE_TYPE_BGR24, "0"},
        {"tga8-cmap-rle-pamtotga.tga", IMAGE_TYPE_BGR24, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string base = std::string(c.file).substr(0, std::strlen(c.file) - 4);
        // Decides both the reference and the comparison. A PPM has no alpha channel, so the 32-bit
        // files are checked against a PAM, and unlike the BMP test their alpha is compared too.
        const bool alpha = c.type == IMAGE_TYPE_BGRA32;
        RefImage ref;
        ASSERT_TRUE(LoadRef(DataPath(base + (alpha ? ".ref.pam" : ".ref.ppm")), &ref));
        KwTGADecoder d;
        ASSERT_EQ(d.OpenFile(KwString(DataPath(c.file).c_str())), 1);
        KwParam props;
        ASSERT_EQ(d.GetProperties(&props), 1);
        EXPECT_EQ(Prop(props, "IMAGE_ImageType"), std::to_string(c.type));
        EXPECT_EQ(Prop(props, "IMAGE_Width"), std::to_string(ref.width));
        EXPECT_EQ(Prop(props, "IMAGE_Height"), std::to_string(ref.height));
        EXPECT_EQ(Prop(props, "TGA_AlphaBits"), "0");   // nothing decoded yet
        KwImage* image = d.CreateImage();
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetType(), c.type);
        ExpectPixels(image, ref, 0, 0, kAllBits, alpha, c.file);
        // Read again into the same props: the alpha bits are expected to change from "0" to the
        // real depth once CreateImage has decoded the file, so this call must stay after it.
        ASSERT_EQ(d.GetProperties(&props), 1);
        EXPECT_EQ(Prop(props, "TGA_AlphaBits"), c.alphaBits);
        image->Release();
    }
}

namespace {

// One frame as the tools list it: the size of the whole canvas, then the frame's own size, its
// offset on the canvas and its delay in hundredths of a second.
struct FrameInfo {
    int pageW, pageH, w, h, x, y, delay;
};

std::vector<FrameInfo> ReadFrames(const std::string& name)
{
    std::vector<FrameInfo> frames;
    std::vector<unsigned char> text = ReadBytes(DataPath(name));
    std::istringstream in(std::string(text.begin(), text.end()));
    FrameInfo f;
    char sx, sy;
    // The sign of an offset is read as a character of its own. A row "100 80 20 10 +5 -3 7" gives
    // a 20 x 10 frame at x 5, y -3 on a 100 x 80 canvas with delay 7. Reading stops at the end or
    // at the first row that does not fit, so an unreadable list comes back short or empty.
    while (in >> f.pageW >> f.pageH >> f.w >> f.h >> sx >> f.x >> sy >> f.y >> f.delay) {
        if (sx == '-') f.x = -f.x;
        if (sy == '-') f.y = -f.y;
        frames.push_back(f);
    }
    return frames;
}

} // namespace

// Frames after the first are the picture so far on a canvas of the screen's
// size; a pixel that a later frame covers with an opaque pixel is opaque.
TEST(GifFiles, FramesEqualTheToolsCoalescedFrames)
{
    const char* files[] = {
        "gif87-single", "gif89-single", "gif89-interlaced", "gif89-transparent",
        "gif-anim-full", "gif-anim-optimised", "gif-anim-smallfirst", "gif-anim-transparent",
    };
    for (const char* name : files) {
        SCOPED_TRACE(name);
        std::vector<FrameInfo> info = ReadFrames(std::string(name) + ".frames.txt");
        // An empty list must end the test here, because info[0] is used below without another
        // check.
        ASSERT_FALSE(info.empty());
        KwGIFDecoder d;
        ASSERT_EQ(d.OpenFile(KwString(DataPath(std::string(name) + ".gif").c_str())), 1);
        KwParam props;
        ASSERT_EQ(d.GetProperties(&props), 1);
        // The property says 1003, the 3-byte type, although the frames themselves are expected as
        // BGRA32 further down.
        EXPECT_EQ(Prop(props, "IMAGE_ImageType"), "1003");
        EXPECT_EQ(Prop(props, "IMAGE_Width"), std::to_string(info[0].pageW));
        EXPECT_EQ(Prop(props, "IMAGE_Height"), std::to_string(info[0].pageH));

        KwImageGroup* group = d.CreateImageGroup();
        ASSERT_NE(group, nullptr);
        // Has to be an ASSERT: the loop runs to the group's count and indexes info with it.
        ASSERT_EQ(group->GetCount(), (int)info.size());
        EXPECT_EQ(group->GetWidth(), info[0].pageW);
        EXPECT_EQ(group->GetHeight(), info[0].pageH);
        int rawBytes = 0;
        std::vector<Rect> covered;
        for (int i = 0; i < group->GetCount(); ++i) {
            // Added before the comparison, so that the current frame's own area counts as reached.
            covered.push_back(Rect{info[i].x, info[i].y, info[i].w, info[i].h});
            SCOPED_TRACE(i);
            RefImage ref;
            ASSERT_TRUE(LoadRef(DataPath(std::string(name) + "-" + std::to_string(i) + ".ref.pam"), &ref));
            KwImage* frame = group->GetAt(i);
            ASSERT_NE(frame, nullptr);
            EXPECT_EQ(frame->GetType(), IMAGE_TYPE_BGRA32);
            // GIF stores delays in hundredths of a second and the image holds milliseconds: 7
            // becomes 70.
            EXPECT_EQ(frame->GetDelay(), info[i].delay * 10);
            // The first frame is the frame itself; later ones the whole screen.
            const FrameInfo expect = i == 0 ? info[0] : FrameInfo{0, 0, info[i].pageW, info[i].pageH, 0, 0, 0};
            EXPECT_EQ(frame->GetWidth(), expect.w);
            EXPECT_EQ(frame->GetHeight(), expect.h);
            EXPECT_EQ(frame->GetX(), expect.x);
            EXPECT_EQ(frame->GetY(), expect.y);
            // The references are canvas-sized. The first frame is compared at its own offset and
            // needs no list, since it covers itself entirely; later frames start at 0, 0 and bring
            // the rectangles gathered so far.
            ExpectPixels(frame, ref, expect.x, expect.y, kAllBits, true, name, i ? &covered : nullptr);
            // Raw output is expected to hold the frames one after another at four bytes a pixel. A
            // 20 x 10 first frame and one later frame on a 100 x 80 canvas make 800 + 32000 =
            // 32800 bytes.
            rawBytes += frame->GetWidth() * frame->GetHeight() * 4;
            frame->Release();
        }
        // GetOutput also takes a KwObject pointer, so the cast says which overload the null is
        // meant for.
        EXPECT_EQ(d.GetOutput(static_cast<void*>(nullptr)), rawBytes);
        // A second request shares the decoded frames.
        KwImageGroup* again = d.CreateImageGroup();
        // The same pointer is expected, yet each request hands out a reference of its own, so both
        // are released.
        EXPECT_EQ(again, group);
        again->Release();
        group->Release();
    }
}

TEST(GifFiles, GroupTargetTakesTheFrames)
{
    KwGIFDecoder d;
    ASSERT_EQ(d.OpenFile(KwString(DataPath("gif-anim-full.gif").c_str())), 1);
    KwImageGroup* target = new KwImageGroup();
    target->AddRef();
    KwImage* stale = new KwImage();   // a frame left from elsewhere must go
    target->Add(stale);
    EXPECT_EQ(d.GetOutput(static_cast<KwObject*>(target)), 1);
    // Three is the file's own frame count; four would mean that the stale frame was still there.
    EXPECT_EQ(target->GetCount(), 3);
    // A single image is not a group, so the decoder must refuse it with 0.
    KwImage image;
    EXPECT_EQ(d.GetOutput(static_cast<KwObject*>(&image)), 0);
    KwImageGroup* cached = d.CreateImageGroup();
    // The decoder adopts the caller's group as its cached one, so a later request returns this
    // very object and not a copy.
    EXPECT_EQ(cached, target);
    if (cached)
        cached->Release();
    target->Release();
}
