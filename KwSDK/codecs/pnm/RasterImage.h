// The small image layer under the PGX, PNM and Sun-raster decoders: a bounded
// reader over encoded bytes, a multi-component image of integer samples, and
// the three format readers that fill one from the other.
#ifndef KWSDK_CODECS_PNM_RASTERIMAGE_H
#define KWSDK_CODECS_PNM_RASTERIMAGE_H

#include <stdint.h>
#include <memory>
#include <vector>

namespace KwSDK {

// Colour-space codes; the family is the code divided by 256.
enum RasterColorSpace {
    RASTER_CS_GRAY = 0x301,
    RASTER_CS_RGB = 0x401,
    RASTER_CS_BILEVEL = 0x601
};

enum RasterColorFamily {
    RASTER_FAMILY_GRAY = 3,
    RASTER_FAMILY_RGB = 4,
    RASTER_FAMILY_BILEVEL = 6
};

// Component colour types of an RGB image; grey and bilevel components are 0.
enum RasterComponentType {
    RASTER_CT_RED = 0,
    RASTER_CT_GREEN = 1,
    RASTER_CT_BLUE = 2,
    RASTER_CT_GRAY = 0
};

// Reads a block of encoded bytes that it does not own. Every read is bounded
// by the block; running out is seen by the caller, never filled in.
class RasterStream {
public:
    RasterStream(const unsigned char* data, int size);

    // The next byte (0 to 255), or -1 at the end.
    int GetByte();
    // The next byte without taking it, or -1 at the end.
    int PeekByte() const;
    // Copies n bytes; false (nothing taken) when fewer are left.
    bool Read(void* dst, int n);
    // Moves past n bytes; false (nothing taken) when fewer are left.
    bool Skip(int n);
    int Remaining() const;
    const unsigned char* Current() const;

private:
    const unsigned char* data;
    int size;
    int position;
};

// Samples are at most 16 bits wide and held unsigned: a signed sample is
// stored with half its range added, so its most negative value becomes 0.
// Components of 8 bits or fewer keep a byte per sample, wider ones a word.
struct RasterComponent {
    int width;
    int height;
    int precision;      // bits per sample, 1 to 16
    bool isSigned;      // as the file gave it; the samples are shifted
    int type;           // a RasterComponentType
    uint32_t maxValue;  // the largest value a sample may take (PNM's maximum value)
    std::unique_ptr<uint8_t[]> narrow;   // width x height, rows top-down
    std::unique_ptr<uint16_t[]> wide;    // the same, for precisions above 8

    void Set(size_t index, uint32_t value)
    {
        if (narrow)
            narrow[index] = (uint8_t)value;
        else
            wide[index] = (uint16_t)value;
    }
};

class RasterImage {
public:
    RasterImage();

    // Adds a component of width x height samples, not yet set: the reader
    // fills every one or fails. False when the sizes are not positive or the
    // image would exceed the library's cap; throws std::bad_alloc.
    bool AddComponent(int width, int height, int precision, bool isSigned, int type, uint32_t maxValue);

    int GetColorSpace() const { return colorSpace; }
    int GetFamily() const { return colorSpace >> 8; }
    void SetColorSpace(int code) { colorSpace = code; }
    int GetComponentCount() const { return (int)components.size(); }
    RasterComponent& GetComponent(int index) { return components[index]; }

    // One 8-bit value of a sample of component c: samples wider than 8 bits
    // are scaled from their maximum value to 255; narrower ones pass
    // unchanged, since the decoders hand out the stored values themselves.
    static unsigned char ToByte(const RasterComponent& c, uint32_t sample);

private:
    int colorSpace;
    std::vector<RasterComponent> components;
};

// Each reader returns a new image (the caller deletes it) or null, with a
// static text saying why in *why. They throw std::bad_alloc when memory runs
// out; the decoders catch it.
RasterImage* PgxRead(RasterStream& in, const char** why);
RasterImage* SunRasterRead(RasterStream& in, const char** why);
// PBM, PGM and PPM, plain and raw. Bilevel images get their own colour
// space, with 1 for white.
RasterImage* PnmDecode(RasterStream& in, const char** why);

} // namespace KwSDK

#endif
