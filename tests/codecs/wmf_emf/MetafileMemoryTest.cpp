// Peak memory of metafile decodes, measured in this process. Headers that ask
// for canvases no player honours are refused before anything is allocated;
// a large canvas costs its picture, the platform's drawing surface and little
// more (no other full-size copy of the canvas). A process's peak only grows,
// so the tests run smallest first and each measures from the working set
// before it: a measurement can then only come out above the truth.
#include "codecs/emf/KwEMFDecoder.h"
#include "codecs/wmf/KwWMFDecoder.h"

#include "KwTestMemory.h"
#include "MetafileBytes.h"

#include <gtest/gtest.h>

using namespace KwSDK;
using namespace metatest;

namespace {

const size_t MiB = 1024 * 1024;

size_t WorkingSet()
{
    return kwtest::MemoryCounters().WorkingSetSize;
}

// How far the process's peak rose above `before`, a working set taken
// earlier. (The platform reports a real peak only for the working set.)
size_t PeakAbove(size_t before)
{
    const size_t peak = kwtest::MemoryCounters().PeakWorkingSetSize;
    return peak > before ? peak - before : 0;
}

template <class Decoder>
KwImage* Decode(Decoder& d, const Bytes& file)
{
    return d.OpenMemory(file.data(), (int)file.size()) ? d.CreateImage() : nullptr;
}

// Hostile headers: a few hundred bytes whose canvas alone
// took a gigabyte. Each is refused at the open with the decoder's error code,
// and the decode costs next to nothing.
TEST(MetafileMemory, ImpossibleCanvasesAreRefusedBeforeAnyAllocation)
{
    // 108-byte header, a brush (24), its selection (12), the end (20).
    Bytes brush;
    EmfRecord(brush, 39, {1, 0, 0x000000FF, 0});
    EmfRecord(brush, 37, {1});
    const Bytes tallEmf = Emf(299, 262143, brush);
    ASSERT_EQ(tallEmf.size(), 164u);
    Bytes rectangle;
    EmfRecord(rectangle, 43, {10, 10, 7990, 7990});
    Bytes wmfRectangle;
    WmfRecord(wmfRectangle, 0x041B, {7990, 7990, 10, 10});

    struct Case { const char* what; Bytes file; bool wmf; } cases[] = {
        {"EMF 299 x 262143", tallEmf, false},
        {"EMF 8000 x 8000", Emf(8000, 8000, rectangle), false},
        {"WMF 8000 x 8000", Wmf(wmfRectangle, 8000, 8000), true},
        {"WMF 32767 x 32767 at 1 unit an inch", Wmf(Bytes(), 32767, 32767, 1), true},
    };
    for (const Case& c : cases) {
        const size_t before = WorkingSet();
        KwWMFDecoder w;
        KwEMFDecoder e;
        KwMetafilePlayer* player = c.wmf ? static_cast<KwMetafilePlayer*>(&w) : &e;
        EXPECT_EQ(player->OpenMemory(c.file.data(), (int)c.file.size()), 0) << c.what;
        EXPECT_EQ(player->GetErrorCode(), KwDecodeErrors::DECODE_ERR) << c.what;
        EXPECT_STREQ(player->GetErrorText(player->GetErrorCode()),
                     "Metafile picture too large: more than 8192 pixels a side or 16777216 pixels")
            << c.what;
        KwImage* image = player->CreateImage();
        EXPECT_EQ(image, nullptr) << c.what;
        if (image)
            image->Release();
        const size_t growth = PeakAbove(before);
        printf("%s: peak %.1f MiB above the working set before\n", c.what, (double)growth / MiB);
        EXPECT_LT(growth, 4 * MiB) << c.what;
    }
}

// A large canvas with a red bar along its top and a blue one along its
// bottom: the peak stays within the picture, the platform's surface of four
// bytes a pixel, and a few megabytes; the picture comes back whole and
// upright through the banded copies into and out of the surface.
template <class Decoder>
void ExpectLargeCanvasCostsTwiceItsPicture(const char* what, const Bytes& warmUp, const Bytes& file,
                                           int w, int h)
{
    // The platform's first drawing sets up fonts and surfaces of its own.
    Decoder first;
    KwImage* small = Decode(first, warmUp);
    ASSERT_NE(small, nullptr) << what;
    small->Release();

    const size_t before = WorkingSet();
    Decoder d;
    KwImage* image = Decode(d, file);
    ASSERT_NE(image, nullptr) << what;
    EXPECT_EQ(PixelAt(image, w / 2, 5), RGB(255, 0, 0)) << what << ": top bar";
    EXPECT_EQ(PixelAt(image, w / 2, h - 5), RGB(0, 0, 255)) << what << ": bottom bar";
    EXPECT_EQ(PixelAt(image, w / 2, h / 2), RGB(255, 255, 255)) << what << ": middle";
    image->Release();
    const double picture = 3.0 * w * h;
    const size_t growth = PeakAbove(before);
    printf("%s: peak %.1f MiB above the working set before, %.2f x the picture's %.1f MiB\n", what,
           (double)growth / MiB, growth / picture, picture / MiB);
    EXPECT_LE(growth, picture * 7 / 3 + 8 * MiB) << what;
}

// Red bar over rows 1 to 10, blue bar over rows h - 11 to h - 2.
Bytes WmfBars(int w, int h)
{
    Bytes r;
    WmfRecord(r, 0x02FC, {0, 0x00FF, 0, 0});                                       // red brush
    WmfRecord(r, 0x02FC, {0, 0, 0x00FF, 0});                                       // blue brush
    WmfRecord(r, 0x02FA, {0, 1, 0, 0x00FF, 0});                                    // red pen
    WmfRecord(r, 0x02FA, {0, 1, 0, 0, 0x00FF});                                    // blue pen
    WmfRecord(r, 0x012D, {0});
    WmfRecord(r, 0x012D, {2});
    WmfRecord(r, 0x041B, {11, (uint16_t)(w - 1), 1, 1});
    WmfRecord(r, 0x012D, {1});
    WmfRecord(r, 0x012D, {3});
    WmfRecord(r, 0x041B, {(uint16_t)(h - 1), (uint16_t)(w - 1), (uint16_t)(h - 11), 1});
    return Wmf(r, w, h);
}

Bytes EmfBars(int w, int h)
{
    Bytes r;
    EmfRecord(r, 39, {1, 0, 0x000000FF, 0});                                       // red brush
    EmfRecord(r, 39, {2, 0, 0x00FF0000, 0});                                       // blue brush
    EmfRecord(r, 38, {3, 0, 1, 0, 0x000000FF});                                    // red pen
    EmfRecord(r, 38, {0, 0, 1, 0, 0x00FF0000});                                    // blue pen
    EmfRecord(r, 37, {1});
    EmfRecord(r, 37, {3});
    EmfRecord(r, 43, {1, 1, (uint32_t)(w - 1), 11});
    EmfRecord(r, 37, {2});
    EmfRecord(r, 37, {0});
    EmfRecord(r, 43, {1, (uint32_t)(h - 11), (uint32_t)(w - 1), (uint32_t)(h - 1)});
    return Emf(w, h, r);
}

TEST(MetafileMemory, LargeWmfCostsAboutTwiceItsPicture)
{
    ExpectLargeCanvasCostsTwiceItsPicture<KwWMFDecoder>("WMF 2896 x 2896", WmfBars(64, 64),
                                                        WmfBars(2896, 2896), 2896, 2896);
}

TEST(MetafileMemory, LargeEmfCostsAboutTwiceItsPicture)
{
    ExpectLargeCanvasCostsTwiceItsPicture<KwEMFDecoder>("EMF 4096 x 4096", EmfBars(64, 64),
                                                        EmfBars(4096, 4096), 4096, 4096);
}

} // namespace
