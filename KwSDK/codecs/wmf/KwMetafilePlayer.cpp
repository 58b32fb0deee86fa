#include "codecs/wmf/KwMetafilePlayer.h"

#include <string.h>

#include <new>

namespace KwSDK {

KwMetafilePlayer::KwMetafilePlayer()
    : stream(nullptr), headerParsed(0), width(0), height(0), image(nullptr)
{
}

KwMetafilePlayer::~KwMetafilePlayer()
{
    ReleaseImage();
    ReleaseStream();
}

void KwMetafilePlayer::ReleaseStream()
{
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
    try {
        KwFileStream* file = new KwFileStream();
        file->AddRef();
        // The player keeps its own reference, so the file stays open.
        const int ok = file->Open(path, 0) ? OpenStream(file) : 0;
        file->Release();
        return ok;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int KwMetafilePlayer::OpenBuffer(KwBuffer* encoded)
{
    headerParsed = 0;
    if (!encoded)
        return 0;
    try {
        KwBufferStream* input = new KwBufferStream(encoded);
        input->AddRef();
        // Read-only: a seek past the end must fail, not grow the caller's bytes.
        input->SetMode(0);
        const int ok = OpenStream(input);
        input->Release();
        return ok;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int KwMetafilePlayer::OpenMemory(const void* data, int size)
{
    headerParsed = 0;
    if (!data || size < 0)
        return 0;
    try {
        KwBuffer* copy = new KwBuffer();
        copy->AddRef();
        if (size > 0 && (!copy->Alloc(size) || copy->WriteAt(0, data, size) != size)) {
            copy->Release();
            return 0;
        }
        const int ok = OpenBuffer(copy);
        copy->Release();
        return ok;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int KwMetafilePlayer::OpenImage(KwImage* encoded)
{
    headerParsed = 0;
    if (!encoded)
        return 0;
    KwBuffer* bytes = encoded->GetBuffer();
    if (!bytes)
        return 0;
    const int ok = OpenBuffer(bytes);
    bytes->Release();
    return ok;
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

// The first segment found decides; a KwBufferStream (".KwBuffer" in its
// path) is therefore refused here and goes through OpenStream.
int KwMetafilePlayer::SetInput(KwObject* source)
{
    if (!source)
        return 0;
    if (KwHasTypeSegment(source, ".KwString")) {
        KwString* path = dynamic_cast<KwString*>(source);
        return path ? OpenFile(*path) : 0;
    }
    if (KwHasTypeSegment(source, ".KwBuffer")) {
        KwBuffer* buffer = dynamic_cast<KwBuffer*>(source);
        return buffer ? OpenBuffer(buffer) : 0;
    }
    if (KwHasTypeSegment(source, ".IKwIOStream")) {
        IKwIOStream* input = dynamic_cast<IKwIOStream*>(source);
        return input ? OpenStream(input) : 0;
    }
    if (KwHasTypeSegment(source, ".KwImage")) {
        KwImage* encoded = dynamic_cast<KwImage*>(source);
        return encoded ? OpenImage(encoded) : 0;
    }
    return 0;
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
