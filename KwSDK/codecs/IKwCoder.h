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
    // The value reported as "IMAGE_ImageType"; the output type unless a
    // decoder says otherwise.
    virtual int GetPropertyType();
    // The format's keys, set after the common three.
    virtual void SetFormatProperties(KwParam* props);
    // Extra fields for an image made or filled from the pixels (resolution).
    virtual void DescribeImage(KwImage* image);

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
