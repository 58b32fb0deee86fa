// The library's byte block: exactly its size on the heap (no spare
// capacity), with a read/write position. Pixel store of every image, memory
// input and raw output of the decoders.
#ifndef KWSDK_FOUNDATION_KWBUFFER_H
#define KWSDK_FOUNDATION_KWBUFFER_H

#include "foundation/KwObject.h"
#include "foundation/KwString.h"

namespace KwSDK {

enum KwBufferError {
    BUFFER_ERR_ALLOC = (int)0xF0000001,
    BUFFER_ERR_BAD_PARAMETER = (int)0xF0000002,
    BUFFER_ERR_NO_BUFFER = (int)0xF0000003
};

// Shared by the error tables of files, file streams and buffers.
#ifndef KWSDK_ERR_SUCCESS_DEFINED
#define KWSDK_ERR_SUCCESS_DEFINED
const int ERR_SUCCESS = 0;
#endif

// A size of 0 always means "no block". Every operation but GetData clears
// the error code first. Bytes that nothing has written yet (the gap left by
// growing or resizing) read as zero.
class KwBuffer : public virtual KwObject {
public:
    KwBuffer();
    explicit KwBuffer(int size);
    // A copy of size bytes (an empty buffer when the allocation fails).
    KwBuffer(const void* bytes, int size);
    virtual ~KwBuffer();

    // Frees the old block, then allocates exactly n zeroed bytes; 0 with
    // BUFFER_ERR_ALLOC on failure (the buffer is then empty).
    virtual int Alloc(int n);
    // Keeps the first bytes (up to n), clamps the position; 0 when n <= 0
    // or the allocation fails (the buffer then unchanged).
    virtual int Resize(int n);
    virtual void Free();
    // Removes the bytes from first up to, not including, last (the range
    // 0 to size - 1 empties the buffer); position 0.
    virtual int RemoveRange(int first, int last);
    // Overwrites without growing; returns the count written (cut at the
    // end), 0 for n == 0, -1 on a bad offset or an empty buffer.
    virtual int WriteAt(int offset, const void* src, int n);
    virtual int Write(const void* src, int n);
    // Writes, growing the block to offset + n when needed; returns n or 0.
    virtual int WriteAtGrow(int offset, const void* src, int n);
    virtual int WriteGrow(const void* src, int n);
    // Returns the count read, -1 at or past the end, 0 on a bad argument
    // or an empty buffer.
    virtual int ReadAt(int offset, void* dst, int n);
    virtual int Read(void* dst, int n);
    virtual int GetSize();
    // Origin FIRST, the reverse of IKwIOStream::Seek: 0 start, 1 current,
    // 2 end (offset 0 or negative). Returns the new position or -1.
    virtual int Seek(int origin, int offset);
    // Grows by n bytes at the end; position = the new size; returns n or 0.
    virtual int Append(const void* src, int n);
    // The position; -1 with BUFFER_ERR_NO_BUFFER when empty.
    virtual int Tell();
    virtual int Insert(const void* src, int n);
    // Returns 1 or 0; position = offset + n.
    virtual int InsertAt(int offset, const void* src, int n);
    // The byte at offset, null outside the block; valid until the block
    // changes.
    virtual void* GetData(int offset = 0);

    int GetErrorCode() override;
    const char* GetErrorText(int code) override;
    // A copy of the bytes and the position, one reference added; null when
    // memory runs out.
    KwObject* Clone() override;

    // target gets a copy of the bytes, size, position and error state (it is
    // left empty when the copy cannot be allocated).
    void CopyTo(KwBuffer* target);

    // The stored text of an error code ("Success" for 0 and unknown codes).
    static const char* TextOfError(int code);

private:
    KwBuffer(const KwBuffer&) = delete;
    KwBuffer& operator=(const KwBuffer&) = delete;

    // Grows or shrinks the block to n bytes, keeping the contents and zeroing
    // the bytes beyond the old size, so that growing never exposes stale heap
    // contents; false, with BUFFER_ERR_ALLOC recorded, when memory runs out.
    bool ResizeBlock(int n);

    unsigned char* data;
    int size;
    int position;
    int errorCode;
    KwString errorText;
};

} // namespace KwSDK

#endif
