// JPEG (baseline and progressive; grey, colour and four-component) through
// libjpeg, read from a stream in 4096-byte blocks.
#ifndef KWSDK_CODECS_JPEG_KWJPEGDECODER_H
#define KWSDK_CODECS_JPEG_KWJPEGDECODER_H

#include "codecs/IKwCoder.h"

namespace KwSDK {

struct JpegDecompressor;

class KwJPEGDecoder : public KwPixelDecoder {
public:
    // Error code of a failed open or decode; the text is libjpeg's message.
    static constexpr int JPEG_ERR_DECODE = (int)0xF0000001;

    KwJPEGDecoder();
    virtual ~KwJPEGDecoder();

    virtual int GetNumComponents();
    virtual int GetXDensity();
    virtual int GetYDensity();

    int GetErrorCode() override;
    const char* GetErrorText(int code) override;

protected:
    virtual void CopyGrayRow(const unsigned char* row, int count, unsigned char* out);
    int ParseHeader() override;
    int Decode(KwBuffer* out) override;
    virtual void Close();
    virtual void FreeState();

    int GetOutputType() override;
    int GetOutputWidth() override;
    int GetPropertyType() override;
    int CountBeforeHeader() override;
    void SetFormatProperties(KwParam* props) override;
    void DescribeImage(KwImage* image) override;

private:
    int Fail(const char* text);
    void DestroyDecompressor();

    int components;
    int xDensity;
    int yDensity;
    int colorSpace;
    JpegDecompressor* decompressor;
    int errorCode;
    char errorText[200];
};

} // namespace KwSDK

#endif
