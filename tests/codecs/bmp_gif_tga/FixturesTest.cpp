// Small hand-made BMP, TGA and GIF files, each byte that matters commented,
// for the faults a real file does not show: forged sizes, short files,
// colour maps of the wrong size, frames beyond the first one's area.
#include "KwTestMemory.h"
#include "codecs/bmp/KwBMPDecoder.h"
#include "codecs/gif/KwGIFDecoder.h"
#include "codecs/tga/KwTGADecoder.h"
#include "foundation/KwParam.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <vector>

using namespace KwSDK;

namespace {

typedef std::vector<unsigned char> Bytes;

void Put16(Bytes& b, size_t at, unsigned v)
{
    b[at] = (unsigned char)v;
    b[at + 1] = (unsigned char)(v >> 8);
}

void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = (unsigned char)(v >> (8 * i));
}

// "BM" file header and a 40-byte information header; no palette.
Bytes BmpHeader(int32_t width, int32_t height, int bits, uint32_t pixelOffset = 54)
{
    Bytes b(54, 0);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 10, pixelOffset);
    Put32(b, 14, 40);             // information header size
    Put32(b, 18, (uint32_t)width);
    Put32(b, 22, (uint32_t)height);
    Put16(b, 26, 1);              // planes
    Put16(b, 28, bits);
    return b;
}

// 18-byte TGA header.
Bytes TgaHeader(int type, int width, int height, int depth, int descriptor,
                int mapType = 0, int mapLength = 0, int mapEntryBits = 0)
{
    Bytes b(18, 0);
    b[1] = (unsigned char)mapType;
    b[2] = (unsigned char)type;
    Put16(b, 5, mapLength);
    b[7] = (unsigned char)mapEntryBits;
    Put16(b, 12, width);
    Put16(b, 14, height);
    b[16] = (unsigned char)depth;
    b[17] = (unsigned char)descriptor;
    return b;
}

// LZW data of literal indices only, as sub-blocks and a terminator: the
// clear code, the indices, the end code, with the code width growing the
// way the decoder's table does.
Bytes LzwLiterals(int minCodeSize, const std::vector<int>& indices)
{
    std::vector<int> codes;
    const int clear = 1 << minCodeSize;
    codes.push_back(clear);
    codes.insert(codes.end(), indices.begin(), indices.end());
    codes.push_back(clear + 1);
    Bytes packed;
    uint32_t acc = 0;
    int accBits = 0;
    int width = minCodeSize + 1;
    int next = clear + 2;
    for (size_t i = 0; i < codes.size(); ++i) {
        acc |= (uint32_t)codes[i] << accBits;
        accBits += width;
        while (accBits >= 8) {
            packed.push_back((unsigned char)acc);
            acc >>= 8;
            accBits -= 8;
        }
        // Every data code after the first adds a table entry.
        if (i >= 2 && codes[i] != clear + 1 && next < 4096) {
            ++next;
            if (next >= (1 << width) && width < 12)
                ++width;
        }
    }
    if (accBits)
        packed.push_back((unsigned char)acc);
    Bytes out;
    out.push_back((unsigned char)minCodeSize);
    out.push_back((unsigned char)packed.size());
    out.insert(out.end(), packed.begin(), packed.end());
    out.push_back(0);
    return out;
}

void Append(Bytes& to, std::initializer_list<int> bytes)
{
    for (int v : bytes)
        to.push_back((unsigned char)v);
}

void Append(Bytes& to, const Bytes& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// GIF89a, a screen of w x h, a global table of red, blue, green, white.
Bytes GifHeader(int w, int h)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a'};
    Append(b, {w & 0xFF, w >> 8, h & 0xFF, h >> 8,
               0x81,              // global table, 2^(1+1) = 4 entries
               0, 0});            // background index, aspect
    Append(b, {255, 0, 0, 0, 0, 255, 0, 255, 0, 255, 255, 255});
    return b;
}

void AppendFrame(Bytes& b, int left, int top, int w, int h, int packed, const std::vector<int>& indices)
{
    Append(b, {0x2C, left & 0xFF, left >> 8, top & 0xFF, top >> 8, w & 0xFF, w >> 8, h & 0xFF, h >> 8, packed});
    Append(b, LzwLiterals(2, indices));
}

uint32_t PixelAt(KwImage* image, int x, int y)
{
    KwBuffer* px = image->GetBuffer();
    uint32_t v = 0;
    std::memcpy(&v, static_cast<unsigned char*>(px->GetData(0)) + (y * image->GetWidth() + x) * 4, 4);
    px->Release();
    return v;   // 0xAARRGGBB
}

} // namespace

