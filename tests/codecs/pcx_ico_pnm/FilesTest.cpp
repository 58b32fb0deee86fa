// PCX, ICO/CUR, PNM, PGX and Sun raster decoders on files made by Debian's
// tools (make-data.sh), compared with the tools' own decodes; then
// every decoder on mutated and truncated copies of those files.
#include "KwTestMemory.h"
#include "codecs/ico/KwICODecoder.h"
#include "codecs/pcx/KwPCXDecoder.h"
#include "codecs/pnm/KwPNMDecoder.h"
#include "foundation/KwBuffer.h"
#include "foundation/KwImage.h"
#include "foundation/KwParam.h"

#include "RasterTestData.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace KwSDK;
using namespace rastertest;

namespace {

// The values start at 0, which leaves -1 free for FuzzSet to mean the icon decoder. That one
// yields an image group, not a single image, so it is driven by its own code.
enum Kind { PCX, PNM, PGX, RAS };

// Makes a fresh decoder that the caller owns; both callers put it straight into a unique_ptr.
KwPixelDecoder* NewDecoder(Kind kind)
{
    switch (kind) {
    case PCX: return new KwPCXDecoder();
    case PNM: return new KwPNMDecoder();
    case PGX: return new KwPGXDecoder();
    case RAS: return new KwRASDecoder();
    }
    return nullptr;
}

// How a decoded pixel relates to the reference's samples.
enum Compare {
    SAME_RGB,        // 1003 against a PPM
    SAME_GREY,       // 1011 against a PGM
    BILEVEL_OF_GREY, // 1028: 1 where the PGM has 255, 0 where it has 0
    GREY_AS_RGB,     // 1003 with R = G = B against a PGM
    NO_IMAGE         // opens, but CreateImage gives nothing
};

// One file and what its decode must give. A NO_IMAGE row has a null reference and an unused type,
// as the test leaves that row before reading either.
struct FileCase {
    const char* file;
    Kind kind;
    int type;
    const char* reference;
    Compare compare;
};

// Rows that share a reference hold the same picture in different encodings: raw, plain and 16-bit
// PPM must all come out as base.ppm, and the 8-bit and 12-bit PGX files both as gray.pgm, exactly.
const FileCase kFiles[] = {
    {"pcx24-netpbm.pcx", PCX, IMAGE_TYPE_RGB24, "pcx24-netpbm.ref.ppm", SAME_RGB},
    {"pcx8-netpbm.pcx", PCX, IMAGE_TYPE_RGB24, "pcx8-netpbm.ref.ppm", SAME_RGB},
    {"pcx24-magick.pcx", PCX, IMAGE_TYPE_RGB24, "pcx24-magick.ref.ppm", SAME_RGB},
    {"pcx8-magick.pcx", PCX, IMAGE_TYPE_RGB24, "pcx8-magick.ref.ppm", SAME_RGB},
    {"pcx1-netpbm.pcx", PCX, 0, nullptr, NO_IMAGE},
    {"ppm-raw.ppm", PNM, IMAGE_TYPE_RGB24, "base.ppm", SAME_RGB},
    {"ppm-plain.ppm", PNM, IMAGE_TYPE_RGB24, "base.ppm", SAME_RGB},
    {"ppm-16bit.ppm", PNM, IMAGE_TYPE_RGB24, "base.ppm", SAME_RGB},
    {"pgm-raw.pgm", PNM, IMAGE_TYPE_GRAY8, "gray.pgm", SAME_GREY},
    {"pgm-plain.pgm", PNM, IMAGE_TYPE_GRAY8, "gray.pgm", SAME_GREY},
    {"pgm-16bit.pgm", PNM, IMAGE_TYPE_GRAY8, "gray.pgm", SAME_GREY},
    {"pbm-raw.pbm", PNM, IMAGE_TYPE_BILEVEL8, "pbm.ref.pgm", BILEVEL_OF_GREY},
    {"pbm-plain.pbm", PNM, IMAGE_TYPE_BILEVEL8, "pbm.ref.pgm", BILEVEL_OF_GREY},
    {"pgx8-opj.pgx", PGX, IMAGE_TYPE_RGB24, "gray.pgm", GREY_AS_RGB},
    {"pgx12-opj.pgx", PGX, IMAGE_TYPE_RGB24, "gray.pgm", GREY_AS_RGB},
    {"ras24-standard.ras", RAS, IMAGE_TYPE_RGB24, "ras24-standard.ref.ppm", SAME_RGB},
    {"ras24-magick.ras", RAS, IMAGE_TYPE_RGB24, "ras24-magick.ref.ppm", SAME_RGB},
    {"ras32-magick.ras", RAS, IMAGE_TYPE_RGB24, "ras32-magick.ref.ppm", SAME_RGB},
    {"ras24-rle.ras", RAS, IMAGE_TYPE_RGB24, "ras24-rle.ref.ppm", SAME_RGB},
};

// Colour-mapped Sun raster files are not three components: refused.
const char* const kRefusedRasters[] = {"ras8-mapped.ras", "ras8-rle.ras"};

// Mismatched pixels are reported and the loop goes on, but a failed ASSERT returns from the whole
// test, so later rows and the refused rasters are then not tried.
TEST(RasterFiles, DecodeLikeTheToolsThatMadeThem)
{
    for (size_t i = 0; i < sizeof kFiles / sizeof kFiles[0]; ++i) {
        const FileCase& c = kFiles[i];
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + ": " + c.file);
        std::unique_ptr<KwPixelDecoder> d(NewDecoder(c.kind));
        ASSERT_EQ(1, d->OpenFile(KwString(RasterPath(c.file).c_str())));
        KwParam props;
        ASSERT_EQ(1, d->GetProperties(&props));
        // The property is 1003 even for grey and bilevel rows; the type of the pixels really
        // delivered is checked on the image further down.
        EXPECT_EQ("1003", Property(props, "IMAGE_ImageType"));
        KwImage* image = d->CreateImage();
        // The open and the properties must succeed even here; only the image is missing. The
        // continue also keeps the null reference from being used.
        if (c.compare == NO_IMAGE) {
            EXPECT_EQ(nullptr, image);
            continue;
        }
        ASSERT_NE(nullptr, image);
        RefImage ref;
        ASSERT_TRUE(LoadRef(RasterPath(c.reference), &ref, true));
        EXPECT_EQ(c.type, image->GetType());
        ASSERT_EQ(ref.width, image->GetWidth());
        ASSERT_EQ(ref.height, image->GetHeight());
        EXPECT_EQ(std::to_string(ref.width), Property(props, "IMAGE_Width"));
        KwBuffer* buf = image->GetBuffer();
        // A bilevel pixel takes a whole byte, like a grey one; it is not packed eight to a byte.
        const int bpp = c.type == IMAGE_TYPE_RGB24 ? 3 : 1;
        // The exact size proves that rows carry no padding, which the offset below relies on. It
        // is an ASSERT because the loop would read past the end of a smaller buffer.
        ASSERT_EQ(ref.width * ref.height * bpp, buf->GetSize());
        const unsigned char* px = static_cast<const unsigned char*>(buf->GetData(0));
        // Both loops stop at five bad pixels, so a wholly wrong decode does not flood the log.
        int bad = 0;
        for (int y = 0; y < ref.height && bad < 5; ++y) {
            for (int x = 0; x < ref.width && bad < 5; ++x) {
                const unsigned char* r = ref.At(x, y);
                // For width 32 and three bytes a pixel, pixel (3, 2) lies at (2 * 32 + 3) * 3 =
                // 201. The cast makes the whole product size_t.
                const unsigned char* p = px + ((size_t)y * ref.width + x) * bpp;
                bool same = true;
                switch (c.compare) {
                case SAME_RGB: same = p[0] == r[0] && p[1] == r[1] && p[2] == r[2]; break;
                case SAME_GREY: same = p[0] == r[0]; break;
                // Only a reference sample of exactly 255 expects 1; any other value expects 0.
                case BILEVEL_OF_GREY: same = p[0] == (r[0] == 255 ? 1 : 0); break;
                case GREY_AS_RGB: same = p[0] == r[0] && p[1] == r[0] && p[2] == r[0]; break;
                case NO_IMAGE: break;
                }
                if (!same) {
                    ++bad;
                    ADD_FAILURE() << "pixel (" << x << ", " << y << "): got " << (int)p[0]
                                  << " ref " << (int)r[0];
                }
            }
        }
        // GetBuffer handed out its own reference, so buffer and image are each released, and only
        // after the last read through px.
        buf->Release();
        image->Release();
    }
    for (const char* file : kRefusedRasters) {
        KwRASDecoder d;
        EXPECT_EQ(0, d.OpenFile(KwString(RasterPath(file).c_str()))) << file;
    }
}

