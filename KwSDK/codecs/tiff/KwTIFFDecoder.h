// The first image of a TIFF file through libtiff, scan line by scan line,
// into R,G,B, or C,M,Y,K as stored for separated images.
#ifndef KWSDK_CODECS_TIFF_KWTIFFDECODER_H
#define KWSDK_CODECS_TIFF_KWTIFFDECODER_H

#include "codecs/IKwCoder.h"

namespace KwSDK {

struct TiffReader;

class KwTIFFDecoder : public KwPixelDecoder {
public:
    // Error code of a failed open or decode; the text is libtiff's message
    // or names the variant that is refused.
    static constexpr int TIFF_ERR_DECODE = (int)0xF0000001;

    KwTIFFDecoder();
    virtual ~KwTIFFDecoder();

    virtual int GetNumComponents();
    virtual int GetXDensity();
    virtual int GetYDensity();

    int GetErrorCode() override;
    const char* GetErrorText(int code) override;

protected:
    int ParseHeader() override;
    int Decode(KwBuffer* out) override;
    virtual void ConvertRow(const unsigned char* scan, unsigned char* out);
    virtual void Close();
    virtual void FreeState();

    int GetOutputType() override;
    int GetPropertyType() override;
    int CountBeforeHeader() override;
    void SetFormatProperties(KwParam* props) override;
    void DescribeImage(KwImage* image) override;

private:
    int Fail(const char* text);
    int CheckLayout();
    void DestroyReader();

    int samplesPerPixel;
    int bitsPerSample;
    int xDensity;
    int yDensity;
    int cmyk;
    TiffReader* reader;
    int errorCode;
    char errorText[256];
};

} // namespace KwSDK

#endif
