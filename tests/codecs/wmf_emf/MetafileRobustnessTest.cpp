// Hand-made metafiles for the header rules and the corrupt cases, and damaged
// copies of real recordings: every one must fail cleanly or play what it
// can, never read past its bytes and never allocate what a field claims.
#include "KwTestMemory.h"
#include "codecs/emf/KwEMFDecoder.h"
#include "codecs/wmf/KwWMFDecoder.h"
#include "foundation/KwParam.h"

#include "MetafileBytes.h"

#include <gtest/gtest.h>


#include <random>

using namespace KwSDK;
using namespace metatest;

namespace {

bool AllWhite(KwImage* image)
{
    KwBuffer* pixels = image->GetBuffer();
    const unsigned char* p = (const unsigned char*)pixels->GetData(0);
    bool white = true;
    for (int i = 0; i < pixels->GetSize() && white; ++i)
        white = p[i] == 0xFF;
    pixels->Release();
    return white;
}

struct Progress : IKwCoderListener {
    std::vector<std::pair<int, int>> reports;
    int finished = 0;
    void ProgressChanged(int done, int total) override { reports.push_back({done, total}); }
    void CodingFinished() override { ++finished; }
};

// Canvas sizes from the placeable header (span / (units per inch / 96)), and
// canvases no player can honour refused at the header step with the
// decoder's error code: beyond 8192 pixels a side or 16 Mi pixels, or empty.
TEST(WmfHeader, CanvasSizeFromBoundingBoxAndCap)
{
    struct Case { int w, h, inch; int ok, width, height; } cases[] = {
        {2000, 1000, 1440, 1, 133, 66},
        {2000, 1000, 96, 1, 2000, 1000},
        {8192, 2048, 96, 1, 8192, 2048},  // both caps reached, not passed
        {8193, 10, 96, 0, 0, 0},          // one side too long
        {10, 8193, 96, 0, 0, 0},
        {4097, 4096, 96, 0, 0, 0},        // sides within the cap, area beyond it
        {32767, 32767, 1, 0, 0, 0},       // 3 million pixels square
        {100, 100, 0, 0, 0, 0},           // no scale
        {0, 100, 96, 0, 0, 0},            // empty canvas
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Bytes file = Wmf(Bytes(), cases[i].w, cases[i].h, cases[i].inch);
        KwWMFDecoder d;
        EXPECT_EQ(d.OpenMemory(file.data(), (int)file.size()), cases[i].ok) << "row " << i;
        if (cases[i].ok) {
            EXPECT_EQ(d.GetErrorCode(), 0) << "row " << i;
            EXPECT_EQ(d.GetWidth(), cases[i].width) << "row " << i;
            EXPECT_EQ(d.GetHeight(), cases[i].height) << "row " << i;
        } else {
            EXPECT_EQ(d.GetErrorCode(), KwDecodeErrors::DECODE_ERR) << "row " << i;
            EXPECT_STRNE(d.GetErrorText(d.GetErrorCode()), "Success") << "row " << i;
            EXPECT_EQ(d.CreateImage(), nullptr) << "row " << i;
        }
    }
}

TEST(WmfHeader, ChecksumBitFlipFailsTheOpen)
{
    Bytes file = Wmf(Bytes(), 50, 40);
    file[20] ^= 0x01;
    KwWMFDecoder d;
    EXPECT_EQ(d.OpenMemory(file.data(), (int)file.size()), 0);
    EXPECT_EQ(d.GetErrorCode(), KwDecodeErrors::DECODE_ERR);
    EXPECT_EQ(d.CreateImage(), nullptr);
}

TEST(WmfPlayback, NoRecordsGivesWhiteCanvasAndFinalProgress)
{
    const Bytes file = Wmf(Bytes(), 50, 40);
    KwWMFDecoder d;
    Progress progress;
    d.SetListener(&progress);
    ASSERT_EQ(d.OpenMemory(file.data(), (int)file.size()), 1);
    KwImage* image = d.CreateImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetType(), IMAGE_TYPE_BGR24);
    EXPECT_TRUE(AllWhite(image));
    ASSERT_FALSE(progress.reports.empty());
    EXPECT_EQ(progress.reports.back(), std::make_pair(9, 9));
    EXPECT_EQ(progress.finished, 1);
    KwImage* again = d.CreateImage();
    EXPECT_EQ(again, image) << "the rendered image is cached";
    again->Release();
    image->Release();
    KwParam props;
    EXPECT_EQ(d.GetProperties(&props), 1);
    EXPECT_EQ(props.GetString("IMAGE_ImageType", ""), KwString("1003"));
}

