// Headers no decoder can honour, one row each: the open (or, where the fault
// lies past the header, the decode) fails with the decoder's error code and
// a text naming the variant, never with a picture. Beside the table, the
// same hand-made files with the fault mended decode, so each row fails for
// the field it names.
#include "codecs/bmp/KwBMPDecoder.h"
#include "codecs/jpeg/KwJPEGDecoder.h"
#include "codecs/pcx/KwPCXDecoder.h"
#include "codecs/pnm/KwPNMDecoder.h"
#include "codecs/tga/KwTGADecoder.h"
#include "codecs/tiff/KwTIFFDecoder.h"

#include "HandMadeImages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace KwSDK;
using namespace kwtest;

namespace {

// A 2 x 1 bitmap: "BM", the offset of the bits, an information header of
// `infoBytes` (40 for version 3) with the bit count and compression given,
// a palette of 2^bits entries up to 8 bits, then one row of zeros.
std::string Bmp(int bits, uint32_t compression, uint32_t infoBytes = 40)
{
    const uint32_t paletteBytes = bits >= 1 && bits <= 8 ? 4u << bits : 0;
    std::string s = "BM" + Little(0, 8) + Little(54 + paletteBytes, 4);
    s += Little(infoBytes, 4) + Little(2, 4) + Little(1, 4);   // header size, width 2, height 1
    s += Little(1, 2) + Little((uint32_t)bits, 2);            // planes, bit count
    s += Little(compression, 4) + std::string(20, '\0');       // compression, then sizes and counts
    s += std::string(paletteBytes, '\x40');
    s += std::string(16, '\0');                                // a row of up to 64 bits a pixel
    return s;
}

// A 2 x 1 TGA of `type` with 24-bit pixels, first row at the top.
std::string Tga(int type)
{
    std::string s(18, '\0');
    s[2] = (char)type;
    s[12] = 2;                                                 // width
    s[14] = 1;                                                 // height
    s[16] = 24;                                                // pixel depth
    s[17] = 0x20;                                              // descriptor: top row first
    return s + std::string("\x01\x02\x03\x04\x05\x06", 6);
}

// A 256-colour PCX of 2 x 1 (2 bytes a line): the 128-byte header, the
// indices 1 and 2 as literals, then `tail` (the palette, or what is left of it).
std::string Pcx8(const std::string& tail)
{
    std::string s = std::string("\x0A\x05\x01\x08", 4) + Little(0, 4);   // maker, version, coding, 8 bits; x/y min
    s += Little(1, 2) + Little(0, 2) + Little(72, 2) + Little(72, 2);       // x max 1, y max 0, dpi
    s += std::string(49, '\0');                                            // 16-colour palette, reserved
    s += '\x01' + Little(2, 2);                                            // 1 plane, 2 bytes a line
    s.resize(128, '\0');
    return s + "\x01\x02" + tail;
}

std::string PcxPalette()
{
    std::string p = "\x0C";
    for (int i = 0; i < 256; i++)
        p += std::string{(char)i, (char)(255 - i), (char)(i / 2)};
    return p;
}

// A 2 x 1 palette TIFF of `bits` (indices 0 and 1) with `mapEntries`
// colour-map entries per channel (0: no ColorMap at all).
std::string PaletteTiff(int bits, int mapEntries)
{
    std::vector<TiffEntry> entries = {
        TiffShort(256, 2), TiffShort(257, 1), TiffShort(258, bits), TiffShort(259, 1),   // size, bits, none
        TiffShort(262, 3), TiffShort(277, 1), TiffShort(278, 1)};                     // palette, 1 sample, 1 row a strip
    if (mapEntries) {
        std::vector<uint32_t> map;
        for (int channel = 0; channel < 3; channel++)
            for (int i = 0; i < mapEntries; i++)
                map.push_back((uint32_t)(i * 0x1111 + channel * 0x4000) & 0xFFFF);
        entries.push_back(TiffShorts(320, map));                                        // ColorMap
    }
    return HandMadeTiff(entries, bits == 8 ? std::string("\x00\x01", 2) : std::string("\x10", 1));
}

std::string Pnm(const char* header, int sampleBytes)
{
    return header + std::string(2 * sampleBytes, '\x01');
}

struct Row {
    const char* name;
    KwPixelDecoder* decoder;
    std::string bytes;
    bool opens;   // the fault lies past the header: only the decode fails
    int code;
    const char* reason;
};

} // namespace