// Sizes from headers are taken in 64 bits and capped: a header claiming
// more than memory can hold is refused when opened, however short the file.
TEST(ForgedSizes, RefusedAtOpen)
{
    Bytes gif = GifHeader(0x8000, 0x8000);          // 32768 x 32768 screen
    gif.resize(30, 0);
    Bytes bmp = BmpHeader(65536, 65536, 24);
    Bytes bmpNegative = BmpHeader(65536, INT32_MIN, 24);
    Bytes tga = TgaHeader(10, 32768, 32768, 24, 0); // run-length, 3 GiB of pixels
    Append(tga, {0xFF, 1, 2, 3});

    KwGIFDecoder g;
    EXPECT_EQ(g.OpenMemory(gif.data(), (int)gif.size()), 0);
    KwBMPDecoder b;
    EXPECT_EQ(b.OpenMemory(bmp.data(), (int)bmp.size()), 0);
    EXPECT_EQ(b.OpenMemory(bmpNegative.data(), (int)bmpNegative.size()), 0);
    KwTGADecoder t;
    EXPECT_EQ(t.OpenMemory(tga.data(), (int)tga.size()), 0);
    EXPECT_EQ(t.GetBuffer(), nullptr);
}

// Sizes within the cap but far beyond what the file holds: the decode
// fails before the pixels are allocated, and reports failure (TGA's raw
// output through its byte count with nothing copied).
TEST(ForgedSizes, ShortFilesFailWithoutAllocating)
{
    const size_t before = kwtest::PeakBytes();
    Bytes bmp = BmpHeader(6000, 6000, 24);                 // 108 MB of pixels claimed
    Bytes tga = TgaHeader(2, 8000, 4000, 24, 0);           // 96 MB, uncompressed
    Append(tga, {1, 2, 3, 4, 5, 6});
    Bytes tgaRle = TgaHeader(10, 8000, 4000, 32, 0);       // 128 MB, run-length
    Append(tgaRle, {0xFF, 1, 2, 3, 4});
    Bytes gif = GifHeader(100, 100);                       // a frame of 8000 x 8000 from 10 bytes
    AppendFrame(gif, 0, 0, 8000, 8000, 0, {0, 1});
    gif.push_back(0x3B);

    unsigned char sentinel[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    KwBMPDecoder b;
    ASSERT_EQ(b.OpenMemory(bmp.data(), (int)bmp.size()), 1);
    EXPECT_EQ(b.GetOutput(static_cast<void*>(sentinel)), -1);
    EXPECT_EQ(sentinel[0], 0xAA);
    KwTGADecoder t;
    ASSERT_EQ(t.OpenMemory(tga.data(), (int)tga.size()), 1);
    // TGA's raw output gives the size it read, copying nothing.
    EXPECT_EQ(t.GetOutput(static_cast<void*>(sentinel)), 8000 * 4000 * 3);
    EXPECT_EQ(sentinel[0], 0xAA);
    ASSERT_EQ(t.OpenMemory(tgaRle.data(), (int)tgaRle.size()), 1);
    EXPECT_EQ(t.CreateImage(), nullptr);
    KwGIFDecoder g;
    ASSERT_EQ(g.OpenMemory(gif.data(), (int)gif.size()), 1);
    KwImageGroup* group = g.CreateImageGroup();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->GetCount(), 0);
    group->Release();
    EXPECT_LT(kwtest::PeakBytes() - before, 16u * 1024 * 1024);
}

// Raw output that copies nothing is a failure (-1), not a byte count. TGA
// instead always reports the count of the size it last read: 0 before any
// open, and after a failed decode that size, with nothing copied.
TEST(RawOutput, NothingCopiedIsFailure)
{
    Bytes bmp = BmpHeader(2, 2, 24);
    Append(bmp, {1, 2, 3, 4, 5, 6, 0, 0});                 // row 0 only; row 1 missing
    KwBMPDecoder b;
    ASSERT_EQ(b.OpenMemory(bmp.data(), (int)bmp.size()), 1);
    EXPECT_EQ(b.GetOutput(static_cast<void*>(nullptr)), 12);
    unsigned char raw[12];
    EXPECT_EQ(b.GetOutput(static_cast<void*>(raw)), -1);
    EXPECT_EQ(b.GetOutput(static_cast<void*>(nullptr)), -1);   // the failed decode dropped the header

    KwTGADecoder t;
    EXPECT_EQ(t.GetOutput(static_cast<void*>(nullptr)), 0);
    Bytes tga = TgaHeader(2, 2, 2, 24, 0x20);
    Append(tga, {1, 2, 3, 4, 5, 6, 7, 8, 9});               // 3 of 4 pixels
    ASSERT_EQ(t.OpenMemory(tga.data(), (int)tga.size()), 1);
    EXPECT_EQ(t.GetOutput(static_cast<void*>(nullptr)), 12);
    std::memset(raw, 0xEE, sizeof raw);
    EXPECT_EQ(t.GetOutput(static_cast<void*>(raw)), 12);
    EXPECT_EQ(raw[0], 0xEE);
    EXPECT_EQ(t.CreateImage(), nullptr);
    EXPECT_EQ(t.GetOutput(static_cast<void*>(nullptr)), 12);
    // A refused header still reports the size it gave.
    Bytes typeZero = TgaHeader(0, 3, 1, 24, 0x20);
    EXPECT_EQ(t.OpenMemory(typeZero.data(), (int)typeZero.size()), 0);
    EXPECT_EQ(t.GetOutput(static_cast<void*>(nullptr)), 9);
}

