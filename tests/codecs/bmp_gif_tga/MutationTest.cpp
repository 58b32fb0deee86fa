// Every decoder must survive damaged copies of its real test files: bytes
// flipped, lengths cut, header fields patched to huge values. One process,
// a fixed seed (the failing iteration replays), no crash, and memory use
// bounded by the library's cap rather than by what a header claims.
#include "KwTestMemory.h"
#include "codecs/bmp/KwBMPDecoder.h"
#include "codecs/gif/KwGIFDecoder.h"
#include "codecs/tga/KwTGADecoder.h"
#include "foundation/KwParam.h"

#include "RefImage.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <random>

using namespace KwSDK;

namespace {

const int kIterations = 10000;

// Offsets of the size, offset and count fields a damaged header most often
// lies in.
const int kBmpFields[] = {2, 10, 14, 18, 22, 28, 30, 46};
const int kTgaFields[] = {0, 5, 7, 12, 14, 16};
const int kGifFields[] = {6, 8, 10, 13 + 768 + 5, 13 + 768 + 7};

std::vector<unsigned char> Mutate(const std::vector<unsigned char>& in, std::mt19937& rng,
                                  const int* fields, int fieldCount)
{
    std::vector<unsigned char> b = in;
    auto pick = [&](int n) { return (int)(rng() % (uint32_t)n); };
    switch (pick(4)) {
    case 0: {   // flip a few bytes
        const int n = 1 + pick(8);
        for (int i = 0; i < n && !b.empty(); ++i)
            b[pick((int)b.size())] ^= (unsigned char)(1 + pick(255));
        break;
    }
    case 1:     // cut
        b.resize(pick((int)b.size() + 1));
        break;
    case 2: {   // a header field set to a huge or extreme value
        static const uint32_t values[] = {0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 0xFFFFu, 0x8000u,
                                          0x7FFFu, 0x10000u, 0u, 0x3FFFu, 0x12345678u};
        const int at = pick(3) ? fields[pick(fieldCount)] : pick(64);
        const uint32_t v = values[pick(sizeof values / sizeof values[0])];
        const int width = pick(2) ? 2 : 4;
        for (int i = 0; i < width && at + i < (int)b.size(); ++i)
            b[at + i] = (unsigned char)(v >> (8 * i));
        break;
    }
    default: {  // flips, then a cut
        for (int i = 0; i < 4 && !b.empty(); ++i)
            b[pick((int)b.size())] = (unsigned char)rng();
        if (!b.empty())
            b.resize(b.size() / 2 + pick((int)b.size() / 2 + 1));
        break;
    }
    }
    return b;
}

// Returns 1 when the damaged file still decoded to a picture.
template <class Decoder>
int ExercisePixelDecoder(const std::vector<unsigned char>& bytes)
{
    Decoder d;
    if (!d.OpenMemory(bytes.data(), (int)bytes.size()))
        return 0;
    KwParam props;
    d.GetProperties(&props);
    KwImage* image = d.CreateImage();
    if (image) {
        KwBuffer* px = image->GetBuffer();
        // The image's buffer must hold what its size promises.
        EXPECT_TRUE(px && px->GetSize() == image->GetWidth() * image->GetHeight() *
                                               KwImageTypeBytes(image->GetType()));
        if (px)
            px->Release();
        image->Release();
    }
    const int n = d.GetOutput(static_cast<void*>(nullptr));
    if (n > 0) {
        std::vector<unsigned char> raw(n);
        d.GetOutput(static_cast<void*>(raw.data()));
    }
    return image != nullptr;
}

int ExerciseGif(const std::vector<unsigned char>& bytes)
{
    KwGIFDecoder d;
    if (!d.OpenMemory(bytes.data(), (int)bytes.size()))
        return 0;
    KwImageGroup* group = d.CreateImageGroup();
    if (!group)
        return 0;
    const int decoded = group->GetCount() > 0;
    for (int i = 0; i < group->GetCount(); ++i) {
        KwImage* frame = group->GetAt(i);
        KwBuffer* px = frame->GetBuffer();
        EXPECT_TRUE(px && px->GetSize() == frame->GetWidth() * frame->GetHeight() * 4);
        if (px)
            px->Release();
        frame->Release();
    }
    group->Release();
    return decoded;
}

std::vector<std::vector<unsigned char>> LoadAll(std::initializer_list<const char*> names)
{
    std::vector<std::vector<unsigned char>> files;
    for (const char* n : names) {
        files.push_back(ReadBytes(DataPath(n)));
        EXPECT_FALSE(files.back().empty()) << n;
    }
    return files;
}

// The largest block a damaged small file may make a decoder allocate is
// bounded by the file length or by the cap; far below what headers claim.
const size_t kPeakLimit = 700u * 1024 * 1024;

} // namespace

