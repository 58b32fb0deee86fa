// PNG through libpng, into Windows byte order: B,G,R, or B,G,R,A when a
// non-interlaced file has alpha or a transparency chunk.
#ifndef KWSDK_CODECS_PNG_KWPNGDECODER_H
#define KWSDK_CODECS_PNG_KWPNGDECODER_H

#include "codecs/IKwCoder.h"

namespace KwSDK {

struct PngReader;

class KwPNGDecoder : public KwPixelDecoder {
public:
    // Error code of a failed open or decode; the text is libpng's message.
    static constexpr int PNG_ERR_DECODE = (int)0xF0000001;

    KwPNGDecoder();
    virtual ~KwPNGDecoder();

    virtual int GetDepth();

    // Into an image only what is already decoded; nothing is decoded here.
    int GetOutput(KwObject* target) override;
    using KwPixelDecoder::GetOutput;

    int GetErrorCode() override;
    const char* GetErrorText(int code) override;

protected:
    int ParseHeader() override;
    int Decode(KwBuffer* out) override;
    virtual void Close();
    virtual void FreeState();

    int GetOutputType() override;
    void SetFormatProperties(KwParam* props) override;

private:
    int Fail(const char* text);
    void DestroyReader();

    int depth;
    int interlaced;
    int hasAlpha;
    PngReader* reader;
    int errorCode;
    char errorText[200];
};

} // namespace KwSDK

#endif
