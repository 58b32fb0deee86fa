// Windows bitmap files: 1, 2, 4, 8, 16, 24 and 32 bits per pixel, uncompressed
// or with 16- or 32-bit colour masks, into B,G,R (or B,G,R,A for 32 bits)
// pixels. Run-length, JPEG and PNG bitmaps and headers before version 3 are
// refused.
#ifndef KWSDK_CODECS_BMP_KWBMPDECODER_H
#define KWSDK_CODECS_BMP_KWBMPDECODER_H

#include "codecs/IKwCoder.h"

namespace KwSDK {

class KwBMPDecoder : public virtual KwPixelDecoder, public KwDecodeErrors {
public:
    // Code of a refused header or a failed decode; the text says why.
    static constexpr int BMP_ERR_DECODE = DECODE_ERR;

    KwBMPDecoder();
    virtual ~KwBMPDecoder();

    virtual int GetNumComponents();
    virtual int GetXPerMeter();
    virtual int GetYPerMeter();
    virtual int GetXPerInch();
    virtual int GetYPerInch();

protected:
    int ParseHeader() override;
    int Decode(KwBuffer* out) override;
    virtual void ConvertRow(const unsigned char* palette, const unsigned char* src,
                            unsigned char* dst, int pixelCount, int bits);

    int GetOutputType() override;
    int GetPropertyType() override;
    void SetFormatProperties(KwParam* props) override;

private:
    int numComponents;
    int xPerMeter;
    int yPerMeter;
    int xPerInch;
    int yPerInch;
    unsigned char palette[256 * 4];
    int64_t bitsOffset;
    int64_t streamEnd;
    int bitCount;      // effective: 1, 4, 8, 16, 24 or 32
    int stride;
    int is565;
    int topDown;
};

} // namespace KwSDK

#endif
