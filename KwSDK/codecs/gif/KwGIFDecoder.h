// GIF87a and GIF89a files, single pictures and animations, into a group of
// B,G,R,A frames; every frame after the first is the whole picture so far.
#ifndef KWSDK_CODECS_GIF_KWGIFDECODER_H
#define KWSDK_CODECS_GIF_KWGIFDECODER_H

#include "codecs/IKwCoder.h"

namespace KwSDK {

class KwStreamWindow;

class KwGIFDecoder : public virtual KwGroupDecoder {
public:
    KwGIFDecoder();
    virtual ~KwGIFDecoder();

protected:
    int ParseHeader() override;
    int Decode(KwImageGroup* out) override;
    int GetPropertyType() override;

private:
    struct State;

    int ReadColorTable(unsigned char* rgb, int entries);
    void FreeColorTables();
    int ReadExtension(int label);
    int ReadSubBlock(unsigned char* dst);
    void SkipSubBlocks();
    void ResetFrameInfo();
    int DecodeFrame(KwBuffer* frame);
    int LzwNextIndex();
    int ReadCode(int bits);
    void LzwInit(int minCodeSize);
    int AddFrame(KwImageGroup* out, KwBuffer* pixels);

    State* state;
    KwStreamWindow* input;
};

} // namespace KwSDK

#endif
