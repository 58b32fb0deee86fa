// The JPEG and PNG decoders on files made by ImageMagick and netpbm,
// compared with what those tools decode.
#include "CodecChecks.h"

#include "codecs/jpeg/KwJPEGDecoder.h"
#include "codecs/png/KwPNGDecoder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace KwSDK;
using namespace kwtest;

namespace {

Expected FromRaw(const std::string& raw, int width, int channels)
{
    return [raw, width, channels](int x, int y, int c) {
        return (int)(unsigned char)raw[((size_t)y * width + x) * channels + c];
    };
}

} // namespace

// ---------------------------------------------------------------- JPEG

// Same libjpeg version as ImageMagick's and default settings, so decodes
// agree; 2 allows for a different IDCT or upsampling choice.
const int JPEG_TOLERANCE = 2;

TEST(JpegDecoder, GreyAndColourFilesMatchImageMagickAndPadToFourPixels)
{
    struct Row {
        const char* file;
    } rows[] = {{"colour.jpg"}, {"grey.jpg"}, {"progressive.jpg"}, {"truncated.jpg"}};
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + rows[i].file);
        KwJPEGDecoder decoder;
        ASSERT_TRUE(decoder.OpenFile(KwString(CodecFile(rows[i].file).c_str())));
        EXPECT_EQ("101", Property(&decoder, "IMAGE_Width"));
        Decoded d = TakeImage(decoder.CreateImage());
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(IMAGE_TYPE_RGB24, d.type);
        ASSERT_EQ(104, d.width);
        ASSERT_EQ(50, d.height);
        EXPECT_EQ("104", Property(&decoder, "IMAGE_Width"));
        ASSERT_EQ((size_t)104 * 50 * 3, d.pixels.size());
        std::string raw = CodecBytes(std::string(rows[i].file) + ".rgb");
        ASSERT_EQ((size_t)101 * 50 * 3, raw.size());
        std::string where;
        EXPECT_LE(MaxDiff(d, 104, 3, 101, 50, FromRaw(raw, 101, 3), &where), JPEG_TOLERANCE) << where;
        // The three added columns of every row hold zeros, not heap garbage.
        for (int y = 0; y < 50; y++)
            for (int b = 101 * 3; b < 104 * 3; b++)
                ASSERT_EQ(0, d.pixels[(size_t)y * 104 * 3 + b]) << "y=" << y << " byte " << b;
    }
}

TEST(JpegDecoder, GreyFileGivesEqualChannels)
{
    Decoded d = DecodeFile<KwJPEGDecoder>("grey.jpg");
    ASSERT_TRUE(d.ok);
    for (size_t p = 0; p + 2 < d.pixels.size(); p += 3)
        ASSERT_TRUE(d.pixels[p] == d.pixels[p + 1] && d.pixels[p] == d.pixels[p + 2]) << "pixel " << p / 3;
}

TEST(JpegDecoder, DensityAndProgressReports)
{
    KwJPEGDecoder decoder;
    RecordingListener listener;
    decoder.SetListener(&listener);
    ASSERT_TRUE(decoder.OpenFile(KwString(CodecFile("colour.jpg").c_str())));
    EXPECT_EQ("72", Property(&decoder, "JPEG_XDensity"));
    EXPECT_EQ("72", Property(&decoder, "JPEG_YDensity"));
    KwImage* image = decoder.CreateImage();
    ASSERT_TRUE(image);
    int x = 0, y = 0;
    image->GetResolution(&x, &y);
    EXPECT_EQ(72, x);
    EXPECT_EQ(72, y);
    image->Release();
    EXPECT_EQ(RowProgress(1, 50), listener.events);
}

// The raw byte count sizes the caller's buffer, so it is the count of the
// padded rows the decode makes, before the decode as after it; four-component
// rows are not padded.
TEST(JpegDecoder, RawByteCountIsTheSameBeforeAndAfterDecoding)
{
    struct Row {
        const char* file;
        int bytes;
    } rows[] = {{"colour.jpg", 104 * 50 * 3}, {"cmyk.jpg", 101 * 50 * 4}};
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + rows[i].file);
        KwJPEGDecoder decoder;
        ASSERT_TRUE(decoder.OpenFile(KwString(CodecFile(rows[i].file).c_str())));
        const int before = decoder.GetOutput(static_cast<void*>(nullptr));
        EXPECT_EQ(rows[i].bytes, before);
        // Sized from the first call, with guard bytes behind it.
        std::string dest((size_t)before + 16, '\xAA');
        EXPECT_EQ(before, decoder.GetOutput(static_cast<void*>(&dest[0])));
        EXPECT_EQ(before, decoder.GetOutput(static_cast<void*>(nullptr)));
        EXPECT_EQ(std::string(16, '\xAA'), dest.substr((size_t)before));
        Decoded d = TakeImage(decoder.CreateImage());
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.pixels, dest.substr(0, (size_t)before));
    }
}

