// PCX, ICO/CUR, PNM, PGX and Sun raster decoders on small hand-made files,
// each byte that matters commented where the file is built.
#include "codecs/ico/KwICODecoder.h"
#include "codecs/pcx/KwPCXDecoder.h"
#include "codecs/pnm/KwPNMDecoder.h"
#include "foundation/KwBuffer.h"
#include "foundation/KwImage.h"
#include "foundation/KwParam.h"
#include "foundation/KwStream.h"

#include "RasterTestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace KwSDK;
using namespace rastertest;

namespace {

Bytes PixelsOf(KwImage* image)
{
    Bytes out;
    KwBuffer* b = image ? image->GetBuffer() : nullptr;
    if (b) {
        const unsigned char* p = static_cast<const unsigned char*>(b->GetData(0));
        if (p)
            out.assign(p, p + b->GetSize());
        b->Release();
    }
    return out;
}

// ---------------------------------------------------------------- PCX

// The 128-byte header: window (0, 0) to (w - 1, h - 1).
Bytes PcxHeader(int w, int h, int bitsPerPlane, int planes, int bytesPerLine)
{
    Bytes b;
    PutBytes(b, {0x0A, 5, 1, bitsPerPlane});     // manufacturer, version, encoding, bits
    Put16(b, 0);                                  // x minimum
    Put16(b, 0);                                  // y minimum
    Put16(b, (w - 1) & 0xFFFF);                   // x maximum
    Put16(b, (h - 1) & 0xFFFF);                   // y maximum
    Put16(b, 300);                                // horizontal dpi
    Put16(b, 150);                                // vertical dpi
    b.resize(64, 0);                              // 16-colour palette
    b.push_back(0);                               // reserved
    b.push_back((unsigned char)planes);           // offset 65
    Put16(b, bytesPerLine & 0xFFFF);              // offset 66
    b.resize(128, 0);
    return b;
}

// 3 x 2, 256 colours, 4 bytes per line (one padding column).
Bytes Pcx8Fixture()
{
    Bytes b = PcxHeader(3, 2, 8, 1, 4);
    PutBytes(b, {0xC0, 0x01, 0x02, 0x00});   // row 0: 0xC0 is the literal index 192, 1, 2, pad
    PutBytes(b, {0xC3, 0x05, 0xC2, 0x09});   // row 1: three 5s; a run of 9s cut at the line end
    b.push_back(0x0C);                        // palette mark
    for (int i = 0; i < 256; ++i)
        PutBytes(b, {i, 255 - i, i / 2});
    return b;
}

TEST(PcxDecoder, EightBitIndicesGoThroughPaletteAndPaddingIsDropped)
{
    Bytes file = Pcx8Fixture();
    KwPCXDecoder d;
    ASSERT_EQ(1, d.OpenMemory(file.data(), (int)file.size()));
    KwImage* image = d.CreateImage();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(IMAGE_TYPE_RGB24, image->GetType());
    const Bytes expect = {192, 63, 96, 1, 254, 0, 2, 253, 1,
                          5, 250, 2, 5, 250, 2, 5, 250, 2};
    EXPECT_EQ(expect, PixelsOf(image));
    image->Release();

    KwParam props;
    ASSERT_EQ(1, d.GetProperties(&props));
    EXPECT_EQ("1003", Property(props, "IMAGE_ImageType"));
    EXPECT_EQ("8", Property(props, "PCX_NumComponents"));
    EXPECT_EQ("300", Property(props, "PCX_XDensity"));
    EXPECT_EQ("150", Property(props, "PCX_YDensity"));
}

// Data that ends before the image does leaves every pixel it does not
// reach zero, as the output was made, however far the last run's
// eight-byte writes went; the palette still closes the file. Palette entry
// 0 is (0, 255, 0), so index 0 would show.
TEST(PcxDecoder, EightBitDataEndingEarlyLeavesTheRestZero)
{
    Bytes b = PcxHeader(100, 2, 8, 1, 100);
    PutBytes(b, {0x01});                      // literal 1 at column 0
    PutBytes(b, {0xC3, 0x05});                // three 5s, columns 1 to 3; the data ends
    b.push_back(0x0C);
    for (int i = 0; i < 256; ++i)
        PutBytes(b, {i, 255 - i, i / 2});
    KwPCXDecoder d;
    ASSERT_EQ(1, d.OpenMemory(b.data(), (int)b.size()));
    KwImage* image = d.CreateImage();
    ASSERT_NE(nullptr, image);
    Bytes expect(100 * 2 * 3, 0);
    const Bytes decoded = {1, 254, 0, 5, 250, 2, 5, 250, 2, 5, 250, 2};
    std::copy(decoded.begin(), decoded.end(), expect.begin());
    EXPECT_EQ(expect, PixelsOf(image));
    image->Release();
}

// 0xC0 in a true-colour line is a run of length 0 that eats the next byte.
TEST(PcxDecoder, TrueColourPlanesAndZeroLengthRun)
{
    Bytes b = PcxHeader(3, 1, 8, 3, 4);
    PutBytes(b, {0x0A, 0x0B, 0x0C, 0x00});         // red plane line
    PutBytes(b, {0xC0, 0xFF, 0x1A, 0x1B, 0x1C, 0x00}); // green: empty run, then 3 + pad
    PutBytes(b, {0xC4, 0x2A});                     // blue: four 0x2A
    KwPCXDecoder d;
    ASSERT_EQ(1, d.OpenMemory(b.data(), (int)b.size()));
    KwImage* image = d.CreateImage();
    ASSERT_NE(nullptr, image);
    const Bytes expect = {0x0A, 0x1A, 0x2A, 0x0B, 0x1B, 0x2A, 0x0C, 0x1C, 0x2A};
    EXPECT_EQ(expect, PixelsOf(image));
    image->Release();
    KwParam props;
    d.GetProperties(&props);
    EXPECT_EQ("24", Property(props, "PCX_NumComponents"));
}

// Rows of 64 bytes or more are decoded without per-token checks: runs,
// literals and empty runs there must come out as in narrow rows.
TEST(PcxDecoder, WideRowsDecodeRunsLiteralsAndEmptyRuns)
{
    // True colour, 100 x 1: one line of three 100-byte planes.
    Bytes b = PcxHeader(100, 1, 8, 3, 100);
    Bytes line;
    PutBytes(b, {0xC0, 0x77});                     // empty run: nothing made
    PutBytes(b, {0xFF, 0x10});                     // 63 x 0x10
    line.insert(line.end(), 63, 0x10);
    PutBytes(b, {0xC1, 0xC5});                     // one 0xC5, coded as a run
    line.push_back(0xC5);
    for (int i = 0; i < 204; ++i) {                // literals
        b.push_back((unsigned char)(i % 0xC0));
        line.push_back((unsigned char)(i % 0xC0));
    }
    PutBytes(b, {0xC0, 0x00, 0xE0, 0x33});         // empty run, then 32 x 0x33 to the end
    line.insert(line.end(), 32, 0x33);
    ASSERT_EQ(300u, line.size());
    Bytes expect;
    for (int x = 0; x < 100; ++x)
        PutBytes(expect, {line[x], line[100 + x], line[200 + x]});

    // 256 colours, 100 x 2 with 102 bytes per line: runs reach the padding.
    Bytes c = PcxHeader(100, 2, 8, 1, 102);
    PutBytes(c, {0xC0, 0xFF, 0x05});               // literal 192, 63 x 5
    for (int i = 1; i <= 37; ++i)                  // columns 64 to 100
        c.push_back((unsigned char)i);
    PutBytes(c, {0xC1, 0x09});                     // column 101 (padding)
    PutBytes(c, {0xFF, 0x07, 0xE7, 0x08});         // 63 x 7, then 39 x 8 to column 101
    c.push_back(0x0C);
    for (int i = 0; i < 256; ++i)
        PutBytes(c, {i, 255 - i, i / 2});
    Bytes indices = {192};
    indices.insert(indices.end(), 63, 5);
    for (int i = 1; i <= 36; ++i)
        indices.push_back((unsigned char)i);
    indices.insert(indices.end(), 63, 7);
    indices.insert(indices.end(), 37, 8);
    Bytes expect8;
    for (unsigned char i : indices)
        PutBytes(expect8, {i, 255 - i, i / 2});

    const Bytes* files[] = {&b, &c};
    const Bytes* expects[] = {&expect, &expect8};
    for (int i = 0; i < 2; ++i) {
        KwPCXDecoder d;
        ASSERT_EQ(1, d.OpenMemory(files[i]->data(), (int)files[i]->size())) << "row " << i;
        KwImage* image = d.CreateImage();
        ASSERT_NE(nullptr, image) << "row " << i;
        EXPECT_EQ(*expects[i], PixelsOf(image)) << "row " << i;
        image->Release();
    }
}

// True-colour data is read in pieces: rows after the first piece, each
// starting with an empty run, must decode as the first ones do.
TEST(PcxDecoder, TrueColourDataLongerThanOneRead)
{
    const int w = 1000, h = 200;
    Bytes b = PcxHeader(w, h, 8, 3, w);
    Bytes expect;
    auto value = [](int x, int y, int plane) { return (x + 3 * y + 50 * plane) % 0xC0; };
    for (int y = 0; y < h; ++y) {
        PutBytes(b, {0xC0, 0x99});                 // empty run
        for (int plane = 0; plane < 3; ++plane)
            for (int x = 0; x < w; ++x)
                b.push_back((unsigned char)value(x, y, plane));
        for (int x = 0; x < w; ++x)
            PutBytes(expect, {value(x, y, 0), value(x, y, 1), value(x, y, 2)});
    }
    ASSERT_GT(b.size(), 2u * 256 * 1024);
    KwPCXDecoder d;
    ASSERT_EQ(1, d.OpenMemory(b.data(), (int)b.size()));
    KwImage* image = d.CreateImage();
    ASSERT_NE(nullptr, image);
    const Bytes got = PixelsOf(image);
    ASSERT_EQ(expect.size(), got.size());
    for (size_t i = 0; i < got.size(); ++i)
        ASSERT_EQ(expect[i], got[i]) << "byte " << i << " (row " << i / (3 * w) << ")";
    image->Release();
}

// Headers the pixel loop could not survive are refused at open.
TEST(PcxDecoder, RefusesHeadersThatWouldOverrunOrOverflow)
{
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"8-bit, bytes per line below width", PcxHeader(10, 2, 8, 1, 4)},
        {"24-bit, bytes per line below width", PcxHeader(10, 2, 8, 3, 4)},
        {"negative bytes per line", PcxHeader(10, 2, 8, 1, -2)},
        {"window of 65535 x 65535", PcxHeader(0xFFFF, 0xFFFF, 8, 3, 0x7FFF)},
        {"window far beyond the data", PcxHeader(8000, 8000, 8, 1, 8000)},
        {"empty window", PcxHeader(0, 5, 8, 1, 4)},
        {"header cut at 100 bytes", PcxHeader(3, 2, 8, 1, 4)},
    };
    cases[6].file.resize(100);
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Bytes f = cases[i].file;
        f.resize(f.size() < 128 ? f.size() : f.size() + 64, 0xC1);
        KwPCXDecoder d;
        EXPECT_EQ(0, d.OpenMemory(f.data(), (int)f.size())) << "row " << i << ": " << cases[i].what;
        EXPECT_EQ(nullptr, d.GetBuffer()) << "row " << i;
    }
}

