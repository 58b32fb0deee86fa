// Helpers of the drawing tests: images from bytes, pixels read back, PPM
// files in and out, and a plain window of the test's own.
#ifndef TESTS_FOUNDATION_DRAWING_DRAWINGSUPPORT_H
#define TESTS_FOUNDATION_DRAWING_DRAWINGSUPPORT_H

#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "foundation/KwBuffer.h"
#include "foundation/KwGeometry.h"
#include "foundation/KwImage.h"

namespace drawing_test {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Rgb& o) const { return !(*this == o); }
};

inline std::string Describe(const Rgb& c)
{
    char text[40];
    snprintf(text, sizeof text, "(%d, %d, %d)", c.r, c.g, c.b);
    return text;
}

// Sets the red, green and blue of a live colour taken from a getter, and
// gives the reference back.
inline void SetColour(KwSDK::KwColor* c, Rgb v)
{
    c->SetRed(v.r);
    c->SetGreen(v.g);
    c->SetBlue(v.b);
    c->Release();
}

// A counted heap image holding a copy of the bytes; the caller releases it.
inline KwSDK::KwImage* MakeImage(int type, int width, int height, const std::vector<uint8_t>& bytes)
{
    KwSDK::KwImage* image = new KwSDK::KwImage(type, bytes.data(), static_cast<int>(bytes.size()),
                                               0, 0, width, height, 0);
    image->AddRef();
    return image;
}

// width x height pixels of one colour in the byte order of the type
// (1003, 1004, 1005 or 1007); alpha for the two types that carry it.
inline std::vector<uint8_t> SolidPixels(int type, int width, int height, Rgb c, int alpha = 255)
{
    std::vector<uint8_t> out;
    for (int i = 0; i < width * height; ++i) {
        switch (type) {
        case KwSDK::IMAGE_TYPE_RGB24: out.insert(out.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)}); break;
        case KwSDK::IMAGE_TYPE_BGR24: out.insert(out.end(), {uint8_t(c.b), uint8_t(c.g), uint8_t(c.r)}); break;
        case KwSDK::IMAGE_TYPE_ARGB32:
            out.insert(out.end(), {uint8_t(alpha), uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
            break;
        case KwSDK::IMAGE_TYPE_BGRA32:
            out.insert(out.end(), {uint8_t(c.b), uint8_t(c.g), uint8_t(c.r), uint8_t(alpha)});
            break;
        }
    }
    return out;
}

// The colour at (x, y) of packed rows of the given type.
inline Rgb PixelOf(const uint8_t* p, int type, int width, int x, int y)
{
    const int bpp = (type == KwSDK::IMAGE_TYPE_ARGB32 || type == KwSDK::IMAGE_TYPE_BGRA32) ? 4 : 3;
    const uint8_t* s = p + (static_cast<size_t>(y) * width + x) * bpp;
    switch (type) {
    case KwSDK::IMAGE_TYPE_RGB24: return {s[0], s[1], s[2]};
    case KwSDK::IMAGE_TYPE_ARGB32: return {s[1], s[2], s[3]};
    default: return {s[2], s[1], s[0]}; // 1005, 1007 and the B, G, R snapshot rows
    }
}

// The image's pixels as they stand now (drawing copied back), one copy.
inline std::vector<uint8_t> ImageBytes(KwSDK::KwImage* image)
{
    std::vector<uint8_t> out;
    KwSDK::KwBuffer* b = image->GetBuffer();
    if (!b)
        return out;
    const uint8_t* p = static_cast<const uint8_t*>(b->GetData(0));
    if (p)
        out.assign(p, p + b->GetSize());
    b->Release();
    return out;
}

inline std::string EnvPath(const char* variable, const std::string& name)
{
    const char* dir = getenv(variable);
    std::string path = dir ? dir : ".";
    return path + "\\" + name;
}

// A binary PPM (P6, maxval 255) as R, G, B rows.
struct Ppm {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

inline bool ReadPpm(const std::string& path, Ppm* out)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    int maxval = 0;
    const bool header = fscanf(f, "P6 %d %d %d", &out->width, &out->height, &maxval) == 3
                        && maxval == 255 && fgetc(f) != EOF && out->width > 0 && out->height > 0
                        && out->width <= 4096 && out->height <= 4096;
    if (header) {
        out->rgb.resize(static_cast<size_t>(out->width) * out->height * 3);
        const bool whole = fread(out->rgb.data(), 1, out->rgb.size(), f) == out->rgb.size();
        fclose(f);
        return whole;
    }
    fclose(f);
    return false;
}

// Writes B, G, R rows (a snapshot) as a PPM artefact.
inline void WriteBgrPpm(const std::string& path, const uint8_t* bgr, int width, int height)
{
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    fprintf(f, "P6\n%d %d\n255\n", width, height);
    for (int i = 0; i < width * height; ++i) {
        const uint8_t px[3] = {bgr[i * 3 + 2], bgr[i * 3 + 1], bgr[i * 3]};
        fwrite(px, 1, 3, f);
    }
    fclose(f);
}

// One visible pop-up window (no caption: its client area is the whole window)
// for the whole test program. Never destroyed: Wine without a window manager
// waits two seconds for every destroyed top-level window to be unmapped.
inline HWND SharedWindow()
{
    static HWND handle = nullptr;
    if (!handle) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = DefWindowProcA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "DrawingTestWindow";
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        RegisterClassA(&wc);
        handle = CreateWindowExA(WS_EX_TOPMOST, "DrawingTestWindow", "drawing", WS_POPUP | WS_VISIBLE,
                                 10, 10, 256, 128, nullptr, nullptr, wc.hInstance, nullptr);
        MSG msg;
        for (int i = 0; i < 20; ++i) {
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            Sleep(10);
        }
    }
    return handle;
}

} // namespace drawing_test

#endif