TEST(Mutations, BmpSurvivesDamagedFiles)
{
    auto files = LoadAll({"bmp1-v3.bmp", "bmp1-v4.bmp", "bmp4-v3.bmp", "bmp8-v3-200colours.bmp",
                          "bmp8-v5.bmp", "bmp16-565-v5.bmp", "bmp24-v3-topdown.bmp", "bmp32-v5.bmp"});
    std::mt19937 rng(20261221);
    int decoded = 0;
    for (int i = 0; i < kIterations; ++i) {
        SCOPED_TRACE(i);
        decoded += ExercisePixelDecoder<KwBMPDecoder>(
            Mutate(files[i % files.size()], rng, kBmpFields, sizeof kBmpFields / sizeof kBmpFields[0]));
    }
    // Enough damaged files still decode for the pixel code to be exercised.
    EXPECT_GT(decoded, kIterations / 10);
    EXPECT_LT(kwtest::PeakBytes(), kPeakLimit);
    std::printf("%d of %d damaged files decoded; peak %u MiB\n", decoded, kIterations,
                (unsigned)(kwtest::PeakBytes() >> 20));
}

TEST(Mutations, TgaSurvivesDamagedFiles)
{
    auto files = LoadAll({"tga24-raw-bottom.tga", "tga24-rle-top.tga", "tga32-rle-bottom.tga",
                          "tga8-cmap-rle-pamtotga.tga", "tga8-cmap-raw.tga", "tga24-rle-pamtotga.tga"});
    std::mt19937 rng(20261222);
    int decoded = 0;
    for (int i = 0; i < kIterations; ++i) {
        SCOPED_TRACE(i);
        decoded += ExercisePixelDecoder<KwTGADecoder>(
            Mutate(files[i % files.size()], rng, kTgaFields, sizeof kTgaFields / sizeof kTgaFields[0]));
    }
    // Enough damaged files still decode for the pixel code to be exercised.
    EXPECT_GT(decoded, kIterations / 10);
    EXPECT_LT(kwtest::PeakBytes(), kPeakLimit);
    std::printf("%d of %d damaged files decoded; peak %u MiB\n", decoded, kIterations,
                (unsigned)(kwtest::PeakBytes() >> 20));
}

TEST(Mutations, GifSurvivesDamagedFiles)
{
    auto files = LoadAll({"gif87-single.gif", "gif89-interlaced.gif", "gif89-transparent.gif",
                          "gif-anim-optimised.gif", "gif-anim-smallfirst.gif", "gif-anim-transparent.gif"});
    std::mt19937 rng(20261223);
    int decoded = 0;
    for (int i = 0; i < kIterations; ++i) {
        SCOPED_TRACE(i);
        decoded += ExerciseGif(Mutate(files[i % files.size()], rng, kGifFields, sizeof kGifFields / sizeof kGifFields[0]));
    }
    // Enough damaged files still decode for the pixel code to be exercised.
    EXPECT_GT(decoded, kIterations / 10);
    EXPECT_LT(kwtest::PeakBytes(), kPeakLimit);
    std::printf("%d of %d damaged files decoded; peak %u MiB\n", decoded, kIterations,
                (unsigned)(kwtest::PeakBytes() >> 20));
}