// No cache: every request decodes again, giving equal but separate pixels.
TEST(PcxDecoder, EachCreateImageDecodesAgain)
{
    Bytes file = Pcx8Fixture();
    KwPCXDecoder d;
    Recorder r;
    d.SetListener(&r);
    ASSERT_EQ(1, d.OpenMemory(file.data(), (int)file.size()));
    KwImage* a = d.CreateImage();
    KwImage* b = d.CreateImage();
    ASSERT_TRUE(a && b);
    KwBuffer* ba = a->GetBuffer();
    KwBuffer* bb = b->GetBuffer();
    EXPECT_NE(ba, bb);
    EXPECT_EQ(PixelsOf(a), PixelsOf(b));
    ba->Release();
    bb->Release();
    a->Release();
    b->Release();
    const std::vector<std::pair<int, int>> once = {{0, 2}, {1, 2}};
    std::vector<std::pair<int, int>> twice = once;
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(twice, r.progress);
    EXPECT_EQ(2, r.finished);
}

// Raw output: 0 before a header, the count for a null destination, and a
// failure (not the count) when nothing could be decoded into the caller's memory.
TEST(PcxDecoder, RawOutputReportsFailureWhenNothingWasCopied)
{
    KwPCXDecoder d;
    unsigned char sink[64];
    EXPECT_EQ(0, d.GetOutput((void*)nullptr));

    Bytes mono = PcxHeader(4, 2, 1, 1, 2);
    mono.resize(mono.size() + 8, 0);
    ASSERT_EQ(1, d.OpenMemory(mono.data(), (int)mono.size()));
    EXPECT_EQ(24, d.GetOutput((void*)nullptr));
    std::memset(sink, 0xEE, sizeof sink);
    EXPECT_EQ(-1, d.GetOutput((void*)sink));
    EXPECT_EQ(0xEE, sink[0]);
    EXPECT_EQ(nullptr, d.CreateImage());
    KwParam props;
    ASSERT_EQ(1, d.GetProperties(&props));
    EXPECT_EQ("1", Property(props, "PCX_NumComponents"));

    Bytes file = Pcx8Fixture();
    ASSERT_EQ(1, d.OpenMemory(file.data(), (int)file.size()));
    EXPECT_EQ(18, d.GetOutput((void*)sink));
    EXPECT_EQ(192, sink[0]);
}

