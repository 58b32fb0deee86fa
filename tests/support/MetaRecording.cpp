/*
 * Draws fixed scenes into GDI metafile contexts and returns each recording's bytes together with
 * the picture GDI itself makes of it. Control runs from a Record function into a draw routine,
 * then through closing the metafile, playing it into a Surface and copying out pixels and bytes
 * before the handle is deleted. The bitmap helpers fill a header and a pixel buffer that must
 * agree in size and row order, and DrawScene stretches them into the scene. The draw routines
 * delete what they create and leave stock objects selected, so one recording passes nothing on to
 * the next.
 */
#include "MetaRecording.h"

#include <cstring>

using namespace metatest;

namespace {

const int W = SCENE_WIDTH, H = SCENE_HEIGHT;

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
        // Both storage orders must show the same picture: row 5 belongs to the upper half when
        // rows run bottom up, to the lower half when they run top down.
        const bool upper = topDown ? row < 4 : row >= 4;
        for (int x = 0; x < 16; ++x) {
            // A row is 16 * 3 = 48 bytes, already a multiple of 4, so no padding enters the
            // offset: row 5, x 9 starts at (5 * 16 + 9) * 3 = 267. The bytes go blue, green, red.
            unsigned char* p = &(*bits)[(row * 16 + x) * 3];
            const bool right = x >= 8;
            if (upper) { p[0] = 0; p[1] = right ? 220 : 0; p[2] = 220; }
            else       { p[0] = 220; p[1] = right ? 220 : 0; p[2] = 0; }
        }
    }
}

// Laid out like BITMAPINFO, which declares room for one colour only. The pointer is cast to that
// type for GDI, so the table has to follow the header directly.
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
    // RGBQUAD starts with blue, so this entry is red 255, green 128, blue 0.
    info->colours[2] = {0, 128, 255, 0};
    info->colours[3] = {160, 0, 128, 0};
    bits->assign(8 * 6, 0);
    for (int row = 0; row < 6; ++row)
        for (int x = 0; x < 6; ++x)
            (*bits)[row * 8 + x] = row >= 3 ? 2 : 3;
}

// 8 x 4 at 4 bits (left half index 1, right half index 14) and at 16 bits in
// 5-6-5 (upper half green, lower half red), each with its padding.
struct Info4 {
    BITMAPINFOHEADER header;
    RGBQUAD colours[16];
};

// With BI_BITFIELDS the three masks stand where a palette would, in the order red, green, blue.
struct Info565 {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

void Bitmap4(Info4* info, std::vector<unsigned char>* bits)
{
    memset(info, 0, sizeof *info);
    info->header.biSize = sizeof(BITMAPINFOHEADER);
    info->header.biWidth = 8;
    info->header.biHeight = 4;
    info->header.biPlanes = 1;
    info->header.biBitCount = 4;
    info->header.biClrUsed = 16;
    info->header.biSizeImage = 4 * 4;
    info->colours[1] = {200, 100, 0, 0};
    info->colours[14] = {50, 200, 250, 0};
    // Eight pixels of 4 bits make 4 bytes, a whole DWORD per row. Each byte holds two pixels, so
    // bytes 0 and 1 (0x11) cover x 0 to 3 and bytes 2 and 3 (0xEE) cover x 4 to 7.
    bits->assign(4 * 4, 0);
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 4; ++x)
            (*bits)[row * 4 + x] = x < 2 ? 0x11 : 0xEE;
}

void Bitmap565(Info565* info, std::vector<unsigned char>* bits)
{
    memset(info, 0, sizeof *info);
    info->header.biSize = sizeof(BITMAPINFOHEADER);
    info->header.biWidth = 8;
    info->header.biHeight = 4;
    info->header.biPlanes = 1;
    info->header.biBitCount = 16;
    info->header.biCompression = BI_BITFIELDS;
    info->header.biSizeImage = 16 * 4;
    info->masks[0] = 0xF800;
    info->masks[1] = 0x07E0;
    info->masks[2] = 0x001F;
    bits->assign(16 * 4, 0);
    for (int row = 0; row < 4; ++row)
        for (int x = 0; x < 8; ++x) {
            // The height is positive, so rows 2 and 3 are the upper half. The value is stored low
            // byte first: 0x07E0 becomes E0, 07.
            const uint16_t v = row >= 2 ? 0x07E0 : 0xF800;
            (*bits)[row * 16 + 2 * x] = (unsigned char)v;
            (*bits)[row * 16 + 2 * x + 1] = (unsigned char)(v >> 8);
        }
}

