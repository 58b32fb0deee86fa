// Enhanced metafiles played through the drawing interface of a white R,G,B
// image whose size is the header's bounds; record coordinates are taken as
// canvas pixels.
#ifndef KWSDK_CODECS_EMF_KWEMFDECODER_H
#define KWSDK_CODECS_EMF_KWEMFDECODER_H

#include "codecs/wmf/GdiObjectEntry.h"
#include "codecs/wmf/KwMetafilePlayer.h"

#include <vector>

namespace KwSDK {

class KwEMFDecoder : public virtual KwMetafilePlayer {
public:
    KwEMFDecoder();
    virtual ~KwEMFDecoder();

    KwImage* CreateImage() override;
    int OpenStream(IKwIOStream* input) override;
    // Reads the header record from the held stream and leaves the stream at
    // the first record to play; 1 when the header is sound.
    virtual int ParseHeader();
    // Renders the records into the cached image; of the three header values
    // only the number of handles is used. 1 on success.
    virtual int Play(uint32_t fileSize, uint32_t recordCount, uint16_t handleCount);

    int GetOutput(void* dest) override;
    int GetOutput(KwObject* target) override;

    // The header's description in the ANSI code page.
    KwString GetDescription() const { return description; }

private:
    // What one file's records set, back to its state before any record.
    void ResetPlayState();
    void PlayRecord(uint32_t type, const MetafileFields& f);
    void CreateObject(uint16_t kind, const MetafileFields& f, const KwColor* colour);
    void SelectObject(uint32_t index);
    void PlayPoints(uint32_t type, const MetafileFields& f);
    void PlayPolyPoints(uint32_t type, const MetafileFields& f);
    void PlayText(const MetafileFields& f, uint32_t entry, bool wide);
    void PlayPolyText(const MetafileFields& f, bool wide);
    void PlayBitmap(const MetafileFields& f, uint32_t type);
    // n points (16-bit pairs when small) from offset; rescaled when asked
    // and any lies outside the canvas. Null when out of memory.
    KwPoint* ReadPoints(const MetafileFields& f, uint32_t offset, uint32_t n, bool small,
                        bool rescale);
    // Inside a path, line-to steps gather into one figure drawn as a single
    // poly-line: drawn one by one, each line would be a figure of its own
    // and a filled path would enclose nothing.
    void ExtendFigure(const KwPoint* points, uint32_t n);
    void FlushFigure();

    struct Header {
        int32_t bounds[4];
        int32_t frame[4];
        uint32_t signature;
        uint32_t version;
        uint32_t fileSize;
        uint32_t recordCount;
        uint16_t handleCount;
        uint16_t reserved;
        uint32_t descriptionLength;
        uint32_t descriptionOffset;
        uint32_t paletteEntries;
        int32_t devicePixels[2];
        int32_t deviceMillimetres[2];
        uint32_t pixelFormatSize;
        uint32_t pixelFormatOffset;
        uint32_t openGL;
        int32_t micrometres[2];
    };

    Header header;
    int hasFirstExtension;
    int hasSecondExtension;
    KwString description;
    int32_t currentX;
    int32_t currentY;

    // Valid during Play only.
    IKwGraphics* graphics;
    GdiObjectTable objects;
    bool inPath;
    std::vector<KwPoint> figure;
};

} // namespace KwSDK

#endif
