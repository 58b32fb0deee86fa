// The in-memory picture and the ordered group of them that animations and
// icon files decode into.
#ifndef KWSDK_FOUNDATION_KWIMAGE_H
#define KWSDK_FOUNDATION_KWIMAGE_H

#include <stdint.h>

#include "foundation/KwObject.h"
#include "foundation/KwBuffer.h"
#include "foundation/KwGeometry.h"
#include "foundation/KwVector.h"

namespace KwSDK {

class IKwGraphics;
class ImplKwImageGraphics;

// Pixel layouts. The numbers are stored and exchanged; they are unrelated to
// the image-file format codes of the same values.
enum KwImageType {
    IMAGE_TYPE_RAW16_A = 1001,    // 2 bytes, no producer
    IMAGE_TYPE_DIB16 = 1002,      // 16-bit bitmap words as a metafile record carries them
    IMAGE_TYPE_RGB24 = 1003,      // R, G, B
    IMAGE_TYPE_ARGB32 = 1004,     // A, R, G, B
    IMAGE_TYPE_BGR24 = 1005,      // B, G, R
    IMAGE_TYPE_DIB8 = 1006,       // 8-bit palette indices of a metafile record
    IMAGE_TYPE_BGRA32 = 1007,     // B, G, R, A
    IMAGE_TYPE_RAW24 = 1008,      // 3 bytes, no producer
    IMAGE_TYPE_RAW16_B = 1009,    // 2 bytes, no producer
    IMAGE_TYPE_PLANAR420 = 1010,  // full plane, then two quarter planes
    IMAGE_TYPE_GRAY8 = 1011,      // one grey byte
    IMAGE_TYPE_CMYK32 = 1027,     // C, M, Y, K as decoded
    IMAGE_TYPE_BILEVEL8 = 1028,   // one byte holding a bilevel value
    IMAGE_TYPE_FILE_DATA = 3001   // the encoded bytes of a whole file
};

// Bytes per pixel of the packed types 1001 to 1011 and 1027, 1028; 0 for
// the planar type, file data and unknown codes.
int KwImageTypeBytes(int type);

// Whether buffer really holds width x height pixels of bytesPerPixel bytes
// (computed in 64 bits). False for a null buffer or a negative dimension.
// Image sizes are plain values, so every reader of pixels asks this first.
bool KwBufferHolds(KwBuffer* buffer, int width, int height, int bytesPerPixel);

// Pixels in one buffer, rows top-down, each row exactly width x bytes per
// pixel. Sizes are plain values: SetWidth and SetHeight do not touch the
// pixels, so readers check the buffer's real size before trusting them.
class KwImage : public virtual KwObject {
public:
    KwImage();
    // Copies size bytes of data into a new pixel buffer (none when that fails).
    KwImage(int type, const void* data, int size, int x, int y, int width, int height, int delay);
    // Shares buffer as the pixels (a reference added when not null).
    KwImage(int type, KwBuffer* buffer, int x, int y, int width, int height, int delay);
    virtual ~KwImage();

    virtual void Reserved();
    // The image's drawing object, created and bound on first use; one
    // reference for the caller, null when it cannot be created.
    virtual IKwGraphics* GetGraphics();
    virtual int GetX();
    virtual void SetX(int value);
    virtual int GetY();
    virtual void SetY(int value);
    virtual int GetWidth();
    virtual void SetWidth(int value);
    virtual int GetHeight();
    virtual void SetHeight(int value);
    // Replaces the pixels by a copy of size bytes; the drawing object, if any,
    // is bound again to them.
    virtual void SetData(int type, const void* data, int size);
    // Replaces the pixels by buffer, shared (a reference added).
    virtual void SetBuffer(int type, KwBuffer* buffer);
    virtual KwBuffer* GetExtraBuffer();
    virtual void SetExtraData(const void* data, int size);
    virtual void SetExtraBuffer(KwBuffer* buffer);
    // The pixels, brought up to date from any drawing, with a reference
    // added; null when there are none.
    virtual KwBuffer* GetBuffer();
    // A new buffer (one reference) of the pixels from (left, top) up to but
    // not including (right, bottom), clamped to the image, rows packed. Null
    // for an empty rectangle, a type outside 1001 to 1011, or pixels shorter
    // than width x height require.
    virtual KwBuffer* GetRegion(int left, int top, int right, int bottom);
    virtual int GetType();
    virtual int GetDelay();
    virtual void SetDelay(int value);
    // 0 and out untouched when none was set; else the four bytes and 1.
    virtual int GetTransparentColor(KwColor* out);
    virtual int SetTransparentColor(const KwColor* color);
    virtual void GetResolution(int* x, int* y);
    virtual void SetResolution(int x, int y);

    // A deep copy of the pixels with the same type, offset, size and delay;
    // one reference for the caller; null without pixels.
    KwImage* Clone() override;
    // Makes target a copy of this image (its own pixels, shared extra bytes).
    void CopyTo(KwImage* target);

private:
    KwImage(const KwImage&) = delete;
    KwImage& operator=(const KwImage&) = delete;

    // Copies a dirty drawing back into the pixels before they are read.
    void SyncPixels();
    void BindGraphics();

    int32_t delay;
    KwBuffer* pixels;
    KwBuffer* extra;
    int32_t x;
    int32_t y;
    int32_t width;
    int32_t height;
    int32_t type;
    int32_t resolutionX;
    int32_t resolutionY;
    KwColor transparentColor;
    int32_t hasTransparentColor;
    ImplKwImageGraphics* graphics;
};

// Ordered frames, each counted once by the group, with an optional logical
// size (when width and height are both 0 the largest frame gives it).
class KwImageGroup : public virtual KwObject {
public:
    KwImageGroup();
    virtual ~KwImageGroup();

    virtual int GetCount();
    // The frame with a reference for the caller; null out of range.
    virtual KwImage* GetAt(int index);
    virtual void Add(KwImage* image);
    virtual void RemoveAt(int index);
    virtual void SetAt(int index, KwImage* image);
    virtual int GetWidth();
    virtual void SetWidth(int value);
    virtual int GetHeight();
    virtual void SetHeight(int value);

    // New frame objects with copies of the pixels; frames without pixels are
    // left out. One reference for the caller.
    KwImageGroup* Clone() override;
    // Shares source's frames (not copies) and takes its logical size.
    KwImageGroup* Assign(KwImageGroup* source);

private:
    KwImageGroup(const KwImageGroup&) = delete;
    KwImageGroup& operator=(const KwImageGroup&) = delete;

    void ReleaseAll();
    // The largest of the frames' widths or heights; 0 without frames.
    int LargestFrame(int (KwImage::*dimension)());

    TKwVector<void*> frames;
    int32_t width;
    int32_t height;
};

} // namespace KwSDK

#endif