// Draws the same shapes for both formats; `enhanced` adds the path part, since WMF has no path
// records. The order of creating, selecting and deleting objects decides which slots the records
// name, so moving such a call changes what the recording tests.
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
    // Runs counterclockwise, the default direction, from the right end (140, 95) to the left end
    // (80, 95): the upper half of the ellipse.
    Arc(dc, 80, 70, 140, 120, 140, 95, 80, 95);

    SetTextColor(dc, TEXT_COLOUR);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 150, 70, "Pixmo", 5);

    BITMAPINFO info24;
    std::vector<unsigned char> bits24;
    Bitmap24(&info24, &bits24, false);
    StretchDIBits(dc, 150, 100, 32, 16, 0, 0, 16, 8, bits24.data(), &info24, DIB_RGB_COLORS, SRCCOPY);
    Bitmap24(&info24, &bits24, true);
    // Same picture as the one above it, from rows stored top first, so the two should look alike
    // in playback.
    StretchDIBits(dc, 150, 125, 32, 16, 0, 0, 16, 8, bits24.data(), &info24, DIB_RGB_COLORS, SRCCOPY);
    Info8 info8;
    std::vector<unsigned char> bits8;
    Bitmap8(&info8, &bits8);
    StretchDIBits(dc, 190, 100, 24, 24, 0, 0, 6, 6, bits8.data(), (BITMAPINFO*)&info8, DIB_RGB_COLORS,
                  SRCCOPY);

    Info4 info4;
    std::vector<unsigned char> bits4;
    Bitmap4(&info4, &bits4);
    StretchDIBits(dc, 214, 128, 24, 12, 0, 0, 8, 4, bits4.data(), (BITMAPINFO*)&info4, DIB_RGB_COLORS,
                  SRCCOPY);
    Info565 info565;
    std::vector<unsigned char> bits565;
    Bitmap565(&info565, &bits565);
    StretchDIBits(dc, 214, 142, 24, 12, 0, 0, 8, 4, bits565.data(), (BITMAPINFO*)&info565,
                  DIB_RGB_COLORS, SRCCOPY);

    // Freed slots are taken again by the next objects: the select records
    // name the slot, not the order of creation.
    SelectObject(dc, frame);
    SelectObject(dc, paper);
    DeleteObject(red);
    DeleteObject(blue);
    // In a WMF a new object takes the lowest free slot. Frame, paper, red and blue held slots 0 to
    // 3, so the orange brush lands where the red pen was and the navy pen where the blue brush
    // was: a slot changes its kind of object too.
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
        // A figure of line-to steps, closed, and a second one of a poly-line-to.
        BeginPath(dc);
        MoveToEx(dc, 90, 128, nullptr);
        LineTo(dc, 135, 128);
        LineTo(dc, 112, 155);
        CloseFigure(dc);
        // This figure is left open at (76, 110). StrokeAndFillPath closes open figures itself, so
        // it still becomes a full bar 2 wide and 40 high.
        MoveToEx(dc, 76, 70, nullptr);
        const POINT bar[3] = {{78, 70}, {78, 110}, {76, 110}};
        PolylineTo(dc, bar, 3);
        EndPath(dc);
        StrokeAndFillPath(dc);
        SelectObject(dc, frame);
        SelectObject(dc, paper);
        DeleteObject(black);
        DeleteObject(white);
    }
    // GDI does not delete an object that is selected into a context, so stock objects take the
    // place of the last pen and brush first.
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HGDIOBJ o : {(HGDIOBJ)frame, (HGDIOBJ)paper, (HGDIOBJ)green, (HGDIOBJ)yellow,
                      (HGDIOBJ)magenta, (HGDIOBJ)orange, (HGDIOBJ)navy})
        DeleteObject(o);
}