TEST(Bmp, SixteenBitMasksAndOddBitCounts)
{
    // 2 x 1 pixels of 16 bits: 0x7FFF and 0xFFFF. Without masks: 5-5-5; with
    // compression 3 and red mask 0xF800: 5-6-5.
    struct Case { uint32_t compression, redMask; unsigned char expect[6]; } cases[] = {
        {0, 0, {248, 248, 248, 248, 248, 248}},
        {3, 0x7C00, {248, 248, 248, 248, 248, 248}},
        {3, 0xF800, {248, 252, 120, 248, 252, 248}},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case& c = cases[i];
        Bytes f = BmpHeader(2, 1, 16, c.compression == 3 ? 66 : 54);
        Put32(f, 30, c.compression);
        if (c.compression == 3) {
            f.resize(66, 0);
            Put32(f, 54, c.redMask);
        }
        Append(f, {0xFF, 0x7F, 0xFF, 0xFF});
        KwBMPDecoder d;
        ASSERT_EQ(d.OpenMemory(f.data(), (int)f.size()), 1) << "row " << i;
        KwBuffer* px = d.GetBuffer();
        ASSERT_NE(px, nullptr) << "row " << i;
        EXPECT_EQ(std::memcmp(px->GetData(0), c.expect, 6), 0) << "row " << i;
        px->Release();
    }

    // 2 bits per pixel: a 4-entry palette, rows read as 4-bit pixels.
    Bytes two = BmpHeader(2, 1, 2, 54 + 16);
    Append(two, {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0});
    Append(two, {0x13, 0, 0, 0});                        // pixels 1 and 3
    KwBMPDecoder d;
    ASSERT_EQ(d.OpenMemory(two.data(), (int)two.size()), 1);
    KwBuffer* px = d.GetBuffer();
    ASSERT_NE(px, nullptr);
    const unsigned char expect[6] = {4, 5, 6, 10, 11, 12};
    EXPECT_EQ(std::memcmp(px->GetData(0), expect, 6), 0);
    px->Release();

    // A core (12-byte) header lays its fields out differently: refused.
    Bytes core = BmpHeader(2, 1, 24);
    Put32(core, 14, 12);
    EXPECT_EQ(d.OpenMemory(core.data(), (int)core.size()), 0);
}

