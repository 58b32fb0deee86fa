// Cost of a metafile record in the players, against a plain walk over the
// same records in memory that reads each size field and steps on. The files
// hold many records that draw nothing (positions, extents, and records the
// players skip), so what is measured is reading and dispatching records; the
// players open them from disk as pictures are loaded. The fixed cost of a
// decode (canvas, drawing surface) is taken from a file without records and
// left out. Prints each per-record time and the ratio (ours / walk).
#include "codecs/emf/KwEMFDecoder.h"
#include "codecs/wmf/KwWMFDecoder.h"

#include "BenchTiming.h"
#include "KwTestFiles.h"
#include "MetafileBytes.h"

#include <cstdio>
#include <cstring>

using namespace KwSDK;
using namespace metatest;

namespace {

const int RECORDS = 600000;
const int CANVAS = 16;

uint32_t Little32(const unsigned char* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

Bytes WmfRecords(int n)
{
    Bytes r;
    for (int i = 0; i < n; ++i) {
        switch (i % 4) {
        case 0: WmfRecord(r, 0x0214, {(uint16_t)(i & 7), 3}); break;   // move-to
        case 1: WmfRecord(r, 0x020C, {10, 20}); break;                  // window extent
        case 2: WmfRecord(r, 0x0103, {1}); break;                       // map mode, skipped
        default: WmfRecord(r, 0x001E, {}); break;                       // save, skipped
        }
    }
    return Wmf(r, CANVAS, CANVAS);
}

Bytes EmfRecords(int n)
{
    Bytes r;
    for (int i = 0; i < n; ++i) {
        switch (i % 4) {
        case 0: EmfRecord(r, 27, {(uint32_t)(i & 7), 3}); break;        // move-to
        case 1: EmfRecord(r, 9, {20, 10}); break;                       // window extent
        case 2: EmfRecord(r, 17, {1}); break;                           // map mode, skipped
        default: EmfRecord(r, 33, {}); break;                           // save, skipped
        }
    }
    return Emf(CANVAS, CANVAS, r);
}

// Records of a placeable WMF: behind the 22 + 18 header bytes, each led by
// its size in 16-bit words.
int WalkWmf(const Bytes& file)
{
    size_t at = 40;
    int n = 0;
    while (at + 4 <= file.size()) {
        const uint32_t words = Little32(&file[at]);
        if (words < 3)
            break;
        at += 2 * (size_t)words;
        ++n;
    }
    return n;
}

// Records of an EMF: from the header record's size on, each with its size
// in bytes at its fifth byte.
int WalkEmf(const Bytes& file)
{
    size_t at = Little32(&file[4]);
    int n = 0;
    while (at + 8 <= file.size()) {
        const uint32_t size = Little32(&file[at + 4]);
        if (size < 8)
            break;
        at += size;
        ++n;
    }
    return n;
}

template <class Decoder>
bool Measure(const char* name, const Bytes& many, const Bytes& none, int (*walk)(const Bytes&),
             const kwtest::ScratchFolder& folder)
{
    const std::string manyPath = folder / (std::string(name) + "-many"), nonePath = folder / (std::string(name) + "-none");
    if (!WriteFile(manyPath, many) || !WriteFile(nonePath, none)) {
        std::printf("%-4s cannot write the files\n", name);
        return false;
    }
    const double full = Best([&] { return DecodeFileToImage<Decoder>(manyPath); }, 7);
    const double empty = Best([&] { return DecodeFileToImage<Decoder>(nonePath); }, 7);
    volatile int walked = 0;
    const double plain = Best([&] { walked = walk(many); return walked > 0; }, 7);
    if (full < 0 || empty < 0 || plain < 0 || walked < RECORDS) {
        std::printf("%-4s decode failed\n", name);
        return false;
    }
    const double ours = (full - empty) / RECORDS * 1e9, peer = plain / RECORDS * 1e9;
    std::printf("%-4s %8d %10.1f %10.1f %10.2f %8.2f\n", name, RECORDS, ours, peer, empty * 1000, ours / peer);
    return true;
}

} // namespace

int main()
{
    kwtest::ScratchFolder folder("kwmetabench");
    std::printf("%-4s %8s %10s %10s %10s %8s\n", "file", "records", "ours ns", "walk ns", "fixed ms", "ratio");
    bool ok = Measure<KwWMFDecoder>("WMF", WmfRecords(RECORDS), WmfRecords(0), WalkWmf, folder);
    ok = Measure<KwEMFDecoder>("EMF", EmfRecords(RECORDS), EmfRecords(0), WalkEmf, folder) && ok;
    return ok ? 0 : 1;
}
