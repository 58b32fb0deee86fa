/*
 * Turns encoded image input into pixels or groups of frames, and links processing stages through
 * pins. In both decoder skeletons the open calls lead to OpenStream, which holds the stream and
 * runs the derived class's ParseHeader; an output call then runs Decode when nothing is cached and
 * keeps the result. headerParsed is the gate between the two stages: no pixels or frames come out
 * before a successful open, nor after a failed decode until the next open. Objects are reference
 * counted, so what GetBuffer, CreateImage or CreateImageGroup returns is released by the caller. A
 * source pin holds one reference on each listed sink.
 */
#include "codecs/IKwCoder.h"

#include <climits>
#include <cstring>
#include <new>

namespace KwSDK {

// ---------------------------------------------------------------- IKwCoder

IKwCoder::IKwCoder() : listener(nullptr)
{
    AppendTypeName("KwCoder");
}

IKwCoder::~IKwCoder() {}

int IKwCoder::SetListener(IKwCoderListener* l)
{
    listener = l;
    return 1;
}

int IKwCoder::ClearListener()
{
    listener = nullptr;
    return 1;
}

int IKwCoder::Reserved(int) { return 0; }
int IKwCoder::GetProperties(KwParam*) { return 0; }
int IKwCoder::SetInput(const void*, int) { return 0; }
int IKwCoder::SetInput(KwObject*) { return 0; }
int IKwCoder::GetOutput(void*) { return -1; }
int IKwCoder::GetOutput(KwObject*) { return 0; }

void IKwCoder::ReportProgress(int done, int total) const
{
    if (listener)
        listener->ProgressChanged(done, total);
}

void IKwCoder::ReportFinished() const
{
    if (listener)
        listener->CodingFinished();
}

// ---------------------------------------------------------------- helpers

bool KwHasTypeSegment(KwObject* obj, const char* segment)
{
    if (!obj || !segment)
        return false;
    const char* path = obj->GetTypePath();
    // A plain text search also finds ".KwImage" inside ".KwImageGroup", so callers cast afterwards
    // to tell such types apart.
    return path && std::strstr(path, segment) != nullptr;
}

int KwStreamRemaining(IKwIOStream* stream)
{
    if (!stream)
        return 0;
    int n = stream->Available();
    return n > 0 ? n : 0;
}

namespace {

void SetCommonProperties(KwParam* props, int type, int width, int height)
{
    props->Set("IMAGE_ImageType", KwString(type));
    props->Set("IMAGE_Width", KwString(width));
    props->Set("IMAGE_Height", KwString(height));
}

template <class T>
void ReleaseAndClear(T*& obj)
{
    if (obj) {
        obj->Release();
        obj = nullptr;
    }
}

template <class T>
void Replace(T*& held, T* next)
{
    // The new reference is taken before the old one is dropped: when both are the same object, the
    // reverse order could delete it before it is held again.
    if (next)
        next->AddRef();
    if (held)
        held->Release();
    held = next;
}

// A decode step with running out of memory taken as its failure.
template <class Target, class Step>
int GuardedDecode(Target* target, Step decode)
{
    try {
        return decode(target);
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// The decode-once cache of both layouts: made on the first request and kept
// with one reference; a failed decode leaves no cache and drops the header.
// Returns the cache with a reference for the caller, or null.
template <class Cache, class Step>
Cache* CachedDecode(Cache*& cache, int& headerParsed, Step decode)
{
    if (!headerParsed)
        return nullptr;
    if (!cache) {
        try {
            cache = new Cache();
        } catch (const std::bad_alloc&) {
            headerParsed = 0;
            return nullptr;
        }
        // This reference belongs to the cache and the one taken at the end belongs to the caller.
        // The object therefore outlives the caller's Release and stays until the cache is freed or
        // replaced.
        cache->AddRef();
        if (!GuardedDecode(cache, decode)) {
            ReleaseAndClear(cache);
            // With the header dropped, later requests return null at once instead of running a
            // failing decode again; a new open is needed.
            headerParsed = 0;
            return nullptr;
        }
    }
    cache->AddRef();
    return cache;
}

} // namespace

// ---------------------------------------------------------------- KwPixelDecoder

KwPixelDecoder::KwPixelDecoder()
    : stream(nullptr), headerParsed(0), width(0), height(0), pixels(nullptr)
{
}

KwPixelDecoder::~KwPixelDecoder()
{
    CloseInput();
}

void KwPixelDecoder::FreeCache()
{
    ReleaseAndClear(pixels);
}

void KwPixelDecoder::CloseInput()
{
    FreeCache();
    ReleaseAndClear(stream);
    headerParsed = 0;
}

int KwPixelDecoder::GetPropertyType() { return GetOutputType(); }
int KwPixelDecoder::CountBeforeHeader() { return -1; }
int KwPixelDecoder::GetOutputWidth() { return width; }
void KwPixelDecoder::SetFormatProperties(KwParam*) {}
void KwPixelDecoder::DescribeImage(KwImage*) {}

int KwPixelDecoder::OpenFile(KwString path)
{
    // Cleared before the helper runs, because a path that cannot be opened never reaches
    // OpenStream and would leave the previous input's header in force.
    headerParsed = 0;
    return KwOpenFileThrough(this, path);
}

int KwPixelDecoder::OpenStream(IKwIOStream* input)
{
    headerParsed = 0;
    // Pixels of the previous input go before the new header is read; otherwise GetBuffer would
    // find a cache and return the old picture for the new stream.
    FreeCache();
    Replace(stream, input);
    if (!stream)
        return 0;
    headerParsed = ParseHeader() ? 1 : 0;
    return headerParsed;
}

int KwPixelDecoder::OpenBuffer(KwBuffer* encoded)
{
    headerParsed = 0;
    return KwOpenBufferThrough(this, encoded);
}

int KwPixelDecoder::OpenMemory(const void* data, int size)
{
    headerParsed = 0;
    // The helper copies the bytes into a buffer and passes it to OpenBuffer, which goes on to
    // OpenStream. The caller may free its block after the return, even though decoding happens
    // later.
    return KwOpenMemoryThrough(this, data, size);
}

int KwPixelDecoder::OpenImage(KwImage* image)
{
    headerParsed = 0;
    return KwOpenImageThrough(this, image);
}

int KwPixelDecoder::GetWidth() { return width; }
int KwPixelDecoder::GetHeight() { return height; }

KwBuffer* KwPixelDecoder::GetBuffer()
{
    return CachedDecode(pixels, headerParsed, [this](KwBuffer* out) { return Decode(out); });
}

KwImage* KwPixelDecoder::CreateImage()
{
    KwBuffer* decoded = GetBuffer();
    if (!decoded)
        return nullptr;
    KwImage* image = nullptr;
    try {
        image = new KwImage(GetOutputType(), decoded, 0, 0, width, height, 0);
        image->AddRef();
        DescribeImage(image);
    } catch (const std::bad_alloc&) {
        image = nullptr;
    }
    decoded->Release();
    return image;
}

int KwPixelDecoder::GetProperties(KwParam* props)
{
    if (!headerParsed || !props)
        return 0;
    SetCommonProperties(props, GetPropertyType(), width, height);
    SetFormatProperties(props);
    return 1;
}

int KwPixelDecoder::SetInput(const void* data, int size)
{
    if (!data || size < 0) {
        headerParsed = 0;
        return 0;
    }
    return OpenMemory(data, size);
}

int KwPixelDecoder::SetInput(KwObject* source)
{
    return KwSetInputThrough(this, source);
}

int KwPixelDecoder::SizeBytes()
{
    // Counts the rows as Decode makes them: an image 3 pixels wide with rows padded to 4, 2 rows
    // high and 3 bytes a pixel, takes 4 x 2 x 3 = 24 bytes.
    const int w = GetOutputWidth();
    if (w == 0 || height == 0)
        return 0;
    int count = 0;
    return KwImageBytes(w, height, KwImageTypeBytes(GetOutputType()), &count) ? count : -1;
}

int KwPixelDecoder::GetOutput(void* dest)
{
    if (!headerParsed)
        return CountBeforeHeader();
    const int count = SizeBytes();
    if (count <= 0)
        return -1;
    // A null dest asks for the size, which the header alone gives, so no decode runs. The caller
    // provides that many bytes and calls again.
    if (!dest)
        return count;
    KwBuffer* decoded = GetBuffer();
    if (!decoded)
        return -1;
    // The decoded buffer may be longer than count, and then just count bytes are copied. From a
    // shorter one nothing is copied, since reading count bytes would run past its end.
    int copied = decoded->GetSize() >= count ? count : 0;
    if (copied)
        std::memcpy(dest, decoded->GetData(0), count);
    decoded->Release();
    // Nothing copied is a failure, not a size the caller could trust.
    return copied ? count : -1;
}

int KwPixelDecoder::GetOutput(KwObject* target)
{
    if (!target || !headerParsed)
        return 0;
    if (KwHasTypeSegment(target, ".KwImage")) {
        KwImage* image = dynamic_cast<KwImage*>(target);
        if (!image)
            return 0;
        KwBuffer* decoded = GetBuffer();
        if (!decoded)
            return 0;
        image->SetBuffer(GetOutputType(), decoded);
        image->SetWidth(width);
        image->SetHeight(height);
        DescribeImage(image);
        decoded->Release();
        return 1;
    }
    if (KwHasTypeSegment(target, ".KwBuffer")) {
        KwBuffer* out = dynamic_cast<KwBuffer*>(target);
        if (!out)
            return 0;
        if (pixels) {
            pixels->CopyTo(out);
            return 1;
        }
        // Nothing cached yet: decode straight into the target, which then
        // serves as the cache.
        if (!GuardedDecode(out, [this](KwBuffer* b) { return Decode(b); })) {
            headerParsed = 0;
            return 0;
        }
        // Target and cache are now one object, with a reference held here. Later requests return
        // it or copy from it, so a caller that changes its bytes changes what they deliver.
        Replace(pixels, out);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- KwGroupDecoder
// The same steps as the pixel decoder's, in the group skeleton's own slots.

KwGroupDecoder::KwGroupDecoder()
    : stream(nullptr), headerParsed(0), width(0), height(0), group(nullptr)
{
}

KwGroupDecoder::~KwGroupDecoder()
{
    CloseInput();
}

void KwGroupDecoder::FreeCache()
{
    ReleaseAndClear(group);
}

void KwGroupDecoder::CloseInput()
{
    FreeCache();
    ReleaseAndClear(stream);
    headerParsed = 0;
}

void KwGroupDecoder::SetFormatProperties(KwParam*) {}

int KwGroupDecoder::OpenFile(KwString path)
{
    headerParsed = 0;
    return KwOpenFileThrough(this, path);
}

int KwGroupDecoder::OpenStream(IKwIOStream* input)
{
    headerParsed = 0;
    FreeCache();
    Replace(stream, input);
    if (!stream)
        return 0;
    headerParsed = ParseHeader() ? 1 : 0;
    return headerParsed;
}

int KwGroupDecoder::OpenBuffer(KwBuffer* encoded)
{
    headerParsed = 0;
    return KwOpenBufferThrough(this, encoded);
}

int KwGroupDecoder::OpenMemory(const void* data, int size)
{
    headerParsed = 0;
    return KwOpenMemoryThrough(this, data, size);
}

int KwGroupDecoder::OpenImage(KwImage* image)
{
    headerParsed = 0;
    return KwOpenImageThrough(this, image);
}

int KwGroupDecoder::GetWidth() { return width; }
int KwGroupDecoder::GetHeight() { return height; }

KwImageGroup* KwGroupDecoder::CreateImageGroup()
{
    return CachedDecode(group, headerParsed, [this](KwImageGroup* out) { return Decode(out); });
}

int KwGroupDecoder::GetProperties(KwParam* props)
{
    if (!headerParsed || !props)
        return 0;
    SetCommonProperties(props, GetPropertyType(), width, height);
    SetFormatProperties(props);
    return 1;
}

int KwGroupDecoder::SetInput(const void* data, int size)
{
    if (!data || size < 0) {
        headerParsed = 0;
        return 0;
    }
    return OpenMemory(data, size);
}

int KwGroupDecoder::SetInput(KwObject* source)
{
    return KwSetInputThrough(this, source);
}

int KwGroupDecoder::GetOutput(void* dest)
{
    if (!headerParsed)
        return -1;
    // Unlike in the pixel decoder, even a size query decodes here, because the count is summed
    // over the frames and each has its own size.
    KwImageGroup* frames = CreateImageGroup();
    if (!frames)
        return -1;
    // Every frame's pixels, one after another, each at its own size.
    int64_t total = 0;
    int ok = 1;
    const int count = frames->GetCount();
    for (int i = 0; i < count && ok; ++i) {
        KwImage* frame = frames->GetAt(i);
        if (!frame)
            continue;
        KwBuffer* buf = frame->GetBuffer();
        int bytes = 0;
        // The sum is checked in 64 bits before this frame is copied, so the offset and the
        // returned count stay within int. Frames of 12 and 3 bytes put the second at offset 12 and
        // return 15.
        if (!KwImageBytes(frame->GetWidth(), frame->GetHeight(),
                              KwImageTypeBytes(frame->GetType()), &bytes) ||
            total + bytes > INT_MAX) {
            ok = 0;
        } else if (dest) {
            if (buf && buf->GetSize() >= bytes)
                std::memcpy((unsigned char*)dest + total, buf->GetData(0), bytes);
            else
                ok = 0;
        }
        total += bytes;
        if (buf)
            buf->Release();
        frame->Release();
    }
    frames->Release();
    return ok ? (int)total : -1;
}

int KwGroupDecoder::GetOutput(KwObject* target)
{
    if (!target || !headerParsed)
        return 0;
    if (!KwHasTypeSegment(target, ".KwImageGroup"))
        return 0;
    KwImageGroup* out = dynamic_cast<KwImageGroup*>(target);
    if (!out)
        return 0;
    // Once a group is cached, the target is filled from it by Assign and the two remain separate
    // objects. The first request, further down, makes the target itself the cache.
    if (group) {
        out->Assign(group);
        return 1;
    }
    // The frames are decoded into the target, so it must start empty: a
    // later frame is laid over the group's last one.
    while (out->GetCount() > 0)
        out->RemoveAt(out->GetCount() - 1);
    if (!GuardedDecode(out, [this](KwImageGroup* g) { return Decode(g); })) {
        headerParsed = 0;
        return 0;
    }
    Replace(group, out);
    return 1;
}

// ---------------------------------------------------------------- KwDecodeErrors

KwDecodeErrors::KwDecodeErrors() : errorCode(0), errorText(nullptr) {}

int KwDecodeErrors::GetErrorCode()
{
    return errorCode;
}

const char* KwDecodeErrors::GetErrorText(int code)
{
    // The stored text is given only for the code recorded last. ClearError leaves errorText in
    // place, but code 0 is answered with "Success" without looking at it.
    return code != 0 && code == errorCode ? errorText : "Success";
}

int KwDecodeErrors::Fail(const char* why)
{
    errorCode = DECODE_ERR;
    // The pointer is kept, not the characters, so the text must stay valid as long as it can be
    // asked for; string literals do.
    errorText = why;
    return 0;
}

void KwDecodeErrors::ClearError()
{
    errorCode = 0;
}

// ---------------------------------------------------------------- pins

IKwPin::IKwPin() : connected(nullptr)
{
    AppendTypeName("IKwPin");
}

IKwPin::~IKwPin()
{
    ReleaseAndClear(connected);
}

void IKwPin::Connect(KwObject* obj)
{
    Replace(connected, obj);
}

KwObject* IKwPin::GetConnected()
{
    if (connected)
        connected->AddRef();
    return connected;
}

int IKwPin::Push() { return 0; }
void IKwPin::Reserved1() {}
void IKwPin::Reserved2() {}
void IKwPin::Reserved3(int, int) {}
void IKwPin::Notify(int) {}
void IKwPin::Reserved4(int) {}

IKwSrcPin::IKwSrcPin() : sinks(nullptr)
{
    AppendTypeName("IKwSrcPin");
    try {
        sinks = new TKwVector<void*>();
    } catch (const std::bad_alloc&) {
        sinks = nullptr;
    }
}

IKwSrcPin::~IKwSrcPin()
{
    if (!sinks)
        return;
    sinks->Lock(-1);
    // The entries were stored from KwObject pointers and must be cast back to exactly that type.
    // With virtual inheritance a pointer to a derived class can hold a different address, so a
    // direct cast from void to a pin type would be wrong.
    for (int i = 0; i < sinks->count; ++i)
        static_cast<KwObject*>(sinks->GetAt(i))->Release();
    sinks->count = 0;
    sinks->Unlock();
    delete sinks;
}

int IKwSrcPin::GetFormat() { return 0; }

int IKwSrcPin::AddSink(KwObject* sink)
{
    if (!sink || !sinks)
        return 0;
    sinks->Lock(-1);
    sink->AddRef();
    // HasSink locks again, so the lock must let one thread take it twice. A repeated sink gives
    // back the new reference and keeps the one the list already had; adding it twice still needs
    // just one RemoveSink.
    if (HasSink(sink))
        sink->Release();
    else
        sinks->Add(sink);
    sinks->Unlock();
    return 1;
}

int IKwSrcPin::RemoveSink(KwObject* sink)
{
    if (!sinks)
        return 0;
    sinks->Lock(-1);
    // No temporary reference: on an object that was never counted, taking
    // and dropping one would delete it.
    if (sink && sinks->Remove(sink))
        sink->Release();
    // Read before the unlock, so that the number belongs to this removal. With two sinks listed,
    // removing one returns 1, while an unknown sink returns 2 and has its references left
    // untouched.
    int left = sinks->count;
    sinks->Unlock();
    return left;
}

int IKwSrcPin::HasSink(KwObject* sink)
{
    if (!sink || !sinks)
        return 0;
    sinks->Lock(-1);
    int found = 0;
    for (int i = 0; i < sinks->count && !found; ++i)
        found = sinks->GetAt(i) == static_cast<void*>(sink);
    sinks->Unlock();
    return found;
}

IKwSinkPin::IKwSinkPin()
{
    AppendTypeName("IKwSinkPin");
}

IKwSinkPin::~IKwSinkPin() {}

void IKwSinkPin::ReservedSink() {}

} // namespace KwSDK
