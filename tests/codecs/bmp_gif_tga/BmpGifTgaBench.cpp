// Decoding speed of the BMP, TGA and GIF decoders against stb_image, on the
// same large files read from disk, in the same process, the way pictures are
// loaded (ours through OpenFile). Prints the time of each and the ratio
// (ours / stb_image; below 1 means we are faster).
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

using namespace KwSDK;

namespace {

template <class Decoder>
bool OursPixels(const std::string& path)
{
    Decoder d;
    if (!d.OpenFile(KwString(path.c_str())))
        return false;
    KwImage* image = d.CreateImage();
    if (!image)
        return false;
    image->Release();
    return true;
}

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

} // namespace

int main()
{
    struct Case {
        const char* file;
        std::function<bool(const std::string&)> ours;
        std::function<bool(const std::string&)> stb;
    } cases[] = {
        {"big.bmp", OursPixels<KwBMPDecoder>, StbImage},
        {"big-raw.tga", OursPixels<KwTGADecoder>, StbImage},
        {"big-rle.tga", OursPixels<KwTGADecoder>, StbImage},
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
    return failures ? 1 : 0;
}