TEST(Refusals, HeadersNoDecoderCanHonourFailWithTheErrorCode)
{
    KwBMPDecoder bmp;
    KwTGADecoder tga;
    KwPNMDecoder pnm;
    KwPCXDecoder pcx;
    KwTIFFDecoder tiff;
    KwJPEGDecoder jpeg;
    const int bmpCode = KwBMPDecoder::BMP_ERR_DECODE;
    const int tgaCode = KwTGADecoder::TGA_ERR_DECODE;
    const int pnmCode = KwPNMDecoder::RASTER_ERR_DECODE;
    const int pcxCode = KwPCXDecoder::PCX_ERR_DECODE;
    const int tiffCode = KwTIFFDecoder::TIFF_ERR_DECODE;
    const int jpegCode = KwJPEGDecoder::JPEG_ERR_DECODE;
    const Row rows[] = {
        {"bmp 0 bits", &bmp, Bmp(0, 0), false, bmpCode, "bit counts"},
        {"bmp 6 bits", &bmp, Bmp(6, 0), false, bmpCode, "bit counts"},
        {"bmp 15 bits", &bmp, Bmp(15, 0), false, bmpCode, "bit counts"},
        {"bmp 48 bits", &bmp, Bmp(48, 0), false, bmpCode, "bit counts"},
        {"bmp run-length 8 bits", &bmp, Bmp(8, 1), false, bmpCode, "compression"},
        {"bmp run-length 4 bits", &bmp, Bmp(4, 2), false, bmpCode, "compression"},
        {"bmp masks on 24 bits", &bmp, Bmp(24, 3), false, bmpCode, "compression"},
        {"bmp masks on 8 bits", &bmp, Bmp(8, 3), false, bmpCode, "compression"},
        {"bmp JPEG", &bmp, Bmp(24, 4), false, bmpCode, "compression"},
        {"bmp PNG", &bmp, Bmp(24, 5), false, bmpCode, "compression"},
        {"bmp core header", &bmp, Bmp(24, 0, 12), false, bmpCode, "before version 3"},
        {"bmp 16-byte header", &bmp, Bmp(24, 0, 16), false, bmpCode, "before version 3"},
        {"tga type 0 (no image data)", &tga, Tga(0), false, tgaCode, "image types"},
        {"tga type 4", &tga, Tga(4), false, tgaCode, "image types"},
        {"tga type 32", &tga, Tga(32), false, tgaCode, "image types"},
        {"pnm maximum 0", &pnm, Pnm("P5\n2 1\n0\n", 1), false, pnmCode, "maximum value"},
        {"pnm maximum 65536", &pnm, Pnm("P5\n2 1\n65536\n", 2), false, pnmCode, "maximum value"},
        {"pnm maximum 4294967295", &pnm, Pnm("P5\n2 1\n4294967295\n", 2), false, pnmCode, "header"},
        {"pcx 8 bits without palette", &pcx, Pcx8(""), true, pcxCode, "palette"},
        {"pcx 8 bits, palette cut short", &pcx, Pcx8(PcxPalette().substr(0, 768)), true, pcxCode, "palette"},
        {"tiff 8-bit palette without colour map", &tiff, PaletteTiff(8, 0), false, tiffCode, "colour map"},
        {"tiff 8-bit palette, 16-entry colour map", &tiff, PaletteTiff(8, 16), false, tiffCode, "colour map"},
        {"tiff 4-bit palette without colour map", &tiff, PaletteTiff(4, 0), false, tiffCode, "Colormap"},
        {"tiff 4-bit palette, 8-entry colour map", &tiff, PaletteTiff(4, 8), false, tiffCode, "Colormap"},
        {"jpeg 12000 x 12000 from 60 bytes", &jpeg, HandMadeJpeg(false, 12000, 12000, 1, 60), false, jpegCode,
         "scan data is too short"},
        {"progressive jpeg 12000 x 12000 from 60 bytes", &jpeg, HandMadeJpeg(true, 12000, 12000, 1, 60), false,
         jpegCode, "scan data is too short"},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        const Row& r = rows[i];
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + r.name);
        const int opened = r.decoder->OpenMemory(r.bytes.data(), (int)r.bytes.size());
        EXPECT_EQ(r.opens, opened != 0);
        if (opened) {
            EXPECT_EQ(nullptr, r.decoder->CreateImage());
            EXPECT_EQ(0, r.decoder->GetProperties(nullptr));
        }
        EXPECT_EQ(r.code, r.decoder->GetErrorCode());
        const std::string text = r.decoder->GetErrorText(r.decoder->GetErrorCode());
        EXPECT_NE(std::string::npos, text.find(r.reason)) << text;
    }
}

