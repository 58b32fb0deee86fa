// Metafiles written by the platform's own recorder, played by our players and
// by the platform's player, compared pixel by pixel away from edges. Catches
// wrong record fields, objects selected from the wrong slot, bitmaps upside
// down or unpadded, and canvases of the wrong size or pixel type.
#include "codecs/emf/KwEMFDecoder.h"
#include "codecs/wmf/KwWMFDecoder.h"

#include "KwTestFiles.h"
#include "MetaRecording.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace KwSDK;
using namespace metatest;

namespace {

const int W = SCENE_WIDTH, H = SCENE_HEIGHT;
const RECT TEXT_BOX = {146, 64, 240, 98};

std::string Artifact(const char* name)
{
    return kwtest::EnvPath("KW_ARTIFACTS") + "\\" + name;
}

// Our pixel (x, y) as B, G, R, whatever the image's type.
void OurPixel(KwImage* image, int x, int y, unsigned char bgr[3])
{
    KwBuffer* pixels = image->GetBuffer();
    const unsigned char* p =
        (const unsigned char*)pixels->GetData(0) + (size_t(y) * image->GetWidth() + x) * 3;
    if (image->GetType() == IMAGE_TYPE_RGB24) {
        bgr[0] = p[2]; bgr[1] = p[1]; bgr[2] = p[0];
    } else {
        bgr[0] = p[0]; bgr[1] = p[1]; bgr[2] = p[2];
    }
    pixels->Release();
}

bool Inside(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Pixels whose 5 x 5 neighbourhood in the reference is one colour, outside
// the box left out (the text box: fonts differ), compared with a small
// tolerance for the 5-bit channels of some surfaces.
int CountInteriorMismatches(const Picture& ref, KwImage* ours, const RECT& skip, int* checked,
                            std::string* first)
{
    const int w = std::min(ref.width, ours->GetWidth()), h = std::min(ref.height, ours->GetHeight());
    int bad = 0;
    *checked = 0;
    for (int y = 2; y < h - 2; ++y) {
        for (int x = 2; x < w - 2; ++x) {
            if (Inside(skip, x, y))
                continue;
            bool uniform = true;
            for (int dy = -2; dy <= 2 && uniform; ++dy)
                for (int dx = -2; dx <= 2 && uniform; ++dx)
                    uniform = memcmp(ref.At(x + dx, y + dy), ref.At(x, y), 3) == 0;
            if (!uniform)
                continue;
            ++*checked;
            unsigned char mine[3];
            OurPixel(ours, x, y, mine);
            const unsigned char* theirs = ref.At(x, y);
            for (int c = 0; c < 3; ++c) {
                if (std::abs(mine[c] - theirs[c]) > 8) {
                    if (bad++ == 0) {
                        char text[160];
                        snprintf(text, sizeof text, "(%d, %d): ours B,G,R %d,%d,%d, platform %d,%d,%d",
                                 x, y, mine[0], mine[1], mine[2], theirs[0], theirs[1], theirs[2]);
                        *first = text;
                    }
                    break;
                }
            }
        }
    }
    return bad;
}

int CountTextPixels(KwImage* ours)
{
    int n = 0;
    for (int y = TEXT_BOX.top; y < std::min<int>(TEXT_BOX.bottom, ours->GetHeight()); ++y)
        for (int x = TEXT_BOX.left; x < std::min<int>(TEXT_BOX.right, ours->GetWidth()); ++x) {
            unsigned char p[3];
            OurPixel(ours, x, y, p);
            if (RGB(p[2], p[1], p[0]) == TEXT_COLOUR)
                ++n;
        }
    return n;
}

int CountTextPixels(const Picture& ref)
{
    int n = 0;
    for (int y = TEXT_BOX.top; y < TEXT_BOX.bottom; ++y)
        for (int x = TEXT_BOX.left; x < TEXT_BOX.right; ++x) {
            const unsigned char* p = ref.At(x, y);
            if (RGB(p[2], p[1], p[0]) == TEXT_COLOUR)
                ++n;
        }
    return n;
}

void ExpectPixel(KwImage* image, int x, int y, COLORREF expected, const char* what)
{
    unsigned char p[3];
    OurPixel(image, x, y, p);
    EXPECT_EQ(RGB(p[2], p[1], p[0]), expected) << what << " at (" << x << ", " << y << ")";
}

void ExpectMatchesPlatform(const Picture& ref, KwImage* ours)
{
    int checked = 0;
    std::string first;
    const int bad = CountInteriorMismatches(ref, ours, TEXT_BOX, &checked, &first);
    EXPECT_GT(checked, W * H / 2);
    EXPECT_EQ(bad, 0) << "of " << checked << " interior pixels; first " << first;
    EXPECT_GT(CountTextPixels(ref), 10);
    EXPECT_GT(CountTextPixels(ours), 10) << "the text was not drawn";

    // Named spots, each the symptom of one fault.
    ExpectPixel(ours, 40, 30, RGB(0, 0, 200), "blue brush of the first rectangle");
    ExpectPixel(ours, 110, 35, RGB(0, 180, 0), "ellipse");
    ExpectPixel(ours, 155, 104, RGB(220, 0, 0), "upper left of a bottom-up bitmap (upside down?)");
    ExpectPixel(ours, 155, 112, RGB(0, 0, 220), "lower left of a bottom-up bitmap");
    ExpectPixel(ours, 176, 104, RGB(220, 220, 0), "upper right of a bottom-up bitmap");
    ExpectPixel(ours, 155, 129, RGB(220, 0, 0), "upper left of a top-down bitmap");
    ExpectPixel(ours, 155, 137, RGB(0, 0, 220), "lower left of a top-down bitmap");
    ExpectPixel(ours, 200, 104, RGB(255, 128, 0), "upper half of the palette bitmap");
    ExpectPixel(ours, 200, 120, RGB(128, 0, 160), "lower half of the palette bitmap");
    ExpectPixel(ours, 40, 135, RGB(255, 140, 0), "brush created into a freed slot");
    ExpectPixel(ours, 218, 134, RGB(0, 100, 200), "left half of the 4-bit bitmap");
    ExpectPixel(ours, 232, 134, RGB(250, 200, 50), "right half of the 4-bit bitmap");
    ExpectPixel(ours, 220, 145, RGB(0, 252, 0), "upper half of the 5-6-5 bitmap");
    ExpectPixel(ours, 220, 151, RGB(248, 0, 0), "lower half of the 5-6-5 bitmap");
}

void SaveArtifact(const char* name, KwImage* image)
{
    // A plain PPM of what we rendered, for a look when a comparison fails.
    std::string out = "P6\n" + std::to_string(image->GetWidth()) + " " +
                      std::to_string(image->GetHeight()) + "\n255\n";
    Bytes b(out.begin(), out.end());
    for (int y = 0; y < image->GetHeight(); ++y)
        for (int x = 0; x < image->GetWidth(); ++x) {
            unsigned char p[3];
            OurPixel(image, x, y, p);
            b.push_back(p[2]);
            b.push_back(p[1]);
            b.push_back(p[0]);
        }
    WriteFile(Artifact(name), b);
}

void SaveArtifact(const char* name, const Picture& picture)
{
    std::string out = "P6\n" + std::to_string(picture.width) + " " + std::to_string(picture.height) +
                      "\n255\n";
    Bytes b(out.begin(), out.end());
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const unsigned char* p = picture.At(x, y);
            b.push_back(p[2]);
            b.push_back(p[1]);
            b.push_back(p[0]);
        }
    WriteFile(Artifact(name), b);
}

TEST(RecordedMetafiles, WmfFromPlatformRecorderMatchesPlatformPlayback)
{
    Picture reference;
    const Bytes file = RecordSceneWmf(&reference);
    WriteFile(Artifact("scene.wmf"), file);
    KwWMFDecoder decoder;
    ASSERT_EQ(decoder.OpenMemory(file.data(), (int)file.size()), 1);
    EXPECT_EQ(decoder.GetWidth(), W);
    EXPECT_EQ(decoder.GetHeight(), H);
    KwImage* image = decoder.CreateImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetType(), IMAGE_TYPE_BGR24);
    EXPECT_EQ(image->GetWidth(), W);
    EXPECT_EQ(image->GetHeight(), H);
    SaveArtifact("scene-wmf.ppm", image);
    ExpectMatchesPlatform(reference, image);
    image->Release();
}

