// Windows icon and cursor files: every directory entry that holds a bitmap
// becomes one B,G,R,A frame of the group, in directory order.
#ifndef KWSDK_CODECS_ICO_KWICODECODER_H
#define KWSDK_CODECS_ICO_KWICODECODER_H

#include "codecs/IKwCoder.h"

#include <vector>

namespace KwSDK {

class KwICODecoder : public KwGroupDecoder, public KwDecodeErrors {
public:
    // Code of a refused directory or a decode without one readable entry.
    static constexpr int ICO_ERR_DECODE = DECODE_ERR;

    KwICODecoder();
    virtual ~KwICODecoder();

protected:
    int ParseHeader() override;
    // Entries that cannot be read (PNG-compressed ones, a foreign header,
    // data outside the file) are left out; it fails only when none is read.
    int Decode(KwImageGroup* out) override;
    // Writes n B,G,R,A pixels from one stored row of the given bit count.
    virtual void ConvertRow(const unsigned char* palette, const unsigned char* src,
                            unsigned char* out, int n, int bitCount);
    int GetPropertyType() override;

    std::vector<unsigned char> entries;
    int entryCount;
    int rgb565;

private:
    KwImage* ReadEntry(const unsigned char* entry);
};

} // namespace KwSDK

#endif
