// Placeable Windows metafiles (key D7 CD C6 9A) played through the drawing
// interface of a white B,G,R image, at 96 dots per inch, record coordinates
// taken as canvas pixels.
#ifndef KWSDK_CODECS_WMF_KWWMFDECODER_H
#define KWSDK_CODECS_WMF_KWWMFDECODER_H

#include "codecs/wmf/GdiObjectEntry.h"
#include "codecs/wmf/KwMetafilePlayer.h"

namespace KwSDK {

class KwWMFDecoder : public virtual KwMetafilePlayer {
public:
    KwWMFDecoder();
    virtual ~KwWMFDecoder();

    KwImage* CreateImage() override;
    int OpenStream(IKwIOStream* input) override;
    // Reads the placeable and the metafile header; 1 when both are sound.
    virtual int ParseHeader(IKwIOStream* input);
    // Renders the records into target, which becomes a B,G,R canvas; 1 on
    // success. The stream is released afterwards.
    virtual int Play(KwImage* target);
    virtual void Close();
    virtual void FreeState();

    int GetOutput(void* dest) override;
    int GetOutput(KwObject* target) override;

private:
    // What one file's records set, back to its state before any record.
    void ResetPlayState();
    void PlayRecord(uint16_t function, const MetafileFields& f);
    void CreateObject(uint16_t kind, const MetafileFields* f, uint16_t function);
    void SelectObject(uint16_t index);
    void PlayPolygon(const MetafileFields& f, bool outline);
    void PlayPolyPolygon(const MetafileFields& f);
    void PlayText(const KwString& text, int x, int y, const KwRect* rect);
    void PlayTextOut(const MetafileFields& f);
    void PlayExtTextOut(const MetafileFields& f);
    void PlayStretchDib(const MetafileFields& f);
    // n points from offset into a new array, rescaled when any lies outside
    // the canvas; null when out of memory.
    KwPoint* ReadPoints(const MetafileFields& f, uint32_t offset, int n);

    int16_t currentX;
    int16_t currentY;
    uint32_t fileSizeWords;
    uint16_t objectCount;

    // Valid during Play only.
    IKwGraphics* graphics;
    GdiObjectTable objects;
};

} // namespace KwSDK

#endif
