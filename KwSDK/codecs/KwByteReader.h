// Fields of file headers read from bytes in memory, a bounded cursor over
// encoded bytes for the decoders that read their input whole, and a buffered
// view of a stream for the decoders that walk it in pieces.
#ifndef KWSDK_CODECS_KWBYTEREADER_H
#define KWSDK_CODECS_KWBYTEREADER_H

#include <stdint.h>
#include <cstring>

#include "foundation/KwStream.h"

namespace KwSDK {

inline uint16_t KwLittle16(const unsigned char* p)
{
    return (uint16_t)(p[0] | p[1] << 8);
}

inline uint32_t KwLittle32(const unsigned char* p)
{
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

inline uint32_t KwBig32(const unsigned char* p)
{
    return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

// Reads a block of bytes that it does not own. Every read is bounded by the
// block; running out is seen by the caller, never filled in.
class KwByteReader {
public:
    KwByteReader(const unsigned char* bytes, int count)
        : data(bytes), size(bytes && count > 0 ? count : 0), position(0)
    {
    }

    // The next byte (0 to 255), or -1 at the end.
    int GetByte() { return position < size ? data[position++] : -1; }
    // The next byte without taking it, or -1 at the end.
    int PeekByte() const { return position < size ? data[position] : -1; }

    // Copies n bytes; false (nothing taken) when fewer are left.
    bool Read(void* dst, int n)
    {
        if (n < 0 || n > size - position)
            return false;
        if (n > 0)
            std::memcpy(dst, data + position, (size_t)n);
        position += n;
        return true;
    }

    // Moves past n bytes; false (nothing taken) when fewer are left.
    bool Skip(int n)
    {
        if (n < 0 || n > size - position)
            return false;
        position += n;
        return true;
    }

    int Remaining() const { return size - position; }
    const unsigned char* Current() const { return data + position; }

protected:
    const unsigned char* data;
    int size;
    int position;
};

// The bytes of a stream from its position on, read a large block at a time
// and handed out in place: a decoder that walks many small records or blocks
// pays one stream read per block instead of one per piece. A piece larger
// than the block widens it; nothing is allocated beyond what the stream holds.
class KwStreamWindow {
public:
    // A view of the `length` bytes that `input` holds from its position. The
    // stream is not counted: the caller keeps it for the view's lifetime.
    KwStreamWindow(IKwIOStream* input, int length);
    ~KwStreamWindow();

    // The next n bytes in one piece, without taking them (Peek) or taken
    // (Take), n at least 1. Null when fewer are left, the stream gives fewer
    // than it held, or memory runs out. Valid until the next call.
    const unsigned char* Peek(int n)
    {
        return (n >= 1 && n <= end - start) || Load(n) ? block + start : nullptr;
    }
    const unsigned char* Take(int n)
    {
        const unsigned char* piece = Peek(n);
        if (piece)
            start += n;
        return piece;
    }
    // One byte taken, or -1 at the end: the step of formats made of many
    // tiny blocks.
    int TakeByte() { return start < end || Load(1) ? block[start++] : -1; }
    // Steps over n bytes (n at least 0) without handing them out; false when
    // fewer are left.
    bool Skip(int n)
    {
        if (n >= 0 && n <= end - start) {
            start += n;
            return true;
        }
        return n > 0 && Take(n) != nullptr;
    }
    // Bytes not yet taken.
    int Remaining() const { return unread + (end - start); }

private:
    KwStreamWindow(const KwStreamWindow&) = delete;
    KwStreamWindow& operator=(const KwStreamWindow&) = delete;

    // At least n bytes loaded from start on; false when that cannot be.
    bool Load(int n);

    IKwIOStream* input;
    unsigned char* block;
    int capacity;
    // The loaded bytes not yet taken are block[start, end).
    int start;
    int end;
    // Bytes of the stream not yet loaded.
    int unread;
};

} // namespace KwSDK

#endif
