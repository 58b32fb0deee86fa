// Font descriptions: heights from point sizes at the display's density, the
// sign of stored heights, and equality.
#include <gtest/gtest.h>

#include <windows.h>

#include "foundation/KwFont.h"

using namespace KwSDK;

namespace {

int DisplayDpi()
{
    HWND desktop = GetDesktopWindow();
    HDC dc = GetWindowDC(desktop);
    int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(desktop, dc);
    return dpi;
}

// points x dpi / 72, to the nearest pixel, halves away from zero.
int ExpectedPixels(int points, int dpi)
{
    long long n = static_cast<long long>(points) * dpi;
    long long q = (2 * (n < 0 ? -n : n) + 72) / 144;
    return static_cast<int>(n < 0 ? -q : q);
}

struct DpiCase {
    int points, dpi, height;
};

// Catches truncation instead of rounding (11 pt at 96 dpi is 14.67 px) and a
// missing sign.
const DpiCase kDpiCases[] = {
    {9, 96, -12}, {10, 96, -13}, {11, 96, -15}, {12, 96, -16},
    {9, 120, -15}, {12, 120, -20}, {3, 96, -4}, {0, 96, 0}, {-9, 96, 12},
};

TEST(FontTest, PointsToHeightRoundsToNearest)
{
    for (size_t i = 0; i < sizeof kDpiCases / sizeof kDpiCases[0]; ++i) {
        const DpiCase& c = kDpiCases[i];
        EXPECT_EQ(KwPointsToHeight(c.points, c.dpi), c.height) << "row " << i;
    }
}

TEST(FontTest, NewFontHasNoStateButPointSizeNine)
{
    KwFont font;
    EXPECT_EQ(font.GetFaceName().length, 0);
    EXPECT_EQ(font.GetHeight(), 0);
    EXPECT_EQ(font.GetWidth(), 0);
    EXPECT_EQ(font.GetWeight(), 0);
    EXPECT_EQ(font.GetItalic() | font.GetUnderline() | font.GetStrikeOut(), 0);
    EXPECT_EQ(font.GetPointSize(), 9);
    EXPECT_STREQ(font.GetTypePath(), "KwObject.KwFont");
}

// The factories must measure the real display: a hard-coded 96 would draw
// text too small at 120 dpi. They store the height, not the point size.
TEST(FontTest, FactoriesUseTheDisplayDensity)
{
    const int dpi = DisplayDpi();
    ASSERT_GT(dpi, 0);
    const int sizes[] = {8, 9, 10, 11, 12, 14, 20, 36};
    for (size_t i = 0; i < sizeof sizes / sizeof sizes[0]; ++i) {
        KwFont* font = KwFont::Create(KwString("Tahoma"), sizes[i]);
        ASSERT_NE(font, nullptr) << "size " << sizes[i];
        EXPECT_EQ(font->GetHeight(), ExpectedPixels(sizes[i], dpi)) << "size " << sizes[i];
        EXPECT_EQ(font->GetWeight(), 400);
        EXPECT_EQ(font->GetPointSize(), 9) << "size " << sizes[i];
        EXPECT_EQ(font->Release(), 0) << "the caller's reference must be the only one";
    }
    if (dpi == 96) {
        KwFont* font = KwFont::Create(KwString("Any"), 12);
        ASSERT_NE(font, nullptr);
        EXPECT_EQ(font->GetHeight(), 16);
        font->Release();
    }
}

TEST(FontTest, SetPointSizeStoresBoth)
{
    const int dpi = DisplayDpi();
    KwFont font;
    font.SetPointSize(10);
    EXPECT_EQ(font.GetHeight(), ExpectedPixels(10, dpi));
    EXPECT_EQ(font.GetPointSize(), 10);
}

// The default font must exist on a plain desktop: every window and graphics
// object starts with one.
TEST(FontTest, DefaultFontIsTheDesktopFaceAtTwelvePoints)
{
    KwFont* font = KwFont::CreateDefault();
    ASSERT_NE(font, nullptr);
    EXPECT_GT(font->GetFaceName().length, 0);
    EXPECT_EQ(font->GetHeight(), ExpectedPixels(12, DisplayDpi()));
    EXPECT_EQ(font->GetWeight(), 400);
    font->Release();
}

struct EqualsCase {
    const char* face;
    int height, width, weight, italic, underline, strikeOut, pointSize;
    int equal;
};

// Compared with the font ("Arial", -16, 0, 400, 0, 0, 0, point size 9).
const EqualsCase kEquals[] = {
    {"Arial", -16, 0, 400, 0, 0, 0, 9, 1},
    {"Arial", 16, 0, 400, 0, 0, 0, 9, 1},  // sign of the height does not count
    {"Arial", -16, 0, 400, 0, 0, 0, 14, 1}, // nor the point size
    {"arial", -16, 0, 400, 0, 0, 0, 9, 0},  // the face is case-sensitive
    {"Arial ", -16, 0, 400, 0, 0, 0, 9, 0},
    {"Arial", -17, 0, 400, 0, 0, 0, 9, 0},
    {"Arial", -16, -1, 400, 0, 0, 0, 9, 0},
    {"Arial", -16, 0, 700, 0, 0, 0, 9, 0},
    {"Arial", -16, 0, 400, 2, 0, 0, 9, 0},
    {"Arial", -16, 0, 400, 0, 1, 0, 9, 0},
    {"Arial", -16, 0, 400, 0, 0, 1, 9, 0},
};

TEST(FontTest, EqualsComparesTheDescription)
{
    KwFont reference;
    reference.SetFaceName(KwString("Arial"));
    reference.SetHeight(-16);
    reference.SetWeight(400);
    for (size_t i = 0; i < sizeof kEquals / sizeof kEquals[0]; ++i) {
        const EqualsCase& c = kEquals[i];
        KwFont other;
        other.SetFaceName(KwString(c.face));
        other.SetHeight(c.height);
        other.SetWidth(c.width);
        other.SetWeight(c.weight);
        other.SetItalic(c.italic);
        other.SetUnderline(c.underline);
        other.SetStrikeOut(c.strikeOut);
        if (c.pointSize != 9)
            other.SetPointSize(c.pointSize);
        other.SetHeight(c.height);
        EXPECT_EQ(reference.Equals(&other), c.equal) << "row " << i;
        EXPECT_EQ(other.Equals(&reference), c.equal) << "row " << i;
    }
    EXPECT_EQ(reference.Equals(nullptr), 0);
}

// One object, many holders: a weight raised through one is seen by all.
TEST(FontTest, SharedFontShowsChangesToEveryHolder)
{
    KwFont* font = KwFont::Create(KwString("Tahoma"), 9);
    ASSERT_NE(font, nullptr);
    KwFont* holder = font;
    holder->AddRef();
    font->SetWeight(700);
    EXPECT_EQ(holder->GetWeight(), 700);
    EXPECT_EQ(holder->Release(), 1);
    EXPECT_EQ(font->Release(), 0);
}

} // namespace
