// The decoder interface, its progress listener, the pins, and the skeleton
// that every decoder of the library is built on.
#ifndef KWSDK_CODECS_IKWCODER_H
#define KWSDK_CODECS_IKWCODER_H

#include "foundation/KwObject.h"
#include "foundation/KwString.h"
#include "foundation/KwVector.h"
#include "foundation/KwParam.h"
#include "foundation/KwBuffer.h"
#include "foundation/KwStream.h"
#include "foundation/KwImage.h"
#include "foundation/KwSizeMath.h"

#include <new>

namespace KwSDK {

// Progress of one decode. Plain and uncounted: the coder never owns it.
class IKwCoderListener {
public:
    virtual ~IKwCoderListener() {}
    virtual void ProgressChanged(int done, int total) = 0;
    virtual void CodingFinished() = 0;
};

class IKwCoder : public virtual KwObject {
public:
    IKwCoder();
    virtual ~IKwCoder();

    virtual int SetListener(IKwCoderListener* l);
    virtual int ClearListener();
    virtual int Reserved(int);
    virtual int GetProperties(KwParam* props);
    virtual int SetInput(const void* data, int size);
    virtual int SetInput(KwObject* source);
    virtual int GetOutput(void* dest);
    virtual int GetOutput(KwObject* target);

protected:
    void ReportProgress(int done, int total) const;
    void ReportFinished() const;

