// Hand-made metafile bytes for the tests and the benchmark of this folder:
// the headers of both formats with the fields a test sets, and records built
// from their fields; and a pixel of what a player drew, read back.
#pragma once

#include "MetaRecording.h"
#include "foundation/KwBuffer.h"
#include "foundation/KwImage.h"

#include <cstdint>
#include <initializer_list>

namespace metatest {

inline void Put32(Bytes& b, uint32_t v)
{
    Put16(b, (uint16_t)v);
    Put16(b, (uint16_t)(v >> 16));
}

// The 18-byte metafile header: type 1, 9 header words, version 0x300, file
// size in words, object count, largest record 0, no parameters.
inline Bytes WmfHeader(uint32_t fileWords, uint16_t objects)
{
    Bytes b;
    Put16(b, 1);
    Put16(b, 9);
    Put16(b, 0x300);
    Put32(b, fileWords);
    Put16(b, objects);
    Put32(b, 0);
    Put16(b, 0);
    return b;
}

// A record: size in words (its own six bytes included), function, parameters.
inline void WmfRecord(Bytes& b, uint16_t function, std::initializer_list<uint16_t> params)
{
    Put32(b, 3 + (uint32_t)params.size());
    Put16(b, function);
    for (uint16_t p : params)
        Put16(b, p);
}

// A record whose parameters are given as bytes (an even count).
inline void WmfRecordBytes(Bytes& b, uint16_t function, const Bytes& params)
{
    Put32(b, 3 + (uint32_t)params.size() / 2);
    Put16(b, function);
    b.insert(b.end(), params.begin(), params.end());
}

// A placeable WMF with bounding box (0, 0, w, h) and the records.
inline Bytes Wmf(const Bytes& records, int w, int h, int unitsPerInch = 96, uint16_t objects = 4)
{
    Bytes meta = WmfHeader(9 + (uint32_t)records.size() / 2, objects);
    meta.insert(meta.end(), records.begin(), records.end());
    return Placeable(meta, w, h, unitsPerInch);
}

// An EMF record: type, size (its own eight bytes included), 32-bit fields.
inline void EmfRecord(Bytes& b, uint32_t type, std::initializer_list<uint32_t> fields)
{
    Put32(b, type);
    Put32(b, 8 + 4 * (uint32_t)fields.size());
    for (uint32_t v : fields)
        Put32(b, v);
}

// An EMF header record of `size` bytes (88, 100 or 108) with bounds
// (0, 0, w, h), then the records and an end-of-file record.
inline Bytes Emf(int w, int h, const Bytes& records, uint32_t size = 108, uint16_t handles = 4)
{
    Bytes b;
    Put32(b, 1);
    Put32(b, size);
    for (int32_t v : {0, 0, w, h})
        Put32(b, (uint32_t)v);
    for (int i = 0; i < 4; ++i)
        Put32(b, 0);                  // frame
    Put32(b, 0x464D4520);             // " EMF"
    Put32(b, 0x10000);
    Put32(b, 0);                      // file size
    Put32(b, 0);                      // records
    Put16(b, handles);
    Put16(b, 0);
    Put32(b, 0);                      // description length
    Put32(b, 0);                      // description offset
    Put32(b, 0);                      // palette entries
    for (int i = 0; i < 4; ++i)
        Put32(b, 640);                // device pixels and millimetres
    while (b.size() < size)
        b.push_back(0);
    b.insert(b.end(), records.begin(), records.end());
    EmfRecord(b, 14, {0, 0, 20});     // end of file: no palette, its own size
    return b;
}

// Pixel (x, y) of a rendered image as R, G, B, whatever the player's type.
inline COLORREF PixelAt(KwSDK::KwImage* image, int x, int y)
{
    KwSDK::KwBuffer* pixels = image->GetBuffer();
    const unsigned char* p =
        (const unsigned char*)pixels->GetData(0) + (size_t(y) * image->GetWidth() + x) * 3;
    const COLORREF c = image->GetType() == KwSDK::IMAGE_TYPE_RGB24 ? RGB(p[0], p[1], p[2]) : RGB(p[2], p[1], p[0]);
    pixels->Release();
    return c;
}

} // namespace metatest