// Width and height here are checked against the decoder's properties; the size of each frame is
// checked against its own reference picture.
struct IconCase {
    const char* file;
    int frames;
    int width, height;          // the directory maxima
    const char* refStem;
    int firstRef;               // reference index of frame 0
};

const IconCase kIcons[] = {
    // 4-bit 32, 1-bit 16, 32-bit 24 and 8-bit 32 entries
    {"depths.ico", 4, 32, 32, "depths", 0},
    {"alpha.ico", 3, 48, 48, "alpha", 0},
    // a PNG-compressed 256 entry (left out) before a bitmap entry
    {"png256.ico", 1, 32, 32, "png256", 1},
    {"pointer.cur", 1, 32, 32, "pointer", 0},
};

TEST(RasterFiles, IconFramesMatchTheToolsFrames)
{
    for (size_t i = 0; i < sizeof kIcons / sizeof kIcons[0]; ++i) {
        const IconCase& c = kIcons[i];
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + ": " + c.file);
        KwICODecoder d;
        ASSERT_EQ(1, d.OpenFile(KwString(RasterPath(c.file).c_str())));
        KwParam props;
        ASSERT_EQ(1, d.GetProperties(&props));
        // For png256.ico this expects 32, not 256: a 256-pixel entry has 0 in its directory byte
        // and adds nothing to the maximum.
        EXPECT_EQ(std::to_string(c.width), Property(props, "IMAGE_Width"));
        EXPECT_EQ(std::to_string(c.height), Property(props, "IMAGE_Height"));
        KwImageGroup* g = d.CreateImageGroup();
        ASSERT_NE(nullptr, g);
        // The count must match before the loop, which uses each GetAt result without a null check.
        ASSERT_EQ(c.frames, g->GetCount());
        for (int f = 0; f < c.frames; ++f) {
            RefImage ref;
            // Skipped entries keep their number among the references: frame 0 of png256.ico is
            // compared with png256.1.ref.pam.
            const std::string name = std::string(c.refStem) + "." + std::to_string(c.firstRef + f) + ".ref.pam";
            ASSERT_TRUE(LoadRef(RasterPath(name), &ref, true)) << name;
            KwImage* frame = g->GetAt(f);
            EXPECT_EQ(IMAGE_TYPE_BGRA32, frame->GetType());
            ASSERT_EQ(ref.width, frame->GetWidth()) << name;
            ASSERT_EQ(ref.height, frame->GetHeight()) << name;
            KwBuffer* buf = frame->GetBuffer();
            const unsigned char* px = static_cast<const unsigned char*>(buf->GetData(0));
            int bad = 0;
            for (int y = 0; y < ref.height && bad < 5; ++y) {
                for (int x = 0; x < ref.width && bad < 5; ++x) {
                    const unsigned char* r = ref.At(x, y);
                    const unsigned char* p = px + ((size_t)y * ref.width + x) * 4;
                    // The frame holds B, G, R, A and the reference R, G, B, A, so indices 0 and 2
                    // cross over. Colour is compared even where alpha is 0.
                    if (p[2] != r[0] || p[1] != r[1] || p[0] != r[2] || p[3] != r[3]) {
                        ++bad;
                        ADD_FAILURE() << name << " pixel (" << x << ", " << y << "): got B,G,R,A "
                                      << (int)p[0] << "," << (int)p[1] << "," << (int)p[2] << ","
                                      << (int)p[3] << " ref R,G,B,A " << (int)r[0] << "," << (int)r[1]
                                      << "," << (int)r[2] << "," << (int)r[3];
                    }
                }
            }
            buf->Release();
            frame->Release();
        }
        g->Release();
    }
}

