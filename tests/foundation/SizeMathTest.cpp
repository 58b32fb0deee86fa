// The overflow-checked size helper every decoder sizes its buffers with.
#include <gtest/gtest.h>

#include "foundation/KwSizeMath.h"

using namespace KwSDK;

namespace {

TEST(SizeMathTest, MulAndAddRefuseWrapping)
{
    uint64_t out = 7;
    // Zero times the maximum is a valid product, so an overflow guard that divides by the first
    // factor must deal with zero first.
    EXPECT_TRUE(KwSafeMul(0, UINT64_MAX, &out));
    EXPECT_EQ(out, 0u);
    EXPECT_TRUE(KwSafeMul(0xFFFFFFFFull, 0xFFFFFFFFull, &out));
    EXPECT_EQ(out, 0xFFFFFFFE00000001ull);
    // The true product below is 2^64, which wraps to 0. Starting from 7 shows whether a refused
    // call stored that wrapped value.
    out = 7;
    EXPECT_FALSE(KwSafeMul(0x100000000ull, 0x100000000ull, &out));
    EXPECT_EQ(out, 7u) << "a refused product leaves out alone";
    // This sum lands exactly on UINT64_MAX and must pass; one more would wrap to 0.
    EXPECT_TRUE(KwSafeAdd(UINT64_MAX - 1, 1, &out));
    EXPECT_FALSE(KwSafeAdd(UINT64_MAX, 1, &out));
}

struct ImageBytesCase {
    int64_t w, h, bpp;
    bool ok;
    int32_t bytes;
};

// Forged headers: dimensions whose 32-bit product wraps to something small,
// negative fields, and the cap.
const ImageBytesCase kImageBytes[] = {
    {1920, 1080, 4, true, 1920 * 1080 * 4},
    {1, 1, 0, true, 0},
    {0, 10, 3, false, 0},
    {10, -1, 3, false, 0},
    {10, 10, -3, false, 0},
    {0x10000, 0x10000, 4, false, 0},   // 2^34: wraps to 0 in 32 bits
    {0x40000001, 4, 1, false, 0},      // 2^32 + 4
    {16384, 8192, 4, true, 512 * 1024 * 1024},
    {16384, 8192, 4 + 1, false, 0},    // just past the cap
    {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, false, 0},
};

TEST(SizeMathTest, ImageBytes)
{
    for (size_t i = 0; i < sizeof kImageBytes / sizeof kImageBytes[0]; ++i) {
        const ImageBytesCase& c = kImageBytes[i];
        // No row expects -7, so finding it afterwards proves that a refused size wrote nothing.
        int32_t out = -7;
        EXPECT_EQ(KwImageBytes(c.w, c.h, c.bpp, &out), c.ok) << "row " << i;
        EXPECT_EQ(out, c.ok ? c.bytes : -7) << "row " << i;
    }
}

struct RowCase {
    int64_t pixels, bits, align;
    bool ok;
    int32_t bytes;
};

// Bits round up to whole bytes, then up to a multiple of align: 33 pixels of 1 bit take 5 bytes,
// padded to 8. Zero pixels give a valid empty row, but zero bits or zero align is refused.
const RowCase kRows[] = {
    {1, 1, 4, true, 4},   {33, 1, 4, true, 8},  {3, 24, 4, true, 12}, {5, 24, 4, true, 16},
    {5, 24, 1, true, 15}, {7, 4, 1, true, 4},   {0, 8, 4, true, 0},   {-1, 8, 4, false, 0},
    {4, 0, 4, false, 0},  {4, 8, 0, false, 0},  {0x7FFFFFFF, 32, 4, false, 0},
};

TEST(SizeMathTest, RowBytes)
{
    for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; ++i) {
        const RowCase& c = kRows[i];
        int32_t out = -7;
        EXPECT_EQ(KwRowBytes(c.pixels, c.bits, c.align, &out), c.ok) << "row " << i;
        // Unlike the image size test, this one leaves the output after a refusal unchecked.
        if (c.ok) {
            EXPECT_EQ(out, c.bytes) << "row " << i;
        }
    }
}

// An empty range may start exactly at the end, 10 of 10, but not beyond it. In the last case a
// wrapped 64-bit sum would be -2 and pass a plain comparison with 10.
TEST(SizeMathTest, RangeInside)
{
    EXPECT_TRUE(KwRangeInside(0, 10, 10));
    EXPECT_TRUE(KwRangeInside(10, 0, 10));
    EXPECT_FALSE(KwRangeInside(11, 0, 10));
    EXPECT_FALSE(KwRangeInside(5, 6, 10));
    EXPECT_FALSE(KwRangeInside(-1, 2, 10));
    EXPECT_FALSE(KwRangeInside(2, -1, 10));
    EXPECT_FALSE(KwRangeInside(INT64_MAX, INT64_MAX, 10)) << "offset + length wraps";
}

} // namespace
