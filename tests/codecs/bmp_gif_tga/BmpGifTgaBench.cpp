// Decoding speed of the BMP, TGA and GIF decoders against stb_image, on the
// same large files read from disk, in the same process, the way pictures are
// loaded (ours through OpenFile). Prints the time of each and the ratio
// (ours / stb_image; below 1 means we are faster). Then the cost of a GIF
// block: a file of many small extension blocks decoded, against a plain walk
// over the same blocks in memory (the target is within 10 times).
#include "codecs/bmp/KwBMPDecoder.h"
#include "codecs/gif/KwGIFDecoder.h"
#include "codecs/tga/KwTGADecoder.h"

#include "BenchTiming.h"
#include "RefImage.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_ONLY_GIF
#include "stb_image.h"

#include <cstdio>
#include <functional>
#include <vector>

using namespace KwSDK;

namespace {

bool OursGroup(const std::string& path)
{
    KwGIFDecoder d;
    if (!d.OpenFile(KwString(path.c_str())))
        return false;
    KwImageGroup* group = d.CreateImageGroup();
    if (!group)
        return false;
    const bool any = group->GetCount() > 0;
    group->Release();
    return any;
}

bool StbImage(const std::string& path)
{
    int w, h, n;
    stbi_uc* p = stbi_load(path.c_str(), &w, &h, &n, 0);
    stbi_image_free(p);
    return p != nullptr;
}

// stb_image reads every frame of an animation from memory only.
bool StbAnimation(const std::string& path)
{
    std::vector<unsigned char> file = ReadBytes(path);
    int* delays = nullptr;
    int w, h, frames, n;
    stbi_uc* p = stbi_load_gif_from_memory(file.data(), (int)file.size(), &delays, &w, &h, &frames, &n, 4);
    stbi_image_free(p);
    stbi_image_free(delays);
    return p != nullptr;
}

// GIF89a, a 1 x 1 screen with a 2-entry table, `blocks` comment extensions
// of one 1-byte sub-block each, one 1 x 1 frame, the trailer.
std::vector<unsigned char> GifOfCommentBlocks(int blocks)
{
    std::vector<unsigned char> f = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255};
    for (int i = 0; i < blocks; ++i) {
        const unsigned char comment[] = {0x21, 0xFE, 1, (unsigned char)i, 0};
        f.insert(f.end(), comment, comment + sizeof comment);
    }
    const unsigned char frame[] = {0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0, 0x3B};
    f.insert(f.end(), frame, frame + sizeof frame);
    return f;
}

// The peer: from the first block on, read each introducer and size field
// and step on, counting the extensions, until the frame.
long WalkBlocks(const std::vector<unsigned char>& f)
{
    const unsigned char* p = f.data();
    size_t at = 13 + 6;
    long extensions = 0;
    while (at < f.size() && p[at] == 0x21) {
        at += 2;
        unsigned length;
        while ((length = p[at++]) != 0)
            at += length;
        ++extensions;
    }
    return extensions;
}

bool BenchBlocks()
{
    const int blocks = 400000;
    const std::vector<unsigned char> file = GifOfCommentBlocks(blocks);
    const double ours = Best(
        [&] {
            KwGIFDecoder d;
            if (!d.OpenMemory(file.data(), (int)file.size()))
                return false;
            KwImageGroup* group = d.CreateImageGroup();
            const bool one = group && group->GetCount() == 1;
            if (group)
                group->Release();
            return one;
        },
        5);
    const double walk = Best([&] { return WalkBlocks(file) == blocks; }, 5);
    if (ours < 0 || walk < 0) {
        std::printf("gif blocks: %s failed\n", ours < 0 ? "decode" : "walk");
        return false;
    }
    std::printf("\n%d GIF comment blocks: ours %.1f ns a block, walk in memory %.1f ns a block, ratio %.2f\n",
                blocks, ours * 1e9 / blocks, walk * 1e9 / blocks, ours / walk);
    return true;
}

} // namespace

int main()
{
    struct Case {
        const char* file;
        std::function<bool(const std::string&)> ours;
        std::function<bool(const std::string&)> stb;
    } cases[] = {
        {"big.bmp", DecodeFileToImage<KwBMPDecoder>, StbImage},
        {"big-raw.tga", DecodeFileToImage<KwTGADecoder>, StbImage},
        {"big-rle.tga", DecodeFileToImage<KwTGADecoder>, StbImage},
        {"big.gif", OursGroup, StbImage},
        {"big-anim.gif", OursGroup, StbAnimation},
    };
    int failures = 0;
    std::printf("%-14s %10s %10s %8s\n", "file", "ours ms", "stb ms", "ratio");
    for (const Case& c : cases) {
        const std::string file = DataPath(c.file);
        if (ReadBytes(file).empty()) {
            std::printf("%-14s missing (run the bmp_gif_tga data script first)\n", c.file);
            ++failures;
            continue;
        }
        const double ours = Best([&] { return c.ours(file); }, 5);
        const double stb = Best([&] { return c.stb(file); }, 5);
        if (ours < 0 || stb < 0) {
            std::printf("%-14s decode failed (ours %s, stb %s)\n", c.file, ours < 0 ? "failed" : "ok",
                        stb < 0 ? "failed" : "ok");
            ++failures;
            continue;
        }
        std::printf("%-14s %10.2f %10.2f %8.2f\n", c.file, ours * 1000, stb * 1000, ours / stb);
    }
    failures += !BenchBlocks();
    return failures ? 1 : 0;
}
