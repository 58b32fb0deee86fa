// The TIFF and JPEG 2000 decoders on files made by ImageMagick, netpbm,
// libtiff's tools and OpenJPEG's tools, compared with their sources.
#include "CodecChecks.h"

#include "codecs/jp2/KwJP2Decoder2.h"
#include "codecs/tiff/KwTIFFDecoder.h"

#include <gtest/gtest.h>

using namespace KwSDK;
using namespace kwtest;

namespace {

// The returned function holds a reference to p, not a copy, so p has to outlive it. The tests meet
// this by keeping their Sources object in a local that lives until the last comparison.
Expected Colour(const Pnm& p)
{
    return [&p](int x, int y, int c) { return p.At(x, y, c); };
}

// The channel argument is ignored, so red, green and blue are each checked against the same grey
// sample. The scale widens short samples to a full byte: with 17, a 4-bit 15 becomes 255 and 0
// stays 0. As in Colour, p is held by reference.
Expected GreyAsRgb(const Pnm& p, int scale)
{
    return [&p, scale](int x, int y, int) { return p.At(x, y, 0) * scale; };
}

// bw.pbm ("P4\n101 50\n" then rows of 13 bytes): a set bit is black.
Expected Bilevel(const std::string& pbm)
{
    // The pixel data begins after the second newline: 3 bytes of "P4\n" and 7 of "101 50\n" put it
    // at offset 10. A comment line in the header would break this count.
    size_t start = pbm.find('\n', pbm.find('\n') + 1) + 1;
    return [&pbm, start](int x, int y, int) {
        // A row of 101 bits is padded to 13 whole bytes, so the last 3 bits of each row are never
        // looked at. The leftmost pixel is the top bit: x = 10 reads byte 1 of its row, shifted
        // right by 5.
        unsigned char b = (unsigned char)pbm[start + (size_t)y * 13 + x / 8];
        return (b >> (7 - x % 8)) & 1 ? 0 : 255;
    };
}

} // namespace

// ---------------------------------------------------------------- TIFF

TEST(TiffDecoder, EveryConfiguredLayoutGivesTheSourcePixels)
{
    // Declared before the table because the functions in its rows refer to the images inside src.
    Sources src;
    ASSERT_TRUE(src.Load());
    struct Row {
        const char* file;
        Expected expected;
    } rows[] = {
        {"rgb.tif", Colour(src.base)},
        {"rgb-lzw.tif", Colour(src.base)},
        {"rgb-packbits.tif", Colour(src.base)},
        {"planar.tif", Colour(src.base)},
        {"planar-lzw.tif", Colour(src.base)},
        {"rgba.tif", Colour(src.base)},
        {"rgb16.tif", Colour(src.base)},
        {"palette8.tif", Colour(src.quant200)},
        {"palette4.tif", Colour(src.quant16)},
        {"grey8.tif", GreyAsRgb(src.grey, 1)},
        {"grey8-white.tif", GreyAsRgb(src.grey, 1)},
        {"grey4.tif", GreyAsRgb(src.grey4, 17)},
        {"grey16.tif", GreyAsRgb(src.grey, 1)},
        {"bw-white.tif", Bilevel(src.bw)},
        {"bw-black.tif", Bilevel(src.bw)},
        {"bw-g3.tif", Bilevel(src.bw)},
        {"bw-g4.tif", Bilevel(src.bw)},
        {"bw-g4-black.tif", Bilevel(src.bw)},
        {"multipage.tif", Colour(src.base)},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + rows[i].file);
        // A new decoder for each row keeps one layout's state from hiding or causing a failure in
        // the next.
        KwTIFFDecoder decoder;
        ASSERT_TRUE(decoder.OpenFile(KwString(CodecFile(rows[i].file).c_str())))
            << decoder.GetErrorText(decoder.GetErrorCode());
        EXPECT_EQ("1003", Property(&decoder, "IMAGE_ImageType"));
        Decoded d = TakeImage(decoder.CreateImage());
        ASSERT_TRUE(d.ok) << decoder.GetErrorText(decoder.GetErrorCode());
        EXPECT_EQ(IMAGE_TYPE_RGB24, d.type);
        // The dimensions and the byte count are asserted, not just expected, so the pixel
        // comparison below only runs on an image of the right shape.
        ASSERT_EQ(101, d.width);
        ASSERT_EQ(50, d.height);
        ASSERT_EQ((size_t)101 * 50 * 3, d.pixels.size());
        std::string where;
        EXPECT_EQ(0, MaxDiff(d, 3, rows[i].expected, &where)) << where;
    }
}

