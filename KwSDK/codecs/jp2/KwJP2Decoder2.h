// JPEG 2000: KwJP2Decoder2 reads JP2 files, KwJPCDecoder2 bare code-streams.
// Both decode tile by tile, line by line, into R,G,B (three components of
// one size) or one grey byte per pixel.
#ifndef KWSDK_CODECS_JP2_KWJP2DECODER2_H
#define KWSDK_CODECS_JP2_KWJP2DECODER2_H

#include "codecs/IKwCoder.h"
#include "codecs/jp2/Jp2Kit.h"

namespace KwSDK {

// What the two decoders share; appends nothing to the type path.
class KwJpeg2000Decoder : public KwPixelDecoder {
public:
    // Error code of a failed open or decode; the text says why.
    static constexpr int JP2_ERR_DECODE = (int)0xF0000001;

    virtual ~KwJpeg2000Decoder();

    // Reported as the rate property; it changes nothing in the decode.
    virtual int SetRate(float value);

    int GetErrorCode() override;
    const char* GetErrorText(int code) override;

protected:
    explicit KwJpeg2000Decoder(const char* rateProperty);

    int ParseHeader() override;
    int Decode(KwBuffer* out) override;
    virtual void Close();
    virtual void FreeState();

    int GetOutputType() override;
    int GetPropertyType() override;
    void SetFormatProperties(KwParam* props) override;

    // The byte source of the code-stream read from `stream`, or null with
    // the reason in `sourceError`.
    virtual Jp2CompressedSource* OpenSource() = 0;

    void DecompressTile(Jp2Tile* tile, unsigned char* dest, size_t stride);

    float rate;
    const char* sourceError;

private:
    int Fail(const char* text);
    void DestroyCodestream();

    const char* rateKey;
    int outComponents;
    Jp2Dims imageDims;
    Jp2CompressedSource* source;
    Jp2Codestream* codestream;
    int32_t* line;
    int errorCode;
    char errorText[256];
};

class KwJP2Decoder2 : public KwJpeg2000Decoder {
public:
    KwJP2Decoder2();

protected:
    Jp2CompressedSource* OpenSource() override;
};

class KwJPCDecoder2 : public KwJpeg2000Decoder {
public:
    KwJPCDecoder2();

protected:
    Jp2CompressedSource* OpenSource() override;
};

} // namespace KwSDK

#endif
