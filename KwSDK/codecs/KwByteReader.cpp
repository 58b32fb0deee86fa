#include "codecs/KwByteReader.h"

#include <new>

namespace KwSDK {

namespace {

// Large enough that a stream read costs little per record, small beside any
// picture.
const int WINDOW_BLOCK_BYTES = 64 * 1024;

} // namespace

KwStreamWindow::KwStreamWindow(IKwIOStream* source, int length)
    : input(source), block(nullptr), capacity(0), start(0), end(0),
      unread(source && length > 0 ? length : 0)
{
}

KwStreamWindow::~KwStreamWindow()
{
    delete[] block;
}

bool KwStreamWindow::Load(int n)
{
    if (n < 1 || n > Remaining())
        return false;
    const int loaded = end - start;
    if (n <= loaded)
        return true;
    if (n > capacity) {
        // Never wider than what is left to hand out.
        int wanted = capacity > 0 && n < 2 * capacity ? 2 * capacity : n;
        if (wanted < WINDOW_BLOCK_BYTES)
            wanted = WINDOW_BLOCK_BYTES;
        if (wanted > Remaining())
            wanted = Remaining();
        unsigned char* wider = new (std::nothrow) unsigned char[wanted];
        if (!wider)
            return false;
        if (loaded > 0)
            std::memcpy(wider, block + start, (size_t)loaded);
        delete[] block;
        block = wider;
        capacity = wanted;
    } else if (start > 0) {
        std::memmove(block, block + start, (size_t)loaded);
    }
    start = 0;
    end = loaded;
    const int want = capacity - end < unread ? capacity - end : unread;
    const int got = input->Read(block + end, want);
    if (got > 0)
        end += got;
    // A stream that gives fewer bytes than it held has nothing more to give.
    unread = got == want ? unread - want : 0;
    return n <= end - start;
}

} // namespace KwSDK
