// Drawing into images: binding, the dirty flag, copying the surface back in
// each pixel type, image rows bottom row first, and the path calls.
#include <gtest/gtest.h>

#include "DrawingSupport.h"
#include "foundation/ImplKwImageGraphics.h"
#include "foundation/KwGeometry.h"

using namespace KwSDK;
using namespace drawing_test;

namespace {

struct Drawing {
    explicit Drawing(KwImage* image) : image(image)
    {
        graphics = image->GetGraphics();
        impl = dynamic_cast<ImplKwImageGraphics*>(graphics);
    }
    ~Drawing()
    {
        if (graphics)
            graphics->Release();
        image->Release();
    }
    KwImage* image;
    IKwGraphics* graphics;
    ImplKwImageGraphics* impl;
};

// Catches an unbound graphics object that draws, measures or turns dirty.
TEST(ImageGraphics, UnboundDrawsNothing)
{
    KwBuffer pixels(12);
    const struct {
        KwBuffer* pixels;
        int width, height;
    } binds[] = {{nullptr, 2, 2}, {&pixels, 0, 2}, {&pixels, 2, 0}, {&pixels, -1, 2}};
    for (size_t i = 0; i < sizeof binds / sizeof binds[0]; ++i) {
        ImplKwImageGraphics* g = new ImplKwImageGraphics;
        g->AddRef();
        g->Bind(IMAGE_TYPE_RGB24, binds[i].pixels, binds[i].width, binds[i].height);
        g->SetPixel(0, 0, KwColor(1, 2, 3));
        g->FillRect(0, 0, 2, 2);
        g->Clear();
        EXPECT_EQ(0, g->IsDirty()) << "bind row " << i;
        EXPECT_EQ(0, g->GetTextExtent("Hello").GetWidth()) << "bind row " << i;
        EXPECT_EQ(0, g->GetTextExtent("Hello").GetHeight()) << "bind row " << i;
        EXPECT_EQ(-1, g->GetTextHeight()) << "bind row " << i;
        g->Release();
    }
}

// Catches a lost dirty flag, wrong channel order on the way back, or a flag
// left set after the copy.
TEST(ImageGraphics, SetPixelThenSyncRgb24)
{
    Drawing d(MakeImage(IMAGE_TYPE_RGB24, 2, 2, std::vector<uint8_t>(12, 0)));
    ASSERT_NE(nullptr, d.impl);
    EXPECT_EQ(0, d.impl->IsDirty());
    d.graphics->SetPixel(0, 0, KwColor(1, 2, 3));
    EXPECT_EQ(1, d.impl->IsDirty());
    KwBuffer out;
    d.impl->SyncToBuffer(IMAGE_TYPE_RGB24, &out);
    ASSERT_EQ(12, out.GetSize());
    const uint8_t* p = static_cast<const uint8_t*>(out.GetData(0));
    EXPECT_EQ(1, p[0]);
    EXPECT_EQ(2, p[1]);
    EXPECT_EQ(3, p[2]);
    EXPECT_EQ(0, d.impl->IsDirty());
}

// Catches a copy-back into a type it cannot write (it must leave the buffer)
// that still keeps the surface dirty.
TEST(ImageGraphics, SyncToUnknownTypeLeavesBufferAndClearsFlag)
{
    Drawing d(MakeImage(IMAGE_TYPE_RGB24, 2, 2, std::vector<uint8_t>(12, 0)));
    d.graphics->SetPixel(0, 0, KwColor(1, 2, 3));
    const uint8_t grey[4] = {9, 9, 9, 9};
    KwBuffer out(grey, 4);
    d.impl->SyncToBuffer(IMAGE_TYPE_GRAY8, &out);
    ASSERT_EQ(4, out.GetSize());
    EXPECT_EQ(0, memcmp(out.GetData(0), grey, 4));
    EXPECT_EQ(0, d.impl->IsDirty());
}

struct AlphaCase {
    int type;
    const char* name;
};

// Catches the surface's fourth byte taken as alpha: drawing into an image with
// alpha must keep each pixel's alpha, and make opaque only the drawn pixels
// that had none.
TEST(ImageGraphics, DrawingKeepsAlpha)
{
    const AlphaCase cases[] = {{IMAGE_TYPE_BGRA32, "B,G,R,A"}, {IMAGE_TYPE_ARGB32, "A,R,G,B"}};
    const int alphas[4] = {0, 128, 255, 0};
    for (const AlphaCase& c : cases) {
        std::vector<uint8_t> px = SolidPixels(c.type, 4, 1, {50, 60, 70});
        const int alphaByte = c.type == IMAGE_TYPE_BGRA32 ? 3 : 0;
        for (int i = 0; i < 4; ++i)
            px[i * 4 + alphaByte] = static_cast<uint8_t>(alphas[i]);
        Drawing d(MakeImage(c.type, 4, 1, px));
        d.graphics->SetPixel(0, 0, KwColor(200, 0, 0));
        d.graphics->SetPixel(1, 0, KwColor(0, 200, 0));
        const std::vector<uint8_t> out = ImageBytes(d.image);
        ASSERT_EQ(16u, out.size()) << c.name;
        const int want[4] = {255, 128, 255, 0};
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(want[i], out[i * 4 + alphaByte]) << c.name << " pixel " << i;
        EXPECT_EQ((Rgb{200, 0, 0}), PixelOf(out.data(), c.type, 4, 0, 0)) << c.name;
        EXPECT_EQ((Rgb{0, 200, 0}), PixelOf(out.data(), c.type, 4, 1, 0)) << c.name;
        EXPECT_EQ((Rgb{50, 60, 70}), PixelOf(out.data(), c.type, 4, 3, 0)) << c.name;

        // A second round of drawing and copying keeps the same alpha.
        d.graphics->SetPixel(2, 0, KwColor(1, 1, 1));
        const std::vector<uint8_t> again = ImageBytes(d.image);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(want[i], again[i * 4 + alphaByte]) << c.name << " second round, pixel " << i;
    }
}

// Catches the surface's fourth byte copied out as alpha when the image bound
// had none: copied back as A, R, G, B every pixel is opaque.
TEST(ImageGraphics, SyncWithAlphaFromImageWithoutAlphaIsOpaque)
{
    Drawing d(MakeImage(IMAGE_TYPE_RGB24, 2, 1, {1, 2, 3, 4, 5, 6}));
    d.graphics->SetPixel(0, 0, KwColor(7, 8, 9));
    KwBuffer out;
    d.impl->SyncToBuffer(IMAGE_TYPE_ARGB32, &out);
    ASSERT_EQ(8, out.GetSize());
    const uint8_t* p = static_cast<const uint8_t*>(out.GetData(0));
    const uint8_t want[8] = {255, 7, 8, 9, 255, 4, 5, 6};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(want[i], p[i]) << "byte " << i;
}

// Catches heap garbage in the surface of an image whose pixels are not copied
// in: read back as R, G, B it must be black except where drawn.
TEST(ImageGraphics, SurfaceOfOtherTypesStartsBlack)
{
    // Leaves freed blocks of the surface rows' size (3 rows of 16 bytes) full
    // of non-zero bytes, for the heap to hand out again.
    std::vector<uint8_t*> junk;
    for (int i = 0; i < 64; ++i) {
        junk.push_back(new uint8_t[48]);
        memset(junk.back(), 0xCD, 48);
    }
    for (uint8_t* block : junk)
        delete[] block;
    Drawing d(MakeImage(IMAGE_TYPE_GRAY8, 5, 3, std::vector<uint8_t>(15, 0x77)));
    ASSERT_NE(nullptr, d.impl);
    d.graphics->SetPixel(4, 2, KwColor(9, 8, 7));
    KwBuffer out;
    d.impl->SyncToBuffer(IMAGE_TYPE_RGB24, &out);
    ASSERT_EQ(45, out.GetSize());
    const uint8_t* p = static_cast<const uint8_t*>(out.GetData(0));
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ((Rgb{0, 0, 0}), PixelOf(p, IMAGE_TYPE_RGB24, 5, i % 5, i / 5)) << "pixel " << i;
    EXPECT_EQ((Rgb{9, 8, 7}), PixelOf(p, IMAGE_TYPE_RGB24, 5, 4, 2));
}

// Catches a surface built from pixels the buffer does not hold: an image whose
// buffer is shorter than its size says is left undrawn (and nothing is read
// past the buffer), whatever the size claims.
TEST(ImageGraphics, ShortPixelBufferIsNotBound)
{
    const struct {
        int type, width, height, bytes;
    } cases[] = {
        {IMAGE_TYPE_RGB24, 4, 4, 10},
        {IMAGE_TYPE_BGRA32, 4, 4, 63},
        {IMAGE_TYPE_BGR24, 100000, 100000, 30},
        {IMAGE_TYPE_ARGB32, 0x10000, 0x10000, 16},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        Drawing d(MakeImage(cases[i].type, cases[i].width, cases[i].height,
                            std::vector<uint8_t>(cases[i].bytes, 0x55)));
        ASSERT_NE(nullptr, d.impl) << "row " << i;
        d.graphics->SetPixel(0, 0, KwColor(1, 2, 3));
        d.graphics->FillRect(0, 0, 3, 3);
        EXPECT_EQ(0, d.impl->IsDirty()) << "row " << i;
        const std::vector<uint8_t> out = ImageBytes(d.image);
        EXPECT_EQ(std::vector<uint8_t>(cases[i].bytes, 0x55), out) << "row " << i;
    }
}

// Catches image rows handed over top row first: on an image surface the
// image's first row lands at the bottom.
TEST(ImageGraphics, ImagesAreDrawnBottomRowFirst)
{
    const Rgb red = {255, 0, 0}, blue = {0, 0, 255};
    KwImage* source = MakeImage(IMAGE_TYPE_RGB24, 1, 2, {255, 0, 0, 0, 0, 255});
    Drawing d(MakeImage(IMAGE_TYPE_RGB24, 1, 2, std::vector<uint8_t>(6, 0)));
    EXPECT_EQ(1, d.graphics->DrawImageRect(source, 0, 0, 1, 2, 0, 0, 1, 2));
    const std::vector<uint8_t> out = ImageBytes(d.image);
    EXPECT_EQ(blue, PixelOf(out.data(), IMAGE_TYPE_RGB24, 1, 0, 0));
    EXPECT_EQ(red, PixelOf(out.data(), IMAGE_TYPE_RGB24, 1, 0, 1));
    source->Release();
}

// Catches a pixel type drawn that the surface cannot take, or a refused draw
// that still marks the surface drawn.
TEST(ImageGraphics, RefusedPixelTypesLeaveSurfaceClean)
{
    const int types[] = {IMAGE_TYPE_DIB8, IMAGE_TYPE_DIB16, IMAGE_TYPE_GRAY8, IMAGE_TYPE_CMYK32};
    for (int type : types) {
        Drawing d(MakeImage(IMAGE_TYPE_RGB24, 2, 2, std::vector<uint8_t>(12, 7)));
        KwImage* source = MakeImage(type, 2, 2, std::vector<uint8_t>(16, 0xAA));
        EXPECT_EQ(0, d.graphics->DrawImageRect(source, 0, 0, 2, 2, 0, 0, 2, 2)) << "type " << type;
        EXPECT_EQ(0, d.graphics->DrawImage(source, 0, 0)) << "type " << type;
        EXPECT_EQ(0, d.impl->IsDirty()) << "type " << type;
        EXPECT_EQ(std::vector<uint8_t>(12, 7), ImageBytes(d.image)) << "type " << type;
        source->Release();
    }
}

// Catches a Clear that covers less or more than the bound image.
TEST(ImageGraphics, ClearFillsExactlyTheImage)
{
    Drawing d(MakeImage(IMAGE_TYPE_BGR24, 3, 2, std::vector<uint8_t>(18, 0)));
    d.graphics->FillRect(0, 0, 2, 2);
    SetColour(d.graphics->GetBackgroundColor(), {1, 2, 3});
    d.graphics->Clear();
    EXPECT_EQ(SolidPixels(IMAGE_TYPE_BGR24, 3, 2, {1, 2, 3}), ImageBytes(d.image));
}

// Catches the key colour drawn by the transparent image copy.
TEST(ImageGraphics, TransparentImageLeavesOutTheKey)
{
    const Rgb key = {255, 0, 255}, green = {0, 255, 0};
    KwImage* source = MakeImage(IMAGE_TYPE_RGB24, 2, 1, {255, 0, 255, 0, 255, 0});
    Drawing d(MakeImage(IMAGE_TYPE_RGB24, 2, 1, {1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(1, d.graphics->DrawImageTransparent(source, 0, 0, 2, 1, 0, 0, 2, 1,
                                                  KwColor(key.r, key.g, key.b)));
    const std::vector<uint8_t> out = ImageBytes(d.image);
    EXPECT_EQ((Rgb{1, 2, 3}), PixelOf(out.data(), IMAGE_TYPE_RGB24, 2, 0, 0));
    EXPECT_EQ(green, PixelOf(out.data(), IMAGE_TYPE_RGB24, 2, 1, 0));
    source->Release();
}

// Catches figures lost from a path bracket (a primitive that restores a saved
// context state also restores the path), a stroked or filled path that is
// never copied back into the image, and path endings that draw with the
// context's own pen and brush instead of the foreground and fill colours.
TEST(ImageGraphics, PathBracketStrokesAndFillsTheFigureInTheLiveColours)
{
    enum Ending { FILL, STROKE, STROKE_AND_FILL };
    struct Case { Ending ending; Rgb outline, inside; } cases[] = {
        {FILL, {0, 0, 255}, {0, 0, 255}},
        {STROKE, {255, 0, 0}, {0, 0, 0}},
        {STROKE_AND_FILL, {255, 0, 0}, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        Drawing d(MakeImage(IMAGE_TYPE_RGB24, 12, 12, std::vector<uint8_t>(12 * 12 * 3, 0)));
        KwColor* pen = d.graphics->GetForegroundColor();
        pen->SetRed(255);
        pen->Release();
        KwColor* brush = d.graphics->GetFillColor();
        brush->SetBlue(255);
        brush->Release();
        KwPoint square[] = {KwPoint(2, 2), KwPoint(9, 2), KwPoint(9, 9), KwPoint(2, 9), KwPoint(2, 2)};
        d.graphics->BeginPath();
        d.graphics->DrawPolyline(square, 5);
        d.graphics->EndPath();
        ImageBytes(d.image); // copied back and clean: the ending alone must mark it drawn
        EXPECT_EQ(0, d.impl->IsDirty()) << "ending " << c.ending;
        if (c.ending == FILL)
            d.graphics->FillPath();
        else if (c.ending == STROKE)
            d.graphics->StrokePath();
        else
            d.graphics->StrokeAndFillPath();
        const std::vector<uint8_t> out = ImageBytes(d.image);
        EXPECT_EQ(c.outline, PixelOf(out.data(), IMAGE_TYPE_RGB24, 12, 2, 5)) << "ending " << c.ending;
        EXPECT_EQ(c.inside, PixelOf(out.data(), IMAGE_TYPE_RGB24, 12, 5, 5)) << "ending " << c.ending;
        EXPECT_EQ((Rgb{0, 0, 0}), PixelOf(out.data(), IMAGE_TYPE_RGB24, 12, 11, 11)) << "ending " << c.ending;
    }
}

// Catches a type path other than the interface's.
TEST(ImageGraphics, TypePath)
{
    ImplKwImageGraphics g;
    EXPECT_STREQ("KwObject.IKwGraphics", g.GetTypePath());
}

} // namespace