TEST(TiffDecoder, ResolutionByUnit)
{
    struct Row {
        const char* file;
        const char* density;
    } rows[] = {{"res-cm.tif", "11800"}, {"res-inch.tif", "300"}};
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + rows[i].file);
        KwTIFFDecoder decoder;
        ASSERT_TRUE(decoder.OpenFile(KwString(CodecFile(rows[i].file).c_str())));
        // The value is compared as text, so a whole number has to be printed without decimals,
        // unlike JP2_Rate further down.
        EXPECT_EQ(rows[i].density, Property(&decoder, "TIFF_XDensity"));
        EXPECT_EQ(rows[i].density, Property(&decoder, "TIFF_YDensity"));
    }
}

// Refused variants fail with a reason, never with garbage pixels or a
// success; after each failure the same decoder still reads a good file.
TEST(TiffDecoder, UnsupportedAndBrokenFilesFailAndLeaveTheDecoderUsable)
{
    // Named by file; each must be there, or its row would test nothing.
    struct Row {
        const char* file;
        // False when the file must already be refused at open; true when opening succeeds and the
        // failure has to come from decoding the data.
        bool opens;
        const char* reason;
    } files[] = {
        {"deflate.tif", false, "compression support is not configured"},
        {"jpeg.tif", false, "compression support is not configured"},
        {"tiled.tif", false, "Tiled"},
        {"truncated.tif", false, ""},
        {"bad-strip.tif", true, ""},
        {"colour.jpg", false, ""},
    };
    std::vector<BadInput> rows;
    for (const Row& f : files) {
        rows.push_back({f.file, CodecBytes(f.file), f.opens, f.reason});
        ASSERT_FALSE(rows.back().bytes.empty()) << f.file;
    }
    KwTIFFDecoder decoder;
    // All rows go through this one decoder, and rgb-lzw.tif is the good file it must still read.
    // Its decoded size is 15150 bytes, three for each of 101 x 50 pixels.
    EXPECT_REFUSED_THEN_USABLE(&decoder, rows, KwTIFFDecoder::TIFF_ERR_DECODE, CodecBytes("rgb-lzw.tif"),
                               101 * 50 * 3);
}

// Offsets in the file are relative to where the stream stood at open time.
TEST(TiffDecoder, StreamOpenedPastLeadingBytesReadsTheTiffThere)
{
    std::string file = CodecBytes("rgb.tif");
    // With 100 bytes in front, a directory offset of 8 in the TIFF means byte 108 of the buffer. A
    // decoder that took offsets from the start of the stream would land in the padding or in the
    // wrong data.
    std::string padded = std::string(100, 'x') + file;
    KwBuffer* buffer = new KwBuffer(padded.data(), (int)padded.size());
    buffer->AddRef();
    KwBufferStream* input = new KwBufferStream(buffer);
    input->AddRef();
    input->SetMode(0);
    // The seek has to come before OpenStream, since the position at that moment becomes the origin
    // for the file's offsets.
    ASSERT_TRUE(input->Seek(100, 0));
    KwTIFFDecoder decoder;
    ASSERT_TRUE(decoder.OpenStream(input));
    Decoded d = TakeImage(decoder.CreateImage());
    Decoded plain = DecodeFile<KwTIFFDecoder>("rgb.tif");
    ASSERT_TRUE(d.ok);
    ASSERT_TRUE(plain.ok);
    EXPECT_EQ(plain.pixels, d.pixels);
    // The references taken above are given back only after decoding, the stream's before that of
    // the buffer it reads from.
    input->Release();
    buffer->Release();
}

// ---------------------------------------------------------------- JPEG 2000