TEST(Tga, ColourMapsAndRuns)
{
    // 8-bit colour-mapped, 2 entries of 24 bits (B,G,R); pixels 1, 0.
    Bytes mapped = TgaHeader(1, 2, 1, 8, 0x20, 1, 2, 24);
    Append(mapped, {10, 20, 30, 40, 50, 60, 1, 0});
    KwTGADecoder d;
    ASSERT_EQ(d.OpenMemory(mapped.data(), (int)mapped.size()), 1);
    KwBuffer* px = d.GetBuffer();
    ASSERT_NE(px, nullptr);
    const unsigned char expectMapped[6] = {40, 50, 60, 10, 20, 30};
    EXPECT_EQ(std::memcmp(px->GetData(0), expectMapped, 6), 0);
    px->Release();

    // The same with 16-bit map entries: the decode fails.
    Bytes map16 = TgaHeader(1, 2, 1, 8, 0x20, 1, 2, 16);
    Append(map16, {1, 2, 3, 4, 1, 0});
    ASSERT_EQ(d.OpenMemory(map16.data(), (int)map16.size()), 1);
    EXPECT_EQ(d.GetBuffer(), nullptr);

    // Run-length, 24 bits, 3 x 2, top first: a run of 4 (0x83) that goes on
    // into the second row, then 2 literal pixels (0x01).
    Bytes rle = TgaHeader(10, 3, 2, 24, 0x20);
    Append(rle, {0x83, 1, 2, 3, 0x01, 4, 5, 6, 7, 8, 9});
    ASSERT_EQ(d.OpenMemory(rle.data(), (int)rle.size()), 1);
    px = d.GetBuffer();
    ASSERT_NE(px, nullptr);
    const unsigned char expectRle[18] = {1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(std::memcmp(px->GetData(0), expectRle, 18), 0);
    px->Release();

    // 16-bit pixels: the attribute bit does not matter.
    Bytes sixteen = TgaHeader(2, 2, 1, 16, 0x20);
    Append(sixteen, {0xFF, 0x7F, 0xFF, 0xFF});
    ASSERT_EQ(d.OpenMemory(sixteen.data(), (int)sixteen.size()), 1);
    px = d.GetBuffer();
    ASSERT_NE(px, nullptr);
    const unsigned char expect16[6] = {248, 248, 248, 248, 248, 248};
    EXPECT_EQ(std::memcmp(px->GetData(0), expect16, 6), 0);
    px->Release();
}

// A later frame outside the first frame's area lands on the screen-sized
// canvas and makes the pixels it covers opaque; a frame without its own
// graphic-control extension keeps the last delay.
TEST(Gif, LaterFramesOnTheScreenCanvas)
{
    Bytes gif = GifHeader(3, 1);
    Append(gif, {0x21, 0xF9, 4, 0x00, 10, 0, 0, 0});      // delay 10/100 s, no transparency
    AppendFrame(gif, 0, 0, 1, 1, 0, {0});                  // red at (0,0)
    AppendFrame(gif, 2, 0, 1, 1, 0, {1});                  // blue at (2,0)
    Append(gif, {0x21, 0xF9, 4, 0x01, 5, 0, 3, 0});       // delay 5, index 3 transparent
    AppendFrame(gif, 0, 0, 3, 1, 0, {3, 2, 3});            // green in the middle only
    gif.push_back(0x3B);

    KwGIFDecoder d;
    ASSERT_EQ(d.OpenMemory(gif.data(), (int)gif.size()), 1);
    KwImageGroup* group = d.CreateImageGroup();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 3);
    struct Expect { int w, h, delay; uint32_t px[3]; } expect[] = {
        {1, 1, 100, {0xFFFF0000}},
        {3, 1, 100, {0xFFFF0000, 0x00000000, 0xFF0000FF}},
        {3, 1, 50, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF}},
    };
    for (int i = 0; i < 3; ++i) {
        KwImage* f = group->GetAt(i);
        EXPECT_EQ(f->GetWidth(), expect[i].w) << "frame " << i;
        EXPECT_EQ(f->GetHeight(), expect[i].h) << "frame " << i;
        EXPECT_EQ(f->GetDelay(), expect[i].delay) << "frame " << i;
        for (int x = 0; x < expect[i].w; ++x)
            EXPECT_EQ(PixelAt(f, x, 0), expect[i].px[x]) << "frame " << i << " x " << x;
        f->Release();
    }
    group->Release();
}

TEST(Gif, InterlacedRowsAndCodeWidthGrowth)
{
    // 1 x 3 interlaced: the data's pixels land in rows 0, 2, 1.
    Bytes gif = GifHeader(1, 3);
    AppendFrame(gif, 0, 0, 1, 3, 0x40, {0, 1, 2});
    gif.push_back(0x3B);
    KwGIFDecoder d;
    ASSERT_EQ(d.OpenMemory(gif.data(), (int)gif.size()), 1);
    KwImageGroup* group = d.CreateImageGroup();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 1);
    KwImage* f = group->GetAt(0);
    EXPECT_EQ(PixelAt(f, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(f, 0, 1), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(f, 0, 2), 0xFF0000FFu);
    f->Release();
    group->Release();

    // 64 x 1 of literal codes: the width passes 3, 4, 5 and 6 bits on the way.
    std::vector<int> indices;
    for (int i = 0; i < 64; ++i)
        indices.push_back(i % 4);
    Bytes wide = GifHeader(64, 1);
    AppendFrame(wide, 0, 0, 64, 1, 0, indices);
    wide.push_back(0x3B);
    ASSERT_EQ(d.OpenMemory(wide.data(), (int)wide.size()), 1);
    group = d.CreateImageGroup();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->GetCount(), 1);
    f = group->GetAt(0);
    const uint32_t colours[4] = {0xFFFF0000u, 0xFF0000FFu, 0xFF00FF00u, 0xFFFFFFFFu};
    for (int x = 0; x < 64; ++x)
        EXPECT_EQ(PixelAt(f, x, 0), colours[x % 4]) << "x " << x;
    f->Release();
    group->Release();
}
