// Metafiles recorded by the platform's own GDI, and the platform's own
// playback of them into a bitmap: the real recorder and the real player that
// the library's players are measured against.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace metatest {

typedef std::vector<unsigned char> Bytes;

// B, G, R rows, top row first, as GDI drew them.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> bgr;
    const unsigned char* At(int x, int y) const { return &bgr[(size_t(y) * width + x) * 3]; }
};

// A memory context on a white top-down 24-bit DIB section.
class Surface {
public:
    Surface(int w, int h) : width(w), height(h)
    {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = -h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        old = SelectObject(dc, bitmap);
        RECT all = {0, 0, w, h};
        FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    }
    ~Surface()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    Picture Read() const
    {
        GdiFlush();
        Picture p;
        p.width = width;
        p.height = height;
        p.bgr.resize(size_t(width) * height * 3);
        const int stride = (width * 3 + 3) & ~3;
        for (int y = 0; y < height; ++y)
            memcpy(&p.bgr[size_t(y) * width * 3], (unsigned char*)bits + size_t(y) * stride, width * 3);
        return p;
    }
    HDC dc;

private:
    int width, height;
    HBITMAP bitmap;
    HGDIOBJ old;
    void* bits = nullptr;
};

inline void Put16(Bytes& b, uint16_t v)
{
    b.push_back((unsigned char)v);
    b.push_back((unsigned char)(v >> 8));
}

// The 22-byte header that makes a placeable file of a metafile's bits:
// bounding box (0, 0, w, h) at `unitsPerInch`, checksum over its ten words.
inline Bytes Placeable(const Bytes& metafile, int w, int h, int unitsPerInch = 96)
{
    Bytes b;
    const uint16_t words[10] = {0xCDD7, 0x9AC6, 0, 0, 0, (uint16_t)w, (uint16_t)h,
                                (uint16_t)unitsPerInch, 0, 0};
    uint16_t sum = 0;
    for (uint16_t w16 : words) {
        Put16(b, w16);
        sum ^= w16;
    }
    Put16(b, sum);
    b.insert(b.end(), metafile.begin(), metafile.end());
    return b;
}

inline Bytes WmfBits(HMETAFILE mf)
{
    Bytes b(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, (UINT)b.size(), b.data());
    return b;
}

inline Bytes EmfBits(HENHMETAFILE emf)
{
    Bytes b(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, (UINT)b.size(), b.data());
    return b;
}

inline bool WriteFile(const std::string& path, const Bytes& b)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = fwrite(b.data(), 1, b.size(), f) == b.size();
    fclose(f);
    return ok;
}

inline Bytes ReadFile(const std::string& path)
{
    Bytes b;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return b;
    unsigned char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        b.insert(b.end(), chunk, chunk + n);
    fclose(f);
    return b;
}

// The test scene (shapes, lines, text, bitmaps, reused object slots, a
// path in the enhanced form) recorded by the platform, with the platform's
// playback of it; the WMF comes with a placeable header at 96 units per inch.
Bytes RecordSceneWmf(Picture* reference);
Bytes RecordSceneEmf(Picture* reference);
const int SCENE_WIDTH = 240, SCENE_HEIGHT = 160;
const COLORREF TEXT_COLOUR = RGB(0, 128, 0);

// Three closed figures in the enhanced form, each ended differently, on a
// background of its own colour: left a square filled with a yellow brush
// (EMR_FILLPATH), in the middle one outlined with a blue pen
// (EMR_STROKEPATH), right one outlined with a dark green pen and filled with
// a light green brush (EMR_STROKEANDFILLPATH); with the platform's playback.
Bytes RecordPathsEmf(Picture* reference);
const int PATHS_WIDTH = 160, PATHS_HEIGHT = 60;
const COLORREF PATHS_BACKGROUND = RGB(230, 220, 180);
const COLORREF PATH_FILL = RGB(240, 240, 0);
const COLORREF PATH_STROKE = RGB(0, 0, 200);
const COLORREF PATH_BOTH_PEN = RGB(0, 100, 0);
const COLORREF PATH_BOTH_BRUSH = RGB(0, 200, 0);

} // namespace metatest