TEST(Jp2Decoders, FilesAndCodeStreamsGiveTheSourcePixels)
{
    Sources src;
    ASSERT_TRUE(src.Load());
    const Pnm& g12 = src.grey12;
    // 12-bit samples are shifted right by 4 with rounding.
    Expected grey12 = [&g12](int x, int y, int) {
        // Adding 8, half of 16, rounds to nearest: 7 gives 0 and 8 gives 1. The top samples then
        // overshoot, as 4095 becomes 4103 >> 4 = 256, hence the clamp to 255.
        int v = (g12.At(x, y, 0) + 8) >> 4;
        return v > 255 ? 255 : v;
    };
    const Pnm& g4 = src.grey4;
    // Samples below 8 bits move up to the high bits of the byte.
    Expected grey4 = [&g4](int x, int y, int) { return g4.At(x, y, 0) * 16; };
    const Pnm& base = src.base;
    // The subsampled file is expected as a grey image holding just channel 0 of the colour source,
    // and 100 pixels wide instead of 101.
    Expected firstComponent = [&base](int x, int y, int) { return base.At(x, y, 0); };
    struct Row {
        const char* file;
        bool codestream;
        int type;
        int width;
        Expected expected;
        // Largest difference allowed for any one sample; 0 demands an exact match.
        int tolerance;
    } rows[] = {
        {"lossless.jp2", false, IMAGE_TYPE_RGB24, 101, Colour(src.base), 0},
        {"lossless.j2k", true, IMAGE_TYPE_RGB24, 101, Colour(src.base), 0},
        {"tiled.jp2", false, IMAGE_TYPE_RGB24, 101, Colour(src.base), 0},
        {"grey.jp2", false, IMAGE_TYPE_GRAY8, 101, Colour(src.grey), 0},
        {"grey.j2k", true, IMAGE_TYPE_GRAY8, 101, Colour(src.grey), 0},
        {"grey12.j2k", true, IMAGE_TYPE_GRAY8, 101, grey12, 0},
        {"grey4.j2k", true, IMAGE_TYPE_GRAY8, 101, grey4, 0},
        {"subsampled.j2k", true, IMAGE_TYPE_GRAY8, 100, firstComponent, 0},
        // Irreversible wavelet: same engine as opj_decompress, but floating
        // point on another processor may round a sample the other way.
        {"lossy.jp2", false, IMAGE_TYPE_RGB24, 101, Colour(src.lossy), 1},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + rows[i].file);
        KwJP2Decoder2 jp2;
        KwJPCDecoder2 jpc;
        // The cast gives the conditional a common base type, as pointers to the two decoder
        // classes don't convert to each other.
        KwJpeg2000Decoder* decoder = rows[i].codestream ? static_cast<KwJpeg2000Decoder*>(&jpc) : &jp2;
        ASSERT_TRUE(decoder->OpenFile(KwString(CodecFile(rows[i].file).c_str())))
            << decoder->GetErrorText(decoder->GetErrorCode());
        EXPECT_EQ("1003", Property(decoder, "IMAGE_ImageType"));
        Decoded d = TakeImage(decoder->CreateImage());
        ASSERT_TRUE(d.ok) << decoder->GetErrorText(decoder->GetErrorCode());
        EXPECT_EQ(rows[i].type, d.type);
        ASSERT_EQ(rows[i].width, d.width);
        ASSERT_EQ(50, d.height);
        // Serves both as the bytes per pixel in the size check and as the number of channels
        // compared.
        int bpp = rows[i].type == IMAGE_TYPE_GRAY8 ? 1 : 3;
        ASSERT_EQ((size_t)rows[i].width * 50 * bpp, d.pixels.size());
        std::string where;
        EXPECT_LE(MaxDiff(d, bpp, rows[i].expected, &where), rows[i].tolerance) << where;
    }
}