TEST(RecordedMetafiles, EmfFromPlatformRecorderMatchesPlatformPlayback)
{
    Picture reference;
    const Bytes file = RecordSceneEmf(&reference);
    WriteFile(Artifact("scene.emf"), file);
    KwEMFDecoder decoder;
    ASSERT_EQ(decoder.OpenMemory(file.data(), (int)file.size()), 1);
    // The canvas spans the header's bounds: the background rectangle's
    // outline reaches column W - 1 and row H - 1.
    EXPECT_EQ(decoder.GetWidth(), W - 1);
    EXPECT_EQ(decoder.GetHeight(), H - 1);
    KwImage* image = decoder.CreateImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->GetType(), IMAGE_TYPE_RGB24);
    SaveArtifact("scene-emf.ppm", image);
    ExpectMatchesPlatform(reference, image);
    // The path is filled with the white brush inside its black pen outline.
    ExpectPixel(image, 112, 135, RGB(255, 255, 255), "inside of the stroked and filled path");
    ExpectPixel(image, 90, 128, RGB(0, 0, 0), "outline of the path's first figure");
    ExpectPixel(image, 78, 90, RGB(0, 0, 0), "outline of a path figure of a poly-line-to");
    image->Release();
}

// The three ways of ending a path draw with the brush and pen the records
// selected, as the platform's playback does: the filled path in yellow, the
// stroked one outlined in blue, the stroked-and-filled one outlined in dark
// green around light green.
TEST(RecordedMetafiles, EmfPathsUseTheSelectedBrushAndPen)
{
    Picture reference;
    const Bytes file = RecordPathsEmf(&reference);
    WriteFile(Artifact("paths.emf"), file);
    KwEMFDecoder decoder;
    ASSERT_EQ(decoder.OpenMemory(file.data(), (int)file.size()), 1);
    KwImage* image = decoder.CreateImage();
    ASSERT_NE(image, nullptr);
    SaveArtifact("paths-emf.ppm", image);
    SaveArtifact("paths-platform.ppm", reference);

    const RECT nothing = {0, 0, 0, 0};
    int checked = 0;
    std::string first;
    const int bad = CountInteriorMismatches(reference, image, nothing, &checked, &first);
    EXPECT_GT(checked, PATHS_WIDTH * PATHS_HEIGHT / 2);
    EXPECT_EQ(bad, 0) << "of " << checked << " interior pixels; first " << first;

    // Each spot in the colour both playbacks must give it, within a pixel:
    // the platform maps the picture's frame onto one pixel more than its
    // bounds, so its outlines may lie one pixel further out.
    struct Spot { int x, y; COLORREF colour; const char* what; } spots[] = {
        {30, 30, PATH_FILL, "inside of the filled path"},
        {60, 30, PATH_STROKE, "outline of the stroked path"},
        {80, 30, PATHS_BACKGROUND, "inside of the stroked path"},
        {110, 30, PATH_BOTH_PEN, "outline of the stroked and filled path"},
        {130, 30, PATH_BOTH_BRUSH, "inside of the stroked and filled path"},
    };
    for (const Spot& spot : spots) {
        bool theirs = false, ours = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const unsigned char* p = reference.At(spot.x + dx, spot.y + dy);
                theirs = theirs || RGB(p[2], p[1], p[0]) == spot.colour;
                unsigned char q[3];
                OurPixel(image, spot.x + dx, spot.y + dy, q);
                ours = ours || RGB(q[2], q[1], q[0]) == spot.colour;
            }
        EXPECT_TRUE(theirs) << "the platform's playback: " << spot.what;
        EXPECT_TRUE(ours) << spot.what;
    }
    image->Release();
}

} // namespace