// A buffer target gets a copy of a fresh decode and does not become a cache.
TEST(PcxDecoder, BufferOutputIsAFreshCopy)
{
    Bytes file = Pcx8Fixture();
    KwPCXDecoder d;
    ASSERT_EQ(1, d.OpenMemory(file.data(), (int)file.size()));
    KwBuffer target;
    ASSERT_EQ(1, d.GetOutput((KwObject*)&target));
    ASSERT_EQ(18, target.GetSize());
    KwBuffer* again = d.GetBuffer();
    ASSERT_NE(nullptr, again);
    EXPECT_NE(&target, again);
    again->Release();
}

// ---------------------------------------------------------------- ICO

struct IcoEntry {
    int dirWidth, dirHeight;
    Bytes data;                  // header, palette or masks, bitmap, mask
    unsigned bytesField = 0;     // 0: the data's size
};

Bytes IcoFile(int type, const std::vector<IcoEntry>& entries, int reserved = 0)
{
    Bytes b;
    Put16(b, reserved);
    Put16(b, type);
    Put16(b, (unsigned)entries.size());
    unsigned offset = 6 + 16 * (unsigned)entries.size();
    for (const IcoEntry& e : entries) {
        PutBytes(b, {e.dirWidth, e.dirHeight, 0, 0});
        Put16(b, 1);                                  // planes
        Put16(b, 32);                                 // bit count (not used)
        Put32(b, e.bytesField ? e.bytesField : (unsigned)e.data.size());
        Put32(b, offset);
        offset += (unsigned)e.data.size();
    }
    for (const IcoEntry& e : entries)
        b.insert(b.end(), e.data.begin(), e.data.end());
    return b;
}

