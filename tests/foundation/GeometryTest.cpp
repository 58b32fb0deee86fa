// Value types: colour packings, rectangle geometry, and the counting of
// objects handed in and out.
#include <gtest/gtest.h>

#include <string.h>

#include "foundation/KwGeometry.h"

using namespace KwSDK;

namespace {

struct PackingCase {
    int r, g, b;       // constructor arguments
    uint32_t argb;     // GetARGB
    uint32_t colorRef; // GetColorRef
    uint16_t rgb565;
    uint16_t rgb555;
};

// Catches swapped channels, a wrong mask or shift in one packing, and
// constructor arguments that are not cut to their low byte.
const PackingCase kPackings[] = {
    {0x12, 0x34, 0x56, 0x00123456, 0x00563412, 0x11AA, 0x08CA},
    {0, 0, 0, 0, 0, 0, 0},
    {255, 255, 255, 0x00FFFFFF, 0x00FFFFFF, 0xFFFF, 0x7FFF},
    {300, -1, 0, 0x002CFF00, 0x0000FF2C, 0x2FE0, 0x17E0},
    {7, 3, 7, 0x00070307, 0x00070307, 0x0000, 0x0000},
    {0xF8, 0, 0, 0x00F80000, 0x000000F8, 0xF800, 0x7C00},
    {0, 0xFC, 0, 0x0000FC00, 0x0000FC00, 0x07E0, 0x03E0},
    {0, 0, 0xF8, 0x000000F8, 0x00F80000, 0x001F, 0x001F},
};

TEST(ColorTest, PackingsOfConstructedColours)
{
    for (size_t i = 0; i < sizeof kPackings / sizeof kPackings[0]; ++i) {
        const PackingCase& c = kPackings[i];
        KwColor colour(c.r, c.g, c.b);
        EXPECT_EQ(colour.GetAlpha(), 0) << "row " << i;
        EXPECT_EQ(colour.GetARGB(), c.argb) << "row " << i;
        EXPECT_EQ(colour.GetColorRef(), c.colorRef) << "row " << i;
        EXPECT_EQ(colour.GetRGB565(), c.rgb565) << "row " << i;
        EXPECT_EQ(colour.GetRGB555(), c.rgb555) << "row " << i;
    }
}

// The four bytes, read as one little-endian word, must be the COLORREF
// packing: the drawing code hands them to the platform that way.
TEST(ColorTest, MemoryLayoutIsTheColorRefWord)
{
    KwColor colour(0x11, 0x22, 0x33);
    colour.SetAlpha(0x44);
    uint8_t bytes[4] = {colour.red, colour.green, colour.blue, colour.alpha};
    uint32_t word;
    memcpy(&word, bytes, 4);
    EXPECT_EQ(word, colour.GetColorRef());
    EXPECT_EQ(colour.GetColorRef(), 0x44332211u);
}

struct UnpackCase {
    int which; // 0 ARGB, 1 COLORREF, 2 565, 3 555
    uint32_t value;
    int r, g, b, a; // a == -1: alpha must keep its previous value
};

// The 16-bit setters must leave the low bits 0 (no replication), ignore bit
// 15 of a 555 word and keep alpha; the 32-bit ones must take alpha.
const UnpackCase kUnpacks[] = {
    {0, 0x80FF0000, 255, 0, 0, 128},
    {1, 0x800000FF, 255, 0, 0, 128},
    {1, 0x00563412, 0x12, 0x34, 0x56, 0},
    {2, 0xFFFF, 248, 252, 248, -1},
    {2, 0x11AA, 0x10, 0x34, 0x50, -1},
    {3, 0x7FFF, 248, 248, 248, -1},
    {3, 0xFFFF, 248, 248, 248, -1},
    {3, 0x8000, 0, 0, 0, -1},
    {2, 0x1FFFF, 248, 252, 248, -1},
};

TEST(ColorTest, SettersUnpackEachPacking)
{
    for (size_t i = 0; i < sizeof kUnpacks / sizeof kUnpacks[0]; ++i) {
        const UnpackCase& c = kUnpacks[i];
        KwColor colour(1, 2, 3);
        colour.SetAlpha(77);
        switch (c.which) {
        case 0: colour.SetARGB(c.value); break;
        case 1: colour.SetColorRef(c.value); break;
        case 2: colour.SetRGB565(static_cast<int>(c.value)); break;
        default: colour.SetRGB555(static_cast<int>(c.value)); break;
        }
        EXPECT_EQ(colour.GetRed(), c.r) << "row " << i;
        EXPECT_EQ(colour.GetGreen(), c.g) << "row " << i;
        EXPECT_EQ(colour.GetBlue(), c.b) << "row " << i;
        EXPECT_EQ(colour.GetAlpha(), c.a < 0 ? 77 : c.a) << "row " << i;
    }
}

// A copy takes all four bytes, alpha included, and builds its own path.
TEST(ColorTest, CopiesCarryAlphaAndTheirOwnTypePath)
{
    KwColor colour(10, 20, 30);
    colour.SetAlpha(40);
    KwColor copy(colour);
    KwColor assigned;
    assigned = colour;
    EXPECT_EQ(copy.GetARGB(), 0x280A141Eu);
    EXPECT_EQ(assigned.GetARGB(), 0x280A141Eu);
    EXPECT_STREQ(copy.GetTypePath(), "KwObject.KwColor");
    EXPECT_STREQ(KwRect().GetTypePath(), "KwObject.KwRect");
    EXPECT_STREQ(KwSize().GetTypePath(), "KwObject.KwSize");
    EXPECT_STREQ(KwPoint().GetTypePath(), "KwObject.KwPoint");
}

TEST(RectTest, OriginAndExtentGiveTheCorners)
{
    KwRect empty;
    EXPECT_EQ(empty.GetX() | empty.GetY() | empty.GetWidth() | empty.GetHeight(), 0);
    KwRect r(10, 20, 30, 40);
    EXPECT_EQ(r.GetX() + r.GetWidth(), 40);
    EXPECT_EQ(r.GetY() + r.GetHeight(), 60);
    KwPoint p(10, 10);
    p.Offset(-5, 3);
    EXPECT_EQ(p.GetX(), 5);
    EXPECT_EQ(p.GetY(), 13);
}

// Records its own destruction, to prove whether an operation deleted it.
class WatchedPoint : public KwPoint {
public:
    WatchedPoint(int x, int y, bool* deleted) : KwPoint(x, y), flag(deleted) {}
    ~WatchedPoint() override { *flag = true; }
    bool* flag;
};

class WatchedSize : public KwSize {
public:
    WatchedSize(int w, int h, bool* deleted) : KwSize(w, h), flag(deleted) {}
    ~WatchedSize() override { *flag = true; }
    bool* flag;
};

// Counting a borrowed argument up and down deletes a heap object nobody had
// counted yet (its count goes 0, 1, 0) and leaves the caller a dangling
// pointer.
TEST(RectTest, SetLocationAndSetSizeDoNotDeleteUncountedArguments)
{
    bool pointDeleted = false, sizeDeleted = false;
    WatchedPoint* point = new WatchedPoint(3, 4, &pointDeleted);
    WatchedSize* size = new WatchedSize(5, 6, &sizeDeleted);
    KwRect r;
    r.SetLocation(point);
    r.SetSize(size);
    EXPECT_FALSE(pointDeleted);
    EXPECT_FALSE(sizeDeleted);
    EXPECT_EQ(r.GetX(), 3);
    EXPECT_EQ(r.GetY(), 4);
    EXPECT_EQ(r.GetWidth(), 5);
    EXPECT_EQ(r.GetHeight(), 6);
    // Counted arguments keep their count.
    point->AddRef();
    r.SetLocation(point);
    EXPECT_FALSE(pointDeleted);
    EXPECT_EQ(point->Release(), 0);
    EXPECT_TRUE(pointDeleted);
    delete size;
    // Stack objects are fine too.
    KwPoint stackPoint(-1, -2);
    r.SetLocation(&stackPoint);
    EXPECT_EQ(r.GetX(), -1);
    r.SetLocation(static_cast<KwPoint*>(nullptr));
    EXPECT_EQ(r.GetX(), -1);
}

// Getters hand out new objects with exactly one reference: the caller's
// single Release must free them (a count of 2 would leak, 0 would leave
// them unowned).
TEST(RectTest, GetLocationAndGetSizeReturnOneReference)
{
    KwRect r(7, 8, 9, 10);
    KwPoint* p = r.GetLocation();
    KwSize* s = r.GetSize();
    ASSERT_NE(p, nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(p->GetX(), 7);
    EXPECT_EQ(p->GetY(), 8);
    EXPECT_EQ(s->GetWidth(), 9);
    EXPECT_EQ(s->GetHeight(), 10);
    EXPECT_EQ(p->AddRef(), 2);
    EXPECT_EQ(p->Release(), 1);
    EXPECT_EQ(p->Release(), 0);
    EXPECT_EQ(s->Release(), 0);
}

// Point arrays go to the drawing code as arrays: every element must be built
// and destroyed.
TEST(PointTest, ArraysAreBuiltAndDestroyedWhole)
{
    KwPoint* points = new KwPoint[5];
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(points[i].GetX(), 0) << "element " << i;
        EXPECT_STREQ(points[i].GetTypePath(), "KwObject.KwPoint") << "element " << i;
        points[i].Set(i, -i);
    }
    EXPECT_EQ(points[4].GetY(), -4);
    delete[] points;
}

} // namespace
