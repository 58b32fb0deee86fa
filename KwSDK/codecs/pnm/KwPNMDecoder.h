// PGX, PBM/PGM/PPM and Sun raster. All three read the whole encoded file and
// decode it while opening, so a successful open leaves the pixels cached and
// the input released.
#ifndef KWSDK_CODECS_PNM_KWPNMDECODER_H
#define KWSDK_CODECS_PNM_KWPNMDECODER_H

#include "codecs/IKwCoder.h"

namespace KwSDK {

class RasterImage;
class RasterStream;

// What the three share: reading the input whole, the cache, the error text.
// Appends nothing to the type path.
class KwRasterFileDecoder : public virtual KwPixelDecoder, public KwDecodeErrors {
public:
    // Code of a failed open; the text says why.
    static constexpr int RASTER_ERR_DECODE = DECODE_ERR;

    KwRasterFileDecoder();
    virtual ~KwRasterFileDecoder();

    int OpenBuffer(KwBuffer* encoded) override;

    virtual int DecodeBuffer(KwBuffer* encoded);

protected:
    // The format's reader over the encoded bytes (null and *why on failure).
    virtual RasterImage* ReadImage(RasterStream& in, const char** why) = 0;
    // The pixel type the decoded image becomes, or 0 and *why when its colour
    // family or component count is not one this decoder hands out.
    virtual int ChooseOutputType(RasterImage* image, const char** why) = 0;
    // The pixels, width x height of `type`, with a reference for the caller,
    // progress reported; null when memory runs out.
    virtual KwBuffer* MakePixels(RasterImage* image, int type) = 0;

    // The samples of an R,G,B image, handed out as its pixels.
    KwBuffer* TakeRgbPixels(RasterImage* image);

    int ParseHeader() override;
    int Decode(KwBuffer* out) override;
    int GetPropertyType() override;

private:
    int DecodeInput(RasterStream& in);
    // Also drops the header: a failed open leaves nothing decoded.
    int Fail(const char* why);
};

class KwPGXDecoder : public KwRasterFileDecoder {
public:
    KwPGXDecoder();

protected:
    RasterImage* ReadImage(RasterStream& in, const char** why) override;
    int ChooseOutputType(RasterImage* image, const char** why) override;
    KwBuffer* MakePixels(RasterImage* image, int type) override;
    int GetOutputType() override;
};

// Type path "KwObject.KwCoder": this decoder adds no name of its own.
class KwPNMDecoder : public KwRasterFileDecoder {
public:
    KwPNMDecoder();

protected:
    RasterImage* ReadImage(RasterStream& in, const char** why) override;
    int ChooseOutputType(RasterImage* image, const char** why) override;
    KwBuffer* MakePixels(RasterImage* image, int type) override;
    int GetOutputType() override;

    // 1003 until a decode, then 1011 (PGM), 1028 (PBM) or 1003 (PPM).
    int pixelType;
};

class KwRASDecoder : public KwRasterFileDecoder {
public:
    KwRASDecoder();

protected:
    RasterImage* ReadImage(RasterStream& in, const char** why) override;
    int ChooseOutputType(RasterImage* image, const char** why) override;
    KwBuffer* MakePixels(RasterImage* image, int type) override;
    int GetOutputType() override;
};

} // namespace KwSDK

#endif