    IKwCoderListener* listener;
};

// The library's type test: the segment (".KwImage", ".KwBuffer" ...) searched
// as plain text anywhere in the object's type path. A hit is only a hint; the
// dynamic cast that follows decides.
bool KwHasTypeSegment(KwObject* obj, const char* segment);

// Bytes left between the stream's position and its end (0 at the end).
int KwStreamRemaining(IKwIOStream* stream);

// The open paths shared by every layout of decoder: each ends in the
// decoder's own OpenStream (or OpenBuffer, OpenFile, OpenImage for SetInput).
template <class Decoder>
int KwOpenFileThrough(Decoder* d, const KwString& path)
{
    try {
        KwFileStream* file = new KwFileStream();
        file->AddRef();
        int ok = file->Open(path, 0) ? d->OpenStream(file) : 0;
        // The decoder keeps its own reference, so the file stays open.
        file->Release();
        return ok;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

template <class Decoder>
int KwOpenBufferThrough(Decoder* d, KwBuffer* encoded)
{
    if (!encoded)
        return 0;
    try {
        KwBufferStream* input = new KwBufferStream(encoded);
        input->AddRef();
        // Read-only: a seek past the end must fail, not grow the caller's bytes.
        input->SetMode(0);
        int ok = d->OpenStream(input);
        input->Release();
        return ok;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

template <class Decoder>
int KwOpenMemoryThrough(Decoder* d, const void* data, int size)
{
    if (!data || size < 0)
        return 0;
    try {
        KwBuffer* copy = new KwBuffer();
        copy->AddRef();
        if (size > 0 && (!copy->Alloc(size) || copy->WriteAt(0, data, size) != size)) {
            copy->Release();
            return 0;
        }
        int ok = d->OpenBuffer(copy);
        copy->Release();
        return ok;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

template <class Decoder>
int KwOpenImageThrough(Decoder* d, KwImage* image)
{
    if (!image)
        return 0;
    KwBuffer* encoded = image->GetBuffer();
    if (!encoded)
        return 0;
    int ok = d->OpenBuffer(encoded);
    encoded->Release();
    return ok;
}

// Input from an object: the first segment found decides; the later ones are
// not tried when its cast fails. So a KwBufferStream (".KwBuffer" in its
// path) is refused here and must go through OpenStream.
template <class Decoder>
int KwSetInputThrough(Decoder* d, KwObject* source)
{
    if (!source)
        return 0;
    if (KwHasTypeSegment(source, ".KwString")) {
        KwString* path = dynamic_cast<KwString*>(source);
        return path ? d->OpenFile(*path) : 0;
    }
    if (KwHasTypeSegment(source, ".KwBuffer")) {
        KwBuffer* buffer = dynamic_cast<KwBuffer*>(source);
        return buffer ? d->OpenBuffer(buffer) : 0;
    }
    if (KwHasTypeSegment(source, ".IKwIOStream")) {
        IKwIOStream* input = dynamic_cast<IKwIOStream*>(source);
        return input ? d->OpenStream(input) : 0;
    }
    if (KwHasTypeSegment(source, ".KwImage")) {
        KwImage* image = dynamic_cast<KwImage*>(source);
        return image ? d->OpenImage(image) : 0;
    }
    return 0;
}

// Pixel decoders (JPEG, BMP, PNG, PCX, TIFF, JP2, JPC, PGX, PNM, RAS, TGA).
// Holds the skeleton's fields and the operations every such decoder shares;
// a decoder supplies its header step, its decode step and its types.
// Appends nothing to the type path: the decoder class appends its name.
class KwPixelDecoder : public virtual IKwCoder {
public:
    KwPixelDecoder();
    virtual ~KwPixelDecoder();

    virtual KwImage* CreateImage();
    virtual KwBuffer* GetBuffer();
    virtual int OpenImage(KwImage* image);
    virtual int OpenMemory(const void* data, int size);
    virtual int OpenStream(IKwIOStream* input);
    virtual int OpenBuffer(KwBuffer* encoded);
    virtual int OpenFile(KwString path);
    virtual int GetWidth();
    virtual int GetHeight();

    int GetProperties(KwParam* props) override;
    int SetInput(const void* data, int size) override;
    int SetInput(KwObject* source) override;
    int GetOutput(void* dest) override;
    int GetOutput(KwObject* target) override;

protected:
    // Reads the header from `stream` (already held, positioned at its start
    // as given) and fills width and height; 1 on success. Runs with the cache
    // already released.
    virtual int ParseHeader() = 0;
    // Fills `out` with width x height pixels of GetOutputType(); 1 on success.
    virtual int Decode(KwBuffer* out) = 0;
    // Pixel type of the buffer Decode makes and of the images made from it.
    virtual int GetOutputType() = 0;
    // Width of the rows Decode makes: the image width, unless the decoder
    // pads its rows. Known from the header, so the raw byte count is the
    // same before and after the decode.
    virtual int GetOutputWidth();
    // The value reported as "IMAGE_ImageType"; the output type unless a
    // decoder says otherwise.
    virtual int GetPropertyType();
    // The raw byte count before a header was parsed: -1 unless a decoder
    // reports the size it holds (SizeBytes).
    virtual int CountBeforeHeader();
    // The format's keys, set after the common three.
    virtual void SetFormatProperties(KwParam* props);
    // Extra fields for an image made or filled from the pixels (resolution).
    virtual void DescribeImage(KwImage* image);

    // Bytes of the size and output type the decoder holds, header or not:
    // 0 while the size is still 0 x 0, -1 when the product does not fit.
    int SizeBytes();

    // Drops the cache and the input stream (the state before any open).
    void CloseInput();
    void FreeCache();

    IKwIOStream* stream;
    int headerParsed;
    int width;
    int height;
    KwBuffer* pixels;
};

// Group decoders (GIF, ICO): the frames go into a KwImageGroup, decoded once.
// Apart from KwPixelDecoder though alike: each skeleton fixes its own slot order.
class KwGroupDecoder : public virtual IKwCoder {
public:
    KwGroupDecoder();
    virtual ~KwGroupDecoder();

    virtual KwImageGroup* CreateImageGroup();
    virtual int OpenImage(KwImage* image);
    virtual int OpenMemory(const void* data, int size);
    virtual int OpenStream(IKwIOStream* input);
    virtual int OpenBuffer(KwBuffer* encoded);
    virtual int OpenFile(KwString path);
    virtual int GetWidth();
    virtual int GetHeight();

    int GetProperties(KwParam* props) override;
    int SetInput(const void* data, int size) override;
    int SetInput(KwObject* source) override;
    int GetOutput(void* dest) override;
    int GetOutput(KwObject* target) override;

protected:
    virtual int ParseHeader() = 0;
    // Appends the frames to `out`, which is empty on entry; 1 on success.
    virtual int Decode(KwImageGroup* out) = 0;
    virtual int GetPropertyType() = 0;
    virtual void SetFormatProperties(KwParam* props);

    void CloseInput();
    void FreeCache();

    IKwIOStream* stream;
    int headerParsed;
    int width;
    int height;
    KwImageGroup* group;
};

// The error code and text of the library's own decoders: one code for a
// refused file or a failed decode, with a static text saying why. Appends
// nothing to the type path.
class KwDecodeErrors : public virtual KwObject {
public:
    static constexpr int DECODE_ERR = (int)0xF0000001;

    KwDecodeErrors();

    int GetErrorCode() override;
    const char* GetErrorText(int code) override;

protected:
    // Records the code and `why`; returns 0, the failure of the caller.
    int Fail(const char* why);
    void ClearError();

private:
    int errorCode;
    const char* errorText;
};

// A pin holds one connected object, counted.
class IKwPin : public virtual KwObject {
public:
    IKwPin();
    virtual ~IKwPin();

    virtual void Connect(KwObject* obj);
    virtual KwObject* GetConnected();
    virtual int Push();
    virtual void Reserved1();
    virtual void Reserved2();
    virtual void Reserved3(int, int);
    virtual void Notify(int code);
    virtual void Reserved4(int);

protected:
    KwObject* connected;
};

// A source pin keeps a list of sinks, each counted once, guarded by the
// list's own lock because pins may be shared.
class IKwSrcPin : public virtual IKwPin {
public:
    IKwSrcPin();
    virtual ~IKwSrcPin();

    virtual int GetFormat();
    virtual int AddSink(KwObject* sink);
    virtual int RemoveSink(KwObject* sink);
    virtual int HasSink(KwObject* sink);

protected:
    TKwVector<void*>* sinks;
};

// What a source expects of the objects in its sink list.
class IKwSinkPin : public virtual IKwPin {
public:
    IKwSinkPin();
    virtual ~IKwSinkPin();

    virtual void ReservedSink();
    virtual int Receive(KwObject* data) = 0;
};

} // namespace KwSDK

#endif