Bytes BitmapHeader(int w, int h, int bits, int compression, unsigned imageSize)
{
    Bytes b;
    Put32(b, 40);
    Put32(b, w);
    Put32(b, 2 * h);          // colour bitmap and mask together
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, compression);
    Put32(b, imageSize);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    return b;
}

// 16 x 16, 4 bits, image-size 0: the mask is read (rows of 4 bytes).
Bytes FourBitEntry()
{
    Bytes b = BitmapHeader(16, 16, 4, 0, 0);
    for (int i = 0; i < 16; ++i)
        PutBytes(b, {i * 16, i, 255 - i, 0});     // palette entry i: B, G, R, reserved
    for (int row = 0; row < 16; ++row)            // stored bottom-up, 8 bytes a row
        for (int k = 0; k < 8; ++k)
            b.push_back(row == 15 ? 0x12 : 0x33); // top row: indices 1, 2 ...
    for (int row = 0; row < 16; ++row)            // mask: top row has its first pixel set
        PutBytes(b, {row == 15 ? 0x80 : 0x00, 0, 0, 0});
    return b;
}

// A PNG-compressed entry: signature and the start of a header chunk.
Bytes PngEntry()
{
    Bytes b;
    PutBytes(b, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'});
    b.resize(64, 0);
    return b;
}

TEST(IcoDecoder, RefusesReservedWordAndUnknownType)
{
    Bytes a = IcoFile(1, {{16, 16, FourBitEntry()}}, 1);
    Bytes b = IcoFile(3, {{16, 16, FourBitEntry()}});
    KwICODecoder d;
    EXPECT_EQ(0, d.OpenMemory(a.data(), (int)a.size()));
    EXPECT_EQ(0, d.OpenMemory(b.data(), (int)b.size()));
    const char notIcon[] = "this is not an icon at all";
    EXPECT_EQ(0, d.OpenMemory(notIcon, sizeof notIcon));
}

TEST(IcoDecoder, ReportsLargestDirectoryWidthAndHeight)
{
    Bytes f = IcoFile(1, {{32, 16, FourBitEntry()}, {16, 48, FourBitEntry()}});
    KwICODecoder d;
    ASSERT_EQ(1, d.OpenMemory(f.data(), (int)f.size()));
    KwParam props;
    ASSERT_EQ(1, d.GetProperties(&props));
    EXPECT_EQ("1007", Property(props, "IMAGE_ImageType"));
    EXPECT_EQ("32", Property(props, "IMAGE_Width"));
    EXPECT_EQ("48", Property(props, "IMAGE_Height"));
}

// A width byte of 0 stands for 256 in the file but counts 0 in the report.
TEST(IcoDecoder, EntryOf256PixelsCountsZeroTowardReportedWidth)
{
    Bytes e = BitmapHeader(256, 1, 1, 0, 0);
    PutBytes(e, {0, 0, 0, 0, 255, 255, 255, 0});   // palette: black, white
    e.insert(e.end(), 32, 0x00);                    // one row of 256 bits
    e.insert(e.end(), 32, 0x00);                    // mask row
    Bytes f = IcoFile(1, {{0, 0, e}, {16, 16, FourBitEntry()}});
    KwICODecoder d;
    ASSERT_EQ(1, d.OpenMemory(f.data(), (int)f.size()));
    KwParam props;
    d.GetProperties(&props);
    EXPECT_EQ("16", Property(props, "IMAGE_Width"));
    KwImageGroup* g = d.CreateImageGroup();
    ASSERT_NE(nullptr, g);
    ASSERT_EQ(2, g->GetCount());
    KwImage* frame = g->GetAt(0);
    EXPECT_EQ(256, frame->GetWidth());
    EXPECT_EQ(1, frame->GetHeight());
    frame->Release();
    g->Release();
}

TEST(IcoDecoder, FourBitIconTakesPaletteAndMask)
{
    Bytes f = IcoFile(2, {{16, 16, FourBitEntry()}});   // a cursor opens like an icon
    KwICODecoder d;
    Recorder r;
    d.SetListener(&r);
    ASSERT_EQ(1, d.OpenMemory(f.data(), (int)f.size()));
    KwImageGroup* g = d.CreateImageGroup();
    ASSERT_NE(nullptr, g);
    ASSERT_EQ(1, g->GetCount());
    KwImage* frame = g->GetAt(0);
    EXPECT_EQ(IMAGE_TYPE_BGRA32, frame->GetType());
    EXPECT_EQ(16, frame->GetWidth());
    EXPECT_EQ(16, frame->GetHeight());
    Bytes px = PixelsOf(frame);
    ASSERT_EQ(16u * 16 * 4, px.size());
    const Bytes first = {16, 1, 254, 0};     // index 1, masked
    const Bytes second = {32, 2, 253, 255};  // index 2
    EXPECT_EQ(first, Bytes(px.begin(), px.begin() + 4));
    EXPECT_EQ(second, Bytes(px.begin() + 4, px.begin() + 8));
    EXPECT_EQ(255, px[16 * 4 + 3]);          // second row: opaque, index 3
    EXPECT_EQ(48, px[16 * 4]);
    frame->Release();
    g->Release();
    EXPECT_TRUE(r.progress.empty());
    EXPECT_EQ(1, r.finished);
}

// The mask is read only when the entry's byte count leaves more room than
// its bits need: 32 x 32 at one bit whose image-size field is the colour
// bitmap exactly leaves 128 bytes, and 128 is not below 128.
TEST(IcoDecoder, MaskSkippedWhenByteCountLeavesNoRoom)
{
    Bytes e = BitmapHeader(32, 32, 1, 0, 128);
    PutBytes(e, {0, 0, 0, 0, 255, 255, 255, 0});   // palette: black, white
    e.insert(e.end(), 128, 0xFF);                   // all white
    e.insert(e.end(), 128, 0xFF);                   // mask: every pixel set
    Bytes f = IcoFile(1, {{32, 32, e}});
    KwICODecoder d;
    ASSERT_EQ(1, d.OpenMemory(f.data(), (int)f.size()));
    KwImageGroup* g = d.CreateImageGroup();
    ASSERT_NE(nullptr, g);
    KwImage* frame = g->GetAt(0);
    Bytes px = PixelsOf(frame);
    ASSERT_EQ(32u * 32 * 4, px.size());
    for (size_t i = 0; i < px.size(); i += 4)
        ASSERT_EQ(255, px[i + 3]) << "pixel " << i / 4;
    EXPECT_EQ(255, px[0]);
    frame->Release();
    g->Release();
}

// An entry that cannot be read leaves the others readable; with none
// readable the group fails.
TEST(IcoDecoder, UnreadableEntriesAreLeftOut)
{
    Bytes huge = BitmapHeader(100000, 100000, 32, 0, 0);
    Bytes mixed = IcoFile(1, {{0, 0, PngEntry()}, {16, 16, FourBitEntry()}, {200, 200, huge}});
    KwICODecoder d;
    ASSERT_EQ(1, d.OpenMemory(mixed.data(), (int)mixed.size()));
    KwImageGroup* g = d.CreateImageGroup();
    ASSERT_NE(nullptr, g);
    ASSERT_EQ(1, g->GetCount());
    KwImage* frame = g->GetAt(0);
    EXPECT_EQ(16, frame->GetWidth());
    frame->Release();
    g->Release();

    Bytes onlyPng = IcoFile(1, {{0, 0, PngEntry()}});
    ASSERT_EQ(1, d.OpenMemory(onlyPng.data(), (int)onlyPng.size()));
    EXPECT_EQ(nullptr, d.CreateImageGroup());
    EXPECT_EQ(KwICODecoder::ICO_ERR_DECODE, d.GetErrorCode());
}

TEST(IcoDecoder, SixteenTwentyFourAndThirtyTwoBitRows)
{
    Bytes e16 = BitmapHeader(2, 1, 16, 3, 0);
    Put32(e16, 0xF800);                             // red mask: 5-6-5
    Put32(e16, 0x07E0);
    Put32(e16, 0x001F);
    PutBytes(e16, {0xFF, 0xFF, 0x00, 0xF8});        // white, pure red
    Put32(e16, 0);                                  // mask
    Bytes e555 = BitmapHeader(1, 1, 16, 0, 0);
    PutBytes(e555, {0xFF, 0x7F, 0, 0});             // 5-5-5 white
    Put32(e555, 0);
    Bytes e24 = BitmapHeader(1, 1, 24, 0, 0);
    PutBytes(e24, {1, 2, 3, 0});                    // B, G, R, pad
    Put32(e24, 0);
    Bytes e32 = BitmapHeader(2, 1, 32, 0, 0);
    PutBytes(e32, {1, 2, 3, 77, 4, 5, 6, 200});     // own alpha
    PutBytes(e32, {0x40, 0, 0, 0});                 // mask: second pixel set
    Bytes f = IcoFile(1, {{2, 1, e16}, {1, 1, e555}, {1, 1, e24}, {2, 1, e32}});
    KwICODecoder d;
    ASSERT_EQ(1, d.OpenMemory(f.data(), (int)f.size()));
    KwImageGroup* g = d.CreateImageGroup();
    ASSERT_NE(nullptr, g);
    ASSERT_EQ(4, g->GetCount());
    const Bytes expect[4] = {{248, 252, 248, 255, 0, 0, 248, 255},
                             {248, 248, 248, 255},
                             {1, 2, 3, 255},
                             {1, 2, 3, 77, 4, 5, 6, 0}};
    for (int i = 0; i < 4; ++i) {
        KwImage* frame = g->GetAt(i);
        EXPECT_EQ(expect[i], PixelsOf(frame)) << "frame " << i;
        frame->Release();
    }
    g->Release();
}

// ---------------------------------------------------------------- PNM

TEST(PnmDecoder, RawGreyKeepsStoredBytesButReportsRgbType)
{
    const char file[] = "P5\n4 2\n255\n\x01\x02\x03\x04\xFB\xFC\xFD\xFE";
    KwPNMDecoder d;
    EXPECT_STREQ("KwObject.KwCoder", d.GetTypePath());
    ASSERT_EQ(1, d.OpenMemory(file, sizeof file - 1));
    KwImage* image = d.CreateImage();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(IMAGE_TYPE_GRAY8, image->GetType());
    const Bytes expect = {1, 2, 3, 4, 0xFB, 0xFC, 0xFD, 0xFE};
    EXPECT_EQ(expect, PixelsOf(image));
    image->Release();
    KwParam props;
    d.GetProperties(&props);
    EXPECT_EQ("1003", Property(props, "IMAGE_ImageType"));
    EXPECT_EQ("4", Property(props, "IMAGE_Width"));
}

// PBM stores 1 for black; rows start on a byte boundary.
TEST(PnmDecoder, RawBitmapIsOneForWhite)
{
    Bytes b;
    PutText(b, "P4\n10 2\n");
    PutBytes(b, {0xF0, 0x40, 0x00, 0x80});   // row 0: 1111000001, row 1: 0000000010
    KwPNMDecoder d;
    ASSERT_EQ(1, d.OpenMemory(b.data(), (int)b.size()));
    KwImage* image = d.CreateImage();
    ASSERT_NE(nullptr, image);
    EXPECT_EQ(IMAGE_TYPE_BILEVEL8, image->GetType());
    const Bytes expect = {0, 0, 0, 0, 1, 1, 1, 1, 1, 0,
                          1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
    EXPECT_EQ(expect, PixelsOf(image));
    image->Release();
}

TEST(PnmDecoder, PlainPixmapWithCommentsAndProgressPerComponentRow)
{
    const char file[] = "P3\n# a comment\n2 2 # size\n255\n"
                        "1 2 3  4 5 6\n7 8 9 10 11 12\n";
    KwPNMDecoder d;
    Recorder r;
    d.SetListener(&r);
    ASSERT_EQ(1, d.OpenMemory(file, sizeof file - 1));
    KwBuffer* px = d.GetBuffer();
    ASSERT_NE(nullptr, px);
    KwBuffer* again = d.GetBuffer();
    EXPECT_EQ(px, again);   // decoded once, at open
    const unsigned char* p = static_cast<const unsigned char*>(px->GetData(0));
    ASSERT_EQ(12, px->GetSize());
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(i + 1, p[i]) << "byte " << i;
    px->Release();
    again->Release();
    const std::vector<std::pair<int, int>> expect = {{0, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}};
    EXPECT_EQ(expect, r.progress);
    EXPECT_EQ(1, r.finished);
}

TEST(PnmDecoder, SampleWidths)
{
    struct Case {
        const char* what;
        Bytes file;
        Bytes expect;
    } cases[] = {
        // maximum value 15: samples handed out as stored
        {"plain grey, max 15", Bytes{}, {0, 7, 15}},
        // 16-bit samples scaled from 65535 to 255
        {"raw grey, max 65535", Bytes{}, {0, 128, 255}},
        // plain bitmap characters need no separators
        {"plain bitmap", Bytes{}, {0, 1, 0}},
    };
    PutText(cases[0].file, "P2 3 1 15 0 7 15");
    PutText(cases[1].file, "P5 3 1 65535\n");
    PutBytes(cases[1].file, {0x00, 0x00, 0x80, 0x00, 0xFF, 0xFF});
    PutText(cases[2].file, "P1 3 1\n101");
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        KwPNMDecoder d;
        ASSERT_EQ(1, d.OpenMemory(cases[i].file.data(), (int)cases[i].file.size())) << cases[i].what;
        KwImage* image = d.CreateImage();
        EXPECT_EQ(cases[i].expect, PixelsOf(image)) << "row " << i << ": " << cases[i].what;
        if (image)
            image->Release();
    }
}

TEST(PnmDecoder, RefusesBadMagicShortDataAndHugeSizes)
{
    const char* cases[] = {
        "P7\n2 2\n255\n",
        "P6\n2 2\n255\n\x01\x02\x03",             // 3 of 12 bytes
        "P6\n100000 100000\n255\n\x01",          // far more than the file holds
        "P6\n4294967295 2\n255\n",                // number past the 31-bit range
        "P5\n0 2\n255\n",
        "P5\n2 2\n70000\n\x01\x02\x03\x04",       // maximum value above 65535
        "P2\n2 1\n255\n1 x",
        "P1\n2 1\n1 2",
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        KwPNMDecoder d;
        EXPECT_EQ(0, d.OpenMemory(cases[i], (int)std::strlen(cases[i]))) << "row " << i;
        EXPECT_EQ(nullptr, d.CreateImage()) << "row " << i;
        EXPECT_EQ(-1, d.GetOutput((void*)nullptr)) << "row " << i;
    }
}

// A stream is read a first block at a time: a header that runs past that
// block, raw samples after it and plain samples through it must all come
// through as from memory.
TEST(PnmDecoder, StreamInputLongerThanTheFirstRead)
{
    const std::string comment = "#" + std::string(5000, 'x') + "\n";
    struct Case {
        const char* what;
        Bytes file;
        Bytes expect;
    } cases[] = {
        {"raw, long comment", {}, {1, 2, 3, 4, 5, 6}},
        {"raw, samples past the first block", {}, {}},
        {"plain, long comment", {}, {7, 8, 9, 10, 11, 12}},
    };
    PutText(cases[0].file, ("P6\n" + comment + "2 1\n255\n").c_str());
    PutBytes(cases[0].file, {1, 2, 3, 4, 5, 6});
    PutText(cases[1].file, "P5\n100 60\n255\n");
    for (int i = 0; i < 6000; ++i) {
        cases[1].file.push_back((unsigned char)(i * 7));
        cases[1].expect.push_back((unsigned char)(i * 7));
    }
    PutText(cases[2].file, ("P3\n" + comment + "2 1\n255\n7 8 9 10 11 12\n").c_str());
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        KwBuffer* encoded = new KwBuffer(cases[i].file.data(), (int)cases[i].file.size());
        encoded->AddRef();
        KwBufferStream* input = new KwBufferStream(encoded);
        input->AddRef();
        KwPNMDecoder d;
        ASSERT_EQ(1, d.OpenStream(input)) << "row " << i << ": " << cases[i].what;
        KwImage* image = d.CreateImage();
        EXPECT_EQ(cases[i].expect, PixelsOf(image)) << "row " << i << ": " << cases[i].what;
        if (image)
            image->Release();
        input->Release();
        encoded->Release();
    }
}

