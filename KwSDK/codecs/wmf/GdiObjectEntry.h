// Pieces shared by the two metafile players: the object table of pens,
// brushes and fonts that records create, select and delete; bounded reads of
// a record's fields; and the device-independent bitmaps that records carry.
#ifndef KWSDK_CODECS_WMF_GDIOBJECTENTRY_H
#define KWSDK_CODECS_WMF_GDIOBJECTENTRY_H

#include <stdint.h>

#include <initializer_list>

#include "codecs/KwByteReader.h"
#include "foundation/IKwGraphics.h"
#include "foundation/KwFont.h"
#include "foundation/KwGeometry.h"
#include "foundation/KwImage.h"

namespace KwSDK {

enum GdiObjectKind {
    GDI_OBJECT_FREE = 0,
    GDI_OBJECT_BRUSH = 1,
    GDI_OBJECT_PEN = 2,
    GDI_OBJECT_FONT = 3,
    GDI_OBJECT_PALETTE = 4,
    GDI_OBJECT_PATTERN_BRUSH = 5,
    GDI_OBJECT_REGION = 6
};

// One metafile object. Palettes, pattern brushes and regions carry nothing:
// they only hold their place so that later indices stay right.
class GdiObjectEntry {
public:
    explicit GdiObjectEntry(uint16_t kind);

    // Brushes into the live fill colour, pens into the live foreground
    // colour, fonts into the live font; other kinds change nothing.
    void SelectInto(IKwGraphics* graphics) const;

    uint16_t kind;
    KwColor colour;
    KwFont font;
    // The font height with its sign (KwFont reads back only the magnitude):
    // negative asks the platform for a character height, positive for a cell.
    int32_t fontHeight;

private:
    GdiObjectEntry(const GdiObjectEntry&) = delete;
    GdiObjectEntry& operator=(const GdiObjectEntry&) = delete;
};

// The handle table of one playback: slots addressed by the index records
// carry, each empty or holding one entry it owns.
class GdiObjectTable {
public:
    GdiObjectTable();
    ~GdiObjectTable();

    // Empties the table and gives it `slots` free slots; false when out of
    // memory (the table is then empty).
    bool Reset(int slots);
    int Size() const { return count; }
    // Stores the entry in the lowest free slot and returns that index; -1
    // (and the entry destroyed) when every slot is taken.
    int AddAtFreeSlot(GdiObjectEntry* entry);
    // Stores the entry at index, replacing what was there; false (and the
    // entry destroyed) for an index outside the table.
    bool Put(uint32_t index, GdiObjectEntry* entry);
    // Null for a free slot or an index outside the table.
    const GdiObjectEntry* At(uint32_t index) const;
    void Free(uint32_t index);

private:
    GdiObjectTable(const GdiObjectTable&) = delete;
    GdiObjectTable& operator=(const GdiObjectTable&) = delete;

    void Clear();

    GdiObjectEntry** slots;
    int count;
};

// Little-endian fields of one record's bytes. Every read is checked against
// the record's size by the caller with Has first; the reads themselves do not
// check again.
class MetafileFields {
public:
    MetafileFields(const uint8_t* bytes, uint32_t size) : bytes(bytes), size(size) {}

    bool Has(uint64_t offset, uint64_t length) const { return offset + length <= size; }
    uint32_t Size() const { return size; }
    const uint8_t* At(uint32_t offset) const { return bytes + offset; }

    uint16_t U16(uint32_t offset) const { return KwLittle16(bytes + offset); }
    int16_t S16(uint32_t offset) const { return static_cast<int16_t>(U16(offset)); }
    uint32_t U32(uint32_t offset) const { return KwLittle32(bytes + offset); }
    int32_t S32(uint32_t offset) const { return static_cast<int32_t>(U32(offset)); }
    // A 4-byte colour: red, green, blue, then a byte that is not used.
    KwColor Colour(uint32_t offset) const
    {
        return KwColor(bytes[offset], bytes[offset + 1], bytes[offset + 2]);
    }

private:
    const uint8_t* bytes;
    uint32_t size;
};

// A bitmap carried by a record: the information block (a 40-byte or longer
// header, then the colour table or the three colour masks) and the pixel
// bits, each with the bytes the record really holds.
class MetafileBitmap {
public:
    MetafileBitmap(const uint8_t* info, uint32_t infoSize, const uint8_t* bits, uint32_t bitsSize);

    // The size of the information block at the start of a packed bitmap
    // (header, then colour table or masks, then the bits); false when the
    // block runs past the size given.
    static bool PackedInfoSize(const uint8_t* dib, uint32_t size, uint32_t* infoSize);

    // False when the header is short or unsupported (compressed bits, a
    // plane count other than 1, a size beyond the cap) or the bits are
    // shorter than the rows need; the getters are valid only after true.
    bool Parse();
    int Width() const { return width; }
    int Rows() const { return rows; }
    bool TopDown() const { return topDown; }

    // A B,G,R,A image (one reference for the caller) whose rows run bottom
    // row first: the image drawing hands rows to the platform bottom row
    // first, so the picture lands upright. Null when out of memory.
    KwImage* CreateImage() const;

    // One stored row of width pixels into 4-byte B, G, R, A pixels: palette
    // depths through the palette, 16 bits as 5-6-5 or 5-5-5, 24 bits with an
    // opaque fourth byte, 32 bits copied. Other depths write nothing.
    static void ConvertRow(const uint8_t* palette, const uint8_t* src, uint8_t* dst, int width,
                           int bitCount, bool is565);

private:
    const uint8_t* info;
    uint32_t infoSize;
    const uint8_t* bits;
    uint32_t bitsSize;
    int width;
    int rows;
    int bitCount;
    bool topDown;
    bool is565;
    int32_t stride;
    uint8_t palette[256 * 4];
};

// Whether every value lies in the 16-bit range of the placeable format. No
// canvas within the image cap reaches past it, and the platform rasterises
// a shape in time proportional to its size however little of it is visible,
// so shapes with coordinates beyond it are skipped.
bool MetafileCoordinatesInRange(std::initializer_list<int64_t> values);
bool MetafilePointsInRange(const KwPoint* points, int n);

// Points of a record as they land on a canvas of width x height: when one
// lies outside it and a window extent is set, all are rescaled as
// MetafileRescale does. False when a point then lies beyond the 16-bit range.
bool MetafileFitPoints(KwPoint* points, int n, int width, int height, const KwSize& windowExtent);

// Canvas position of a point from outside the canvas: scaled by canvas size
// over window extent, computed in floating point, rounded to single
// precision and truncated toward zero.
int MetafileRescale(int canvas, int value, int extent);

} // namespace KwSDK

#endif
