// Headers that claim images far beyond the library's cap are refused at
// open, before anything of that size is allocated (and never allocated
// short and then overrun).
#include "CodecTestData.h"

#include "codecs/jp2/KwJP2Decoder2.h"
#include "codecs/jpeg/KwJPEGDecoder.h"
#include "codecs/png/KwPNGDecoder.h"
#include "codecs/tiff/KwTIFFDecoder.h"

#include <gtest/gtest.h>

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

} // namespace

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