// ---------------------------------------------------------------- PGX

TEST(PgxDecoder, GreySamplesBecomeEqualRgb)
{
    struct Case {
        const char* what;
        Bytes file;
        Bytes expect;
    } cases[] = {
        {"big-endian 8-bit", {}, {9, 9, 9, 200, 200, 200}},
        {"little-endian 12-bit", {}, {0, 0, 0, 255, 255, 255}},
        {"signed 8-bit, shifted to unsigned", {}, {0, 0, 0, 128, 128, 128}},
    };
    PutText(cases[0].file, "PG ML + 8 2 1\n");
    PutBytes(cases[0].file, {9, 200});
    PutText(cases[1].file, "PG LM +12 2 1\n");
    PutBytes(cases[1].file, {0x00, 0x00, 0xFF, 0x0F});
    PutText(cases[2].file, "PG ML -8 2 1\n");
    PutBytes(cases[2].file, {0x80, 0x00});
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        KwPGXDecoder d;
        ASSERT_EQ(1, d.OpenMemory(cases[i].file.data(), (int)cases[i].file.size())) << cases[i].what;
        KwImage* image = d.CreateImage();
        ASSERT_NE(nullptr, image) << cases[i].what;
        EXPECT_EQ(IMAGE_TYPE_RGB24, image->GetType());
        EXPECT_EQ(cases[i].expect, PixelsOf(image)) << "row " << i << ": " << cases[i].what;
        image->Release();
    }
}