// Closes the square (x, 10)-(x + 40, 50) as a path of line-to steps.
void SquarePath(HDC dc, int x)
{
    // Leaves a finished path in the context. The caller's next fill or stroke call uses it up, so
    // each such call needs its own SquarePath.
    BeginPath(dc);
    MoveToEx(dc, x, 10, nullptr);
    LineTo(dc, x + 40, 10);
    LineTo(dc, x + 40, 50);
    LineTo(dc, x, 50);
    CloseFigure(dc);
    EndPath(dc);
}

// The squares start at x 10, 60 and 110 and are 40 wide, which leaves 10 units of background
// around each. The frame pen has the background's colour, so the ground shows no border.
void DrawPaths(HDC dc)
{
    HPEN frame = CreatePen(PS_SOLID, 1, metatest::PATHS_BACKGROUND);
    HBRUSH paper = CreateSolidBrush(metatest::PATHS_BACKGROUND);
    SelectObject(dc, frame);
    SelectObject(dc, paper);
    Rectangle(dc, 0, 0, metatest::PATHS_WIDTH, metatest::PATHS_HEIGHT);

    HBRUSH yellow = CreateSolidBrush(metatest::PATH_FILL);
    SelectObject(dc, yellow);
    SquarePath(dc, 10);
    FillPath(dc);

    HPEN blue = CreatePen(PS_SOLID, 1, metatest::PATH_STROKE);
    SelectObject(dc, blue);
    SquarePath(dc, 60);
    // The yellow brush is still selected here, but StrokePath draws with the pen only, so the
    // inside keeps the background colour.
    StrokePath(dc);

    HPEN darkGreen = CreatePen(PS_SOLID, 1, metatest::PATH_BOTH_PEN);
    HBRUSH lightGreen = CreateSolidBrush(metatest::PATH_BOTH_BRUSH);
    SelectObject(dc, darkGreen);
    SelectObject(dc, lightGreen);
    SquarePath(dc, 110);
    StrokeAndFillPath(dc);

    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HGDIOBJ o : {(HGDIOBJ)frame, (HGDIOBJ)paper, (HGDIOBJ)yellow, (HGDIOBJ)blue,
                      (HGDIOBJ)darkGreen, (HGDIOBJ)lightGreen})
        DeleteObject(o);
}

// Records what `draw` draws and plays the recording into a surface of
// width x height, the frame mapped onto the bounds in device pixels: the
// records' own coordinates, one to one.
Bytes RecordEmf(void (*draw)(HDC), int width, int height, Picture* reference)
{
    // No file name keeps the recording in memory, and no rectangle lets GDI work out the frame
    // from what is drawn.
    HDC dc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
    draw(dc);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    ENHMETAHEADER header;
    GetEnhMetaFileHeader(emf, sizeof header, &header);
    Surface surface(width, height);
    // The bounds include their last pixel while a RECT excludes its right and bottom edge, hence
    // the + 1: bounds of 0 to 239 give a target 240 wide. Without it the playback would shrink by
    // a pixel.
    RECT target = {header.rclBounds.left, header.rclBounds.top, header.rclBounds.right + 1,
                   header.rclBounds.bottom + 1};
    PlayEnhMetaFile(surface.dc, emf, &target);
    *reference = surface.Read();
    // The bytes are copied out while the handle is still valid; the vector outlives it.
    Bytes bits = EmfBits(emf);
    DeleteEnhMetaFile(emf);
    return bits;
}

// Fits DrawScene to the one-argument function pointer that RecordEmf takes.
void DrawEnhancedScene(HDC dc)
{
    DrawScene(dc, true);
}

} // namespace

namespace metatest {

// A WMF carries no frame, so it is played without a target rectangle and its coordinates fall on
// the surface's pixels one to one. The placeable header is put on after playback, because GDI's
// own player works from the handle and never sees it.
Bytes RecordSceneWmf(Picture* reference)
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

Bytes RecordSceneEmf(Picture* reference)
{
    return RecordEmf(DrawEnhancedScene, W, H, reference);
}

Bytes RecordPathsEmf(Picture* reference)
{
    return RecordEmf(DrawPaths, PATHS_WIDTH, PATHS_HEIGHT, reference);
}

} // namespace metatest
