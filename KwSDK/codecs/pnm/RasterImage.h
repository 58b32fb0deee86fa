// The small image layer under the PGX, PNM and Sun-raster decoders: a bounded
// reader over encoded bytes, a multi-component image of integer samples, and
// the three format readers that fill one from the other.
#ifndef KWSDK_CODECS_PNM_RASTERIMAGE_H
#define KWSDK_CODECS_PNM_RASTERIMAGE_H

#include <stdint.h>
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

struct RasterComponent {
    int width;
    int height;
    int precision;      // bits per sample
    bool isSigned;
    int type;           // a RasterComponentType
    uint32_t maxValue;  // the largest value a sample may take (PNM's maximum value)
    std::vector<int32_t> samples;  // width x height, rows top-down
};

class RasterImage {
public:
    RasterImage();

    // Adds a component of width x height samples, all 0. False when the
    // sizes are not positive or the image would exceed the library's cap;
    // throws std::bad_alloc like the vector it grows.
    bool AddComponent(int width, int height, int precision, bool isSigned, int type, uint32_t maxValue);

    int GetColorSpace() const { return colorSpace; }
    int GetFamily() const { return colorSpace >> 8; }
    void SetColorSpace(int code) { colorSpace = code; }
    int GetComponentCount() const { return (int)components.size(); }
    RasterComponent& GetComponent(int index) { return components[index]; }

    // One 8-bit value of a sample of component c: signed samples are shifted
    // up by half their range first; samples wider than 8 bits are scaled from
    // their maximum value to 255. Samples of 8 bits or fewer pass unchanged,
    // since the decoders hand out the stored values themselves.
    static unsigned char ToByte(const RasterComponent& c, int32_t sample);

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