TEST(PgxDecoder, RefusesOtherHeaders)
{
    const char* cases[] = {
        "PG XY + 8 2 1\n\x01\x02",
        "PG ML + 0 2 1\n\x01\x02",
        "PG ML + 17 1 1\n\x01\x02\x03",
        "PG ML + 8 2 2\n\x01\x02",       // short data
        "PG ML + 8 70000 70000\n\x01",
        "P5 2 1 255\n\x01\x02",
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        KwPGXDecoder d;
        EXPECT_EQ(0, d.OpenMemory(cases[i], (int)std::strlen(cases[i]))) << "row " << i;
        EXPECT_EQ(KwPGXDecoder::RASTER_ERR_DECODE, d.GetErrorCode()) << "row " << i;
    }
}

// ---------------------------------------------------------------- Sun raster

Bytes RasHeader(int w, int h, int depth, int type, int mapLength, int length)
{
    Bytes b;
    PutBig32(b, 0x59A66A95);
    PutBig32(b, w);
    PutBig32(b, h);
    PutBig32(b, depth);
    PutBig32(b, length);
    PutBig32(b, type);
    PutBig32(b, mapLength ? 1 : 0);
    PutBig32(b, mapLength);
    return b;
}

TEST(RasDecoder, TrueColourTypes)
{
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"standard 24-bit, B,G,R, row padded to 16 bits", RasHeader(1, 2, 24, 1, 0, 8)},
        {"RGB type 32-bit, X,R,G,B", RasHeader(1, 2, 32, 3, 0, 8)},
        {"byte-encoded 24-bit, run across rows", RasHeader(1, 2, 24, 2, 0, 0)},
        {"standard with an ignored colour map", RasHeader(1, 2, 24, 1, 6, 8)},
    };
    PutBytes(cases[0].file, {30, 20, 10, 0, 60, 50, 40, 0});
    PutBytes(cases[1].file, {99, 10, 20, 30, 99, 40, 50, 60});
    // 30 20 10 then pad 0, and four 0x80 bytes would be 0x80 0x03 0x80;
    // here: 0x80 0x00 is one 0x80 byte; 0x80 0x02 0x05 is three 5s crossing a row.
    PutBytes(cases[2].file, {30, 20, 10, 0x80, 0x02, 0x00, 0x80, 0x00, 0x00});
    PutBytes(cases[3].file, {1, 2, 3, 4, 5, 6, 30, 20, 10, 0, 60, 50, 40, 0});
    const Bytes expect[] = {{10, 20, 30, 40, 50, 60},
                            {10, 20, 30, 40, 50, 60},
                            {10, 20, 30, 0x80, 0, 0},
                            {10, 20, 30, 40, 50, 60}};
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        KwRASDecoder d;
        ASSERT_EQ(1, d.OpenMemory(cases[i].file.data(), (int)cases[i].file.size())) << cases[i].what;
        KwImage* image = d.CreateImage();
        ASSERT_NE(nullptr, image);
        EXPECT_EQ(expect[i], PixelsOf(image)) << "row " << i << ": " << cases[i].what;
        image->Release();
    }
}

