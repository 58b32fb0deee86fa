// The byte-stream interface with its typed reads and writes, and its two
// implementations: a buffered file and a stream over a memory buffer.
#ifndef KWSDK_FOUNDATION_KWSTREAM_H
#define KWSDK_FOUNDATION_KWSTREAM_H

#include <stdint.h>
#include <stdio.h>

#include "foundation/KwObject.h"
#include "foundation/KwString.h"
#include "foundation/KwBuffer.h"

namespace KwSDK {

// Stream mode codes; any other value reads and writes.
enum KwStreamMode {
    STREAM_MODE_READ = 0,
    STREAM_MODE_WRITE = 1,
    STREAM_MODE_APPEND = 2,
    STREAM_MODE_READ_WRITE = 3
};

// Typed values travel in the processor's little-endian memory form. A typed
// read that gets too few bytes returns 0 (the bytes it got stay consumed).
class IKwIOStream : public virtual KwObject {
public:
    IKwIOStream();
    virtual ~IKwIOStream();

    virtual void SetMode(int mode);
    // Bytes between the position and the end; -1 when none is left or the
    // stream is not open.
    virtual int Available();
    virtual int Open();
    virtual int Close();
    virtual int Read(void* dst, int n);
    virtual int Write(const void* src, int n);
    // Origin 0 start, 1 current, 2 end; 1 on success.
    virtual int Seek(int offset, int origin);
    virtual int Tell();
    virtual int Flush();

    virtual char ReadByte();
    virtual int WriteByte(int value);
    virtual int ReadInt();
    virtual int WriteInt(int value);
    virtual int ReadLong();
    virtual int WriteLong(int value);
    virtual int16_t ReadShort();
    virtual int WriteShort(int value);
    virtual double ReadDouble();
    virtual int WriteDouble(double value);
    virtual float ReadFloat();
    virtual int WriteFloat(float value);
    virtual uint32_t ReadUInt();
    virtual int WriteUInt(uint32_t value);
    // Bytes up to a NUL; "" when the data ends before one (those bytes are
    // consumed).
    virtual KwString ReadString();
    // The text and its terminating NUL.
    virtual int WriteString(KwString s);

protected:
    int mode;

private:
    // The value from one read of its bytes; 0 when the read delivered fewer.
    template <class T> T ReadValue();
    // 1 when one write took all of the value's bytes.
    template <class T> int WriteValue(T value);
};

enum KwFileStreamError {
    STREAM_ERR_OPEN = (int)0xF0000001,
    STREAM_ERR_NOT_OPEN = (int)0xF0000002,
    STREAM_ERR_LENGTH = (int)0xF0000003,
    STREAM_ERR_READ = (int)0xF0000004,
    STREAM_ERR_WRITE = (int)0xF0000005,
    STREAM_ERR_SEEK = (int)0xF0000006
};

// A binary stream on a file through the run-time library's buffered files.
// Mode 0 "rb", 1 "wb", 2 "ab+", other "rb+".
class KwFileStream : public virtual IKwIOStream {
public:
    KwFileStream();
    virtual ~KwFileStream();

    virtual void SetPath(const char* path);
    virtual void SetPath(KwString path);
    virtual int Open(const char* path, int mode);
    virtual int Open(KwString path, int mode);
    // Closes a file that is open, then opens path again at position 0.
    int Open() override;
    int Close() override;

    void SetMode(int mode) override;
    int Available() override;
    int Read(void* dst, int n) override;
    int Write(const void* src, int n) override;
    int Seek(int offset, int origin) override;
    int Tell() override;
    int Flush() override;

    int GetErrorCode() override;
    const char* GetErrorText(int code) override;
    // Same path and mode, not opened; one reference added.
    KwObject* Clone() override;

private:
    KwFileStream(const KwFileStream&) = delete;
    KwFileStream& operator=(const KwFileStream&) = delete;

    FILE* file;
    KwString path;
    KwString modeString;
    int errorCode;
    KwString errorText;
};

// A stream over a shared KwBuffer with a position of its own. Every access
// to the buffer holds the buffer's lock, so several holders may share it.
// Error codes and texts are the buffer's.
class KwBufferStream : public virtual IKwIOStream {
public:
    // A new empty buffer.
    KwBufferStream();
    // A copy of the bytes.
    KwBufferStream(const void* bytes, int size);
    // Shares buffer (a reference added; null gives no buffer).
    explicit KwBufferStream(KwBuffer* buffer);
    virtual ~KwBufferStream();

    // Shares buffer, position 0; 0 for null.
    virtual int SetBuffer(KwBuffer* buffer);
    // Replaces the bytes with a copy, position 0; 0 for no bytes or when the
    // copy cannot be allocated.
    virtual int SetData(const void* bytes, int n);
    // One reference added for the caller; null when there is none.
    virtual KwBuffer* GetBuffer();

    void SetMode(int mode) override;
    int Available() override;
    int Open() override;
    int Close() override;
    // -1 in mode 1; 0 at the end, when closed or for n <= 0.
    int Read(void* dst, int n) override;
    // Grows the buffer as needed; -1 in mode 0, for n <= 0, or when closed.
    int Write(const void* src, int n) override;
    // Seeking past the end grows the buffer with zeros (refused in mode 0).
    int Seek(int offset, int origin) override;
    int Tell() override;

    int GetErrorCode() override;
    const char* GetErrorText(int code) override;
    // An open stream on its own copy of the bytes, mode 3, position 0.
    KwObject* Clone() override;

private:
    KwBufferStream(const KwBufferStream&) = delete;
    KwBufferStream& operator=(const KwBufferStream&) = delete;

    int AvailableLocked();

    KwBuffer* buffer;
    int position;
    int closed;
};

} // namespace KwSDK

#endif
