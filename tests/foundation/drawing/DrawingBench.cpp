// Draws a 1920 x 1080 R, G, B image into a window back buffer and into an
// image, against a plain StretchDIBits of the same bytes (already in B, G, R
// order) into the same kind of buffer, measured in the same run.
#include <windows.h>

#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "foundation/IKwGraphics.h"
#include "foundation/KwImage.h"
#include "gui/ComponentGraphics.h"

using namespace KwSDK;

namespace {

const int W = 1920;
const int H = 1080;
const int ROUNDS = 20;

double Now()
{
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(f.QuadPart);
}

template <class F> double Best(F draw)
{
    double best = 1e9;
    for (int i = 0; i < ROUNDS; ++i) {
        const double start = Now();
        draw();
        GdiFlush();
        const double t = Now() - start;
        if (t < best)
            best = t;
    }
    return best;
}

} // namespace

int main()
{
    std::vector<uint8_t> rgb(static_cast<size_t>(W) * H * 3);
    for (size_t i = 0; i < rgb.size(); ++i)
        rgb[i] = static_cast<uint8_t>(i * 7 + i / 5000);
    // The peer's rows: B, G, R, each row already a multiple of 4 bytes (1920 x 3).
    std::vector<uint8_t> bgr(rgb.size());
    for (size_t i = 0; i < rgb.size(); i += 3) {
        bgr[i] = rgb[i + 2];
        bgr[i + 1] = rgb[i + 1];
        bgr[i + 2] = rgb[i];
    }
    KwImage* image = new KwImage(IMAGE_TYPE_RGB24, rgb.data(), static_cast<int>(rgb.size()), 0, 0, W, H, 0);
    image->AddRef();

    HDC screen = GetDC(nullptr);
    ComponentGraphics* window = new ComponentGraphics;
    window->AddRef();
    window->Resize(screen, W, H);

    HDC peerDC = CreateCompatibleDC(screen);
    HBITMAP peerBitmap = CreateCompatibleBitmap(screen, W, H);
    HGDIOBJ old = SelectObject(peerDC, peerBitmap);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = W;
    info.bmiHeader.biHeight = -H;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(peerDC, COLORONCOLOR);

    KwImage* canvas = new KwImage(IMAGE_TYPE_RGB24, rgb.data(), static_cast<int>(rgb.size()), 0, 0, W, H, 0);
    canvas->AddRef();
    IKwGraphics* canvasGraphics = canvas->GetGraphics();

    const double peer = Best([&] {
        StretchDIBits(peerDC, 0, 0, W, H, 0, 0, W, H, bgr.data(), &info, DIB_RGB_COLORS, SRCCOPY);
    });
    const double back = Best([&] { window->DrawImage(image, 0, 0); });
    const double into = Best([&] { canvasGraphics->DrawImage(image, 0, 0); });

    printf("plain StretchDIBits 1920x1080:   %8.2f ms\n", peer * 1000);
    printf("back buffer DrawImage:           %8.2f ms  ratio %.2f\n", back * 1000, back / peer);
    printf("image surface DrawImage:         %8.2f ms  ratio %.2f\n", into * 1000, into / peer);

    canvasGraphics->Release();
    canvas->Release();
    SelectObject(peerDC, old);
    DeleteObject(peerBitmap);
    DeleteDC(peerDC);
    window->Release();
    ReleaseDC(nullptr, screen);
    image->Release();
    return 0;
}