TEST(RasDecoder, RefusesOtherDepthsTypesAndShortData)
{
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"8-bit colour-mapped", RasHeader(2, 1, 8, 1, 6, 2)},
        {"1-bit", RasHeader(16, 1, 1, 1, 0, 2)},
        {"experimental type", RasHeader(1, 1, 24, 0xFFFF, 0, 4)},
        {"standard, data short", RasHeader(4, 4, 24, 1, 0, 48)},
        {"byte-encoded, data short", RasHeader(4, 4, 24, 2, 0, 0)},
        {"huge size", RasHeader(0x7FFFFFFF, 0x7FFFFFFF, 32, 1, 0, 0)},
        {"map past the end", RasHeader(1, 1, 24, 1, 0x7FFFFFF0, 4)},
    };
    PutBytes(cases[0].file, {0, 0, 255, 0, 255, 0, 0, 1});
    PutBytes(cases[1].file, {0, 0});
    PutBytes(cases[2].file, {1, 2, 3, 0});
    PutBytes(cases[3].file, {1, 2, 3, 4});
    PutBytes(cases[4].file, {0x80, 0x10, 0x01});
    PutBytes(cases[5].file, {1, 2, 3, 4});
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        KwRASDecoder d;
        EXPECT_EQ(0, d.OpenMemory(cases[i].file.data(), (int)cases[i].file.size()))
            << "row " << i << ": " << cases[i].what;
    }
}

