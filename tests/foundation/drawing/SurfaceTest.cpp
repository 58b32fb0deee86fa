// The operations both surfaces share (the window's back buffer and an image's
// surface), run on each and read back pixel by pixel.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "WindowGraphicsSupport.h"
#include "foundation/IKwGraphics.h"
#include "foundation/KwFont.h"
#include "foundation/KwGeometry.h"

using namespace KwSDK;
using namespace drawing_test;

namespace {

const int W = 40;
const int H = 30;
const Rgb SENTINEL = {10, 200, 30};

class Surface {
public:
    virtual ~Surface() {}
    virtual IKwGraphics* Graphics() = 0;
    // Reads the surface back; At then answers from that copy.
    virtual void ReadBack() = 0;
    virtual Rgb At(int x, int y) = 0;
};

class WindowSurface : public Surface {
public:
    WindowSurface() : graphics(NewWindowGraphics(W, H)) {}
    ~WindowSurface() { graphics->Release(); }
    IKwGraphics* Graphics() override { return graphics; }
    void ReadBack() override
    {
        KwBuffer out;
        int w = 0, h = 0;
        ASSERT_EQ(1, graphics->Snapshot(&out, &w, &h));
        const uint8_t* p = static_cast<const uint8_t*>(out.GetData(0));
        bytes.assign(p, p + out.GetSize());
    }
    Rgb At(int x, int y) override { return PixelOf(bytes.data(), IMAGE_TYPE_BGR24, W, x, y); }

private:
    ComponentGraphics* graphics;
    std::vector<uint8_t> bytes;
};

class ImageSurface : public Surface {
public:
    explicit ImageSurface(int type) : type(type)
    {
        image = MakeImage(type, W, H, SolidPixels(type, W, H, {0, 0, 0}));
        graphics = image->GetGraphics();
    }
    ~ImageSurface()
    {
        graphics->Release();
        image->Release();
    }
    IKwGraphics* Graphics() override { return graphics; }
    void ReadBack() override { bytes = ImageBytes(image); }
    Rgb At(int x, int y) override { return PixelOf(bytes.data(), type, W, x, y); }

private:
    int type;
    KwImage* image;
    IKwGraphics* graphics;
    std::vector<uint8_t> bytes;
};

struct SurfaceKind {
    const char* name;
    std::function<Surface*()> make;
};

const SurfaceKind KINDS[] = {
    {"Window", [] { return static_cast<Surface*>(new WindowSurface); }},
    {"ImageRGB24", [] { return static_cast<Surface*>(new ImageSurface(IMAGE_TYPE_RGB24)); }},
    {"ImageBGR24", [] { return static_cast<Surface*>(new ImageSurface(IMAGE_TYPE_BGR24)); }},
    {"ImageBGRA32", [] { return static_cast<Surface*>(new ImageSurface(IMAGE_TYPE_BGRA32)); }},
    {"ImageARGB32", [] { return static_cast<Surface*>(new ImageSurface(IMAGE_TYPE_ARGB32)); }},
};

class SurfaceTest : public ::testing::TestWithParam<SurfaceKind> {
protected:
    void SetUp() override
    {
        surface.reset(GetParam().make());
        g = surface->Graphics();
        SetColour(g->GetBackgroundColor(), SENTINEL);
        g->Clear();
    }

