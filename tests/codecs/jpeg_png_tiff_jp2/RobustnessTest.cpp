// Every decoder over thousands of mutated and truncated copies of its real
// test files, in one process: no crash, no image whose buffer is shorter
// than its size says, no runaway memory, and the same decoder object used
// throughout (so a failure that leaves it broken shows up as well).
#include "KwTestMemory.h"
#include "CodecTestData.h"

#include "codecs/jp2/KwJP2Decoder2.h"
#include "codecs/jpeg/KwJPEGDecoder.h"
#include "codecs/png/KwPNGDecoder.h"
#include "codecs/tiff/KwTIFFDecoder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>

using namespace KwSDK;
using namespace kwtest;

namespace {

const int COPIES_PER_DECODER = 10000;

// A fixed-seed generator, so a failing copy can be made again.
class Lcg {
public:
    explicit Lcg(uint32_t seed) : state(seed) {}
    uint32_t Next()
    {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    uint32_t Below(uint32_t n) { return n ? Next() % n : 0; }

private:
    uint32_t state;
};

std::string Mutate(const std::string& in, Lcg& rng)
{
    std::string s = in;
    size_t size = s.size();
    switch (rng.Below(6)) {
    case 0:  // cut anywhere
        s.resize(rng.Below((uint32_t)size));
        break;
    case 1:  // a few flipped bits
        for (int n = 1 + rng.Below(4); n > 0; n--)
            s[rng.Below((uint32_t)size)] ^= (char)(1 << rng.Below(8));
        break;
    case 2:  // a few bytes anywhere
        for (int n = 1 + rng.Below(8); n > 0; n--)
            s[rng.Below((uint32_t)size)] = (char)rng.Below(256);
        break;
    case 3: {  // headers: extremes in the first bytes, where sizes live
        const char extremes[] = {0, (char)0xFF, (char)0x7F, (char)0x80};
        size_t head = size < 160 ? size : 160;
        for (int n = 1 + rng.Below(4); n > 0; n--)
            s[rng.Below((uint32_t)head)] = rng.Below(2) ? extremes[rng.Below(4)] : (char)rng.Below(256);
        break;
    }
    case 4:  // cut and damaged
        s.resize(size / 4 + rng.Below((uint32_t)(size - size / 4)));
        if (!s.empty())
            s[rng.Below((uint32_t)s.size())] = (char)rng.Below(256);
        break;
    default: {  // a slice repeated somewhere else
        size_t from = rng.Below((uint32_t)size), len = 1 + rng.Below(64);
        if (from + len > size)
            len = size - from;
        s.insert(rng.Below((uint32_t)size), in.substr(from, len));
        break;
    }
    }
    return s;
}

uint32_t Crc32(const unsigned char* p, size_t n)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; i++) {
        crc ^= p[i];
        for (int k = 0; k < 8; k++)
            crc = crc & 1 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// PNG chunks carry a CRC that almost any mutation breaks, and libpng stops
// right there; recomputing them lets the damage reach the decoder proper.
void RepairPngCrcs(std::string* s)
{
    size_t at = 8;
    unsigned char* p = reinterpret_cast<unsigned char*>(&(*s)[0]);
    while (at + 12 <= s->size()) {
        uint32_t len = (uint32_t)p[at] << 24 | p[at + 1] << 16 | p[at + 2] << 8 | p[at + 3];
        if (len > s->size() - at - 12)
            break;
        uint32_t crc = Crc32(p + at + 4, len + 4);
        for (int k = 0; k < 4; k++)
            p[at + 8 + len + k] = (unsigned char)(crc >> (24 - 8 * k));
        at += 12 + len;
    }
}

int BytesPerPixel(int type)
{
    switch (type) {
    case IMAGE_TYPE_RGB24:
    case IMAGE_TYPE_BGR24:
        return 3;
    case IMAGE_TYPE_BGRA32:
    case IMAGE_TYPE_CMYK32:
        return 4;
    case IMAGE_TYPE_GRAY8:
        return 1;
    default:
        return 0;
    }
}

struct Tally {
    int opened = 0;
    int decoded = 0;
};

// One decoder object over every copy; returns what happened for the log.
Tally Hammer(KwPixelDecoder* decoder, const std::vector<std::string>& names, uint32_t seed, bool png,
             size_t* growth)
{
    std::vector<std::string> files;
    for (const std::string& name : names) {
        files.push_back(CodecBytes(name));
        EXPECT_FALSE(files.back().empty()) << name;
    }
    Lcg rng(seed);
    Tally tally;
    size_t baseline = 0;
    for (int i = 0; i < COPIES_PER_DECODER; i++) {
        // Memory is measured once the allocator has settled.
        if (i == COPIES_PER_DECODER / 10)
            baseline = kwtest::CommittedBytes();
        const std::string& file = files[i % files.size()];
        std::string copy = Mutate(file, rng);
        if (png && rng.Below(4))
            RepairPngCrcs(&copy);
        if (!decoder->OpenMemory(copy.data(), (int)copy.size()))
            continue;
        tally.opened++;
        KwParam props;
        decoder->GetProperties(&props);
        KwImage* image = decoder->CreateImage();
        if (!image)
            continue;
        tally.decoded++;
        KwBuffer* pixels = image->GetBuffer();
        int64_t want = (int64_t)image->GetWidth() * image->GetHeight() * BytesPerPixel(image->GetType());
        EXPECT_TRUE(pixels && pixels->GetSize() == want)
            << "copy " << i << ": " << image->GetWidth() << " x " << image->GetHeight() << " type "
            << image->GetType() << " in " << (pixels ? pixels->GetSize() : -1) << " bytes";
        if (pixels)
            pixels->Release();
        image->Release();
    }
    size_t now = kwtest::CommittedBytes();
    *growth = now > baseline ? now - baseline : 0;
    return tally;
}

// Leaked records or buffers of 10,000 failures would add up to far more.
const size_t MAX_GROWTH = 16u << 20;
// The cap on one image is 512 MiB; nothing here comes near it honestly.
const size_t MAX_PEAK = 900u << 20;

void Check(const char* name, KwPixelDecoder* decoder, const std::vector<std::string>& files, uint32_t seed,
           bool png = false)
{
    size_t growth = 0;
    Tally tally = Hammer(decoder, files, seed, png, &growth);
    const size_t peak = kwtest::PeakBytes();
    std::printf("%s: %d copies, %d opened, %d decoded, growth %u KiB, peak %u MiB\n", name, COPIES_PER_DECODER,
                tally.opened, tally.decoded, (unsigned)(growth >> 10), (unsigned)(peak >> 20));
    EXPECT_LT(growth, MAX_GROWTH) << name;
    EXPECT_LT(peak, MAX_PEAK) << name;
    // The copies must get past the header often, and some through the whole
    // decode, or they test little (PNG's checksums end most decodes early).
    EXPECT_GT(tally.opened, COPIES_PER_DECODER / 5) << name;
    EXPECT_GT(tally.decoded, 0) << name;
}

} // namespace

TEST(Robustness, JpegSurvivesMutatedCopies)
{
    KwJPEGDecoder decoder;
    Check("jpeg", &decoder, {"colour.jpg", "grey.jpg", "progressive.jpg", "cmyk.jpg"}, 1);
}

TEST(Robustness, PngSurvivesMutatedCopies)
{
    KwPNGDecoder decoder;
    Check("png", &decoder,
          {"rgb8.png", "rgba8.png", "palette-trns.png", "rgb16.png", "grey4.png", "interlaced-rgba.png",
           "interlaced-palette.png", "interlaced-grey4.png", "gamma1.png"},
          2, true);
}

TEST(Robustness, TiffSurvivesMutatedCopies)
{
    KwTIFFDecoder decoder;
    Check("tiff", &decoder,
          {"rgb-lzw.tif", "rgb-packbits.tif", "planar-lzw.tif", "palette4.tif", "grey16.tif", "bw-g3.tif",
           "bw-g4.tif", "cmyk.tif", "rgba.tif", "multipage.tif"},
          3);
}

TEST(Robustness, Jp2SurvivesMutatedCopies)
{
    KwJP2Decoder2 decoder;
    Check("jp2", &decoder, {"lossless.jp2", "tiled.jp2", "lossy.jp2", "grey.jp2"}, 4);
}

TEST(Robustness, JpcSurvivesMutatedCopies)
{
    KwJPCDecoder2 decoder;
    Check("jpc", &decoder, {"lossless.j2k", "grey12.j2k", "subsampled.j2k"}, 5);
}