// ---------------------------------------------------------------- robustness

// xorshift32 with a fixed seed: the same copies on every run.
class Random {
public:
    // The seed must not be 0: xorshift maps 0 to 0, and every draw would then be 0.
    explicit Random(uint32_t seed) : state(seed) {}
    // The three steps must keep their order and shifts to give the same sequence. From state 1
    // they give 8193, 8193 and then 270369.
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // Gives 0 to n - 1. For n = 0 it returns 0 and leaves the state as it was.
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }

private:
    uint32_t state;
};

// Changes a copy in one of five ways: flips (0), a cut (1), a patched field (2), a replaced number
// (3), or flips and then a cut (4). The number of draws varies with the kind, so a change in one
// branch alters the copies that follow.
Bytes Mutate(const Bytes& original, Random& rnd)
{
    Bytes b = original;
    const uint32_t kind = rnd.Below(5);
    if (b.empty())
        return b;
    if (kind == 0 || kind == 4) {
        // Flip bytes, half the time inside the first 64 (the headers).
        const uint32_t n = 1 + rnd.Below(8);
        for (uint32_t i = 0; i < n; ++i) {
            // The smaller of 64 and the size keeps the index inside files shorter than a header.
            const size_t at = rnd.Below(2) ? rnd.Below((uint32_t)std::min<size_t>(64, b.size()))
                                           : rnd.Below((uint32_t)b.size());
            // The mask is 1 to 255, never 0, so each flip changes its byte, though a second flip
            // at the same place may undo it.
            b[at] ^= (unsigned char)(1 + rnd.Below(255));
        }
    }
    if (kind == 1 || kind == 4) {
        // The new length is 0 to size - 1, so at least one byte goes, and the copy may end up
        // empty.
        b.resize(rnd.Below((uint32_t)b.size()));
    }
    if (kind == 2) {
        // A size field patched huge: four bytes of 0x7F/0xFF at a header offset.
        const size_t at = rnd.Below((uint32_t)std::min<size_t>(60, b.size()));
        const unsigned char v = rnd.Below(2) ? 0xFF : 0x7F;
        // The first three bytes get v and the fourth is random; near the end of a short file the
        // patch is clipped.
        for (size_t i = at; i < at + 4 && i < b.size(); ++i)
            b[i] = i == at + 3 ? (unsigned char)rnd.Below(256) : v;
    }
    if (kind == 3) {
        // Text headers: a digit run replaced by a long number.
        size_t at = rnd.Below((uint32_t)std::min<size_t>(40, b.size()));
        // The search may run past the header into the pixels, or start inside a number: from the
        // second digit of 100, the text 65536 gives 165536.
        while (at < b.size() && !(b[at] >= '0' && b[at] <= '9'))
            ++at;
        // 2147483647 is the largest signed 32-bit value; 4294967296 and 65536 become 0 when cut to
        // 32 and 16 bits.
        const char* big[] = {"99999999", "2147483647", "4294967296", "65536", "0", "-1"};
        const char* text = big[rnd.Below(6)];
        size_t end = at;
        while (end < b.size() && b[end] >= '0' && b[end] <= '9')
            ++end;
        // With no digit from the start point on, the copy stays unchanged. Otherwise its length
        // may change, which shifts all the data behind the number.
        if (at < b.size()) {
            b.erase(b.begin() + at, b.begin() + end);
            b.insert(b.begin() + at, text, text + std::strlen(text));
        }
    }
    return b;
}