// The decoders may take the pixels in place from their own copy of a file,
// never from the caller's encoded bytes: a buffer opened twice decodes alike
// and is left as it was.
TEST(RasterDecoders, CallersEncodedBufferIsNotSpent)
{
    struct Case {
        const char* what;
        Bytes file;
        Bytes expect;
    } cases[] = {
        {"raw PPM", {}, {1, 2, 3, 4, 5, 6}},
        {"standard Sun raster, padded rows", RasHeader(1, 2, 24, 1, 0, 8), {10, 20, 30, 40, 50, 60}},
        {"signed 8-bit PGX", {}, {0, 0, 0, 128, 128, 128}},
    };
    PutText(cases[0].file, "P6 2 1 255\n");
    PutBytes(cases[0].file, {1, 2, 3, 4, 5, 6});
    PutBytes(cases[1].file, {30, 20, 10, 0, 60, 50, 40, 0});
    PutText(cases[2].file, "PG ML -8 2 1\n");
    PutBytes(cases[2].file, {0x80, 0x00});
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        KwBuffer* encoded = new KwBuffer(cases[i].file.data(), (int)cases[i].file.size());
        encoded->AddRef();
        for (int pass = 0; pass < 2; ++pass) {
            KwRasterFileDecoder* d = i == 0 ? (KwRasterFileDecoder*)new KwPNMDecoder()
                                   : i == 1 ? (KwRasterFileDecoder*)new KwRASDecoder()
                                            : (KwRasterFileDecoder*)new KwPGXDecoder();
            d->AddRef();
            ASSERT_EQ(1, d->OpenBuffer(encoded)) << "row " << i << ": " << cases[i].what;
            KwImage* image = d->CreateImage();
            EXPECT_EQ(cases[i].expect, PixelsOf(image)) << "row " << i << " pass " << pass;
            if (image)
                image->Release();
            d->Release();
            const unsigned char* p = static_cast<const unsigned char*>(encoded->GetData(0));
            EXPECT_EQ(cases[i].file, Bytes(p, p + encoded->GetSize())) << "row " << i << " pass " << pass;
        }
        encoded->Release();
    }
}

} // namespace
