// Truevision TGA files: 8-bit colour-mapped (or grey), 16, 24 and 32-bit
// pixels, uncompressed or run-length coded, into B,G,R (B,G,R,A for 32 bits).
#ifndef KWSDK_CODECS_TGA_KWTGADECODER_H
#define KWSDK_CODECS_TGA_KWTGADECODER_H

#include "codecs/IKwCoder.h"

namespace KwSDK {

class KwTGADecoder : public virtual KwPixelDecoder {
public:
    KwTGADecoder();
    virtual ~KwTGADecoder();

    // Low four bits of the image descriptor; 0 until a decode has run.
    virtual int GetAlphaBits();

protected:
    int ParseHeader() override;
    int Decode(KwBuffer* out) override;
    virtual void Close();
    virtual int ReadRleRow(int depth, int pixelCount, unsigned char* dst);
    virtual void ConvertRow(const unsigned char* colourMap, const unsigned char* src,
                            unsigned char* dst, int pixelCount, int depth);

    int GetOutputType() override;
    void SetFormatProperties(KwParam* props) override;

private:
    struct Input;
    int ReadBytes(void* dst, int n);

    int alphaBits;
    unsigned char header[18];
    Input* input;
};

} // namespace KwSDK

#endif
