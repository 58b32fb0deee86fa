// What the two metafile players share as coders: the skeleton's fields, the
// open paths that end in the player's own OpenStream, and the drawing state
// that every open starts afresh.
#ifndef KWSDK_CODECS_WMF_KWMETAFILEPLAYER_H
#define KWSDK_CODECS_WMF_KWMETAFILEPLAYER_H

#include "codecs/IKwCoder.h"
#include "foundation/KwGeometry.h"

namespace KwSDK {

// The largest canvas a player draws: beside the three-byte picture the
// platform keeps a drawing surface of four bytes a pixel, so a header alone
// could otherwise ask a 32-bit process for a gigabyte.
const int METAFILE_MAX_SIDE = 8192;
const int64_t METAFILE_MAX_PIXELS = 16ll * 1024 * 1024;

// Appends nothing to the type path: each player appends its own name.
class KwMetafilePlayer : public virtual IKwCoder, public KwDecodeErrors {
public:
    KwMetafilePlayer();
    virtual ~KwMetafilePlayer();

    // The rendered picture, cached; one reference for the caller, or null.
    virtual KwImage* CreateImage() = 0;
    virtual int OpenImage(KwImage* encoded);
    virtual int OpenMemory(const void* data, int size);
    virtual int OpenStream(IKwIOStream* input) = 0;
    virtual int OpenBuffer(KwBuffer* encoded);
    virtual int OpenFile(KwString path);
    virtual int GetWidth();
    virtual int GetHeight();

    int SetInput(const void* data, int size) override;
    int SetInput(KwObject* source) override;
    int GetProperties(KwParam* props) override;

protected:
    void ReleaseStream();
    void ReleaseImage();
    // 1 when a canvas of w x h pixels is neither empty nor beyond the
    // metafile caps; else the error is recorded and 0.
    int AcceptCanvas(int64_t w, int64_t h);
    // A white canvas of width x height pixels of 3 bytes, one reference for
    // the caller; null when the size is refused or memory runs out.
    KwBuffer* NewCanvas() const;
    // Text colour, window and viewport, and fill mode as a new file starts.
    void ResetDrawingState();

    IKwIOStream* stream;
    int headerParsed;
    int width;
    int height;
    KwImage* image;

    KwColor textColour;
    KwPoint windowOrigin;
    KwSize windowExtent;
    KwPoint viewportOrigin;
    KwSize viewportExtent;
    int polygonAlternate;
};

} // namespace KwSDK

#endif
