// The small image layer under the PGX, PNM and Sun-raster decoders: a bounded
// reader over encoded bytes, an image of byte samples with the description of
// its components, and the three format readers that fill one from the other.
#ifndef KWSDK_CODECS_PNM_RASTERIMAGE_H
#define KWSDK_CODECS_PNM_RASTERIMAGE_H

#include "codecs/KwByteReader.h"
#include "foundation/KwBuffer.h"
#include "foundation/KwStream.h"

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

// The encoded bytes the readers work on: a block in memory, or the rest of
// an input stream read into a block of the stream's own, its first bytes at
// once and the rest when a reader needs them, so that samples stored as they
// are kept are read straight to where they stay.
class RasterStream : public KwByteReader {
public:
    RasterStream(const unsigned char* data, int size);
    // `total`: the bytes the input has left. Throws std::bad_alloc.
    RasterStream(IKwIOStream* input, int total);
    ~RasterStream();

    int GetByte();
    int PeekByte();
    bool Read(void* dst, int n);
    bool Skip(int n);
    int Remaining() const;
    const unsigned char* Current();

    // The next n bytes as a buffer of exactly n bytes, with a reference for
    // the caller, or null when fewer are left. Over an input stream the
    // stream's own block is handed out, and the stream is at its end
    // afterwards. Throws std::bad_alloc.
    KwBuffer* TakeBytes(int n);
    // Reads what no reader needed; false when the input gave fewer bytes
    // than it had said it held.
    bool Finish();

private:
    RasterStream(const RasterStream&) = delete;
    RasterStream& operator=(const RasterStream&) = delete;

    void Need(int n);
    void LoadRest();
    void Drop();

    IKwIOStream* input;
    KwBuffer* own;
    int total;
    bool readFailed;
};

// How the samples of one component are coded. Samples are at most 16 bits
// wide and unsigned: a signed sample has half its range added, so its most
// negative value becomes 0.
struct RasterComponent {
    int width;
    int height;
    int precision;      // bits per sample, 1 to 16
    bool isSigned;      // as the file gave it; the samples are shifted
    int type;           // a RasterComponentType
    uint32_t maxValue;  // the largest value a sample may take (PNM's maximum value)
};

// The samples are bytes, since every decoder hands out bytes: a pixel holds
// one byte per component, each at the byte its colour type names (red 0,
// green 1, blue 2; grey and bilevel 0), rows top-down. So an RGB image's
// samples are R,G,B pixels as they are.
class RasterImage {
public:
    RasterImage();
    ~RasterImage();

    // Adds a component of width x height samples. False when the sizes are
    // not positive, differ from the first component's, or the samples, taken
    // at up to two bytes each, would exceed the library's cap.
    bool AddComponent(int width, int height, int precision, bool isSigned, int type, uint32_t maxValue);

    int GetColorSpace() const { return colorSpace; }
    int GetFamily() const { return colorSpace >> 8; }
    void SetColorSpace(int code) { colorSpace = code; }
    int GetComponentCount() const { return (int)components.size(); }
    const RasterComponent& GetComponent(int index) const { return components[index]; }

    // Room for every sample, not yet set: the reader fills every one or
    // fails. Throws std::bad_alloc.
    unsigned char* AllocSamples();
    // Bytes of all samples: width x height x the component count.
    int GetSampleBytes() const;
    // Takes the next `stored` bytes of the stream (at least the samples'
    // size) as the samples, for a reader whose file holds them as they are
    // kept or converts them in place, front to back; FitSamples then cuts the
    // block to the samples' size. False when the stream holds fewer. Both
    // throw std::bad_alloc.
    bool TakeSamples(RasterStream& in, int stored);
    void FitSamples();
    unsigned char* GetSamples();
    // The samples with the image's reference, which the image gives up.
    KwBuffer* ReleaseSamples();

    // One 8-bit value of a sample of component c: samples wider than 8 bits
    // are scaled from their maximum value to 255; narrower ones pass
    // unchanged, since the decoders hand out the stored values themselves.
    static unsigned char ToByte(const RasterComponent& c, uint32_t sample);

private:
    RasterImage(const RasterImage&) = delete;
    RasterImage& operator=(const RasterImage&) = delete;

    int colorSpace;
    std::vector<RasterComponent> components;
    KwBuffer* samples;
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
