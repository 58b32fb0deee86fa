/*
 * Holds a resizable byte block with one position shared by reading and writing, and the code of
 * the last error. data is null exactly while size is 0, and position stays within 0 to size; the
 * methods depend on both rules. Calls that report through errorCode start by clearing it, and so
 * do GetSize and Tell, so the code has to be fetched right after the call that failed. Calls that
 * change the size can move the block, which ends the life of pointers taken from GetData.
 */
#include "foundation/KwBuffer.h"

#include <stdlib.h>
#include <string.h>

#include <limits.h>
#include <new>

namespace KwSDK {

// Returns literals, which must not be freed. A code without a text of its own reads as "Success".
const char* KwBuffer::TextOfError(int code)
{
    switch (code) {
    case BUFFER_ERR_ALLOC: return "Alloc memory fail";
    case BUFFER_ERR_BAD_PARAMETER: return "Paramater is wrong";
    case BUFFER_ERR_NO_BUFFER: return "No buffer alloc";
    default: return "Success";
    }
}

KwBuffer::KwBuffer()
    : data(0), size(0), position(0), errorCode(ERR_SUCCESS), errorText("Success")
{
    AppendTypeName("KwBuffer");
}

// A refused or failed Alloc does not throw: the object then exists with size 0 and the error code
// set.
KwBuffer::KwBuffer(int n)
    : data(0), size(0), position(0), errorCode(ERR_SUCCESS), errorText("Success")
{
    AppendTypeName("KwBuffer");
    Alloc(n);
}

KwBuffer::KwBuffer(const void* bytes, int n)
    : data(0), size(0), position(0), errorCode(ERR_SUCCESS), errorText("Success")
{
    AppendTypeName("KwBuffer");
    // size is tested too, because Alloc(0) succeeds with data still null. Without source bytes the
    // block stays zeroed.
    if (Alloc(n) && bytes && size > 0)
        memcpy(data, bytes, (size_t)size);
}

KwBuffer::~KwBuffer()
{
    free(data);
}

// Drops the old contents before looking at n, so a refused or failed call also leaves the buffer
// empty. 0 is a valid request for an empty buffer; a negative count is refused.
int KwBuffer::Alloc(int n)
{
    errorCode = ERR_SUCCESS;
    free(data);
    data = 0;
    size = 0;
    position = 0;
    if (n <= 0)
        return n == 0 ? 1 : (errorCode = BUFFER_ERR_BAD_PARAMETER, 0);
    data = (unsigned char*)calloc((size_t)n, 1);
    if (!data) {
        errorCode = BUFFER_ERR_ALLOC;
        return 0;
    }
    size = n;
    return 1;
}

// Keeps the contents, unlike Alloc, and refuses 0. When memory runs out the buffer stays as it
// was.
int KwBuffer::Resize(int n)
{
    errorCode = ERR_SUCCESS;
    if (n <= 0) {
        errorCode = BUFFER_ERR_BAD_PARAMETER;
        return 0;
    }
    if (size == 0) {
        unsigned char* block = (unsigned char*)calloc((size_t)n, 1);
        if (!block) {
            errorCode = BUFFER_ERR_ALLOC;
            return 0;
        }
        free(data);
        data = block;
        size = n;
        position = 0;
        return 1;
    }
    if (n != size) {
        if (!ResizeBlock(n))
            return 0;
        // Shrinking from 10 bytes to 4 with the position at 7 moves it to 4.
        if (position > n)
            position = n;
    }
    return 1;
}

bool KwBuffer::ResizeBlock(int n)
{
    // The result goes to a local first: on failure the old block is still valid and must not be
    // lost. Growing from 4 to 10 bytes zeroes bytes 4 to 9. The position is left to the caller.
    unsigned char* block = (unsigned char*)realloc(data, (size_t)n);
    if (!block) {
        errorCode = BUFFER_ERR_ALLOC;
        return false;
    }
    if (n > size)
        memset(block + size, 0, (size_t)(n - size));
    data = block;
    size = n;
    return true;
}

void KwBuffer::Free()
{
    errorCode = ERR_SUCCESS;
    free(data);
    data = 0;
    size = 0;
    position = 0;
}

int KwBuffer::RemoveRange(int first, int last)
{
    errorCode = ERR_SUCCESS;
    if (size == 0) {
        errorCode = BUFFER_ERR_NO_BUFFER;
        return 1;
    }
    if (last < first || first < 0 || last >= size) {
        errorCode = BUFFER_ERR_BAD_PARAMETER;
        return 0;
    }
    if (first == 0 && last == size - 1) {
        Free();
        return 1;
    }
    if (first == last)
        return 1;
    int remaining = size - (last - first);
    // The result is assembled in a second block, so a failed allocation leaves contents and
    // position alone.
    unsigned char* block = (unsigned char*)malloc((size_t)remaining);
    if (!block) {
        errorCode = BUFFER_ERR_ALLOC;
        return 0;
    }
    memcpy(block, data, (size_t)first);
    memcpy(block + first, data + last, (size_t)(size - last));
    free(data);
    data = block;
    size = remaining;
    position = 0;
    return 1;
}

// Never grows the buffer and returns the bytes written, -1 on error. An offset equal to size is
// accepted and writes 0 bytes.
int KwBuffer::WriteAt(int offset, const void* src, int n)
{
    errorCode = ERR_SUCCESS;
    if (n == 0)
        return 0;
    if (n < 0 || offset < 0 || offset > size || !src) {
        errorCode = BUFFER_ERR_BAD_PARAMETER;
        return -1;
    }
    if (size == 0) {
        errorCode = BUFFER_ERR_NO_BUFFER;
        return -1;
    }
    // With size 10, offset 8 and n = 5 only 2 bytes are written and the position becomes 10.
    int count = n > size - offset ? size - offset : n;
    memcpy(data + offset, src, (size_t)count);
    position = offset + count;
    return count;
}

int KwBuffer::Write(const void* src, int n)
{
    return WriteAt(position, src, n);
}

// Extends the buffer as needed; a gap before offset reads as zeros. Size 4, offset 8 and n = 2
// give size 10 with bytes 4 to 7 zero. src must not point into this buffer, since growing may move
// the block. Errors return 0 here, not -1 as in WriteAt.
int KwBuffer::WriteAtGrow(int offset, const void* src, int n)
{
    errorCode = ERR_SUCCESS;
    if (n <= 0 || !src || offset < 0) {
        errorCode = BUFFER_ERR_BAD_PARAMETER;
        return 0;
    }
    // Compared by subtraction, because offset + n itself could overflow.
    if (offset > INT_MAX - n) {
        errorCode = BUFFER_ERR_ALLOC;
        return 0;
    }
    int end = offset + n;
    if (size < end && !ResizeBlock(end))
        return 0;
    memcpy(data + offset, src, (size_t)n);
    position = end;
    return n;
}

int KwBuffer::WriteGrow(const void* src, int n)
{
    return WriteAtGrow(position, src, n);
}

// Returns -1 at the end of the data and 0 on an error, so a read loop has to stop on both.
int KwBuffer::ReadAt(int offset, void* dst, int n)
{
    errorCode = ERR_SUCCESS;
    if (n <= 0 || offset < 0 || !dst) {
        errorCode = BUFFER_ERR_BAD_PARAMETER;
        return 0;
    }
    if (size == 0) {
        errorCode = BUFFER_ERR_NO_BUFFER;
        return 0;
    }
    if (offset >= size)
        return -1;
    int count = n > size - offset ? size - offset : n;
    memcpy(dst, data + offset, (size_t)count);
    position = offset + count;
    return count;
}

int KwBuffer::Read(void* dst, int n)
{
    return ReadAt(position, dst, n);
}

int KwBuffer::GetSize()
{
    errorCode = ERR_SUCCESS;
    return size;
}

// Origins are 0 for the start, 1 for the current position and 2 for the end. An empty buffer
// answers -1 even for offset 0. Position size is allowed; the next Read there returns -1.
int KwBuffer::Seek(int origin, int offset)
{
    errorCode = ERR_SUCCESS;
    if (size == 0) {
        errorCode = BUFFER_ERR_NO_BUFFER;
        return -1;
    }
    long long target;
    switch (origin) {
    case 0:
        target = offset;
        break;
    case 1:
        // Summed in a wider type, so a large offset is caught by the range test instead of
        // wrapping.
        target = (long long)position + offset;
        break;
    case 2:
        // From the end only backward steps are taken: size 10 and offset -3 give 7.
        if (offset > 0 || (long long)size + offset < 0) {
            errorCode = BUFFER_ERR_BAD_PARAMETER;
            return -1;
        }
        position = size + offset;
        return position;
    default:
        errorCode = BUFFER_ERR_BAD_PARAMETER;
        return -1;
    }
    if (target < 0 || target > size) {
        errorCode = BUFFER_ERR_BAD_PARAMETER;
        return -1;
    }
    position = (int)target;
    return position;
}

// Adds at the end wherever the position stands, and leaves the position at the new end.
int KwBuffer::Append(const void* src, int n)
{
    errorCode = ERR_SUCCESS;
    if (n <= 0 || !src) {
        errorCode = BUFFER_ERR_BAD_PARAMETER;
        return 0;
    }
    if (size > INT_MAX - n) {
        errorCode = BUFFER_ERR_ALLOC;
        return 0;
    }
    unsigned char* block = (unsigned char*)realloc(data, (size_t)(size + n));
    if (!block) {
        errorCode = BUFFER_ERR_ALLOC;
        return 0;
    }
    memcpy(block + size, src, (size_t)n);
    data = block;
    size += n;
    position = size;
    return n;
}

int KwBuffer::Tell()
{
    errorCode = ERR_SUCCESS;
    if (size == 0) {
        errorCode = BUFFER_ERR_NO_BUFFER;
        return -1;
    }
    return position;
}

int KwBuffer::Insert(const void* src, int n)
{
    return InsertAt(position, src, n);
}

// Returns 1, not the byte count. With size 6, offset 2 and n = 3, old bytes 2 to 5 move to 5 to 8,
// size becomes 9 and the position 5, just after the inserted bytes.
int KwBuffer::InsertAt(int offset, const void* src, int n)
{
    errorCode = ERR_SUCCESS;
    if (n <= 0 || !src || offset < 0 || offset > size) {
        errorCode = BUFFER_ERR_BAD_PARAMETER;
        return 0;
    }
    if (size > INT_MAX - n) {
        errorCode = BUFFER_ERR_ALLOC;
        return 0;
    }
    unsigned char* block = (unsigned char*)malloc((size_t)(size + n));
    if (!block) {
        errorCode = BUFFER_ERR_ALLOC;
        return 0;
    }
    if (offset > 0)
        memcpy(block, data, (size_t)offset);
    memcpy(block + offset, src, (size_t)n);
    if (size > offset)
        memcpy(block + offset + n, data + offset, (size_t)(size - offset));
    // Freed after the copies, so src may point into this buffer.
    free(data);
    data = block;
    size += n;
    position = offset + n;
    return 1;
}

// Null for an offset equal to size, and thus always for an empty buffer; the error code is not
// touched.
void* KwBuffer::GetData(int offset)
{
    if (offset < 0 || offset >= size)
        return 0;
    return data + offset;
}

int KwBuffer::GetErrorCode()
{
    return errorCode;
}

// Translates the code passed in, not the stored errorCode.
const char* KwBuffer::GetErrorText(int code)
{
    const char* text = TextOfError(code);
    errorText = text;
    return text;
}

KwObject* KwBuffer::Clone()
{
    try {
        KwBuffer* copy = new KwBuffer(data, size);
        // The constructor reports a failed allocation only through its size.
        if (copy->size != size) {
            delete copy;
            return 0;
        }
        copy->Seek(0, position);
        // This reference belongs to the caller, who has to release it.
        copy->AddRef();
        return copy;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// Replaces contents, position and error state of target. The new block is filled before the old
// one is freed; if it cannot be had, target ends up empty, and its size of 0 is the only sign.
void KwBuffer::CopyTo(KwBuffer* target)
{
    if (!target || target == this)
        return;
    unsigned char* block = 0;
    if (size > 0) {
        block = (unsigned char*)malloc((size_t)size);
        if (!block) {
            target->Free();
            return;
        }
        memcpy(block, data, (size_t)size);
    }
    free(target->data);
    target->data = block;
    target->size = size;
    target->position = position;
    target->errorCode = errorCode;
    target->errorText = errorText;
}

} // namespace KwSDK
