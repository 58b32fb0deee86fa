/*
 * Holds the coder plumbing for metafile players: the entry points for files, buffers, memory and
 * images, the cached picture and input stream, and the checks on and allocation of the canvas. The
 * Open methods here clear headerParsed before handing their source to a shared helper, so a failed
 * open cannot leave the previous header looking valid. The WMF player passes its size to
 * AcceptCanvas while parsing and draws on the buffer from NewCanvas during playback.
 */
#include "codecs/wmf/KwMetafilePlayer.h"

#include <string.h>

#include <new>

namespace KwSDK {

KwMetafilePlayer::KwMetafilePlayer()
    : stream(nullptr), headerParsed(0), width(0), height(0), image(nullptr), polygonAlternate(0)
{
}

void KwMetafilePlayer::ResetDrawingState()
{
    textColour = KwColor();
    windowOrigin.Set(0, 0);
    windowExtent.Set(0, 0);
    viewportOrigin.Set(0, 0);
    viewportExtent.Set(0, 0);
    polygonAlternate = 0;
}

KwMetafilePlayer::~KwMetafilePlayer()
{
    ReleaseImage();
    ReleaseStream();
}

void KwMetafilePlayer::ReleaseStream()
{
    // The pointer is cleared along with the release, so a repeated call, such as the destructor's
    // after playback, does nothing.
    if (stream) {
        stream->Release();
        stream = nullptr;
    }
}

void KwMetafilePlayer::ReleaseImage()
{
    if (image) {
        image->Release();
        image = nullptr;
    }
}

int KwMetafilePlayer::OpenFile(KwString path)
{
    headerParsed = 0;
    return KwOpenFileThrough(this, path);
}

int KwMetafilePlayer::OpenBuffer(KwBuffer* encoded)
{
    headerParsed = 0;
    return KwOpenBufferThrough(this, encoded);
}

int KwMetafilePlayer::OpenMemory(const void* data, int size)
{
    headerParsed = 0;
    return KwOpenMemoryThrough(this, data, size);
}

int KwMetafilePlayer::OpenImage(KwImage* encoded)
{
    headerParsed = 0;
    return KwOpenImageThrough(this, encoded);
}

int KwMetafilePlayer::GetWidth() { return width; }
int KwMetafilePlayer::GetHeight() { return height; }

int KwMetafilePlayer::SetInput(const void* data, int size)
{
    if (!data || size < 0) {
        headerParsed = 0;
        return 0;
    }
    return OpenMemory(data, size);
}

// Both players report their pictures as three-byte pixels.
int KwMetafilePlayer::GetProperties(KwParam* props)
{
    if (!headerParsed || !props)
        return 0;
    props->Set("IMAGE_ImageType", KwString(static_cast<int>(IMAGE_TYPE_RGB24)));
    props->Set("IMAGE_Width", KwString(width));
    props->Set("IMAGE_Height", KwString(height));
    return 1;
}

int KwMetafilePlayer::SetInput(KwObject* source)
{
    return KwSetInputThrough(this, source);
}

int KwMetafilePlayer::AcceptCanvas(int64_t w, int64_t h)
{
    if (w <= 0 || h <= 0)
        return Fail("Metafile picture has no area");
    // The sides are tested first, so the 64-bit product is formed only from values up to 8192. A
    // canvas of 8192 by 2048 is exactly 16777216 pixels and passes; 8192 by 2049 is refused.
    if (w > METAFILE_MAX_SIDE || h > METAFILE_MAX_SIDE || w * h > METAFILE_MAX_PIXELS)
        return Fail("Metafile picture too large: more than 8192 pixels a side or 16777216 pixels");
    return 1;
}

KwBuffer* KwMetafilePlayer::NewCanvas() const
{
    int32_t bytes = 0;
    if (!KwImageBytes(width, height, 3, &bytes))
        return nullptr;
    try {
        KwBuffer* canvas = new KwBuffer();
        canvas->AddRef();
        if (!canvas->Alloc(bytes) || !canvas->GetData(0)) {
            canvas->Release();
            return nullptr;
        }
        memset(canvas->GetData(0), 0xFF, static_cast<size_t>(bytes));
        return canvas;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace KwSDK
