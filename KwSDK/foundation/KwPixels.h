// Row converters between pixel layouts, and compositing one image over
// another (or over the checkerboard that marks transparency).
#ifndef KWSDK_FOUNDATION_KWPIXELS_H
#define KWSDK_FOUNDATION_KWPIXELS_H

#include "foundation/KwImage.h"

namespace KwSDK {

// Each converts count pixels from src to dst (which must not overlap) and
// returns 1; a count of 0 or less converts nothing. 16-bit words are read
// least significant byte first; 5- and 6-bit channels are shifted up, their
// low bits left 0 (31 becomes 248).
int ConvertRGB555ToBGR24(void* dst, const void* src, int count);
int ConvertRGB555ToBGRA32(void* dst, const void* src, int count);
int ConvertRGB565ToBGR24(void* dst, const void* src, int count);
int ConvertRGB565ToBGRA32(void* dst, const void* src, int count);
// R, G, B <-> B, G, R
int SwapRGB24(void* dst, const void* src, int count);
// A, R, G, B <-> B, G, R, A
int ConvertARGBToBGRA(void* dst, const void* src, int count);
// Three bytes as they are, then 255.
int Expand24To32(void* dst, const void* src, int count);

// A new image (one reference for the caller): a copy of base, or without a
// base a width x height RGB checkerboard of white and grey 8-pixel squares,
// with image laid over it at (x, y) and image's delay. Opaque sources are
// copied, sources with alpha blended; the destination's alpha is kept. Types
// 1003, 1004, 1005 and 1007 only. Null for a null image, an unsupported type,
// missing pixels or pixel buffers shorter than their image's size.
KwImage* CompositeImage(int width, int height, KwImage* base, KwImage* image, int x, int y);

} // namespace KwSDK

#endif