// A record claiming far more words than the file holds ends the playback
// without allocating or reading them; what came before stays drawn.
TEST(WmfPlayback, RecordRunningPastTheFileIsRefused)
{
    Bytes records;
    WmfRecord(records, 0x02FC, {0, 0x00FF, 0, 0});    // brush: red 0, green 255? no: R=0xFF
    WmfRecord(records, 0x012D, {0});
    WmfRecord(records, 0x041B, {30, 30, 10, 10});     // rectangle (10,10)-(30,30)
    Put32(records, 0x7FFFFFFF);                       // a record of 4 GB
    Put16(records, 0x041B);
    Put16(records, 0);
    const Bytes file = Wmf(records, 50, 40);
    KwWMFDecoder d;
    ASSERT_EQ(d.OpenMemory(file.data(), (int)file.size()), 1);
    KwImage* image = d.CreateImage();
    ASSERT_NE(image, nullptr);
    KwBuffer* pixels = image->GetBuffer();
    const unsigned char* p = (const unsigned char*)pixels->GetData(0) + (20 * 50 + 20) * 3;
    EXPECT_EQ(p[2], 0xFF) << "the rectangle before the broken record is drawn";
    pixels->Release();
    image->Release();
}

// Text of META_EXTTEXTOUT without a rectangle is drawn at its point.
TEST(WmfPlayback, ExtTextOutWithoutRectangleDrawsAtItsPoint)
{
    Bytes records;
    WmfRecord(records, 0x0209, {0, 0});               // text colour black
    WmfRecord(records, 0x0A32, {10, 5, 4, 0, 'W' | 'W' << 8, 'W' | 'W' << 8});
    const Bytes file = Wmf(records, 80, 40);
    KwWMFDecoder d;
    ASSERT_EQ(d.OpenMemory(file.data(), (int)file.size()), 1);
    KwImage* image = d.CreateImage();
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(AllWhite(image)) << "the text was not drawn";
    image->Release();
}

