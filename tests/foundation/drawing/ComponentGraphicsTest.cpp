// The window's back buffer: images drawn top row first in every accepted
// pixel type, source clipping, the snapshot, and the copy to the window.
#include <gtest/gtest.h>

#include <memory>

#include "WindowGraphicsSupport.h"
#include "foundation/KwFont.h"
#include "foundation/KwGeometry.h"

using namespace KwSDK;
using namespace drawing_test;

namespace {

const Rgb RED = {255, 0, 0}, GREEN = {0, 255, 0}, BLUE = {0, 0, 255}, WHITE = {255, 255, 255};

class BackBuffer : public ::testing::Test {
protected:
    void SetUp() override
    {
        window = SharedWindow();
        g = NewWindowGraphics(64, 48);
        KwColor* bg = g->GetBackgroundColor();
        bg->SetARGB(0x000A0B0C);
        bg->Release();
        g->Clear();
    }
    void TearDown() override { g->Release(); }

    // The back buffer as B, G, R rows.
    void Read()
    {
        KwBuffer out;
        int w = 0, h = 0;
        ASSERT_EQ(1, g->Snapshot(&out, &w, &h));
        ASSERT_EQ(64, w);
        ASSERT_EQ(48, h);
        const uint8_t* p = static_cast<const uint8_t*>(out.GetData(0));
        bytes.assign(p, p + out.GetSize());
    }
    Rgb At(int x, int y) { return PixelOf(bytes.data(), IMAGE_TYPE_BGR24, 64, x, y); }