    std::unique_ptr<Surface> surface;
    IKwGraphics* g = nullptr;
};

// One character per pixel of a 13 x 13 area; '.' is the untouched sentinel.
Rgb ColourOf(char c)
{
    switch (c) {
    case 'D': return {172, 168, 153};
    case 'd': return {113, 111, 100};
    case 'l': return {241, 239, 226};
    case 'W': return {255, 255, 255};
    case 'K': return {0, 0, 0};
    case 'g': return {123, 123, 123};
    case 'e': return {127, 127, 127};
    default: return SENTINEL;
    }
}

struct FrameCase {
    int style;
    const char* rows[13];
};

// Frames of (1, 1, 10, 10): they reach column and row 11.
const FrameCase FRAMES[] = {
    {FRAME_SUNKEN,
     {".............",
      ".DDDDDDDDDDW.",
      ".DddddddddlW.",
      ".Dd.......lW.",
      ".Dd.......lW.",
      ".Dd.......lW.",
      ".Dd.......lW.",
      ".Dd.......lW.",
      ".Dd.......lW.",
      ".Dd.......lW.",
      ".DlllllllllW.",
      "..WWWWWWWWWW.",
      "............."}},
    {FRAME_RAISED,
     {".............",
      ".WWWWWWWWWW..",
      ".W........gK.",
      ".W........gK.",
      ".W........gK.",
      ".W........gK.",
      ".W........gK.",
      ".W........gK.",
      ".W........gK.",
      ".W........gK.",
      ".WgggggggggK.",
      "..KKKKKKKKKK.",
      "............."}},
    {FRAME_ETCHED,
     {".............",
      ".eeeeeeeeeeW.",
      ".eWWWWWWW.eW.",
      ".eW.......eW.",
      ".eW.......eW.",
      ".eW.......eW.",
      ".eW.......eW.",
      ".eW.......eW.",
      ".eW.......eW.",
      ".eW.......eW.",
      ".eeeeeeeeeeW.",
      "..WWWWWWWWWW.",
      "............."}},
};

// Catches a frame line off by one, a wrong colour, or a wrong drawing order.
TEST_P(SurfaceTest, FramesPixelByPixel)
{
    for (size_t f = 0; f < sizeof FRAMES / sizeof FRAMES[0]; ++f) {
        g->Clear();
        g->Draw3DFrame(1, 1, 10, 10, FRAMES[f].style);
        surface->ReadBack();
        for (int y = 0; y < 13; ++y)
            for (int x = 0; x < 13; ++x) {
                const Rgb want = ColourOf(FRAMES[f].rows[y][x]);
                const Rgb got = surface->At(x, y);
                EXPECT_EQ(want, got) << "frame row " << f << " pixel (" << x << ", " << y
                                     << "): want " << Describe(want) << ", got " << Describe(got);
            }
    }
}

// Catches a frame that leaves its colours in the caller's foreground, or a
// style other than 1, 2 and 4 that draws.
TEST_P(SurfaceTest, FramesRestoreForegroundAndIgnoreOtherStyles)
{
    KwColor* fg = g->GetForegroundColor();
    fg->SetARGB(0x80123456);
    const int styles[] = {0, 3, 8, FRAME_SUNKEN, FRAME_RAISED, FRAME_ETCHED};
    for (int style : styles) {
        g->Clear();
        g->Draw3DFrame(0, 0, 10, 10, style);
        EXPECT_EQ(0x80123456u, fg->GetARGB()) << "style " << style;
        surface->ReadBack();
        const bool drawn = style == FRAME_SUNKEN || style == FRAME_RAISED || style == FRAME_ETCHED;
        EXPECT_EQ(drawn, surface->At(0, 0) != SENTINEL) << "style " << style;
    }
    fg->Release();
}

struct CoverageCase {
    const char* what;
    int op; // 0 DrawRect, 1 FillRect, 2 FillOval, 3 DrawRoundRect
    int x, y, w, h;
    int left, top, right, bottom; // the pixels touched, inclusive
};

// Fills cover x .. x + w - 1; outlines reach x + w.
const CoverageCase COVERAGE[] = {
    {"DrawRect (0, 0, 9, 9) outlines 10 x 10", 0, 0, 0, 9, 9, 0, 0, 9, 9},
    {"DrawRect (3, 2, 5, 4)", 0, 3, 2, 5, 4, 3, 2, 8, 6},
    {"FillRect (0, 0, 10, 10) covers 10 x 10", 1, 0, 0, 10, 10, 0, 0, 9, 9},
    {"FillRect (3, 2, 5, 4)", 1, 3, 2, 5, 4, 3, 2, 7, 5},
    {"FillOval (2, 2, 11, 7)", 2, 2, 2, 11, 7, 2, 2, 12, 8},
    {"DrawRoundRect (4, 3, 9, 9, 4, 4)", 3, 4, 3, 9, 9, 4, 3, 12, 11},
};

// Catches a fill that spills to x + w or an outline that stops at x + w - 1.
TEST_P(SurfaceTest, FillsAndOutlinesCoverage)
{
    for (size_t i = 0; i < sizeof COVERAGE / sizeof COVERAGE[0]; ++i) {
        const CoverageCase& c = COVERAGE[i];
        g->Clear();
        switch (c.op) {
        case 0: g->DrawRect(c.x, c.y, c.w, c.h); break;
        case 1: g->FillRect(c.x, c.y, c.w, c.h); break;
        case 2: g->FillOval(c.x, c.y, c.w, c.h); break;
        case 3: g->DrawRoundRect(c.x, c.y, c.w, c.h, 4, 4); break;
        }
        surface->ReadBack();
        int left = W, top = H, right = -1, bottom = -1;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (surface->At(x, y) != SENTINEL) {
                    left = std::min(left, x);
                    top = std::min(top, y);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        EXPECT_EQ(c.left, left) << "row " << i << ": " << c.what;
        EXPECT_EQ(c.top, top) << "row " << i << ": " << c.what;
        EXPECT_EQ(c.right, right) << "row " << i << ": " << c.what;
        EXPECT_EQ(c.bottom, bottom) << "row " << i << ": " << c.what;
    }
}

// Catches an interior in the pen colour or a border in the fill colour.
TEST_P(SurfaceTest, FillRectBorderIsForegroundInteriorIsFill)
{
    SetColour(g->GetForegroundColor(), {200, 0, 0});
    SetColour(g->GetFillColor(), {0, 0, 200});
    g->FillRect(2, 2, 6, 5);
    surface->ReadBack();
    EXPECT_EQ((Rgb{200, 0, 0}), surface->At(2, 2));
    EXPECT_EQ((Rgb{200, 0, 0}), surface->At(7, 6));
    EXPECT_EQ((Rgb{0, 0, 200}), surface->At(3, 3));
    EXPECT_EQ((Rgb{0, 0, 200}), surface->At(6, 5));
    EXPECT_EQ(SENTINEL, surface->At(8, 7));
}

// Catches a drawn end point, a line drawn at width 0, and a polyline that
// draws a segment too many or too few.
TEST_P(SurfaceTest, LinesLeaveOutTheirEndPoint)
{
    g->DrawLine(0, 0, 5, 0, 1);
    g->DrawLine(0, 2, 5, 2, 0);
    g->DrawLine(0, 3, 5, 3, -1);
    KwPoint three[] = {KwPoint(0, 5), KwPoint(6, 5), KwPoint(6, 9)};
    g->DrawPolyline(three, 3);
    KwPoint one[] = {KwPoint(20, 20)};
    g->DrawPolyline(one, 1);
    surface->ReadBack();
    const Rgb black = {0, 0, 0};
    for (int x = 0; x < 5; ++x)
        EXPECT_EQ(black, surface->At(x, 0)) << "x " << x;
    EXPECT_EQ(SENTINEL, surface->At(5, 0));
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(SENTINEL, surface->At(x, 2)) << "width 0, x " << x;
        EXPECT_EQ(SENTINEL, surface->At(x, 3)) << "width -1, x " << x;
    }
    for (int x = 0; x <= 6; ++x)
        EXPECT_EQ(black, surface->At(x, 5)) << "first segment, x " << x;
    for (int y = 5; y < 9; ++y)
        EXPECT_EQ(black, surface->At(6, y)) << "second segment, y " << y;
    EXPECT_EQ(SENTINEL, surface->At(6, 9));
    EXPECT_EQ(SENTINEL, surface->At(20, 20));
}

// Catches the colour's fourth byte reaching the platform as a colour-reference
// flag (0x01 and 0xFF select a palette index): opaque red must draw red.
TEST_P(SurfaceTest, ColourWithAlphaDrawsItsRgb)
{
    KwColor* fg = g->GetForegroundColor();
    fg->SetARGB(0xFFFF0000);
    g->DrawLine(0, 0, 4, 0, 1);
    fg->SetARGB(0x01008000);
    g->DrawLine(0, 1, 4, 1, 1);
    fg->Release();
    KwColor pixel;
    pixel.SetARGB(0xFF0000FF);
    g->SetPixel(0, 2, pixel);
    surface->ReadBack();
    EXPECT_EQ((Rgb{255, 0, 0}), surface->At(1, 0));
    EXPECT_EQ((Rgb{0, 128, 0}), surface->At(1, 1));
    EXPECT_EQ((Rgb{0, 0, 255}), surface->At(0, 2));
}

int CountPixels(Surface* s, int w, int h, const std::function<bool(Rgb)>& test)
{
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (test(s->At(x, y)))
                ++n;
    return n;
}

// Catches text in the wrong colour, an opaque box after SetTransparent (1),
// and a transparent-text setting that does not outlive the call.
TEST_P(SurfaceTest, TextColourAndTransparentFlag)
{
    SetColour(g->GetForegroundColor(), {255, 0, 0});
    KwFont* font = KwFont::Create("Tahoma", 12);
    ASSERT_NE(nullptr, font);
    g->SetFont(font);
    font->Release();
    auto white = [](Rgb c) { return c == Rgb{255, 255, 255}; };
    auto reddish = [](Rgb c) { return c.r > 128 && c.g < 100; };

    g->SetTransparent(0);
    g->DrawString("HH", 0, 0);
    surface->ReadBack();
    EXPECT_GT(CountPixels(surface.get(), 20, 14, white), 0) << "opaque text has a white box";
    EXPECT_GT(CountPixels(surface.get(), 20, 14, reddish), 0) << "text in the foreground colour";

    g->Clear();
    g->SetTransparent(1);
    g->DrawLine(30, 0, 31, 0, 1); // another call between: the flag stays
    g->DrawString("HH", 0, 0);
    g->DrawTextInRect("HH", KwRect(0, 15, 30, 14), 0x20);
    surface->ReadBack();
    EXPECT_EQ(0, CountPixels(surface.get(), 30, H, white)) << "transparent text has no box";
    EXPECT_GT(CountPixels(surface.get(), 20, 14, reddish), 0);
    EXPECT_GT(CountPixels(surface.get(), 30, H, [](Rgb c) { return c.r > 128 && c.g < 100; }), 0);
}

// Catches a text height that follows the KwFont instead of the surface's own
// font, and an extent that ignores the KwFont.
TEST_P(SurfaceTest, TextMeasurement)
{
    const int before = g->GetTextHeight();
    KwFont* big = KwFont::Create("Tahoma", 30);
    g->SetFont(big);
    EXPECT_EQ(before, g->GetTextHeight());
    const KwSize bigExtent = g->GetTextExtent("Hello");
    KwFont* small = KwFont::Create("Tahoma", 8);
    g->SetFont(small);
    const KwSize smallExtent = g->GetTextExtent("Hello");
    EXPECT_GT(before, 0);
    EXPECT_GT(bigExtent.GetWidth(), smallExtent.GetWidth());
    EXPECT_GT(bigExtent.GetHeight(), smallExtent.GetHeight());
    EXPECT_GT(smallExtent.GetWidth(), 0);
    big->Release();
    small->Release();
}

// Catches ClearRect covering one column or row too many, and a focus
// rectangle drawn once where twice was asked.
TEST_P(SurfaceTest, ClearRectAndFocusRect)
{
    SetColour(g->GetBackgroundColor(), {0, 0, 255});
    g->ClearRect(KwRect(2, 3, 4, 5));
    surface->ReadBack();
    EXPECT_EQ((Rgb{0, 0, 255}), surface->At(2, 3));
    EXPECT_EQ((Rgb{0, 0, 255}), surface->At(5, 7));
    EXPECT_EQ(SENTINEL, surface->At(6, 7));
    EXPECT_EQ(SENTINEL, surface->At(5, 8));

    SetColour(g->GetBackgroundColor(), SENTINEL);
    g->Clear();
    g->DrawFocusRect(10, 10, 12, 12, 2);
    surface->ReadBack();
    auto changedInRow = [&](int y, int from, int to) {
        int n = 0;
        for (int x = from; x <= to; ++x)
            n += surface->At(x, y) != SENTINEL;
        return n;
    };
    EXPECT_GT(changedInRow(10, 10, 21), 0) << "outer rectangle";
    EXPECT_GT(changedInRow(11, 11, 20), 0) << "inner rectangle";
    EXPECT_EQ(0, changedInRow(12, 12, 19)) << "nothing further inside";
}

// Catches the disabled-text call drawing nothing.
TEST_P(SurfaceTest, DisabledTextDraws)
{
    g->DrawDisabledText("&Next", 0, 0);
    surface->ReadBack();
    EXPECT_GT(CountPixels(surface.get(), W, 20, [](Rgb c) { return c != SENTINEL; }), 0);
}

// Catches the fill-rule flag read the wrong way round: the middle of a
// pentagram is inside under the winding rule and outside under even-odd.
TEST_P(SurfaceTest, PolygonFillRule)
{
    SetColour(g->GetFillColor(), {0, 0, 200});
    KwPoint star[] = {KwPoint(15, 1), KwPoint(24, 28), KwPoint(1, 11), KwPoint(29, 11), KwPoint(6, 28)};
    g->FillPolygon(star, 5, 1);
    surface->ReadBack();
    EXPECT_EQ(SENTINEL, surface->At(15, 15)) << "alternate: the middle stays out";
    EXPECT_EQ((Rgb{0, 0, 200}), surface->At(15, 6)) << "alternate: a point of the star";
    g->Clear();
    g->FillPolygon(star, 5, 0);
    surface->ReadBack();
    EXPECT_EQ((Rgb{0, 0, 200}), surface->At(15, 15)) << "winding: the middle is filled";
    g->Clear();
    g->FillPolygon(star, 0, 0);
    g->FillPolygon(nullptr, 5, 0);
    surface->ReadBack();
    EXPECT_EQ(SENTINEL, surface->At(15, 6)) << "no points: nothing drawn";
}

// Catches a curve operation that draws nothing or reports failure: arc, oval,
// pie and Bezier each reach their box.
TEST_P(SurfaceTest, CurvesDraw)
{
    SetColour(g->GetFillColor(), {0, 0, 200});
    EXPECT_EQ(1, g->DrawArc(0, 0, 10, 10, 10, 5, 0, 5)) << "upper half, counter-clockwise";
    g->DrawOval(12, 0, 10, 10);
    g->FillPie(24, 0, 12, 12, 36, 6, 30, 0);
    KwPoint bezier[] = {KwPoint(0, 20), KwPoint(5, 12), KwPoint(10, 28), KwPoint(15, 20)};
    EXPECT_NE(0, g->DrawBezier(bezier, 4));
    surface->ReadBack();
    EXPECT_EQ((Rgb{0, 0, 0}), surface->At(5, 0)) << "arc top";
    EXPECT_EQ(SENTINEL, surface->At(5, 9)) << "arc leaves the lower half";
    EXPECT_EQ((Rgb{0, 0, 0}), surface->At(17, 0)) << "oval top";
    EXPECT_EQ((Rgb{0, 0, 0}), surface->At(17, 9)) << "oval bottom";
    EXPECT_EQ((Rgb{0, 0, 200}), surface->At(32, 4)) << "pie wedge filled";
    EXPECT_EQ(SENTINEL, surface->At(27, 9)) << "outside the wedge";
    EXPECT_EQ((Rgb{0, 0, 0}), surface->At(0, 20)) << "Bezier start";
}

INSTANTIATE_TEST_SUITE_P(Both, SurfaceTest, ::testing::ValuesIn(KINDS),
                         [](const ::testing::TestParamInfo<SurfaceKind>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
