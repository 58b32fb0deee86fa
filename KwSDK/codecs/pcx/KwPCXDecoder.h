// PCX: 256-colour (one plane of 8-bit indices, palette at the end) and
// true-colour (three planes of 8 bits) files, run-length coded, to R,G,B.
// Keeps no cache: every request decodes again from byte 128.
#ifndef KWSDK_CODECS_PCX_KWPCXDECODER_H
#define KWSDK_CODECS_PCX_KWPCXDECODER_H

#include "codecs/IKwCoder.h"
#include "codecs/KwByteReader.h"

#include <memory>

namespace KwSDK {

class KwPCXDecoder : public KwPixelDecoder, public KwDecodeErrors {
public:
    // Code of a refused header or a failed decode; the text says why.
    static constexpr int PCX_ERR_DECODE = DECODE_ERR;

    KwPCXDecoder();
    virtual ~KwPCXDecoder();

    // A fresh decode each call; the caller holds the only reference.
    KwBuffer* GetBuffer() override;
    // Bits per pixel per plane times the planes: 8 or 24 for what is decoded.
    virtual int GetBitsPerPixel();
    virtual int GetXDensity();
    virtual int GetYDensity();

    int GetOutput(void* dest) override;
    int GetOutput(KwObject* target) override;

protected:
    int ParseHeader() override;
    // Decodes one row of all planes (length bytes) from the coded image
    // data, leaving the reader right after the row's coded bytes. Returns
    // the bytes made; the line past them may hold spill of the last run.
    virtual int ReadRleRow(KwByteReader& input, unsigned char* line, int length);
    virtual KwBuffer* Decode24();
    virtual KwBuffer* Decode8();

    int Decode(KwBuffer* out) override;
    int GetOutputType() override;
    void SetFormatProperties(KwParam* props) override;

    int bitsPerPixel;
    int xDensity;
    int yDensity;
    unsigned char planes;
    int16_t bytesPerLine;

private:
    bool ReadImageData(std::unique_ptr<unsigned char[]>* coded, int* got);
    KwBuffer* NewOutput();
    KwBuffer* DecodeFresh();
};

} // namespace KwSDK

#endif
