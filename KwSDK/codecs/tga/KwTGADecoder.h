// Truevision TGA files: 8-bit colour-mapped (or grey), 16, 24 and 32-bit
// pixels, uncompressed or run-length coded (image types 1, 2, 3, 9, 10, 11),
// into B,G,R (B,G,R,A for 32 bits).
#ifndef KWSDK_CODECS_TGA_KWTGADECODER_H
#define KWSDK_CODECS_TGA_KWTGADECODER_H

#include "codecs/IKwCoder.h"

namespace KwSDK {

class KwTGADecoder : public virtual KwPixelDecoder, public KwDecodeErrors {
public:
    // Code of a refused header or a failed decode; the text says why.
    static constexpr int TGA_ERR_DECODE = DECODE_ERR;

    KwTGADecoder();
    virtual ~KwTGADecoder();

    // Low four bits of the image descriptor; 0 until a decode has run.
    virtual int GetAlphaBits();

    // The byte count of the size last read from a header, whether or not
    // the header was taken (0 before the first open); nothing is copied
    // when the picture cannot be decoded.
    int GetOutput(void* dest) override;
    using KwPixelDecoder::GetOutput;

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
