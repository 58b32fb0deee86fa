// Decoding speed of the PCX, PNM, PGX and Sun raster decoders on 2000 x 2000
// pictures (make-data.sh). PPM and PGM are also decoded by
// stb_image, the peer; formats stb_image does not read are set against
// reading the file's bytes alone.
#include "codecs/pcx/KwPCXDecoder.h"
#include "codecs/pnm/KwPNMDecoder.h"
#include "foundation/KwImage.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNM
#define STBI_NO_STDIO_WARNINGS
#include "stb_image.h"

#include "BenchTiming.h"
#include "RefImage.h"

#include <cstdio>
#include <memory>
#include <string>

using namespace KwSDK;

namespace {

enum Kind { PCX, PNM, PGX, RAS };

bool DecodeOurs(Kind kind, const std::string& path)
{
    std::unique_ptr<KwPixelDecoder> d;
    switch (kind) {
    case PCX: d.reset(new KwPCXDecoder()); break;
    case PNM: d.reset(new KwPNMDecoder()); break;
    case PGX: d.reset(new KwPGXDecoder()); break;
    case RAS: d.reset(new KwRASDecoder()); break;
    }
    if (!d->OpenFile(KwString(path.c_str())))
        return false;
    KwImage* image = d->CreateImage();
    if (!image)
        return false;
    image->Release();
    return true;
}

bool DecodeStb(const std::string& path)
{
    int w = 0, h = 0, n = 0;
    unsigned char* p = stbi_load(path.c_str(), &w, &h, &n, 0);
    if (!p)
        return false;
    stbi_image_free(p);
    return true;
}

} // namespace

int main()
{
    struct Row {
        const char* file;
        Kind kind;
        bool stbReads;
    } rows[] = {
        {"bench.ppm", PNM, true},
        {"bench.pgm", PNM, true},
        {"bench24.pcx", PCX, false},
        {"bench8.pcx", PCX, false},
        {"bench.ras", RAS, false},
        {"bench.pgx", PGX, false},
    };
    const int reps = 5;
    int failures = 0;
    std::printf("%-12s %10s %10s %8s  peer\n", "file", "ours ms", "peer ms", "ratio");
    for (const Row& r : rows) {
        const std::string path = TestDataPath("pcx_ico_pnm", r.file);
        const double ours = Best([&] { return DecodeOurs(r.kind, path); }, reps);
        const double peer = r.stbReads ? Best([&] { return DecodeStb(path); }, reps)
                                       : Best([&] { return !ReadBytes(path).empty(); }, reps);
        if (ours < 0 || peer < 0) {
            std::printf("%-12s failed (%s)\n", r.file, ours < 0 ? "ours" : "peer");
            ++failures;
            continue;
        }
        std::printf("%-12s %10.1f %10.1f %8.2f  %s\n", r.file, ours * 1000, peer * 1000, ours / peer,
                    r.stbReads ? "stb_image" : "file read only");
    }
    return failures ? 1 : 0;
}
