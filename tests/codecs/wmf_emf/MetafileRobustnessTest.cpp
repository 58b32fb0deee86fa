// Hand-made metafiles for the header rules and the corrupt cases, and damaged
// copies of real recordings: every one must fail cleanly or play what it
// can, never read past its bytes and never allocate what a field claims.
#include "codecs/emf/KwEMFDecoder.h"
#include "codecs/wmf/KwWMFDecoder.h"
#include "foundation/KwParam.h"

#include "MetaRecording.h"

#include <gtest/gtest.h>

#include <psapi.h>

#include <random>

using namespace KwSDK;
using namespace metatest;

namespace {

void Put32(Bytes& b, uint32_t v)
{
    Put16(b, (uint16_t)v);
    Put16(b, (uint16_t)(v >> 16));
}

// The 18-byte metafile header: type 1, 9 header words, version 0x300, file
// size in words, object count, largest record 0, no parameters.
Bytes WmfHeader(uint32_t fileWords, uint16_t objects)
{
    Bytes b;
    Put16(b, 1);
    Put16(b, 9);
    Put16(b, 0x300);
    Put32(b, fileWords);
    Put16(b, objects);
    Put32(b, 0);
    Put16(b, 0);
    return b;
}

// A record: size in words (its own six bytes included), function, parameters.
void WmfRecord(Bytes& b, uint16_t function, std::initializer_list<uint16_t> params)
{
    Put32(b, 3 + (uint32_t)params.size());
    Put16(b, function);
    for (uint16_t p : params)
        Put16(b, p);
}

Bytes Wmf(const Bytes& records, int w, int h, int unitsPerInch = 96, uint16_t objects = 4)
{
    Bytes meta = WmfHeader(9 + (uint32_t)records.size() / 2, objects);
    meta.insert(meta.end(), records.begin(), records.end());
    return Placeable(meta, w, h, unitsPerInch);
}

// An EMF header record of `size` bytes (88, 100 or 108) with bounds
// (0, 0, w, h), then the records and an end-of-file record.
Bytes Emf(int w, int h, const Bytes& records, uint32_t size = 108, uint16_t handles = 4)
{
    Bytes b;
    Put32(b, 1);
    Put32(b, size);
    for (int32_t v : {0, 0, w, h})
        Put32(b, (uint32_t)v);
    for (int i = 0; i < 4; ++i)
        Put32(b, 0);                  // frame
    Put32(b, 0x464D4520);             // " EMF"
    Put32(b, 0x10000);
    Put32(b, 0);                      // file size, patched below
    Put32(b, 0);                      // records
    Put16(b, handles);
    Put16(b, 0);
    Put32(b, 0);                      // description length
    Put32(b, 0);                      // description offset
    Put32(b, 0);                      // palette entries
    for (int i = 0; i < 4; ++i)
        Put32(b, 640);                // device pixels and millimetres
    while (b.size() < size)
        b.push_back(0);
    b.insert(b.end(), records.begin(), records.end());
    for (uint32_t v : {14u, 20u, 0u, 0u, 20u})
        Put32(b, v);
    return b;
}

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
// canvases beyond the image cap refused at the header step.
TEST(WmfHeader, CanvasSizeFromBoundingBoxAndCap)
{
    struct Case { int w, h, inch; int ok, width, height; } cases[] = {
        {2000, 1000, 1440, 1, 133, 66},
        {2000, 1000, 96, 1, 2000, 1000},
        {32767, 32767, 1, 0, 0, 0},     // 3 million pixels square: beyond the cap
        {100, 100, 0, 0, 0, 0},         // no scale
        {0, 100, 96, 0, 0, 0},          // empty canvas
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Bytes file = Wmf(Bytes(), cases[i].w, cases[i].h, cases[i].inch);
        KwWMFDecoder d;
        EXPECT_EQ(d.OpenMemory(file.data(), (int)file.size()), cases[i].ok) << "row " << i;
        if (cases[i].ok) {
            EXPECT_EQ(d.GetWidth(), cases[i].width) << "row " << i;
            EXPECT_EQ(d.GetHeight(), cases[i].height) << "row " << i;
        }
    }
}

TEST(WmfHeader, ChecksumBitFlipFailsTheOpen)
{
    Bytes file = Wmf(Bytes(), 50, 40);
    file[20] ^= 0x01;
    KwWMFDecoder d;
    EXPECT_EQ(d.OpenMemory(file.data(), (int)file.size()), 0);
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
        {100000, 100000, 108, 0},   // beyond the cap
        {0, 48, 108, 0},
        {-5, 48, 108, 0},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Bytes file = Emf(cases[i].w, cases[i].h, Bytes(), cases[i].size);
        KwEMFDecoder d;
        EXPECT_EQ(d.OpenMemory(file.data(), (int)file.size()), cases[i].ok) << "row " << i;
        if (!cases[i].ok)
            continue;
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

size_t PeakBytes()
{
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    return GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc) ? pmc.PeakPagefileUsage : 0;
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

const size_t kPeakLimit = 1400u * 1024 * 1024;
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
    EXPECT_LT(PeakBytes(), kPeakLimit);
    printf("%d of %d opened, %d rendered, peak %u MiB\n", opened, kIterations, rendered,
           (unsigned)(PeakBytes() >> 20));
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