// The files of the table with the faulty field set right.
TEST(Refusals, TheSameFilesMendedDecode)
{
    KwBMPDecoder bmp;
    KwTGADecoder tga;
    KwPNMDecoder pnm;
    KwPCXDecoder pcx;
    KwTIFFDecoder tiff;
    KwJPEGDecoder jpeg;
    const struct {
        const char* name;
        KwPixelDecoder* decoder;
        std::string bytes;
    } rows[] = {
        {"bmp 8 bits", &bmp, Bmp(8, 0)},
        {"bmp 24 bits", &bmp, Bmp(24, 0)},
        {"bmp masks on 16 bits", &bmp, Bmp(16, 3)},
        {"bmp masks on 32 bits", &bmp, Bmp(32, 3)},
        {"tga type 2", &tga, Tga(2)},
        {"pnm maximum 65535", &pnm, Pnm("P5\n2 1\n65535\n", 2)},
        {"pcx 8 bits with palette", &pcx, Pcx8(PcxPalette())},
        {"tiff 8-bit palette", &tiff, PaletteTiff(8, 256)},
        {"tiff 4-bit palette", &tiff, PaletteTiff(4, 16)},
        {"jpeg 64 x 64", &jpeg, HandMadeJpeg(false, 64, 64, 1, 16)},
        {"progressive jpeg 64 x 64", &jpeg, HandMadeJpeg(true, 64, 64, 1, 8)},
    };
    for (size_t i = 0; i < sizeof rows / sizeof rows[0]; i++) {
        SCOPED_TRACE(std::string("row ") + std::to_string(i) + " " + rows[i].name);
        ASSERT_TRUE(rows[i].decoder->OpenMemory(rows[i].bytes.data(), (int)rows[i].bytes.size()))
            << rows[i].decoder->GetErrorText(rows[i].decoder->GetErrorCode());
        KwImage* image = rows[i].decoder->CreateImage();
        ASSERT_NE(nullptr, image) << rows[i].decoder->GetErrorText(rows[i].decoder->GetErrorCode());
        EXPECT_EQ(0, rows[i].decoder->GetErrorCode());
        image->Release();
    }
}

// What the palette rows would have been without the refusal: the indices'
// colours. The 8-bit TIFF's map gives index 1 the high bytes of 0x1111,
// 0x5111 and 0x9111; the PCX palette gives index 2 (2, 253, 1).
TEST(Refusals, MendedPalettesGiveTheirColours)
{
    KwTIFFDecoder tiff;
    const std::string t = PaletteTiff(8, 256);
    ASSERT_TRUE(tiff.OpenMemory(t.data(), (int)t.size()));
    KwBuffer* px = tiff.GetBuffer();
    ASSERT_NE(nullptr, px);
    const unsigned char tiffExpect[6] = {0x00, 0x40, 0x80, 0x11, 0x51, 0x91};
    EXPECT_EQ(0, std::memcmp(px->GetData(0), tiffExpect, 6));
    px->Release();

    KwPCXDecoder pcx;
    const std::string p = Pcx8(PcxPalette());
    ASSERT_TRUE(pcx.OpenMemory(p.data(), (int)p.size()));
    px = pcx.GetBuffer();
    ASSERT_NE(nullptr, px);
    const unsigned char pcxExpect[6] = {1, 254, 0, 2, 253, 1};
    EXPECT_EQ(0, std::memcmp(px->GetData(0), pcxExpect, 6));
    px->Release();
}
