/*
 * Computes sizes in uint64_t, rejecting negative input before the casts and storing to out only
 * after the last check, so a refusal leaves the caller's value untouched.
 */
#include "foundation/KwSizeMath.h"

namespace KwSDK {

bool KwSafeMul(uint64_t a, uint64_t b, uint64_t* out)
{
    if (a != 0 && b > UINT64_MAX / a)
        return false;
    *out = a * b;
    return true;
}

bool KwSafeAdd(uint64_t a, uint64_t b, uint64_t* out)
{
    if (b > UINT64_MAX - a)
        return false;
    *out = a + b;
    return true;
}

bool KwImageBytes(int64_t width, int64_t height, int64_t bytesPerPixel, int32_t* out)
{
    if (width <= 0 || height <= 0 || bytesPerPixel < 0)
        return false;
    uint64_t n;
    if (!KwSafeMul(static_cast<uint64_t>(width), static_cast<uint64_t>(height), &n) ||
        !KwSafeMul(n, static_cast<uint64_t>(bytesPerPixel), &n) || n > KW_MAX_IMAGE_BYTES)
        return false;
    *out = static_cast<int32_t>(n);
    return true;
}

bool KwRowBytes(int64_t pixels, int64_t bitsPerPixel, int64_t alignBytes, int32_t* out)
{
    if (pixels < 0 || bitsPerPixel <= 0 || alignBytes <= 0)
        return false;
    uint64_t bits;
    if (!KwSafeMul(static_cast<uint64_t>(pixels), static_cast<uint64_t>(bitsPerPixel), &bits))
        return false;
    // Rounding up by adding 0 or 1 avoids the wrap that bits + 7 could cause. Nine 1-bit pixels
    // make 1 + 1 = 2 bytes; with alignBytes 4, rem is 2 and the row becomes 4.
    uint64_t bytes = bits / 8 + (bits % 8 != 0);
    uint64_t align = static_cast<uint64_t>(alignBytes);
    uint64_t rem = bytes % align;
    if (rem != 0 && !KwSafeAdd(bytes, align - rem, &bytes))
        return false;
    if (bytes > KW_MAX_IMAGE_BYTES)
        return false;
    *out = static_cast<int32_t>(bytes);
    return true;
}

bool KwRangeInside(int64_t offset, int64_t length, int64_t size)
{
    // Testing offset against size first keeps size - offset from going negative, and offset +
    // length is not formed at all.
    if (offset < 0 || length < 0 || size < 0 || offset > size)
        return false;
    return length <= size - offset;
}

} // namespace KwSDK