    HWND window = nullptr;
    ComponentGraphics* g = nullptr;
    std::vector<uint8_t> bytes;
};

// Catches a wrong row size or channel order for one of the four accepted
// pixel types, or rows drawn bottom row first.
TEST_F(BackBuffer, ImagesOfEachTypeTopRowFirst)
{
    const int types[] = {IMAGE_TYPE_RGB24, IMAGE_TYPE_BGR24, IMAGE_TYPE_ARGB32, IMAGE_TYPE_BGRA32};
    for (int type : types) {
        // 3 x 2: red, green, blue over white, blue, green; odd width, so rows pad.
        std::vector<uint8_t> px;
        const Rgb colours[6] = {RED, GREEN, BLUE, WHITE, BLUE, GREEN};
        for (const Rgb& c : colours) {
            std::vector<uint8_t> one = SolidPixels(type, 1, 1, c, 0);
            px.insert(px.end(), one.begin(), one.end());
        }
        KwImage* image = MakeImage(type, 3, 2, px);
        EXPECT_EQ(1, g->DrawImage(image, 5, 7)) << "type " << type;
        Read();
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(colours[i], At(5 + i % 3, 7 + i / 3)) << "type " << type << " pixel " << i;
        image->Release();
    }
}

// Catches types drawn that the back buffer cannot take.
TEST_F(BackBuffer, RefusedPixelTypes)
{
    const int types[] = {IMAGE_TYPE_DIB8, IMAGE_TYPE_GRAY8, IMAGE_TYPE_CMYK32, IMAGE_TYPE_RAW24,
                         IMAGE_TYPE_FILE_DATA};
    for (int type : types) {
        KwImage* image = MakeImage(type, 2, 2, std::vector<uint8_t>(16, 0xFF));
        EXPECT_EQ(0, g->DrawImageRect(image, 0, 0, 2, 2, 0, 0, 2, 2)) << "type " << type;
        EXPECT_EQ(0, g->DrawImageTransparent(image, 0, 0, 2, 2, 0, 0, 2, 2, KwColor()))
            << "type " << type;
        image->Release();
    }
    EXPECT_EQ(0, g->DrawImage(nullptr, 0, 0));
}

// Catches a source rectangle read past the image (or its buffer): cut to the
// image and stretched to the destination; outside it nothing is drawn.
TEST_F(BackBuffer, SourceRectangleClipping)
{
    KwImage* image = MakeImage(IMAGE_TYPE_RGB24, 4, 1, {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255});
    EXPECT_EQ(1, g->DrawImageRect(image, 2, 0, 4, 1, 0, 0, 4, 1));
    EXPECT_EQ(0, g->DrawImageRect(image, 4, 0, 2, 1, 0, 1, 2, 1)) << "wholly right of the image";
    EXPECT_EQ(0, g->DrawImageRect(image, 0, 1, 2, 1, 0, 1, 2, 1)) << "wholly below the image";
    EXPECT_EQ(0, g->DrawImageRect(image, -9, 0, 4, 1, 0, 1, 2, 1)) << "wholly left of the image";
    EXPECT_EQ(1, g->DrawImageRect(image, -2, 0, 4, 1, 0, 2, 2, 1)) << "negative origin cut off";
    Read();
    EXPECT_EQ(BLUE, At(0, 0));
    EXPECT_EQ(BLUE, At(1, 0));
    EXPECT_EQ(WHITE, At(2, 0));
    EXPECT_EQ(WHITE, At(3, 0));
    EXPECT_EQ((Rgb{10, 11, 12}), At(0, 1));
    EXPECT_EQ(RED, At(0, 2));
    EXPECT_EQ(GREEN, At(1, 2));
    image->Release();
}

// Catches image rows read past a buffer shorter than width x height pixels.
TEST_F(BackBuffer, ShortImageBufferIsRefused)
{
    const struct {
        int type, width, height, bytes;
    } cases[] = {
        {IMAGE_TYPE_RGB24, 4, 4, 47},
        {IMAGE_TYPE_BGRA32, 2, 2, 15},
        {IMAGE_TYPE_BGR24, 50000, 50000, 30},
        {IMAGE_TYPE_ARGB32, 0x8000, 0x8000, 16},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        KwImage* image = MakeImage(cases[i].type, cases[i].width, cases[i].height,
                                   std::vector<uint8_t>(cases[i].bytes, 0xEE));
        EXPECT_EQ(0, g->DrawImage(image, 0, 0)) << "row " << i;
        EXPECT_EQ(0, g->DrawImageTransparent(image, 0, 0, 4, 4, 0, 0, 4, 4, KwColor())) << "row " << i;
        image->Release();
    }
}

// Catches the key colour copied by the transparent copy, or a stretch that
// ignores the destination size.
TEST_F(BackBuffer, TransparentImageStretched)
{
    KwImage* image = MakeImage(IMAGE_TYPE_BGR24, 2, 1, {255, 0, 255, 0, 255, 0});
    EXPECT_EQ(1, g->DrawImageTransparent(image, 0, 0, 2, 1, 0, 0, 4, 2, KwColor(255, 0, 255)));
    Read();
    EXPECT_EQ((Rgb{10, 11, 12}), At(0, 0));
    EXPECT_EQ((Rgb{10, 11, 12}), At(1, 1));
    EXPECT_EQ(GREEN, At(2, 0));
    EXPECT_EQ(GREEN, At(3, 1));
    image->Release();
}

// Catches a snapshot in the wrong size, order or orientation.
TEST(WindowGraphics, SnapshotOfFiveByThree)
{
    ComponentGraphics* g = NewWindowGraphics(5, 3);
    g->SetPixel(0, 0, KwColor(10, 20, 30));
    g->SetPixel(4, 2, KwColor(40, 50, 60));
    KwBuffer out;
    int w = 0, h = 0;
    ASSERT_EQ(1, g->Snapshot(&out, &w, &h));
    EXPECT_EQ(5, w);
    EXPECT_EQ(3, h);
    ASSERT_EQ(45, out.GetSize());
    const uint8_t* p = static_cast<const uint8_t*>(out.GetData(0));
    EXPECT_EQ(30, p[0]);
    EXPECT_EQ(20, p[1]);
    EXPECT_EQ(10, p[2]);
    EXPECT_EQ(60, p[42]);
    EXPECT_EQ(50, p[43]);
    EXPECT_EQ(40, p[44]);
    g->Release();
}

// Catches drawing, clearing or measuring before there is a buffer or window.
TEST(WindowGraphics, WithoutWindowOrBuffer)
{
    ComponentGraphics* g = new ComponentGraphics;
    g->AddRef();
    EXPECT_EQ(0, g->GetTextExtent("Hello").GetWidth());
    EXPECT_EQ(0, g->GetTextExtent("Hello").GetHeight());
    EXPECT_EQ(-1, g->GetTextHeight());
    KwBuffer out;
    int w = -5, h = -5;
    EXPECT_EQ(0, g->Snapshot(&out, &w, &h));
    EXPECT_EQ(0, g->DrawArc(0, 0, 5, 5, 0, 0, 5, 5));
    g->FillRect(0, 0, 5, 5);
    g->Clear();
    g->Flush(0, 0, 5, 5);

    // A buffer on a memory context but no window: clearing is refused.
    HDC screen = GetDC(nullptr);
    g->Resize(screen, 8, 8);
    ReleaseDC(nullptr, screen);
    KwColor* bg = g->GetBackgroundColor();
    bg->SetARGB(0x00FFFFFF);
    bg->Release();
    g->SetPixel(0, 0, KwColor(1, 2, 3));
    g->Clear();
    ASSERT_EQ(1, g->Snapshot(&out, &w, &h));
    const uint8_t* p = static_cast<const uint8_t*>(out.GetData(0));
    EXPECT_EQ(3, p[0]);
    EXPECT_EQ(2, p[1]);
    EXPECT_EQ(1, p[2]);
    EXPECT_EQ(0, g->GetTextExtent("Hello").GetWidth());
    g->Release();
}

// Catches a fill or font getter that hands out a copy instead of the live,
// counted object, and SetFont accepting null.
TEST(WindowGraphics, LiveStateObjects)
{
    ComponentGraphics* g = new ComponentGraphics;
    g->AddRef();
    KwColor* a = g->GetForegroundColor();
    KwColor* b = g->GetForegroundColor();
    EXPECT_EQ(a, b);
    EXPECT_EQ(2, a->Release()); // the graphics' own reference and b's remain
    b->Release();
    EXPECT_EQ(0, g->SetFont(nullptr));
    KwFont* f = g->GetFont();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(1, g->SetFont(f));
    f->Release();
    g->SetForeground(KwColor(1, 2, 3));
    KwColor* fg = g->GetForegroundColor();
    EXPECT_EQ(0x00010203u, fg->GetARGB());
    fg->Release();
    EXPECT_STREQ("KwObject.IKwGraphics", g->GetTypePath());
    g->Release();
}

Rgb WindowPixel(HWND window, int x, int y)
{
    HDC dc = GetWindowDC(window);
    const COLORREF c = GetPixel(dc, x, y);
    ReleaseDC(window, dc);
    return {GetRValue(c), GetGValue(c), GetBValue(c)};
}

// Catches a back buffer that never reaches the window: Blit copies the given
// rectangle, Flush copies at once; pixels outside stay as the window had them.
TEST_F(BackBuffer, BlitAndFlushReachTheWindow)
{
    KwColor* fill = g->GetFillColor();
    fill->SetARGB(0x0000FF00);
    fill->Release();
    g->FillRect(0, 0, 64, 48);
    HDC dc = GetWindowDC(window);
    RECT all = {0, 0, 256, 128};
    ::FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    g->Blit(dc, KwRect(0, 0, 10, 10));
    ReleaseDC(window, dc);
    GdiFlush();
    EXPECT_EQ(GREEN, WindowPixel(window, 5, 5));
    EXPECT_NE(GREEN, WindowPixel(window, 30, 30));
    g->Flush(20, 20, 20, 20);
    GdiFlush();
    EXPECT_EQ(GREEN, WindowPixel(window, 30, 30));
    EXPECT_NE(GREEN, WindowPixel(window, 50, 10));

    // Kept as an artefact: the back buffer after the test.
    Read();
    WriteBgrPpm(EnvPath("KW_ARTIFACTS", "drawing-backbuffer.ppm"), bytes.data(), 64, 48);
}

} // namespace

