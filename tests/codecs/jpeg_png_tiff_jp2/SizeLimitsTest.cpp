// Headers that claim images far beyond the library's cap are refused at
// open, before anything of that size is allocated (and never allocated
// short and then overrun); headers within the cap that the file cannot back
// cost little memory.
#include "KwTestMemory.h"
#include "CodecTestData.h"
#include "HandMadeImages.h"

#include "codecs/jp2/KwJP2Decoder2.h"
#include "codecs/jpeg/KwJPEGDecoder.h"
#include "codecs/png/KwPNGDecoder.h"
#include "codecs/tiff/KwTIFFDecoder.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <windows.h>
#include <zlib.h>

using namespace KwSDK;
using namespace kwtest;

namespace {

void PutBig32(std::string* s, size_t at, uint32_t v)
{
    for (int k = 0; k < 4; k++)
        (*s)[at + k] = (char)(v >> (24 - 8 * k));
}

void PutBig16(std::string* s, size_t at, uint32_t v)
{
    (*s)[at] = (char)(v >> 8);
    (*s)[at + 1] = (char)v;
}

// rgb8.png with IHDR's width and height (bytes 16 to 23) replaced, CRC kept right.
std::string HugePng()
{
    std::string s = CodecBytes("rgb8.png");
    PutBig32(&s, 16, 65536);
    PutBig32(&s, 20, 65536);
    uLong crc = crc32(0, reinterpret_cast<const Bytef*>(s.data() + 12), 17);
    PutBig32(&s, 29, (uint32_t)crc);
    return s;
}

// colour.jpg with the frame header's height and width (after FF C0, the
// length and the precision) at 65000.
std::string HugeJpeg()
{
    std::string s = CodecBytes("colour.jpg");
    size_t sof = s.find("\xFF\xC0");
    PutBig16(&s, sof + 5, 65000);
    PutBig16(&s, sof + 7, 65000);
    return s;
}

// rgb.tif with ImageWidth and ImageLength set to 65535 in its directory.
std::string HugeTiff()
{
    std::string s = CodecBytes("rgb.tif");
    bool little = s[0] == 'I';
    auto get = [&](size_t at, int n) {
        uint32_t v = 0;
        for (int k = 0; k < n; k++)
            v |= (uint32_t)(unsigned char)s[at + k] << (little ? 8 * k : 8 * (n - 1 - k));
        return v;
    };
    auto put = [&](size_t at, int n, uint32_t v) {
        for (int k = 0; k < n; k++)
            s[at + k] = (char)(v >> (little ? 8 * k : 8 * (n - 1 - k)));
    };
    uint32_t ifd = get(4, 4);
    uint32_t count = get(ifd, 2);
    for (uint32_t i = 0; i < count; i++) {
        size_t entry = ifd + 2 + 12 * i;
        uint32_t tag = get(entry, 2), type = get(entry + 2, 2);
        if (tag == 256 || tag == 257)  // ImageWidth, ImageLength: SHORT or LONG
            put(entry + 8, type == 3 ? 2 : 4, 65535);
    }
    return s;
}

// lossless.j2k with SIZ's image and tile sizes (after FF 4F FF 51, Lsiz and
// Rsiz: Xsiz, Ysiz, XOsiz, YOsiz, XTsiz, YTsiz) at 60000 x 60000, one tile.
std::string HugeCodestream()
{
    std::string s = CodecBytes("lossless.j2k");
    PutBig32(&s, 8, 60000);
    PutBig32(&s, 12, 60000);
    PutBig32(&s, 24, 60000);
    PutBig32(&s, 28, 60000);
    return s;
}

// A 1 x 1 grey TIFF (one sample of 0x80) whose directory also holds ASCII
// tags from `firstTag` on, each claiming 0x20000000 characters at offset 8,
// inside a file of a few hundred bytes.
std::string TiffWithHugeTags(uint16_t firstTag, int tags)
{
    std::vector<TiffEntry> entries = {TiffShort(256, 1), TiffShort(257, 1), TiffShort(258, 8), TiffShort(259, 1),
                                      TiffShort(262, 1), TiffShort(277, 1), TiffShort(278, 1)};
    for (int i = 0; i < tags; i++)
        entries.push_back({(uint16_t)(firstTag + i), 2, 0x20000000u, Little(8, 4), true});
    return HandMadeTiff(entries, "\x80");
}

} // namespace