// Everything a caller may ask of a decoder after an open; whether an image
// came out.
int Exercise(KwPixelDecoder* d, const Bytes& b)
{
    // A refused open is a normal outcome for a damaged copy and counts as no image.
    if (!d->OpenMemory(b.data(), (int)b.size()))
        return 0;
    KwParam props;
    d->GetProperties(&props);
    KwImage* image = d->CreateImage();
    const int made = image != nullptr;
    if (image)
        image->Release();
    // A null destination asks for the byte count. The cast picks the raw-memory overload over the
    // one taking a KwObject pointer.
    const int n = d->GetOutput((void*)nullptr);
    // Zero or less means there is nothing to fetch. The 64 MB cap keeps the test's own allocation
    // well under the peak limit checked after each set.
    if (n > 0 && n < (64 << 20)) {
        std::vector<unsigned char> dest(n);
        // The result is ignored, since a damaged copy may fail here; the call only has to return
        // without writing beyond the n bytes.
        d->GetOutput((void*)dest.data());
    }
    return made;
}

// Chosen by pointer type for the icon decoder, and the same sequence except that a group stands in
// for the image.
int Exercise(KwICODecoder* d, const Bytes& b)
{
    if (!d->OpenMemory(b.data(), (int)b.size()))
        return 0;
    KwParam props;
    d->GetProperties(&props);
    KwImageGroup* g = d->CreateImageGroup();
    const int made = g != nullptr;
    if (g)
        g->Release();
    const int n = d->GetOutput((void*)nullptr);
    if (n > 0 && n < (64 << 20)) {
        std::vector<unsigned char> dest(n);
        d->GetOutput((void*)dest.data());
    }
    return made;
}