// Progress goes to the decoder's own listener, tile by tile.
TEST(Jp2Decoders, TiledFileReportsEachTileAndRateIsOnlyAProperty)
{
    // This second decoder opens the same file but never decodes it, so any event its listener
    // receives must have leaked from the other one.
    KwJP2Decoder2 other;
    RecordingListener otherListener;
    other.SetListener(&otherListener);
    KwJP2Decoder2 decoder;
    RecordingListener listener;
    decoder.SetListener(&listener);
    ASSERT_TRUE(decoder.OpenFile(KwString(CodecFile("tiled.jp2").c_str())));
    ASSERT_TRUE(other.OpenFile(KwString(CodecFile("tiled.jp2").c_str())));
    EXPECT_EQ("1.000000", Property(&decoder, "JP2_Rate"));
    decoder.SetRate(2.5f);
    EXPECT_EQ("2.500000", Property(&decoder, "JP2_Rate"));
    Decoded d = TakeImage(decoder.CreateImage());
    ASSERT_TRUE(d.ok);
    Decoded plain = DecodeFile<KwJP2Decoder2>("tiled.jp2");
    // The reference is decoded without a call to SetRate, so equal pixels show that the rate of
    // 2.5 changed nothing but the property.
    EXPECT_EQ(plain.pixels, d.pixels);
    // 101 x 50 in tiles of 64 x 32: two rows of tiles, 32 and 18 lines.
    std::vector<std::string> expected;
    // Tiles come row by row, two across: tiles 0 and 1 have 32 lines, tiles 2 and 3 the remaining
    // 18. Each tile reports its own run of lines, and the order of events counts in the
    // comparison.
    for (int tile = 0; tile < 4; tile++) {
        std::vector<std::string> lines = RowProgress(1, tile < 2 ? 32 : 18);
        expected.insert(expected.end(), lines.begin(), lines.end());
    }
    EXPECT_EQ(expected, listener.events);
    EXPECT_TRUE(otherListener.events.empty());
}

namespace {

// The top-level boxes of a JP2 file, as (offset, length) pairs.
std::vector<std::pair<size_t, size_t>> TopBoxes(const std::string& f)
{
    // Expects a well-formed file, since lengths are taken as read and not checked against the
    // file's size. Fewer than 8 bytes left at the end are ignored.
    std::vector<std::pair<size_t, size_t>> boxes;
    size_t at = 0;
    while (at + 8 <= f.size()) {
        size_t len = (unsigned char)f[at] << 24 | (unsigned char)f[at + 1] << 16 | (unsigned char)f[at + 2] << 8 |
                     (unsigned char)f[at + 3];
        // A length of 0 marks a box that runs to the end of the file; with the real length put in,
        // the step below ends the loop.
        if (len == 0)
            len = f.size() - at;
        boxes.push_back({at, len});
        // The length includes the 8 bytes of length and type, so adding it leads straight to the
        // next box.
        at += len;
    }
    return boxes;
}

} // namespace

TEST(Jp2Decoders, MalformedFilesFailAndLeaveTheDecoderUsable)
{
    std::string good = CodecBytes("lossless.jp2");
    auto boxes = TopBoxes(good);
    // opj_compress writes signature, ftyp, jp2h, jp2c.
    ASSERT_EQ(4u, boxes.size());
    ASSERT_EQ("ftyp", good.substr(boxes[1].first + 4, 4));
    ASSERT_EQ("jp2h", good.substr(boxes[2].first + 4, 4));
    std::string box[4];
    for (int i = 0; i < 4; i++)
        box[i] = good.substr(boxes[i].first, boxes[i].second);

    std::string noBrand = good;
    // The compatible brands start 16 bytes into ftyp, after length, type, brand and minor version.
    // Each is overwritten with another of the same 4 bytes, so all box lengths stay valid and only
    // the missing brand can cause the refusal.
    for (size_t at = boxes[1].first + 16; at + 4 <= boxes[1].first + boxes[1].second; at += 4)
        noBrand.replace(at, 4, "jpx ");
    std::string lengthFour = good;
    // Changes the lowest byte of the big-endian length, giving a box shorter than its own 8-byte
    // header.
    lengthFour[boxes[1].first + 3] = 4;
    // The cut falls inside the last box, leaving the boxes before it whole, so the file still
    // opens and fails only in decoding.
    std::string cutStream = good.substr(0, boxes[3].first + boxes[3].second / 2);
    std::string j2k = CodecBytes("lossless.j2k");
    KwJP2Decoder2 decoder;
    EXPECT_REFUSED_THEN_USABLE(
        &decoder,
        {
            {"ftyp without jp2 brand", noBrand, false, "compatible"},
            {"header before ftyp", box[0] + box[2] + box[1] + box[3], false, "before a compatible"},
            {"box length 4", lengthFour, false, "Illegal box length field encountered in JP2 file."},
            {"no signature", box[1] + box[2] + box[3], false, ""},
            {"no code-stream", box[0] + box[1] + box[2], false, "no code-stream"},
            {"bare code-stream", j2k, false, ""},
            {"code-stream cut in half", cutStream, true, ""},
        },
        KwJpeg2000Decoder::JP2_ERR_DECODE, good, 101 * 50 * 3);
}
