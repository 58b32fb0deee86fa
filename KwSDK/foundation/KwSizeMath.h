// Overflow-checked sizes for anything derived from outside input (file
// headers, record fields, caller-supplied dimensions). Every product is taken
// in 64 bits and refused rather than wrapped; image sizes are also capped so a
// forged header cannot ask for gigabytes before a single pixel is read.
#ifndef KWSDK_FOUNDATION_KWSIZEMATH_H
#define KWSDK_FOUNDATION_KWSIZEMATH_H

#include <stdint.h>

namespace KwSDK {

// Largest pixel block the library allocates for one image (or one plane,
// strip or scratch row set derived from file fields): 512 MiB.
const uint64_t KW_MAX_IMAGE_BYTES = 512ull * 1024 * 1024;

// a * b; false (out untouched) when the product does not fit in 64 bits.
bool KwSafeMul(uint64_t a, uint64_t b, uint64_t* out);

// a + b; false (out untouched) when the sum does not fit in 64 bits.
bool KwSafeAdd(uint64_t a, uint64_t b, uint64_t* out);

// width * height * bytesPerPixel for a pixel block. False when a dimension is
// negative or zero, bytesPerPixel is negative, or the result exceeds
// KW_MAX_IMAGE_BYTES; the result then always fits an int32 buffer size.
bool KwImageBytes(int64_t width, int64_t height, int64_t bytesPerPixel, int32_t* out);

// Bytes of one row of `pixels` samples of `bitsPerPixel` bits, rounded up to a
// multiple of `alignBytes` (1 for packed rows, 4 for bitmap rows, 2 for some
// planar formats). False on a negative count, a zero or negative bit count or
// alignment, or a row above KW_MAX_IMAGE_BYTES.
bool KwRowBytes(int64_t pixels, int64_t bitsPerPixel, int64_t alignBytes, int32_t* out);

// Whether [offset, offset + length) lies inside a block of `size` bytes, with
// no wrap-around; negative values are outside.
bool KwRangeInside(int64_t offset, int64_t length, int64_t size);

} // namespace KwSDK

#endif
