/*
 * Moves typed values and text through two virtual calls, Read and Write, which the file stream and
 * the buffer stream each supply. The file stream passes the bytes to a C FILE; its mode must be
 * set before Open, which hands the matching mode string to fopen. Its file operations reset
 * errorCode on entry, so the code describes the latest one. The buffer stream keeps its own
 * position and closed flag beside a reference-counted KwBuffer that others may hold, and locks
 * that buffer while it reads, writes or seeks.
 */
#include "foundation/KwStream.h"

#include "foundation/KwFile.h"

#include <string.h>

#include <limits.h>
#include <new>

namespace KwSDK {

namespace {

// A KwString can hold null data, for instance after trimming a text of nothing but blanks; the C
// functions called here need a real string.
const char* Text(const KwString& s)
{
    return s.data ? s.data : "";
}

const char* FileStreamErrorText(int code)
{
    switch (code) {
    case STREAM_ERR_OPEN: return "Open file fail";
    case STREAM_ERR_NOT_OPEN: return "File is not openned";
    case STREAM_ERR_LENGTH: return "Can not get file length";
    case STREAM_ERR_READ: return "Read file data fail";
    case STREAM_ERR_WRITE: return "Write file data fail";
    case STREAM_ERR_SEEK: return "File seek fail";
    default: return "Success";
    }
}

// Holds a buffer's caller lock for one scope.
class BufferLock {
public:
    // A null buffer makes the lock do nothing, so callers can take it first and test buffer
    // afterwards.
    explicit BufferLock(KwBuffer* buffer) : held(buffer)
    {
        if (held)
            held->Lock(-1);
    }
    ~BufferLock()
    {
        if (held)
            held->Unlock();
    }

private:
    // A copy would unlock the same buffer a second time.
    BufferLock(const BufferLock&) = delete;
    BufferLock& operator=(const BufferLock&) = delete;
    KwBuffer* held;
};

// An empty buffer with one reference; null when memory runs out.
KwBuffer* NewBuffer()
{
    try {
        KwBuffer* buffer = new KwBuffer();
        buffer->AddRef();
        return buffer;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace

// ---- IKwIOStream ----

IKwIOStream::IKwIOStream() : mode(STREAM_MODE_READ_WRITE)
{
    AppendTypeName("IKwIOStream");
}

IKwIOStream::~IKwIOStream() {}

void IKwIOStream::SetMode(int value) { mode = value; }
// These defaults describe a stream that can do nothing: counts and positions come back as -1, and
// the success flags as 0.
int IKwIOStream::Available() { return -1; }
int IKwIOStream::Open() { return 0; }
int IKwIOStream::Close() { return 0; }
int IKwIOStream::Read(void*, int) { return -1; }
int IKwIOStream::Write(const void*, int) { return -1; }
int IKwIOStream::Seek(int, int) { return 0; }
int IKwIOStream::Tell() { return -1; }
int IKwIOStream::Flush() { return 0; }

// A partly filled v is dropped in favour of T(). The result alone can't tell a stored 0 from a
// short read; Read's count can.
template <class T> T IKwIOStream::ReadValue()
{
    T v = T();
    return Read(&v, sizeof v) == (int)sizeof v ? v : T();
}

template <class T> int IKwIOStream::WriteValue(T value)
{
    return Write(&value, sizeof value) == (int)sizeof value;
}

char IKwIOStream::ReadByte() { return ReadValue<char>(); }
// Only the low 8 bits are written: 0x141 goes out as 0x41.
int IKwIOStream::WriteByte(int value) { return WriteValue((unsigned char)value); }
int IKwIOStream::ReadInt() { return ReadValue<int32_t>(); }
int IKwIOStream::WriteInt(int value) { return WriteValue((int32_t)value); }
// A long is 4 bytes in the stream, whatever the platform's own long is. The call goes through the
// virtual ReadInt, so overriding that changes both.
int IKwIOStream::ReadLong() { return ReadInt(); }
int IKwIOStream::WriteLong(int value) { return WriteInt(value); }
int16_t IKwIOStream::ReadShort() { return ReadValue<int16_t>(); }
int IKwIOStream::WriteShort(int value) { return WriteValue((int16_t)value); }
double IKwIOStream::ReadDouble() { return ReadValue<double>(); }
int IKwIOStream::WriteDouble(double value) { return WriteValue(value); }
float IKwIOStream::ReadFloat() { return ReadValue<float>(); }
int IKwIOStream::WriteFloat(float value) { return WriteValue(value); }
uint32_t IKwIOStream::ReadUInt() { return ReadValue<uint32_t>(); }
int IKwIOStream::WriteUInt(uint32_t value) { return WriteValue(value); }

// Reads one byte at a time so that nothing after the NUL is consumed, and gathers the bytes in
// chunk to spare an Append, and its new allocation, for each one.
KwString IKwIOStream::ReadString()
{
    KwString text;
    char chunk[256];
    int used = 0;
    for (;;) {
        char c;
        if (Read(&c, 1) != 1)
            return KwString();
        if (c == 0)
            break;
        chunk[used++] = c;
        // At 255 bytes the chunk is full, its last byte being kept for the NUL that Append looks
        // for. A text of 300 bytes is appended as 255 and then 45.
        if (used == (int)sizeof chunk - 1) {
            chunk[used] = 0;
            text.Append(chunk);
            used = 0;
        }
    }
    chunk[used] = 0;
    text.Append(chunk);
    return text;
}

int IKwIOStream::WriteString(KwString s)
{
    // Null data goes with length 0, so the one byte written then is the NUL of the empty string
    // from Text.
    int n = s.length + 1;
    return Write(Text(s), n) == n;
}

// ---- KwFileStream ----

KwFileStream::KwFileStream()
    : file(0), path(""), modeString("rb+"), errorCode(ERR_SUCCESS), errorText("")
{
    AppendTypeName("KwFileStream");
}

// Nothing can be reported from here; call Close first to learn whether the last buffered bytes
// were written.
KwFileStream::~KwFileStream()
{
    if (file)
        fclose(file);
}

void KwFileStream::SetPath(const char* value)
{
    path = value ? value : "";
}

void KwFileStream::SetPath(KwString value)
{
    path = value;
}

// The mode has to be set before Open, which takes the fopen mode from modeString.
int KwFileStream::Open(const char* value, int newMode)
{
    SetPath(value);
    SetMode(newMode);
    return Open();
}

int KwFileStream::Open(KwString value, int newMode)
{
    SetPath(value);
    SetMode(newMode);
    return Open();
}

// The previous file is closed before the new one is tried, so a failure leaves the stream with no
// file. By the rules of fopen, "rb+" and "rb" need an existing file, while "wb" empties one.
int KwFileStream::Open()
{
    errorCode = ERR_SUCCESS;
    if (file) {
        fclose(file);
        file = 0;
    }
    file = fopen(Text(path), Text(modeString));
    if (!file) {
        errorCode = STREAM_ERR_OPEN;
        return 0;
    }
    return 1;
}

int KwFileStream::Close()
{
    errorCode = ERR_SUCCESS;
    if (!file) {
        errorCode = STREAM_ERR_NOT_OPEN;
        return 0;
    }
    // The run-time's close drops the result of its own last flush (a full
    // drive showed there as success): the flush is checked first.
    const int unflushed = fflush(file) != 0 || ferror(file);
    // fclose stands on the left of || so that it runs even when the flush failed; otherwise the
    // FILE would leak. Since ferror is sticky, an error from an earlier call also makes Close
    // return 0.
    const int failed = fclose(file) != 0 || unflushed;
    file = 0;
    if (failed) {
        errorCode = STREAM_ERR_WRITE;
        return 0;
    }
    return 1;
}

// Changes the strings for the next Open; a file that is already open keeps the mode it was opened
// with.
void KwFileStream::SetMode(int value)
{
    mode = value;
    switch (value) {
    case STREAM_MODE_READ: modeString = "rb"; break;
    case STREAM_MODE_WRITE: modeString = "wb"; break;
    case STREAM_MODE_APPEND: modeString = "ab+"; break;
    default: modeString = "rb+"; break;
    }
}

// Compares the size found through the path with the position in the open file, so bytes still
// waiting in the FILE's buffer are not in the size yet.
int KwFileStream::Available()
{
    errorCode = ERR_SUCCESS;
    if (!file) {
        errorCode = STREAM_ERR_NOT_OPEN;
        return -1;
    }
    // Through KwFile: its status query also answers for a GBK name whose
    // last trail byte is 0x5C, which msvcrt's refuses.
    KwFile status(path);
    long long length = status.Length();
    long here = ftell(file);
    // Unflushed writes can put the position past the size on disk.
    if (here < 0 || length <= here)
        return -1;
    long long left = length - here;
    // More than INT_MAX bytes left are reported as INT_MAX, since the plain cast would lose the
    // upper bits.
    return left > INT_MAX ? INT_MAX : (int)left;
}

// Returns fread's count, which is below n when the file ends first. In the "+" modes C requires a
// Flush or Seek between a write and the read that follows it.
int KwFileStream::Read(void* dst, int n)
{
    errorCode = ERR_SUCCESS;
    if (!file) {
        errorCode = STREAM_ERR_NOT_OPEN;
        return -1;
    }
    if (n <= 0 || !dst)
        return 0;
    return (int)fread(dst, 1, (size_t)n, file);
}

int KwFileStream::Write(const void* src, int n)
{
    errorCode = ERR_SUCCESS;
    if (!file) {
        errorCode = STREAM_ERR_NOT_OPEN;
        return -1;
    }
    if (n <= 0 || !src)
        return 0;
    return (int)fwrite(src, 1, (size_t)n, file);
}

int KwFileStream::Seek(int offset, int origin)
{
    errorCode = ERR_SUCCESS;
    if (!file) {
        errorCode = STREAM_ERR_NOT_OPEN;
        return 0;
    }
    // An origin other than 0 and 2 counts as the current position; KwBufferStream instead stays
    // where it is for an origin it does not know.
    int whence = origin == 0 ? SEEK_SET : origin == 2 ? SEEK_END : SEEK_CUR;
    if (fseek(file, offset, whence) != 0) {
        errorCode = STREAM_ERR_SEEK;
        return 0;
    }
    return 1;
}

int KwFileStream::Tell()
{
    errorCode = ERR_SUCCESS;
    if (!file) {
        errorCode = STREAM_ERR_NOT_OPEN;
        return -1;
    }
    return (int)ftell(file);
}

int KwFileStream::Flush()
{
    errorCode = ERR_SUCCESS;
    if (!file) {
        errorCode = STREAM_ERR_NOT_OPEN;
        return 0;
    }
    if (fflush(file) != 0) {
        errorCode = STREAM_ERR_WRITE;
        return 0;
    }
    return 1;
}

int KwFileStream::GetErrorCode()
{
    return errorCode;
}

// The returned pointer is a string literal, so it stays valid after later calls and after the
// stream is gone.
const char* KwFileStream::GetErrorText(int code)
{
    const char* text = FileStreamErrorText(code);
    errorText = text;
    return text;
}

KwObject* KwFileStream::Clone()
{
    try {
        KwFileStream* copy = new KwFileStream();
        copy->SetPath(path);
        // Going through SetMode sets modeString along with mode, so a later Open on the copy
        // behaves like one on this stream.
        copy->SetMode(mode);
        copy->AddRef();
        return copy;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// ---- KwBufferStream ----

KwBufferStream::KwBufferStream() : buffer(NewBuffer()), position(0), closed(0)
{
    AppendTypeName("KwBufferStream");
}

// Delegating creates the empty buffer first, which stays in place when SetData refuses null bytes
// or n <= 0.
KwBufferStream::KwBufferStream(const void* bytes, int n) : KwBufferStream()
{
    SetData(bytes, n);
}

KwBufferStream::KwBufferStream(KwBuffer* shared) : buffer(shared), position(0), closed(0)
{
    AppendTypeName("KwBufferStream");
    if (buffer)
        buffer->AddRef();
}

KwBufferStream::~KwBufferStream()
{
    if (buffer)
        buffer->Release();
}

// The closed flag is left alone: a closed stream stays closed with its new buffer until Open is
// called.
int KwBufferStream::SetBuffer(KwBuffer* shared)
{
    if (!shared)
        return 0;
    // Count the new one first: it may be the buffer already held.
    shared->AddRef();
    if (buffer)
        buffer->Release();
    buffer = shared;
    position = 0;
    return 1;
}

// Fills the buffer already held instead of taking a new one, so everyone sharing it sees the new
// bytes.
int KwBufferStream::SetData(const void* bytes, int n)
{
    if (!bytes || n <= 0)
        return 0;
    if (!buffer) {
        buffer = NewBuffer();
        if (!buffer)
            return 0;
    }
    position = 0;
    if (!buffer->Alloc(n))
        return 0;
    buffer->WriteAt(0, bytes, n);
    buffer->Seek(0, 0);
    return 1;
}

KwBuffer* KwBufferStream::GetBuffer()
{
    if (buffer)
        buffer->AddRef();
    return buffer;
}

void KwBufferStream::SetMode(int value)
{
    mode = value;
}

// The caller must hold the buffer's lock. Another holder may have shrunk the buffer below
// position: size 10 with position 12 gives -2, reported as -1 like the plain end.
int KwBufferStream::AvailableLocked()
{
    if (closed || !buffer)
        return -1;
    int left = buffer->GetSize() - position;
    return left > 0 ? left : -1;
}

int KwBufferStream::Available()
{
    BufferLock lock(buffer);
    return AvailableLocked();
}

// Close keeps the buffer and its bytes, so opening again starts over at the first byte of the same
// data.
int KwBufferStream::Open()
{
    BufferLock lock(buffer);
    closed = 0;
    position = 0;
    return 1;
}

int KwBufferStream::Close()
{
    BufferLock lock(buffer);
    closed = 1;
    position = 0;
    return 1;
}

int KwBufferStream::Read(void* dst, int n)
{
    if (mode == STREAM_MODE_WRITE)
        return -1;
    if (n <= 0)
        return 0;
    // One lock covers both the size check and the copy, so a holder that respects the lock can't
    // shrink the buffer in between.
    BufferLock lock(buffer);
    int left = AvailableLocked();
    if (left == -1)
        return 0;
    if (n > left)
        n = left;
    int got = buffer->ReadAt(position, dst, n);
    if (got < 0)
        return -1;
    // Advances by what was delivered, which may be less than asked for.
    position += got;
    return got;
}

int KwBufferStream::Write(const void* src, int n)
{
    if (mode == STREAM_MODE_READ || n <= 0 || !src)
        return -1;
    BufferLock lock(buffer);
    if (closed || !buffer)
        return -1;
    // n is above 0 here, so INT_MAX - n can't overflow, whereas position + n could.
    if (position > INT_MAX - n)
        return -1;
    int end = position + n;
    // Grows only when the write passes the end: size 10, position 8 and n 5 give end 13 and a
    // resize to 13, while n 2 overwrites in place.
    if (end > buffer->GetSize() && !buffer->Resize(end))
        return -1;
    if (buffer->WriteAt(position, src, n) != n)
        return -1;
    // Moved last, so a failed write leaves the position where it was.
    position = end;
    return n;
}

int KwBufferStream::Seek(int offset, int origin)
{
    BufferLock lock(buffer);
    int size = buffer ? buffer->GetSize() : 0;
    // 64 bits hold the sum of any two ints, so a large offset is refused below and does not wrap.
    long long target;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = (long long)position + offset; break;
    case 2: target = (long long)size + offset; break;
    default: target = position; break;
    }
    if (target < 0)
        return 0;
    // The end itself is a valid target in every mode. With size 10, offset 5 from origin 2 gives
    // 15: mode 0 returns 0 and keeps its position, the others grow the buffer to 15.
    if (target > size) {
        if (mode == STREAM_MODE_READ || !buffer || target > INT_MAX)
            return 0;
        if (!buffer->Resize((int)target))
            return 0;
    }
    position = (int)target;
    return 1;
}

// The position belongs to this stream and not to the shared buffer, so the buffer's lock is not
// taken.
int KwBufferStream::Tell()
{
    return position;
}

int KwBufferStream::GetErrorCode()
{
    return buffer ? buffer->GetErrorCode() : 0;
}

const char* KwBufferStream::GetErrorText(int code)
{
    return buffer ? buffer->GetErrorText(code) : KwBuffer::TextOfError(code);
}

KwObject* KwBufferStream::Clone()
{
    try {
        KwBufferStream* copy = new KwBufferStream();
        if (!copy->buffer) {
            // No reference has been added yet, so the copy is deleted directly; its destructor
            // releases its buffer.
            delete copy;
            return 0;
        }
        // Locks the source, not the copy, so that the size and the pointer from GetData stay in
        // step while SetData copies. An empty source skips the copying and leaves the new buffer
        // empty.
        BufferLock lock(buffer);
        int size = buffer ? buffer->GetSize() : 0;
        if (size > 0 && !copy->SetData(buffer->GetData(0), size)) {
            delete copy;
            return 0;
        }
        copy->AddRef();
        return copy;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

} // namespace KwSDK