// Flat pictures are the most compressible real files ImageMagick writes:
// two bits a block, against the one a block a file must hold at least.
TEST(JpegDecoder, FlatPicturesOfMillionsOfBlocksDecode)
{
    for (const char* file : {"flat.jpg", "flat-progressive.jpg"}) {
        SCOPED_TRACE(file);
        Decoded d = DecodeFile<KwJPEGDecoder>(file);
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(4000, d.width);
        ASSERT_EQ(4000, d.height);
        ASSERT_EQ((size_t)4000 * 4000 * 3, d.pixels.size());
        const int expected[3] = {0x33, 0x66, 0x99};
        std::string where;
        EXPECT_LE(MaxDiff(d, 3, [&](int, int, int c) { return expected[c]; }, &where), JPEG_TOLERANCE) << where;
    }
}

// A fatal libjpeg error must come back as a failure of the operation that
// ran (not end the process), and the same decoder must then work again.
TEST(JpegDecoder, LibraryErrorsFailTheOperationAndLeaveTheDecoderUsable)
{
    std::string good = CodecBytes("colour.jpg");
    std::string corrupt = good;
    // Destroy the frame header's sample precision (SOF0 follows the tables).
    size_t sof = corrupt.find("\xFF\xC0");
    ASSERT_NE(std::string::npos, sof);
    corrupt[sof + 4] = 3;
    std::string badScan = good;
    size_t sos = badScan.find("\xFF\xDA");
    ASSERT_NE(std::string::npos, sos);
    // The scan names Huffman tables that were never defined: libjpeg gives
    // up when decompression starts, after the header was read.
    badScan[sos + 6] = 0x33;
    KwJPEGDecoder decoder;
    // libjpeg's own message, passed on as it stands.
    EXPECT_EQ(0, decoder.OpenMemory("", 0));
    EXPECT_STREQ("Empty input file", decoder.GetErrorText(decoder.GetErrorCode()));
    EXPECT_REFUSED_THEN_USABLE(&decoder,
                               {{"empty", std::string(), false, ""},
                                {"png bytes", CodecBytes("rgb8.png"), false, ""},
                                {"bad precision", corrupt, false, ""},
                                {"bad scan header", badScan, true, ""}},
                               KwJPEGDecoder::JPEG_ERR_DECODE, good, 104 * 50 * 3);
}

// ---------------------------------------------------------------- PNG

namespace {

// B,G,R(,A) expected from an R,G,B or grey source and an optional alpha.
Expected WindowsOrder(const Pnm& colour, int scale, const Pnm* alpha)
{
    return [&colour, scale, alpha](int x, int y, int c) {
        if (c == 3)
            return alpha ? alpha->At(x, y, 0) : 255;
        int channel = colour.channels == 3 ? 2 - c : 0;
        return colour.At(x, y, channel) * scale;
    };
}

} // namespace

