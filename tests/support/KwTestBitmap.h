// Writes a screenshot as a bottom-up 24-bit BMP, so that any viewer opens the
// artefacts a test leaves behind. Plain Win32 and stdio: a fault in the
// library's own image writers must not hide in the evidence.
#pragma once

#include <windows.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace kwtest {

// pixels holds w*h values 0x00RRGGBB, top row first.
inline void WriteBmp24(const std::string& path, const std::vector<unsigned>& pixels, int w, int h)
{
    if (w <= 0 || h <= 0 || pixels.size() < (size_t)w * h)
        return;
    int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER file;
    BITMAPINFOHEADER header;
    ZeroMemory(&file, sizeof(file));
    ZeroMemory(&header, sizeof(header));
    header.biSize = sizeof(header);
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biSizeImage = (DWORD)stride * h;
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + header.biSizeImage;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return;
    fwrite(&file, sizeof(file), 1, f);
    fwrite(&header, sizeof(header), 1, f);
    std::vector<unsigned char> row(stride, 0);
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            unsigned p = pixels[(size_t)y * w + x];
            row[x * 3] = p & 0xFF;
            row[x * 3 + 1] = (p >> 8) & 0xFF;
            row[x * 3 + 2] = (p >> 16) & 0xFF;
        }
        fwrite(row.data(), 1, stride, f);
    }
    fclose(f);
}

} // namespace kwtest