struct FuzzSet {
    const char* name;
    int kind;   // a Kind, or -1 for the icon decoder
    std::vector<const char*> files;
};

// Each decoder gets 10,000 copies of its files; none may crash, and the
// process never grows past a small multiple of the inputs (a header patched
// huge must be refused before it allocates).
TEST(RasterFiles, SurviveTenThousandMutatedCopiesEach)
{
    // ras8-rle.ras is refused and pcx1-netpbm.pcx gives no image even when intact, so copies of
    // these add little to the count of decodes.
    const FuzzSet sets[] = {
        {"PCX", PCX, {"pcx24-netpbm.pcx", "pcx8-netpbm.pcx", "pcx24-magick.pcx", "pcx8-magick.pcx", "pcx1-netpbm.pcx"}},
        {"PNM", PNM, {"ppm-raw.ppm", "ppm-plain.ppm", "pgm-raw.pgm", "pbm-raw.pbm", "pbm-plain.pbm", "ppm-16bit.ppm"}},
        {"PGX", PGX, {"pgx8-opj.pgx", "pgx12-opj.pgx"}},
        {"RAS", RAS, {"ras24-standard.ras", "ras32-magick.ras", "ras24-rle.ras", "ras8-rle.ras"}},
        {"ICO", -1, {"depths.ico", "alpha.ico", "png256.ico", "pointer.cur"}},
    };
    const int copies = 10000;
    // One generator serves all sets in turn, so changing an early set also changes the copies the
    // later sets get.
    Random rnd(0x5EED1234u);
    for (const FuzzSet& set : sets) {
        std::vector<Bytes> files;
        for (const char* f : set.files) {
            files.push_back(ReadBytes(RasterPath(f)));
            ASSERT_FALSE(files.back().empty()) << f;
        }
        // Counts copies that produced an image or group, not mere opens; each set needs more than
        // 10000 / 20 = 500.
        int opened = 0;
        for (int i = 0; i < copies; ++i) {
            // The files take turns: each of the five PCX files is the source of 2000 copies.
            const Bytes copy = Mutate(files[i % files.size()], rnd);
            if (set.kind < 0) {
                // A new decoder for each copy keeps one damaged file's state from affecting the
                // next.
                KwICODecoder d;
                opened += Exercise(&d, copy);
            } else {
                std::unique_ptr<KwPixelDecoder> d(NewDecoder((Kind)set.kind));
                opened += Exercise(d.get(), copy);
            }
        }
        // Some copies must still decode, or the mutations test nothing but the sniff.
        EXPECT_GT(opened, copies / 20) << set.name;
        // The limit is 268,435,456 bytes, four times the cap on the output buffer in Exercise.
        EXPECT_LT(kwtest::PeakBytes(), (size_t)256 << 20) << set.name;
    }
}

} // namespace
