/*
 * Holds an image as typed pixel data in a counted buffer, with an optional extra buffer and
 * drawing object, and collects such images as the frames of a group. GetGraphics creates the
 * drawing object on demand and binds it to the pixels. Drawing may then be ahead of the buffer, so
 * GetBuffer, GetRegion, Clone and CopyTo call SyncPixels before they read. KwImageGroup holds one
 * reference for each occupied slot. Buffers, frames and drawing objects returned by the getters
 * carry a reference that the caller must release.
 */
#include "foundation/KwImage.h"

#include <new>
#include <string.h>

#include "foundation/ImplKwImageGraphics.h"
#include "foundation/KwSizeMath.h"

namespace KwSDK {

namespace {

// A new buffer of size bytes with one reference, not yet filled; null on
// failure.
KwBuffer* SizedBuffer(int size)
{
    // Zero and negative sizes count as failure, so a buffer returned from here has at least one
    // byte.
    if (size <= 0)
        return nullptr;
    KwBuffer* buffer = new (std::nothrow) KwBuffer();
    if (!buffer)
        return nullptr;
    buffer->AddRef();
    if (!buffer->Alloc(size)) {
        buffer->Release();
        return nullptr;
    }
    return buffer;
}

// A new buffer holding a copy of size bytes; null when there is nothing to
// copy or memory runs out.
KwBuffer* CopyBytes(const void* data, int size)
{
    KwBuffer* buffer = data ? SizedBuffer(size) : nullptr;
    if (buffer)
        memcpy(buffer->GetData(0), data, size);
    return buffer;
}

// A new zero-filled buffer of size bytes with one reference; null on failure.
KwBuffer* NewBuffer(int size)
{
    KwBuffer* buffer = SizedBuffer(size);
    if (buffer)
        memset(buffer->GetData(0), 0, size);
    return buffer;
}

// Takes the pointer by reference so that the caller's field is null afterwards; a second Drop of
// the same field does nothing.
void Drop(KwBuffer*& buffer)
{
    if (buffer)
        buffer->Release();
    buffer = nullptr;
}

} // namespace

// Bytes per pixel of the packed types. Other values give 0, IMAGE_TYPE_PLANAR420 among them,
// because its samples lie in separate planes; GetRegion handles that type before it asks here.
int KwImageTypeBytes(int type)
{
    switch (type) {
    case IMAGE_TYPE_DIB8:
    case IMAGE_TYPE_GRAY8:
    case IMAGE_TYPE_BILEVEL8:
        return 1;
    case IMAGE_TYPE_RAW16_A:
    case IMAGE_TYPE_DIB16:
    case IMAGE_TYPE_RAW16_B:
        return 2;
    case IMAGE_TYPE_RGB24:
    case IMAGE_TYPE_BGR24:
    case IMAGE_TYPE_RAW24:
        return 3;
    case IMAGE_TYPE_ARGB32:
    case IMAGE_TYPE_BGRA32:
    case IMAGE_TYPE_CMYK32:
        return 4;
    default:
        return 0;
    }
}

// Tells whether the buffer covers width * height * bytesPerPixel bytes: 640 by 480 at 3 needs
// 921600. The products are formed in 64 bits and checked, so large dimensions cannot wrap round to
// a small need. When the need is 0, a buffer without a data pointer passes too.
bool KwBufferHolds(KwBuffer* buffer, int width, int height, int bytesPerPixel)
{
    if (!buffer || width < 0 || height < 0 || bytesPerPixel < 0)
        return false;
    uint64_t need;
    if (!KwSafeMul(static_cast<uint64_t>(width), static_cast<uint64_t>(height), &need) ||
        !KwSafeMul(need, static_cast<uint64_t>(bytesPerPixel), &need))
        return false;
    const int size = buffer->GetSize();
    // The sign test comes before the cast, which would turn a negative size into a huge one.
    return size >= 0 && static_cast<uint64_t>(size) >= need && (need == 0 || buffer->GetData(0));
}

// ---- KwImage

KwImage::KwImage()
    : KwObject(), delay(0), pixels(nullptr), extra(nullptr), x(0), y(0), width(0), height(0),
      type(0), resolutionX(0), resolutionY(0), hasTransparentColor(0), graphics(nullptr)
{
    AppendTypeName("KwImage");
}

// Copies data, so the caller keeps its own memory. If the copy fails, pixels is null while type
// and size stay as given; Clone tests for this.
KwImage::KwImage(int pixelType, const void* data, int size, int px, int py, int w, int h,
                 int frameDelay)
    : KwObject(), delay(frameDelay), pixels(nullptr), extra(nullptr), x(px), y(py), width(w),
      height(h), type(pixelType), resolutionX(0), resolutionY(0), hasTransparentColor(0),
      graphics(nullptr)
{
    AppendTypeName("KwImage");
    pixels = CopyBytes(data, size);
}

// Shares the buffer by taking a reference. No bytes are copied, so changes made by its other
// holders show in the image.
KwImage::KwImage(int pixelType, KwBuffer* buffer, int px, int py, int w, int h, int frameDelay)
    : KwObject(), delay(frameDelay), pixels(buffer), extra(nullptr), x(px), y(py), width(w),
      height(h), type(pixelType), resolutionX(0), resolutionY(0), hasTransparentColor(0),
      graphics(nullptr)
{
    AppendTypeName("KwImage");
    if (pixels)
        pixels->AddRef();
}

KwImage::~KwImage()
{
    // The drawing object goes first, as it was bound to pixels.
    if (graphics)
        graphics->Release();
    graphics = nullptr;
    Drop(pixels);
    Drop(extra);
}

void KwImage::Reserved() {}

// Points an existing drawing object at the current type, buffer and size. Without one there is
// nothing to do, since GetGraphics binds the object when it creates it.
void KwImage::BindGraphics()
{
    if (graphics)
        graphics->Bind(type, pixels, width, height);
}

// Writes drawing back into pixels when the drawing object reports that it is dirty. Without this
// step a reader would get the image as it was before the drawing.
void KwImage::SyncPixels()
{
    if (graphics && pixels && graphics->IsDirty())
        graphics->SyncToBuffer(type, pixels);
}

IKwGraphics* KwImage::GetGraphics()
{
    if (!graphics) {
        try {
            graphics = new ImplKwImageGraphics();
        } catch (const std::bad_alloc&) {
            graphics = nullptr;
        }
        if (!graphics)
            return nullptr;
        // This reference belongs to the image, which gives it up in the destructor or when it is
        // the target of CopyTo. The one added at the end belongs to the caller.
        graphics->AddRef();
        BindGraphics();
    }
    graphics->AddRef();
    return graphics;
}

int KwImage::GetX() { return x; }
void KwImage::SetX(int value) { x = value; }
int KwImage::GetY() { return y; }
void KwImage::SetY(int value) { y = value; }
int KwImage::GetWidth() { return width; }
void KwImage::SetWidth(int value) { width = value; }
int KwImage::GetHeight() { return height; }
void KwImage::SetHeight(int value) { height = value; }

// Null data or a failed copy leaves the image without pixels but with the new type.
void KwImage::SetData(int pixelType, const void* data, int size)
{
    Drop(pixels);
    type = pixelType;
    pixels = CopyBytes(data, size);
    BindGraphics();
}

void KwImage::SetBuffer(int pixelType, KwBuffer* buffer)
{
    // Taken first: the new buffer may be the one being replaced.
    if (buffer)
        buffer->AddRef();
    Drop(pixels);
    type = pixelType;
    pixels = buffer;
    if (pixels)
        BindGraphics();
}

KwBuffer* KwImage::GetExtraBuffer()
{
    if (extra)
        extra->AddRef();
    return extra;
}

void KwImage::SetExtraData(const void* data, int size)
{
    Drop(extra);
    extra = CopyBytes(data, size);
}

void KwImage::SetExtraBuffer(KwBuffer* buffer)
{
    // Counted before Drop, since buffer may already be the extra buffer.
    if (buffer)
        buffer->AddRef();
    Drop(extra);
    extra = buffer;
}

// Returns the live buffer, not a copy, or null when the image has no pixels.
KwBuffer* KwImage::GetBuffer()
{
    if (!pixels)
        return nullptr;
    SyncPixels();
    if (!pixels)
        return nullptr;
    pixels->AddRef();
    return pixels;
}

// Copies the area from left, top up to but not including right, bottom into a new buffer. The
// bounds are first clamped to the image: on a 100 by 50 image, (-5, 10, 120, 20) becomes (0, 10,
// 100, 20), ten rows of 100 pixels. An empty area, an unsupported type or a lack of memory gives
// null.
KwBuffer* KwImage::GetRegion(int left, int top, int right, int bottom)
{
    if (left < 0)
        left = 0;
    if (top < 0)
        top = 0;
    if (right > width)
        right = width;
    if (bottom > height)
        bottom = height;
    if (left >= right || top >= bottom)
        return nullptr;
    SyncPixels();
    if (!pixels || type < IMAGE_TYPE_RAW16_A || type > IMAGE_TYPE_GRAY8)
        return nullptr;

    // width and height are plain values that may have been set without the
    // pixels: the buffer must really hold the whole image before any row is
    // read. left < right <= width, so width > 0 here, and likewise height.
    const int64_t size = pixels->GetSize();
    // Fetched after SyncPixels so that it points at current data, and not read until one of the
    // size checks below has passed.
    const uint8_t* src = static_cast<const uint8_t*>(pixels->GetData(0));
    const int64_t rows = bottom - top;

    if (type == IMAGE_TYPE_PLANAR420) {
        // One plane of width * height bytes is followed by two planes of a quarter of that: 8 by 4
        // needs 32 + 8 + 8 = 48 bytes.
        const int64_t plane = static_cast<int64_t>(width) * height;
        if (!src || size < plane + 2 * (plane / 4))
            return nullptr;
        // Rounded down to an even width: 11 becomes 10, and an area one pixel wide has nothing
        // left to copy.
        const int64_t w = (right - left) & ~1;
        if (w == 0)
            return nullptr;
        const int64_t n = w * rows;
        // Holds three times n and is halved below, since the planes take n + n/4 + n/4 bytes: n =
        // 32 gives 96 and a 48-byte buffer.
        int32_t total;
        if (!KwImageBytes(n, 3, 1, &total))
            return nullptr;
        KwBuffer* region = NewBuffer(total / 2);
        if (!region)
            return nullptr;
        uint8_t* dst = static_cast<uint8_t*>(region->GetData(0));
        const uint8_t* srcU = src + plane;
        const uint8_t* srcV = srcU + plane / 4;
        uint8_t* dstU = dst + n;
        uint8_t* dstV = dstU + n / 4;
        for (int64_t r = 0; r < rows; ++r) {
            const int64_t row = top + r;
            memcpy(dst + w * r, src + row * width + left, w);
            const int64_t from = (left + row * width) / 4;
            const int64_t to = w * r / 4;
            memcpy(dstU + to, srcU + from, w / 4);
            memcpy(dstV + to, srcV + from, w / 4);
        }
        return region;
    }

    const int bpp = KwImageTypeBytes(type);
    if (!KwBufferHolds(pixels, width, height, bpp))
        return nullptr;
    const int64_t rowBytes = static_cast<int64_t>(right - left) * bpp;
    int32_t total;
    if (!KwImageBytes(right - left, rows, bpp, &total))
        return nullptr;
    KwBuffer* region = NewBuffer(total);
    if (!region)
        return nullptr;
    uint8_t* dst = static_cast<uint8_t*>(region->GetData(0));
    // Rows are packed without padding. With width 100, 3 bytes per pixel, left 10, right 20 and
    // top 5, row 0 copies 30 bytes from offset 1530 to 0, and row 1 from 1830 to 30.
    for (int64_t r = 0; r < rows; ++r)
        memcpy(dst + r * rowBytes, src + ((top + r) * width + left) * bpp, rowBytes);
    return region;
}

int KwImage::GetType() { return type; }
int KwImage::GetDelay() { return delay; }
void KwImage::SetDelay(int value) { delay = value; }

// Returns 0 and leaves out untouched when no transparent colour has been set.
int KwImage::GetTransparentColor(KwColor* out)
{
    if (!hasTransparentColor || !out)
        return 0;
    *out = transparentColor;
    return 1;
}

int KwImage::SetTransparentColor(const KwColor* color)
{
    if (!color)
        return 0;
    transparentColor = *color;
    hasTransparentColor = 1;
    return 1;
}

// Either pointer may be null when the caller wants just the other value.
void KwImage::GetResolution(int* px, int* py)
{
    if (px)
        *px = resolutionX;
    if (py)
        *py = resolutionY;
}

void KwImage::SetResolution(int px, int py)
{
    resolutionX = px;
    resolutionY = py;
}

// The copy gets its own pixel buffer and one reference for the caller. What the constructor takes
// is what is carried over: type, bytes, position, size and delay.
KwImage* KwImage::Clone()
{
    if (!pixels)
        return nullptr;
    SyncPixels();
    if (!pixels)
        return nullptr;
    KwImage* copy = nullptr;
    try {
        copy = new KwImage(type, pixels->GetData(0), pixels->GetSize(), x, y, width, height, delay);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    copy->AddRef();
    // A copy that lost its pixels is no copy.
    if (!copy->pixels) {
        copy->Release();
        return nullptr;
    }
    return copy;
}

// Overwrites target, sharing the extra buffer by reference but giving target its own copy of the
// pixels. Copying onto itself has to be ruled out first, because target's buffers are dropped
// before the source's are read.
void KwImage::CopyTo(KwImage* target)
{
    if (!target || target == this)
        return;
    Drop(target->extra);
    Drop(target->pixels);
    target->delay = delay;
    target->x = x;
    target->y = y;
    target->width = width;
    target->height = height;
    target->type = type;
    target->transparentColor = transparentColor;
    target->hasTransparentColor = hasTransparentColor;
    if (extra)
        extra->AddRef();
    target->extra = extra;
    // Drop has cleared target->pixels, so it stays null if the source has no bytes or the copy
    // fails.
    if (pixels && pixels->GetSize() > 0) {
        SyncPixels();
        if (pixels)
            target->pixels = CopyBytes(pixels->GetData(0), pixels->GetSize());
    }
    // The old drawing object was bound to the dropped pixels. Clearing the pointer makes the next
    // GetGraphics create and bind a new one.
    if (target->graphics)
        target->graphics->Release();
    target->graphics = nullptr;
}

// ---- KwImageGroup

KwImageGroup::KwImageGroup() : KwObject(), width(0), height(0)
{
    AppendTypeName("KwImageGroup");
}

KwImageGroup::~KwImageGroup() { ReleaseAll(); }

// Gives back the reference of each slot, then empties the array from its end. Takes no lock
// itself; Assign holds the lock around the call.
void KwImageGroup::ReleaseAll()
{
    for (int i = 0; i < frames.count; ++i) {
        KwImage* frame = static_cast<KwImage*>(frames.GetAt(i));
        if (frame)
            frame->Release();
    }
    while (frames.count > 0)
        frames.RemoveAt(frames.count - 1);
}

int KwImageGroup::GetCount() { return frames.count; }

KwImage* KwImageGroup::GetAt(int index)
{
    frames.Lock(-1);
    KwImage* frame = static_cast<KwImage*>(frames.GetAt(index));
    // Counted while the lock is held, so a RemoveAt on another thread cannot free the frame
    // between the lookup and AddRef.
    if (frame)
        frame->AddRef();
    frames.Unlock();
    return frame;
}

void KwImageGroup::Add(KwImage* image)
{
    if (!image)
        return;
    frames.Lock(-1);
    // Comparing the count before and after shows whether the array took the image.
    const int before = frames.count;
    image->AddRef();
    frames.Add(image);
    // The slot array could not grow: the group does not hold the frame.
    if (frames.count == before)
        image->Release();
    frames.Unlock();
}

void KwImageGroup::RemoveAt(int index)
{
    frames.Lock(-1);
    KwImage* frame = static_cast<KwImage*>(frames.RemoveAt(index));
    if (frame)
        frame->Release();
    frames.Unlock();
}

void KwImageGroup::SetAt(int index, KwImage* image)
{
    if (!image)
        return;
    frames.Lock(-1);
    // Replaces an existing slot and never appends: an index outside the group changes nothing.
    if (index >= 0 && index < frames.count) {
        KwImage* old = static_cast<KwImage*>(frames.items[index]);
        // The new reference comes before the old one is released, as image may already sit in this
        // slot.
        image->AddRef();
        frames.items[index] = image;
        if (old)
            old->Release();
    }
    frames.Unlock();
}

// Serves both dimensions through a pointer to a KwImage getter. Null slots are skipped and an
// empty group gives 0; widths 16, 32 and 24 give 32.
int KwImageGroup::LargestFrame(int (KwImage::*dimension)())
{
    int largest = 0;
    for (int i = 0; i < frames.count; ++i) {
        KwImage* frame = static_cast<KwImage*>(frames.GetAt(i));
        if (frame && (frame->*dimension)() > largest)
            largest = (frame->*dimension)();
    }
    return largest;
}

// Setting either dimension switches both getters to the stored values: after SetHeight(32) alone,
// GetWidth returns 0. While both are 0, the size follows the frames.
int KwImageGroup::GetWidth()
{
    if (width != 0 || height != 0)
        return width;
    return LargestFrame(&KwImage::GetWidth);
}

void KwImageGroup::SetWidth(int value) { width = value; }

int KwImageGroup::GetHeight()
{
    if (width != 0 || height != 0)
        return height;
    return LargestFrame(&KwImage::GetHeight);
}

void KwImageGroup::SetHeight(int value) { height = value; }

// Clones each frame instead of sharing it. A frame that cannot be cloned is left out, so the copy
// may hold fewer frames, with later ones at lower indexes.
KwImageGroup* KwImageGroup::Clone()
{
    KwImageGroup* copy = nullptr;
    try {
        copy = new KwImageGroup();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    copy->AddRef();
    for (int i = 0; i < frames.count; ++i) {
        KwImage* frame = static_cast<KwImage*>(frames.GetAt(i));
        KwImage* framecopy = frame ? frame->Clone() : nullptr;
        if (framecopy) {
            copy->Add(framecopy);
            // Add took its own reference; without this release the frame would outlive the group.
            framecopy->Release();
        }
    }
    // Copies the stored values rather than the results of GetWidth and GetHeight, so a size that
    // follows the frames keeps doing so in the copy.
    copy->SetWidth(width);
    copy->SetHeight(height);
    return copy;
}

// Shares the source's frames rather than cloning them. Assigning a group to itself has to return
// early, since ReleaseAll would empty the source. The returned pointer carries no added reference.
KwImageGroup* KwImageGroup::Assign(KwImageGroup* source)
{
    if (!source || source == this)
        return this;
    frames.Lock(-1);
    ReleaseAll();
    const int count = source->GetCount();
    for (int i = 0; i < count; ++i) {
        // The reference from GetAt passes to the slot, so no AddRef follows; it is released here
        // just when the array did not grow.
        KwImage* frame = source->GetAt(i);
        if (!frame)
            continue;
        const int before = frames.count;
        frames.Add(frame);
        if (frames.count == before)
            frame->Release();
    }
    frames.Unlock();
    width = source->width;
    height = source->height;
    return this;
}

} // namespace KwSDK
