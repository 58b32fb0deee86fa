// Real pictures made by ImageMagick, drawn through both surfaces and compared
// with ImageMagick's own copy, flip, whole-factor scaling and crop.
#include <gtest/gtest.h>

#include <memory>

#include "WindowGraphicsSupport.h"
#include "foundation/KwGeometry.h"

using namespace KwSDK;
using namespace drawing_test;

namespace {

const int BUFFER_W = 256;
const int BUFFER_H = 128;

Ppm Load(const std::string& name)
{
    Ppm p;
    EXPECT_TRUE(ReadPpm(EnvPath("KW_TESTDATA", "drawing\\" + name), &p)) << name;
    return p;
}

// The R, G, B rows in the byte order of another type (alpha 255).
std::vector<uint8_t> AsType(const Ppm& p, int type)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < p.rgb.size(); i += 3) {
        const Rgb c = {p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]};
        std::vector<uint8_t> one = SolidPixels(type, 1, 1, c);
        out.insert(out.end(), one.begin(), one.end());
    }
    return out;
}

// Compares the w x h area at the top left of packed rows of `type` with an
// ImageMagick result; reports the first few mismatches only.
void ExpectSame(const Ppm& want, const uint8_t* got, int type, int gotWidth, const std::string& what)
{
    int bad = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x) {
            const uint8_t* w = &want.rgb[(static_cast<size_t>(y) * want.width + x) * 3];
            const Rgb expected = {w[0], w[1], w[2]};
            const Rgb actual = PixelOf(got, type, gotWidth, x, y);
            if (expected != actual && ++bad <= 3)
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") want "
                              << Describe(expected) << ", got " << Describe(actual);
        }
    EXPECT_EQ(0, bad) << what << ": pixels differing";
}

class FileDrawing : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        g = NewWindowGraphics(BUFFER_W, BUFFER_H);
    }
    void TearDown() override { g->Release(); }

    std::vector<uint8_t> Snapshot(const std::string& artefact)
    {
        KwBuffer out;
        int w = 0, h = 0;
        EXPECT_EQ(1, g->Snapshot(&out, &w, &h));
        const uint8_t* p = static_cast<const uint8_t*>(out.GetData(0));
        std::vector<uint8_t> bytes(p, p + out.GetSize());
        WriteBgrPpm(EnvPath("KW_ARTIFACTS", artefact), bytes.data(), w, h);
        return bytes;
    }

    ComponentGraphics* g = nullptr;
};

// Catches row padding, channel order or stretch errors that only whole
// pictures of odd sizes show.
TEST_P(FileDrawing, WindowMatchesImageMagick)
{
    const std::string name = GetParam();
    const Ppm source = Load(name + ".ppm");
    const Ppm x2 = Load(name + "-x2.ppm");
    const Ppm x3w = Load(name + "-x3w.ppm");
    const Ppm crop = Load(name + "-crop.ppm");
    ASSERT_GT(source.width, 0);
    const int types[] = {IMAGE_TYPE_RGB24, IMAGE_TYPE_BGR24, IMAGE_TYPE_ARGB32, IMAGE_TYPE_BGRA32};
    for (int type : types) {
        const std::string what = name + " as type " + std::to_string(type);
        KwImage* image = MakeImage(type, source.width, source.height, AsType(source, type));

        EXPECT_EQ(1, g->DrawImage(image, 0, 0));
        ExpectSame(source, Snapshot("drawing-" + name + "-copy.ppm").data(), IMAGE_TYPE_BGR24,
                   BUFFER_W, what + ", copy");

        EXPECT_EQ(1, g->DrawImageScaled(image, 0, 0, source.width * 2, source.height * 2));
        ExpectSame(x2, Snapshot("drawing-" + name + "-x2.ppm").data(), IMAGE_TYPE_BGR24, BUFFER_W,
                   what + ", twice the size");

        EXPECT_EQ(1, g->DrawImageScaled(image, 0, 0, source.width * 3, source.height));
        ExpectSame(x3w, Snapshot("drawing-" + name + "-x3w.ppm").data(), IMAGE_TYPE_BGR24, BUFFER_W,
                   what + ", three times as wide");

        EXPECT_EQ(1, g->DrawImageRect(image, 10, 5, 30, 20, 0, 0, 30, 20));
        ExpectSame(crop, Snapshot("drawing-" + name + "-crop.ppm").data(), IMAGE_TYPE_BGR24,
                   BUFFER_W, what + ", crop");
        image->Release();
    }
}

// Catches image rows drawn into an image in the window's orientation (they go
// bottom row first), or lost in the copy back to the image's own type.
TEST_P(FileDrawing, ImageCanvasMatchesImageMagickFlip)
{
    const std::string name = GetParam();
    const Ppm source = Load(name + ".ppm");
    const Ppm flip = Load(name + "-flip.ppm");
    ASSERT_GT(source.width, 0);
    const int canvases[] = {IMAGE_TYPE_RGB24, IMAGE_TYPE_BGR24, IMAGE_TYPE_BGRA32};
    for (int canvasType : canvases) {
        KwImage* canvas = MakeImage(canvasType, source.width, source.height,
                                    SolidPixels(canvasType, source.width, source.height, {255, 255, 255}));
        KwImage* image = MakeImage(IMAGE_TYPE_RGB24, source.width, source.height, source.rgb);
        IKwGraphics* graphics = canvas->GetGraphics();
        ASSERT_NE(nullptr, graphics);
        EXPECT_EQ(1, graphics->DrawImage(image, 0, 0));
        const std::vector<uint8_t> out = ImageBytes(canvas);
        ExpectSame(flip, out.data(), canvasType, source.width,
                   name + " into a canvas of type " + std::to_string(canvasType));
        graphics->Release();
        image->Release();
        canvas->Release();
    }
}

INSTANTIATE_TEST_SUITE_P(Pictures, FileDrawing, ::testing::Values("rose", "gradient", "plasma"));

} // namespace