// Each file is opened and decoded on the decoder; the process's peak must
// not rise by more than a little over what the file itself takes. Tags the
// file cannot hold are dropped and the picture still decodes.
TEST(SizeLimits, HeadersTheFileCannotBackCostLittleMemory)
{
    KwJPEGDecoder jpeg;
    KwTIFFDecoder tiff;
    struct Row {
        const char* name;
        KwPixelDecoder* decoder;
        std::string bytes;
        bool opens;
        bool decodes;
        const char* reason;
    } rows[] = {
        // 432 MB of output (and for the progressive one 288 MB of
        // coefficients) from 200 bytes: refused before either is made.
        {"jpeg 12000 x 12000", &jpeg, HandMadeJpeg(false, 12000, 12000, 1, 60), false, false, "too short"},
        {"progressive jpeg 12000 x 12000", &jpeg, HandMadeJpeg(true, 12000, 12000, 1, 60), false, false,
         "too short"},
        // Enough bytes for a bit a block, but the 402 MB of coefficients
        // and the 201 MB of output do not fit in the cap together.
        {"progressive jpeg 8192 x 8192 colour", &jpeg, HandMadeJpeg(true, 8192, 8192, 3, 400000), true, false,
         "Backing store"},
        {"tiff with one huge ASCII tag", &tiff, TiffWithHugeTags(270, 1), true, true, ""},
        {"tiff with 40 huge tags", &tiff, TiffWithHugeTags(65000, 40), true, true, ""},
    };
    const size_t start = kwtest::PeakBytes();
    ASSERT_GT(start, 0u);
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        const Row& r = rows[i];
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + r.name);
        ASSERT_LT(r.bytes.size(), 500000u);
        EXPECT_EQ(r.opens, r.decoder->OpenMemory(r.bytes.data(), (int)r.bytes.size()) != 0);
        KwImage* image = r.opens ? r.decoder->CreateImage() : nullptr;
        EXPECT_EQ(r.decodes, image != nullptr);
        if (image)
            image->Release();
        else
            EXPECT_NE(std::string::npos, std::string(r.decoder->GetErrorText(r.decoder->GetErrorCode())).find(r.reason))
                << r.decoder->GetErrorText(r.decoder->GetErrorCode());
        std::printf("%-36s peak now %u KiB above the start\n", r.name, (unsigned)((kwtest::PeakBytes() - start) >> 10));
        EXPECT_LT(kwtest::PeakBytes() - start, 16u << 20);
    }
    // The huge tags are dropped; the one pixel is there.
    Decoded d = TakeImage([&] {
        std::string file = TiffWithHugeTags(65000, 40);
        return tiff.OpenMemory(file.data(), (int)file.size()) ? tiff.CreateImage() : nullptr;
    }());
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(std::string(3, '\x80'), d.pixels);
}

TEST(SizeLimits, HeadersClaimingHugeImagesAreRefusedAtOpen)
{
    KwJPEGDecoder jpeg;
    KwPNGDecoder png;
    KwTIFFDecoder tiff;
    KwJPCDecoder2 jpc;
    struct Row {
        const char* name;
        KwPixelDecoder* decoder;
        std::string bytes;
    } rows[] = {
        {"jpeg 65000 x 65000", &jpeg, HugeJpeg()},
        {"png 65536 x 65536", &png, HugePng()},
        {"tiff 65535 x 65535", &tiff, HugeTiff()},
        {"code-stream 60000 x 60000", &jpc, HugeCodestream()},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + rows[i].name);
        ASSERT_GT(rows[i].bytes.size(), 100u);
        EXPECT_EQ(0, rows[i].decoder->OpenMemory(rows[i].bytes.data(), (int)rows[i].bytes.size()));
        std::string text = rows[i].decoder->GetErrorText(rows[i].decoder->GetErrorCode());
        EXPECT_NE(std::string::npos, text.find("too large")) << text;
        EXPECT_EQ(nullptr, rows[i].decoder->GetBuffer());
    }
}