TEST(PngDecoder, FilesOfEveryColourTypeGiveWindowsOrderPixels)
{
    Sources src;
    ASSERT_TRUE(src.Load());
    std::string transparent = CodecBytes("palette-trns.txt");
    int tr = 0, tg = 0, tb = 0;
    ASSERT_EQ(3, sscanf(transparent.c_str(), "rgb:%x/%x/%x", &tr, &tg, &tb));
    Pnm& q = src.quant16;
    Expected paletteAlpha = [&q, tr, tg, tb](int x, int y, int c) {
        if (c < 3)
            return q.At(x, y, 2 - c);
        return q.At(x, y, 0) == tr && q.At(x, y, 1) == tg && q.At(x, y, 2) == tb ? 0 : 255;
    };
    struct Row {
        const char* file;
        int type;
        const char* depth;
        Expected expected;
    } rows[] = {
        {"rgb8.png", IMAGE_TYPE_BGR24, "24", WindowsOrder(src.base, 1, nullptr)},
        {"rgba8.png", IMAGE_TYPE_BGRA32, "32", WindowsOrder(src.base, 1, &src.alpha)},
        {"palette.png", IMAGE_TYPE_BGR24, "24", WindowsOrder(src.quant16, 1, nullptr)},
        {"palette-trns.png", IMAGE_TYPE_BGRA32, "24", paletteAlpha},
        {"rgb16.png", IMAGE_TYPE_BGR24, "48", WindowsOrder(src.base, 1, nullptr)},
        {"grey8.png", IMAGE_TYPE_BGR24, "24", WindowsOrder(src.grey, 1, nullptr)},
        {"grey4.png", IMAGE_TYPE_BGR24, "24", WindowsOrder(src.grey4, 17, nullptr)},
        {"interlaced-rgba.png", IMAGE_TYPE_BGR24, "32", WindowsOrder(src.base, 1, nullptr)},
        {"interlaced-palette.png", IMAGE_TYPE_BGR24, "24", WindowsOrder(src.quant16, 1, nullptr)},
        {"interlaced-grey.png", IMAGE_TYPE_BGR24, "24", WindowsOrder(src.grey, 1, nullptr)},
        {"interlaced-grey4.png", IMAGE_TYPE_BGR24, "24", WindowsOrder(src.grey4, 17, nullptr)},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + rows[i].file);
        KwPNGDecoder decoder;
        ASSERT_TRUE(decoder.OpenFile(KwString(CodecFile(rows[i].file).c_str())));
        EXPECT_EQ(std::to_string(rows[i].type), Property(&decoder, "IMAGE_ImageType"));
        EXPECT_EQ(rows[i].depth, Property(&decoder, "IMAGE_Depth"));
        Decoded d = TakeImage(decoder.CreateImage());
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(rows[i].type, d.type);
        ASSERT_EQ(101, d.width);
        ASSERT_EQ(50, d.height);
        int bpp = rows[i].type == IMAGE_TYPE_BGRA32 ? 4 : 3;
        ASSERT_EQ((size_t)101 * 50 * bpp, d.pixels.size());
        std::string where;
        EXPECT_EQ(0, MaxDiff(d, 101, bpp, 101, 50, rows[i].expected, &where)) << where;
    }
}

TEST(PngDecoder, FileGammaIsCorrectedForScreenGamma22)
{
    Pnm base;
    ASSERT_TRUE(LoadPnm("base.ppm", &base));
    Decoded d = DecodeFile<KwPNGDecoder>("gamma1.png");
    ASSERT_TRUE(d.ok);
    // A linear file (gamma 1.0) on a 2.2 screen: v' = 255 (v / 255)^(1 / 2.2);
    // 1 for libpng's table rounding.
    Expected corrected = [&base](int x, int y, int c) {
        return (int)std::floor(255 * std::pow(base.At(x, y, 2 - c) / 255.0, 1 / 2.2) + 0.5);
    };
    std::string where;
    EXPECT_LE(MaxDiff(d, 101, 3, 101, 50, corrected, &where), 1) << where;
}

TEST(PngDecoder, ImageOutputOnlyFromDecodedPixelsAndProgressPerRow)
{
    KwPNGDecoder decoder;
    RecordingListener listener;
    decoder.SetListener(&listener);
    ASSERT_TRUE(decoder.OpenFile(KwString(CodecFile("rgb8.png").c_str())));
    KwImage target;
    EXPECT_EQ(0, decoder.GetOutput(static_cast<KwObject*>(&target)));
    KwBuffer* pixels = decoder.GetBuffer();
    ASSERT_TRUE(pixels);
    pixels->Release();
    EXPECT_EQ(1, decoder.GetOutput(static_cast<KwObject*>(&target)));
    EXPECT_EQ(IMAGE_TYPE_BGR24, target.GetType());
    // Unlike the JPEG decoder, each report gives the index of the row just read.
    EXPECT_EQ(RowProgress(0, 50), listener.events);
}

// A stream that runs dry must be an error to libpng (not rows of whatever
// the buffer held before), and every libpng error must leave the decoder
// ready for the next file.
TEST(PngDecoder, ShortReadsAndLibraryErrorsFailAndLeaveTheDecoderUsable)
{
    std::string good = CodecBytes("rgb8.png");
    std::string badCrc = good;
    badCrc[29] ^= 0x55;  // inside IHDR's CRC
    std::string cutIdat = good.substr(0, good.size() * 3 / 5);
    KwPNGDecoder decoder;
    EXPECT_REFUSED_THEN_USABLE(&decoder,
                               {{"empty", std::string(), false, ""},
                                {"jpeg bytes", CodecBytes("colour.jpg"), false, ""},
                                {"bad IHDR CRC", badCrc, false, ""},
                                {"header only", CodecBytes("header-only.png"), false, ""},
                                {"cut inside IDAT", cutIdat, true, ""}},
                               KwPNGDecoder::PNG_ERR_DECODE, good, 101 * 50 * 3);
}
