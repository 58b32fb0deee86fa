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

const int W = 240, H = 160;
const COLORREF TEXT_COLOUR = RGB(0, 128, 0);
const RECT TEXT_BOX = {146, 64, 240, 98};

// 16 x 8, bottom row first as stored: the lower half blue / cyan, the upper
// half red / yellow, so an image turned over shows at once.
void Bitmap24(BITMAPINFO* info, std::vector<unsigned char>* bits, bool topDown)
{
    memset(info, 0, sizeof *info);
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = 16;
    info->bmiHeader.biHeight = topDown ? -8 : 8;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 24;
    // The platform's WMF recorder copies biSizeImage bytes of bits: with 0
    // it writes a bitmap without pixels.
    info->bmiHeader.biSizeImage = 16 * 3 * 8;
    bits->assign(16 * 3 * 8, 0);
    for (int row = 0; row < 8; ++row) {
        const bool upper = topDown ? row < 4 : row >= 4;
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = &(*bits)[(row * 16 + x) * 3];
            const bool right = x >= 8;
            if (upper) { p[0] = 0; p[1] = right ? 220 : 0; p[2] = 220; }
            else       { p[0] = 220; p[1] = right ? 220 : 0; p[2] = 0; }
        }
    }
}

struct Info8 {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

// 6 x 6 palette bitmap (rows padded to 8 bytes): upper half index 2
// (orange), lower half index 3 (purple).
void Bitmap8(Info8* info, std::vector<unsigned char>* bits)
{
    memset(info, 0, sizeof *info);
    info->header.biSize = sizeof(BITMAPINFOHEADER);
    info->header.biWidth = 6;
    info->header.biHeight = 6;
    info->header.biPlanes = 1;
    info->header.biBitCount = 8;
    // A colour count of 0 crashes the platform's EMF recorder: give them all.
    info->header.biClrUsed = 256;
    info->header.biSizeImage = 8 * 6;
    info->colours[2] = {0, 128, 255, 0};
    info->colours[3] = {160, 0, 128, 0};
    bits->assign(8 * 6, 0);
    for (int row = 0; row < 6; ++row)
        for (int x = 0; x < 6; ++x)
            (*bits)[row * 8 + x] = row >= 3 ? 2 : 3;
}

void DrawScene(HDC dc, bool enhanced)
{
    HPEN frame = CreatePen(PS_SOLID, 1, RGB(40, 40, 40));
    HBRUSH paper = CreateSolidBrush(RGB(230, 220, 180));
    SelectObject(dc, frame);
    SelectObject(dc, paper);
    Rectangle(dc, 0, 0, W, H);

    HPEN red = CreatePen(PS_SOLID, 1, RGB(200, 0, 0));
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200));
    SelectObject(dc, red);
    SelectObject(dc, blue);
    Rectangle(dc, 10, 10, 70, 50);

    HBRUSH green = CreateSolidBrush(RGB(0, 180, 0));
    SelectObject(dc, green);
    Ellipse(dc, 80, 10, 140, 60);

    HBRUSH yellow = CreateSolidBrush(RGB(240, 240, 0));
    SelectObject(dc, yellow);
    const POINT triangle[3] = {{150, 10}, {230, 10}, {190, 60}};
    Polygon(dc, triangle, 3);

    HPEN magenta = CreatePen(PS_SOLID, 1, RGB(200, 0, 200));
    SelectObject(dc, magenta);
    const POINT hook[4] = {{10, 70}, {60, 70}, {60, 100}, {10, 100}};
    Polyline(dc, hook, 4);
    MoveToEx(dc, 10, 110, nullptr);
    LineTo(dc, 70, 110);
    Arc(dc, 80, 70, 140, 120, 140, 95, 80, 95);

    SetTextColor(dc, TEXT_COLOUR);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 150, 70, "Pixmo", 5);

    BITMAPINFO info24;
    std::vector<unsigned char> bits24;
    Bitmap24(&info24, &bits24, false);
    StretchDIBits(dc, 150, 100, 32, 16, 0, 0, 16, 8, bits24.data(), &info24, DIB_RGB_COLORS, SRCCOPY);
    Bitmap24(&info24, &bits24, true);
    StretchDIBits(dc, 150, 125, 32, 16, 0, 0, 16, 8, bits24.data(), &info24, DIB_RGB_COLORS, SRCCOPY);
    Info8 info8;
    std::vector<unsigned char> bits8;
    Bitmap8(&info8, &bits8);
    StretchDIBits(dc, 190, 100, 24, 24, 0, 0, 6, 6, bits8.data(), (BITMAPINFO*)&info8, DIB_RGB_COLORS,
                  SRCCOPY);

    // Freed slots are taken again by the next objects: the select records
    // name the slot, not the order of creation.
    SelectObject(dc, frame);
    SelectObject(dc, paper);
    DeleteObject(red);
    DeleteObject(blue);
    HBRUSH orange = CreateSolidBrush(RGB(255, 140, 0));
    HPEN navy = CreatePen(PS_SOLID, 1, RGB(0, 0, 90));
    SelectObject(dc, orange);
    SelectObject(dc, navy);
    Rectangle(dc, 10, 120, 70, 150);

    if (enhanced) {
        HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        SelectObject(dc, black);
        SelectObject(dc, white);
        // One closed figure: the drawing interface draws each line on its own,
        // so a figure of line-to steps would not enclose anything.
        const POINT figure[3] = {{90, 128}, {135, 128}, {112, 155}};
        BeginPath(dc);
        Polygon(dc, figure, 3);
        EndPath(dc);
        StrokeAndFillPath(dc);
        SelectObject(dc, frame);
        SelectObject(dc, paper);
        DeleteObject(black);
        DeleteObject(white);
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HGDIOBJ o : {(HGDIOBJ)frame, (HGDIOBJ)paper, (HGDIOBJ)green, (HGDIOBJ)yellow,
                      (HGDIOBJ)magenta, (HGDIOBJ)orange, (HGDIOBJ)navy})
        DeleteObject(o);
}