namespace {

// Catches rows lost, repeated or misplaced where a large image is handed to
// the platform a strip at a time: on the back buffer the image stands as it
// is, on an image surface it stands bottom row first.
TEST(LargeImages, EveryRowInPlaceOnBothSurfaces)
{
    const int w = 1024, h = 300;
    std::vector<uint8_t> rgb;
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            rgb.insert(rgb.end(), {uint8_t(r), uint8_t(255 - r % 256), uint8_t(x / 4)});
    KwImage* image = MakeImage(IMAGE_TYPE_RGB24, w, h, rgb);
    auto colour = [](int r, int x) { return Rgb{r % 256, 255 - r % 256, x / 4}; };

    ComponentGraphics* g = NewWindowGraphics(w, h);
    EXPECT_EQ(1, g->DrawImage(image, 0, 0));
    KwBuffer out;
    int bw = 0, bh = 0;
    ASSERT_EQ(1, g->Snapshot(&out, &bw, &bh));
    const uint8_t* p = static_cast<const uint8_t*>(out.GetData(0));
    int bad = 0;
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; x += 37)
            bad += PixelOf(p, IMAGE_TYPE_BGR24, w, x, r) != colour(r, x);
    EXPECT_EQ(0, bad) << "back buffer pixels out of place";
    g->Release();

    KwImage* canvas = MakeImage(IMAGE_TYPE_BGR24, w, h, std::vector<uint8_t>(w * h * 3, 0));
    IKwGraphics* ig = canvas->GetGraphics();
    EXPECT_EQ(1, ig->DrawImage(image, 0, 0));
    const std::vector<uint8_t> drawn = ImageBytes(canvas);
    bad = 0;
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; x += 37)
            bad += PixelOf(drawn.data(), IMAGE_TYPE_BGR24, w, x, r) != colour(h - 1 - r, x);
    EXPECT_EQ(0, bad) << "image surface pixels out of place";
    ig->Release();
    canvas->Release();
    image->Release();
}

} // namespace
