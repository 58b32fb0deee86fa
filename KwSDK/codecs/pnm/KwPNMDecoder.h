// PGX, PBM/PGM/PPM and Sun raster. All three read the whole encoded file and
// decode it while opening, so a successful open leaves the pixels cached and
// the input released.
#ifndef KWSDK_CODECS_PNM_KWPNMDECODER_H
#define KWSDK_CODECS_PNM_KWPNMDECODER_H

#include "codecs/IKwCoder.h"

namespace KwSDK {

class RasterImage;

// What the three share: reading the input whole, the cache, the error text.
// Appends nothing to the type path.
class KwRasterFileDecoder : public virtual KwPixelDecoder {
public:
    // Code of a failed open; the text says why.
    static constexpr int RASTER_ERR_DECODE = (int)0xF0000001;

    KwRasterFileDecoder();
    virtual ~KwRasterFileDecoder();

    int OpenBuffer(KwBuffer* encoded) override;
    int GetErrorCode() override;
    const char* GetErrorText(int code) override;

    virtual int DecodeBuffer(KwBuffer* encoded);

protected:
    // The format's reader over the encoded bytes (null and *why on failure).
    virtual RasterImage* ReadImage(const unsigned char* data, int size, const char** why) = 0;
    // The pixel type the decoded image becomes, or 0 and *why when its colour
    // family or component count is not one this decoder hands out.
    virtual int ChooseOutputType(RasterImage* image, const char** why) = 0;
    // Fills `out`, sized for width x height pixels of `type`, and reports
    // progress; runs only once nothing can fail any more.
    virtual void WritePixels(RasterImage* image, int type, unsigned char* out) = 0;

    int ParseHeader() override;
    int Decode(KwBuffer* out) override;
    int GetPropertyType() override;

private:
    int Fail(const char* why);

    int errorCode;
    const char* errorText;
};

class KwPGXDecoder : public KwRasterFileDecoder {
public:
    KwPGXDecoder();

protected:
    RasterImage* ReadImage(const unsigned char* data, int size, const char** why) override;
    int ChooseOutputType(RasterImage* image, const char** why) override;
    void WritePixels(RasterImage* image, int type, unsigned char* out) override;
    int GetOutputType() override;
};

// Type path "KwObject.KwCoder": this decoder adds no name of its own.
class KwPNMDecoder : public KwRasterFileDecoder {
public:
    KwPNMDecoder();

protected:
    RasterImage* ReadImage(const unsigned char* data, int size, const char** why) override;
    int ChooseOutputType(RasterImage* image, const char** why) override;
    void WritePixels(RasterImage* image, int type, unsigned char* out) override;
    int GetOutputType() override;

    // 1003 until a decode, then 1011 (PGM), 1028 (PBM) or 1003 (PPM).
    int pixelType;
};

class KwRASDecoder : public KwRasterFileDecoder {
public:
    KwRASDecoder();

protected:
    RasterImage* ReadImage(const unsigned char* data, int size, const char** why) override;
    int ChooseOutputType(RasterImage* image, const char** why) override;
    void WritePixels(RasterImage* image, int type, unsigned char* out) override;
    int GetOutputType() override;
};

} // namespace KwSDK

#endif
