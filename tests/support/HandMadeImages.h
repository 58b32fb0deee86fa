// Small JPEG and TIFF files written byte by byte, for headers no tool would
// write: sizes the data cannot back, counts beyond the file, missing tables.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace kwtest {

inline void AppendBig16(std::string* s, unsigned v)
{
    s->push_back((char)(v >> 8));
    s->push_back((char)v);
}

// A JPEG of one frame: baseline (SOF0) or progressive (SOF2), `components`
// of 1 or 3 with no subsampling, one quantisation table of ones, a DC and an
// AC Huffman table of one one-bit code each (DC difference 0; end of block),
// the first scan's header (the whole block, or for a progressive file the
// DC coefficients), then `scanBytes` zero bytes and the end marker. Each
// zero bit is a whole code, so the data is real: two bits a block for a
// baseline scan, one for a DC scan.
inline std::string HandMadeJpeg(bool progressive, int width, int height, int components, size_t scanBytes)
{
    std::string s = "\xFF\xD8";
    s += std::string("\xFF\xDB\x00\x43\x00", 5) + std::string(64, '\x01');   // DQT: table 0, all ones
    s += progressive ? "\xFF\xC2" : "\xFF\xC0";
    AppendBig16(&s, 8 + 3 * components);                                     // frame header length
    s.push_back('\x08');                                                     // 8-bit samples
    AppendBig16(&s, height);
    AppendBig16(&s, width);
    s.push_back((char)components);
    for (int c = 1; c <= components; c++)
        s += std::string{(char)c, '\x11', '\x00'};                           // id, 1 x 1 sampling, table 0
    for (const char* tableClass : {"\x00", "\x10"}) {                        // DHT: DC 0, then AC 0
        s += std::string("\xFF\xC4\x00\x14", 4) + std::string(tableClass, 1);
        s += '\x01' + std::string(15, '\x00');                               // one code of length 1
        s.push_back('\x00');                                                 // its symbol: 0 (DC) or EOB (AC)
    }
    s += "\xFF\xDA";
    AppendBig16(&s, 6 + 2 * components);                                     // scan header length
    s.push_back((char)components);
    for (int c = 1; c <= components; c++)
        s += std::string{(char)c, '\x00'};                                   // id, DC and AC table 0
    s += progressive ? std::string("\x00\x00\x00", 3) : std::string("\x00\x3F\x00", 3);   // Ss, Se, Ah/Al
    s += std::string(scanBytes, '\x00');
    s += "\xFF\xD9";
    return s;
}

// One entry of a hand-made TIFF directory. `value` holds the values in file
// order; when they take more than four bytes they go after the directory
// and the entry points at them. `forged` entries keep their count whatever
// `value` holds, and their four value bytes are written as they stand.
struct TiffEntry {
    uint16_t tag;
    uint16_t type;
    uint32_t count;
    std::string value;
    bool forged;
};

inline std::string Little(uint32_t v, int bytes)
{
    std::string s;
    for (int i = 0; i < bytes; i++)
        s.push_back((char)(v >> (8 * i)));
    return s;
}

inline TiffEntry TiffShort(uint16_t tag, uint32_t v)
{
    return {tag, 3, 1, Little(v, 2), false};
}

inline TiffEntry TiffShorts(uint16_t tag, const std::vector<uint32_t>& values)
{
    std::string bytes;
    for (uint32_t v : values)
        bytes += Little(v, 2);
    return {tag, 3, (uint32_t)values.size(), bytes, false};
}

// A little-endian TIFF: the header, the one directory (entries sorted, as
// the format asks), the values too long for their entries, then `pixels` as
// the only strip, with StripOffsets and StripByteCounts added to match.
inline std::string HandMadeTiff(std::vector<TiffEntry> entries, const std::string& pixels)
{
    entries.push_back({273, 4, 1, "", false});                               // StripOffsets
    entries.push_back({279, 4, 1, Little((uint32_t)pixels.size(), 4), false});
    std::sort(entries.begin(), entries.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
    const uint32_t dirBytes = 2 + 12 * (uint32_t)entries.size() + 4;
    std::string dir = Little((uint32_t)entries.size(), 2), extra;
    const uint32_t extraAt = 8 + dirBytes;
    size_t longValues = 0;
    for (const TiffEntry& e : entries)
        if (!e.forged && e.value.size() > 4)
            longValues += e.value.size();
    const uint32_t pixelsAt = 8 + dirBytes + (uint32_t)longValues;
    for (const TiffEntry& e : entries) {
        dir += Little(e.tag, 2) + Little(e.type, 2) + Little(e.count, 4);
        std::string field = e.tag == 273 ? Little(pixelsAt, 4) : e.value;
        if (!e.forged && field.size() > 4) {
            dir += Little(extraAt + (uint32_t)extra.size(), 4);
            extra += field;
        } else {
            dir += field + std::string(4 - field.size(), '\0');
        }
    }
    dir += Little(0, 4);                                                     // no next directory
    return std::string("II*\0", 4) + Little(8, 4) + dir + extra + pixels;
}

} // namespace kwtest
