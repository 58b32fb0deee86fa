// Fields of file headers read from bytes in memory, and a bounded cursor
// over encoded bytes for the decoders that read their input whole.
#ifndef KWSDK_CODECS_KWBYTEREADER_H
#define KWSDK_CODECS_KWBYTEREADER_H

#include <stdint.h>
#include <cstring>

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

} // namespace KwSDK

#endif