// A damaged font record with a height near the 16-bit limit makes the
// platform rasterise each glyph whole, for a third of a second or more each:
// such text is skipped (playback stays quick), while text in an ordinary font
// is drawn.
TEST(WmfPlayback, TextInAFontOfHugeHeightIsSkipped)
{
    struct Case { int16_t height; bool drawn; } cases[] = {
        {-20, true},
        {40, true},
        {-32000, false},
        {32767, false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Bytes records;
        // Height, width, escapement, orientation, weight, italic..., "Arial".
        const uint16_t font[] = {(uint16_t)cases[i].height, 0, 0, 0, 400, 0, 0, 0,
                                 'A' | 'r' << 8, 'i' | 'a' << 8, 'l', 0};
        Put32(records, 3 + (uint32_t)(sizeof font / sizeof font[0]));
        Put16(records, 0x02FB);
        for (uint16_t v : font)
            Put16(records, v);
        WmfRecord(records, 0x012D, {0});
        WmfRecord(records, 0x0209, {0, 0});
        // Twenty distinct characters at (2, 2): each is a glyph of its own.
        WmfRecord(records, 0x0521, {20, 'A' | 'B' << 8, 'C' | 'D' << 8, 'E' | 'F' << 8,
                                    'G' | 'H' << 8, 'I' | 'J' << 8, 'K' | 'L' << 8, 'M' | 'N' << 8,
                                    'O' | 'P' << 8, 'Q' | 'R' << 8, 'S' | 'T' << 8, 2, 2});
        const Bytes file = Wmf(records, 200, 100);
        KwWMFDecoder d;
        ASSERT_EQ(d.OpenMemory(file.data(), (int)file.size()), 1) << "row " << i;
        const DWORD start = GetTickCount();
        KwImage* image = d.CreateImage();
        const DWORD elapsed = GetTickCount() - start;
        ASSERT_NE(image, nullptr) << "row " << i;
        if (cases[i].drawn)
            EXPECT_FALSE(AllWhite(image)) << "row " << i;
        else
            EXPECT_LT(elapsed, 2000u) << "row " << i << ": the glyphs were rasterised";
        image->Release();
    }
}

// A bitmap whose bits are shorter than its rows need draws nothing.
TEST(WmfPlayback, BitmapWithShortBitsIsRefused)
{
    Bytes records;
    std::vector<uint16_t> params = {0x0020, 0x00CC, 0, 8, 16, 0, 0, 8, 16, 0, 0};
    const uint16_t header[20] = {40, 0, 16, 0, 8, 0, 1, 24, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    params.insert(params.end(), header, header + 20);
    for (int i = 0; i < 5; ++i)
        params.push_back(0);                          // 10 bytes of bits, 384 needed
    Put32(records, 3 + (uint32_t)params.size());
    Put16(records, 0x0F43);
    for (uint16_t v : params)
        Put16(records, v);
    const Bytes file = Wmf(records, 40, 20);
    KwWMFDecoder d;
    ASSERT_EQ(d.OpenMemory(file.data(), (int)file.size()), 1);
    KwImage* image = d.CreateImage();
    ASSERT_NE(image, nullptr);
    EXPECT_TRUE(AllWhite(image));
    image->Release();
}

TEST(EmfHeader, ExtensionsBoundsAndCap)
{
    struct Case { int w, h; uint32_t size; int ok; } cases[] = {
        {640, 480, 108, 1},
        {64, 48, 88, 1},
        {64, 48, 100, 1},
        {8192, 1, 108, 1},            // the longest side drawn
        {1, 8192, 108, 1},
        {8193, 1, 108, 0},            // one side too long
        {299, 262143, 108, 0},
        {8000, 8000, 108, 0},         // 64 million pixels
        {100000, 100000, 108, 0},
        {0, 48, 108, 0},
        {-5, 48, 108, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Bytes file = Emf(cases[i].w, cases[i].h, Bytes(), cases[i].size);
        KwEMFDecoder d;
        EXPECT_EQ(d.OpenMemory(file.data(), (int)file.size()), cases[i].ok) << "row " << i;
        if (!cases[i].ok) {
            EXPECT_EQ(d.GetErrorCode(), KwDecodeErrors::DECODE_ERR) << "row " << i;
            EXPECT_STRNE(d.GetErrorText(d.GetErrorCode()), "Success") << "row " << i;
            EXPECT_EQ(d.CreateImage(), nullptr) << "row " << i;
            continue;
        }
        EXPECT_EQ(d.GetErrorCode(), 0) << "row " << i;
        EXPECT_EQ(d.GetWidth(), cases[i].w) << "row " << i;
        KwImage* image = d.CreateImage();
        ASSERT_NE(image, nullptr) << "row " << i;
        EXPECT_EQ(image->GetType(), IMAGE_TYPE_RGB24);
        EXPECT_TRUE(AllWhite(image)) << "row " << i;
        image->Release();
    }
}

TEST(EmfHeader, DescriptionIsReadAndOneBeyondTheFileFails)
{
    Bytes file = Emf(20, 10, Bytes());
    // Five characters behind the whole file; the header points there.
    const uint32_t at = (uint32_t)file.size();
    for (char c : std::string("Pixmo"))
        Put16(file, (uint16_t)c);
    memcpy(&file[60], "\x05\0\0\0", 4);
    memcpy(&file[64], &at, 4);
    KwEMFDecoder d;
    ASSERT_EQ(d.OpenMemory(file.data(), (int)file.size()), 1);
    EXPECT_EQ(d.GetDescription(), KwString("Pixmo"));
    const uint32_t beyond = (uint32_t)file.size() - 4;
    memcpy(&file[64], &beyond, 4);
    EXPECT_EQ(d.OpenMemory(file.data(), (int)file.size()), 0);
}

Bytes PixelsOf(KwImage* image)
{
    KwBuffer* pixels = image->GetBuffer();
    const unsigned char* p = (const unsigned char*)pixels->GetData(0);
    Bytes b(p, p + pixels->GetSize());
    pixels->Release();
    return b;
}

// A 16-bit bitmap with colour masks whose information block is `blockSize`
// bytes long and declares a header of `headerSize` bytes: 2 x 2 pixels of
// 0x07E0 (green in 5-6-5, 8 red and 255 green in 5-5-5). The block holds the
// masks red 0xF800, green 0x07E0, blue 0x001F from byte 40 for as many bytes
// as it has.
Bytes MaskedBitmapBlock(uint32_t headerSize, uint32_t blockSize)
{
    Bytes info;
    Put32(info, headerSize);
    Put32(info, 2);                   // width
    Put32(info, 2);                   // height
    Put16(info, 1);                   // planes
    Put16(info, 16);                  // bits per pixel
    Put32(info, 3);                   // colour masks
    Put32(info, 8);                   // image bytes
    for (int i = 0; i < 4; ++i)
        Put32(info, 0);               // resolution, colours used and important
    for (uint32_t mask : {0xF800u, 0x07E0u, 0x001Fu, 0u})
        Put32(info, mask);
    info.resize(blockSize, 0);
    return info;
}

const Bytes kGreenBits = {0xE0, 0x07, 0xE0, 0x07, 0xE0, 0x07, 0xE0, 0x07};

// The colour masks must lie inside the information block whatever size its
// header declares: a header of 41 to 43 bytes ends before them, and in an EMF
// the block may end exactly where the record does, so reading them there
// would read past the record. Such bitmaps are skipped; masks inside a 40-byte
// header's block or inside a longer header are used.
TEST(MetafileBitmap, ColourMasksMustLieInsideTheInformationBlock)
{
    struct Case { uint32_t header, block; bool drawn; } cases[] = {
        {40, 52, true},     // masks right behind the header
        {41, 41, false},
        {43, 43, false},
        {56, 56, true},     // masks inside the header
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Bytes info = MaskedBitmapBlock(cases[i].header, cases[i].block);
        const COLORREF expected = cases[i].drawn ? RGB(0, 252, 0) : RGB(255, 255, 255);

        // EMR_STRETCHDIBITS: the bits at 80, then the information block to
        // the record's end; drawn at (10, 10), 20 x 20.
        Bytes emf;
        Put32(emf, 81);
        Put32(emf, 88 + (uint32_t)info.size());
        for (uint32_t v : {0u, 0u, 0u, 0u, 10u, 10u, 0u, 0u, 2u, 2u, 88u, (uint32_t)info.size(), 80u, 8u,
                           0u, 0x00CC0020u, 20u, 20u})
            Put32(emf, v);
        emf.insert(emf.end(), kGreenBits.begin(), kGreenBits.end());
        emf.insert(emf.end(), info.begin(), info.end());
        const Bytes emfFile = Emf(40, 40, emf);
        KwEMFDecoder e;
        ASSERT_EQ(e.OpenMemory(emfFile.data(), (int)emfFile.size()), 1) << "row " << i;
        KwImage* image = e.CreateImage();
        ASSERT_NE(image, nullptr) << "row " << i;
        EXPECT_EQ(PixelAt(image, 20, 20), expected) << "EMF, row " << i;
        image->Release();

        // META_STRETCHDIB: a packed bitmap, the bits right behind the block
        // (a 40-byte header's block takes the masks in).
        Bytes params;
        for (uint16_t v : {0x0020, 0x00CC, 0, 2, 2, 0, 0, 20, 20, 10, 10})
            Put16(params, v);
        params.insert(params.end(), info.begin(), info.end());
        params.insert(params.end(), kGreenBits.begin(), kGreenBits.end());
        if (params.size() % 2)
            params.push_back(0);
        Bytes wmf;
        WmfRecordBytes(wmf, 0x0F43, params);
        const Bytes wmfFile = Wmf(wmf, 40, 40);
        KwWMFDecoder w;
        ASSERT_EQ(w.OpenMemory(wmfFile.data(), (int)wmfFile.size()), 1) << "row " << i;
        image = w.CreateImage();
        ASSERT_NE(image, nullptr) << "row " << i;
        EXPECT_EQ(PixelAt(image, 20, 20), expected) << "WMF, row " << i;
        image->Release();
    }
}

template <class Decoder>
Bytes Render(Decoder& d, const Bytes& file)
{
    if (!d.OpenMemory(file.data(), (int)file.size()))
        return Bytes();
    KwImage* image = d.CreateImage();
    if (!image)
        return Bytes();
    const Bytes pixels = PixelsOf(image);
    image->Release();
    return pixels;
}

Bytes Join(const Bytes& a, const Bytes& b)
{
    Bytes joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    return joined;
}

// Records that set one piece of player state, and records whose picture
// that state changes.
struct StateRow {
    const char* what;
    Bytes setting;
    Bytes drawing;
};

// A second file opened on the same decoder is drawn as on a new decoder:
// what the first file set does not carry over. The setting placed before the
// drawing in one file shows that it would change the picture.
template <class Decoder>
void ExpectEveryOpenStartsOver(const char* format, const std::vector<StateRow>& rows,
                               Bytes (*file)(const Bytes& records))
{
    for (const StateRow& row : rows) {
        Decoder fresh, reused, together;
        const Bytes expected = Render(fresh, file(row.drawing));
        ASSERT_FALSE(expected.empty()) << format << ", " << row.what;
        ASSERT_FALSE(Render(reused, file(row.setting)).empty()) << format << ", " << row.what;
        EXPECT_TRUE(Render(reused, file(row.drawing)) == expected)
            << format << ": the first file's " << row.what << " carried over to the second";
        EXPECT_FALSE(Render(together, file(Join(row.setting, row.drawing))) == expected)
            << format << ": the " << row.what << " changes nothing drawn";
    }
}

// A pentagram around (50, 25): its centre is filled when polygons fill by
// winding, left empty by the alternate rule.
const int kStar[5][2] = {{50, 3}, {63, 43}, {29, 18}, {71, 18}, {37, 43}};

Bytes WmfFile(const Bytes& records)
{
    return Wmf(records, 100, 50);
}

Bytes EmfFile(const Bytes& records)
{
    return Emf(100, 50, records);
}

TEST(WmfPlayback, EveryOpenStartsOver)
{
    std::vector<StateRow> rows(3);
    rows[0].what = "text colour";
    WmfRecord(rows[0].setting, 0x0209, {0x00FF, 0});                  // red
    WmfRecord(rows[0].drawing, 0x0521, {2, 'W' | 'W' << 8, 5, 5});    // "WW" at (5, 5)
    rows[1].what = "window extent";
    WmfRecord(rows[1].setting, 0x020C, {10, 20});                     // 20 x 10
    // One point beyond the canvas: the list is rescaled when an extent is set.
    WmfRecord(rows[1].drawing, 0x0324, {3, 10, 30, 120, 30, 10, 45});
    rows[2].what = "polygon fill mode";
    WmfRecord(rows[2].setting, 0x0106, {1});                          // alternate
    Bytes star;
    Put16(star, 5);
    for (const auto& p : kStar) {
        Put16(star, (uint16_t)p[0]);
        Put16(star, (uint16_t)p[1]);
    }
    WmfRecordBytes(rows[2].drawing, 0x0324, star);
    ExpectEveryOpenStartsOver<KwWMFDecoder>("WMF", rows, WmfFile);
}

TEST(EmfPlayback, EveryOpenStartsOver)
{
    std::vector<StateRow> rows(3);
    rows[0].what = "text colour";
    EmfRecord(rows[0].setting, 24, {0x000000FF});                     // red
    // EMR_EXTTEXTOUTA: bounds, graphics mode, scales, then the text entry:
    // (5, 5), 2 characters at offset 76, no options, no rectangle, no spacing.
    EmfRecord(rows[0].drawing, 83, {0, 0, 0, 0, 1, 0, 0, 5, 5, 2, 76, 0, 0, 0, 0, 0, 0,
                                    'W' | 'W' << 8});
    rows[1].what = "window extent";
    EmfRecord(rows[1].setting, 9, {20, 10});
    // EMR_POLYGON16, one point beyond the canvas.
    EmfRecord(rows[1].drawing, 86, {0, 0, 0, 0, 3, 10 | 30 << 16, 120 | 30 << 16, 10 | 45 << 16});
    rows[2].what = "polygon fill mode";
    EmfRecord(rows[2].setting, 19, {1});                              // alternate
    Put32(rows[2].drawing, 86);
    Put32(rows[2].drawing, 28 + 4 * 5);
    for (int i = 0; i < 4; ++i)
        Put32(rows[2].drawing, 0);
    Put32(rows[2].drawing, 5);
    for (const auto& p : kStar) {
        Put16(rows[2].drawing, (uint16_t)p[0]);
        Put16(rows[2].drawing, (uint16_t)p[1]);
    }
    ExpectEveryOpenStartsOver<KwEMFDecoder>("EMF", rows, EmfFile);
}

// Records are read from blocks of the file: many small records fill several
// blocks, a bitmap record larger than a block follows at an odd place, and
// the records after it are still played.
TEST(MetafilePlayback, RecordsBeyondTheFirstBlocksArePlayed)
{
    // 200 x 150 24-bit pixels, all blue, drawn into (0, 0) 40 x 40.
    Bytes info;
    for (uint32_t v : {40u, 200u, 150u})
        Put32(info, v);
    Put16(info, 1);
    Put16(info, 24);
    for (int i = 0; i < 6; ++i)
        Put32(info, 0);
    Bytes bits;
    for (int i = 0; i < 200 * 150; ++i) {
        bits.push_back(200);
        bits.push_back(0);
        bits.push_back(0);
    }

    Bytes wmf;
    WmfRecord(wmf, 0x02FC, {0, 0x00FF, 0, 0});                        // red brush
    WmfRecord(wmf, 0x012D, {0});
    for (int i = 0; i < 20000; ++i)
        WmfRecord(wmf, 0x0214, {(uint16_t)(i % 50), 7});               // move-to
    Bytes dib;
    for (uint16_t v : {0x0020, 0x00CC, 0, 150, 200, 0, 0, 40, 40, 0, 0})
        Put16(dib, v);
    dib.insert(dib.end(), info.begin(), info.end());
    dib.insert(dib.end(), bits.begin(), bits.end());
    WmfRecordBytes(wmf, 0x0F43, dib);
    for (int i = 0; i < 20000; ++i)
        WmfRecord(wmf, 0x0214, {(uint16_t)(i % 50), 7});
    WmfRecord(wmf, 0x041B, {40, 90, 10, 50});                         // rectangle (50, 10)-(90, 40)

    Bytes emf;
    EmfRecord(emf, 39, {1, 0, 0x000000FF, 0});                        // red brush in slot 1
    EmfRecord(emf, 37, {1});
    for (int i = 0; i < 20000; ++i)
        EmfRecord(emf, 27, {(uint32_t)(i % 50), 7});                  // move-to
    // EMR_STRETCHDIBITS: header at 80, bits behind it.
    Put32(emf, 81);
    Put32(emf, 80 + (uint32_t)(info.size() + bits.size()));
    for (uint32_t v : {0u, 0u, 0u, 0u, 0u, 0u, 0u, 0u, 200u, 150u, 80u, 40u, 120u,
                       (uint32_t)bits.size(), 0u, 0x00CC0020u, 40u, 40u})
        Put32(emf, v);
    emf.insert(emf.end(), info.begin(), info.end());
    emf.insert(emf.end(), bits.begin(), bits.end());
    for (int i = 0; i < 20000; ++i)
        EmfRecord(emf, 27, {(uint32_t)(i % 50), 7});
    EmfRecord(emf, 43, {50, 10, 90, 40});                             // rectangle

    for (int format = 0; format < 2; ++format) {
        const Bytes file = format == 0 ? WmfFile(wmf) : EmfFile(emf);
        KwImage* image = nullptr;
        KwWMFDecoder w;
        KwEMFDecoder e;
        if (format == 0 && w.OpenMemory(file.data(), (int)file.size()))
            image = w.CreateImage();
        if (format == 1 && e.OpenMemory(file.data(), (int)file.size()))
            image = e.CreateImage();
        ASSERT_NE(image, nullptr) << "format " << format;
        EXPECT_EQ(PixelAt(image, 20, 20), RGB(0, 0, 200)) << "format " << format << ": the bitmap";
        EXPECT_EQ(PixelAt(image, 70, 25), RGB(255, 0, 0)) << "format " << format << ": the last record";
        image->Release();
    }
}

// Bytes flipped, lengths cut, size and count fields set to extreme values;
// the placeable checksum is put right half of the time so that damage
// behind it is reached.
Bytes Mutate(const Bytes& in, std::mt19937& rng, bool placeable, const int* fields, int fieldCount)
{
    Bytes b = in;
    auto pick = [&](uint32_t n) { return (int)(rng() % n); };
    switch (pick(4)) {
    case 0:
        for (int i = 1 + pick(8); i > 0; --i)
            b[pick((uint32_t)b.size())] ^= (unsigned char)(1 + pick(255));
        break;
    case 1:
        b.resize(pick((uint32_t)b.size() + 1));
        break;
    case 2: {
        static const uint32_t values[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFu, 0x8000u,
                                          0x7FFFu, 0x10000u, 0u, 1u, 3u, 0x3FFFu, 0x12345678u};
        const int at = pick(2) ? fields[pick(fieldCount)] : pick((uint32_t)b.size());
        const uint32_t v = values[pick(sizeof values / sizeof values[0])];
        for (int i = 0; i < (pick(2) ? 2 : 4) && at + i < (int)b.size(); ++i)
            b[at + i] = (unsigned char)(v >> (8 * i));
        break;
    }
    default:
        for (int i = 0; i < 4; ++i)
            b[pick((uint32_t)b.size())] = (unsigned char)rng();
        b.resize(pick((uint32_t)b.size() + 1));
        break;
    }
    if (placeable && b.size() >= 22 && pick(2)) {
        uint16_t sum = 0;
        for (int i = 0; i < 10; ++i)
            sum ^= (uint16_t)(b[2 * i] | b[2 * i + 1] << 8);
        b[20] = (unsigned char)sum;
        b[21] = (unsigned char)(sum >> 8);
    }
    return b;
}

// The largest canvas a header may ask for (16 Mi pixels: 48 MiB of picture
// and 64 MiB of drawing surface), with room for the rest of the process.
const size_t kPeakLimit = 256u * 1024 * 1024;
const int kIterations = 5000;

template <class Decoder>
void RunMutations(const Bytes& original, bool placeable, const int* fields, int fieldCount,
                  uint32_t seed)
{
    std::mt19937 rng(seed);
    int opened = 0, rendered = 0;
    for (int i = 0; i < kIterations; ++i) {
        const Bytes b = Mutate(original, rng, placeable, fields, fieldCount);
        Decoder d;
        if (!d.OpenMemory(b.data(), (int)b.size()))
            continue;
        ++opened;
        KwParam props;
        d.GetProperties(&props);
        KwImage* image = d.CreateImage();
        if (image) {
            ++rendered;
            EXPECT_EQ(image->GetWidth(), d.GetWidth()) << "iteration " << i;
            image->Release();
        }
    }
    EXPECT_GT(opened, kIterations / 10);
    EXPECT_GT(rendered, kIterations / 20);
    EXPECT_LT(kwtest::PeakBytes(), kPeakLimit);
    printf("%d of %d opened, %d rendered, peak %u MiB\n", opened, kIterations, rendered,
           (unsigned)(kwtest::PeakBytes() >> 20));
}

TEST(MetafileMutation, DamagedRecordedWmfFailsCleanly)
{
    Picture reference;
    const Bytes original = RecordSceneWmf(&reference);
    // Bounding box, units per inch, file size, object count, first records.
    const int fields[] = {10, 12, 14, 28, 32, 40, 44, 56, 60};
    RunMutations<KwWMFDecoder>(original, true, fields, sizeof fields / sizeof fields[0], 20261221);
}

TEST(MetafileMutation, DamagedRecordedEmfFailsCleanly)
{
    Picture reference;
    const Bytes original = RecordSceneEmf(&reference);
    // Header size, bounds, handles, description, first records' sizes.
    const int fields[] = {4, 16, 20, 56, 60, 64, 108 + 4, 108 + 12, 108 + 24, 108 + 28};
    RunMutations<KwEMFDecoder>(original, false, fields, sizeof fields / sizeof fields[0], 1221);
}

} // namespace