Bytes RecordWmf(Picture* reference)
{
    HDC dc = CreateMetaFileA(nullptr);
    DrawScene(dc, false);
    HMETAFILE mf = CloseMetaFile(dc);
    Surface surface(W, H);
    PlayMetaFile(surface.dc, mf);
    *reference = surface.Read();
    Bytes bits = WmfBits(mf);
    DeleteMetaFile(mf);
    return Placeable(bits, W, H);
}

Bytes RecordEmf(Picture* reference)
{
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    DrawScene(dc, true);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    ENHMETAHEADER header;
    GetEnhMetaFileHeader(emf, sizeof header, &header);
    Surface surface(W, H);
    // The frame mapped onto the bounds in device pixels: the records' own
    // coordinates, one to one.
    RECT target = {header.rclBounds.left, header.rclBounds.top, header.rclBounds.right + 1,
                   header.rclBounds.bottom + 1};
    PlayEnhMetaFile(surface.dc, emf, &target);
    *reference = surface.Read();
    Bytes bits = EmfBits(emf);
    DeleteEnhMetaFile(emf);
    return bits;
}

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
// the text box (fonts differ), compared with a small tolerance for the
// 5-bit channels of some surfaces.
int CountInteriorMismatches(const Picture& ref, KwImage* ours, int* checked, std::string* first)
{
    const int w = std::min(ref.width, ours->GetWidth()), h = std::min(ref.height, ours->GetHeight());
    int bad = 0;
    *checked = 0;
    for (int y = 2; y < h - 2; ++y) {
        for (int x = 2; x < w - 2; ++x) {
            if (Inside(TEXT_BOX, x, y))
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
    const int bad = CountInteriorMismatches(ref, ours, &checked, &first);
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

TEST(RecordedMetafiles, WmfFromPlatformRecorderMatchesPlatformPlayback)
{
    Picture reference;
    const Bytes file = RecordWmf(&reference);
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
    const Bytes file = RecordEmf(&reference);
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
    // The path is filled with the surface's white brush inside its black outline.
    ExpectPixel(image, 112, 135, RGB(255, 255, 255), "inside of the stroked and filled path");
    image->Release();
}

} // namespace
