/*
 * Supplies the inert base of the drawing interface and the 3D frames built on it. A frame call
 * borrows the live foreground colour, recolours it in place for each group of one-pixel lines sent
 * through the virtual DrawLine, then writes the saved colour back and releases the reference. On a
 * surface that does not override GetForegroundColor the pen is null and the frames draw nothing.
 * The line tables rely on DrawLine leaving out its end point: the second pair of coordinates names
 * the pixel after the last one painted.
 */
#include "foundation/IKwGraphics.h"

namespace KwSDK {

namespace {

// Runs from (x1, y1) up to but not including (x2, y2), so the direction decides which corner pixel
// gets painted.
struct FrameLine {
    int x1, y1, x2, y2;
};

// Draws the lines in the foreground colour (r, g, b); the caller restores the
// colour's four bytes afterwards.
void DrawFrameLines(IKwGraphics* g, KwColor* pen, int r, int green, int b,
                    const FrameLine* lines, int count)
{
    // pen is the surface's own colour object, so DrawLine picks these values up without being
    // handed a colour; changing a copy would have no effect on the lines.
    pen->SetRed(r);
    pen->SetGreen(green);
    pen->SetBlue(b);
    for (int i = 0; i < count; ++i)
        g->DrawLine(lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2, 1);
}

} // namespace

IKwGraphics::IKwGraphics()
{
    AppendTypeName("IKwGraphics");
}

IKwGraphics::~IKwGraphics() {}

void IKwGraphics::DrawRect(int, int, int, int) {}
void IKwGraphics::DrawRoundRect(int, int, int, int, int, int) {}
int IKwGraphics::DrawImageRect(KwImage*, int, int, int, int, int, int, int, int) { return 0; }
int IKwGraphics::DrawImageScaled(KwImage*, int, int, int, int) { return 0; }
int IKwGraphics::DrawImage(KwImage*, int, int) { return 0; }
int IKwGraphics::DrawImageTransparent(KwImage*, int, int, int, int, int, int, int, int, KwColor)
{
    return 0;
}
int IKwGraphics::DrawArc(int, int, int, int, int, int, int, int) { return 0; }
void IKwGraphics::DrawLine(int, int, int, int, int) {}
void IKwGraphics::DrawOval(int, int, int, int) {}
void IKwGraphics::DrawPolyline(KwPoint*, int) {}
int IKwGraphics::DrawBezier(KwPoint*, int) { return 0; }
void IKwGraphics::DrawTextInRect(KwString, KwRect, int) {}
void IKwGraphics::DrawString(KwString, int, int) {}
void IKwGraphics::SetPixel(int, int, KwColor) {}
void IKwGraphics::FillPie(int, int, int, int, int, int, int, int) {}
void IKwGraphics::FillOval(int, int, int, int) {}
void IKwGraphics::FillRect(int, int, int, int) {}
void IKwGraphics::FillPolygon(KwPoint*, int, int) {}
KwFont* IKwGraphics::GetFont() { return nullptr; }
int IKwGraphics::SetFont(KwFont*) { return 0; }
KwColor* IKwGraphics::GetBackgroundColor() { return nullptr; }
KwColor* IKwGraphics::GetForegroundColor() { return nullptr; }
KwColor* IKwGraphics::GetFillColor() { return nullptr; }
void IKwGraphics::SetTransparent(int) {}
void IKwGraphics::ClearRect(KwRect) {}
void IKwGraphics::Clear() {}
void IKwGraphics::DrawDisabledText(KwString, int, int) {}
void IKwGraphics::DrawFocusRect(int, int, int, int, int) {}
KwSize IKwGraphics::GetTextExtent(KwString) { return KwSize(0, 0); }
int IKwGraphics::GetTextHeight() { return 0; }
void IKwGraphics::BeginPath() {}
void IKwGraphics::EndPath() {}
void IKwGraphics::StrokePath() {}
void IKwGraphics::FillPath() {}
void IKwGraphics::StrokeAndFillPath() {}
void IKwGraphics::Flush(int, int, int, int) {}

void IKwGraphics::Draw3DFrame(int x, int y, int w, int h, int style)
{
    // Styles are compared as whole values, not tested as bits: 3 matches no case.
    switch (style) {
    case FRAME_SUNKEN: DrawSunkenFrame(x, y, w, h); break;
    case FRAME_RAISED: DrawRaisedFrame(x, y, w, h); break;
    case FRAME_ETCHED: DrawEtchedFrame(x, y, w, h); break;
    default: break;
    }
}

void IKwGraphics::DrawSunkenFrame(int x, int y, int w, int h)
{
    KwColor* pen = GetForegroundColor();
    if (!pen)
        return;
    // The lines below overwrite the surface's own colour; without this copy, later text and lines
    // would come out in the last frame colour.
    const uint32_t saved = pen->GetARGB();
    const int r = x + w, b = y + h;
    const FrameLine outerDark[] = {{x, y, r, y}, {x, y, x, b}};
    const FrameLine outerLight[] = {{r, y, r, b}, {r, b, x, b}};
    const FrameLine innerDark[] = {{x + 1, y + 1, r - 1, y + 1}, {x + 1, y + 1, x + 1, b - 1}};
    // With x = y = 0 and w = h = 10 the inner bottom line paints columns 9 to 1 of row 9. Ending
    // at x rather than x + 1 is what fills the inner corner (1, 9).
    const FrameLine innerLight[] = {{r - 1, y + 1, r - 1, b - 1}, {r - 1, b - 1, x, b - 1}};
    DrawFrameLines(this, pen, 172, 168, 153, outerDark, 2);
    DrawFrameLines(this, pen, 255, 255, 255, outerLight, 2);
    DrawFrameLines(this, pen, 113, 111, 100, innerDark, 2);
    DrawFrameLines(this, pen, 241, 239, 226, innerLight, 2);
    pen->SetARGB(saved);
    pen->Release();
}

void IKwGraphics::DrawRaisedFrame(int x, int y, int w, int h)
{
    KwColor* pen = GetForegroundColor();
    if (!pen)
        return;
    const uint32_t saved = pen->GetARGB();
    const int r = x + w, b = y + h;
    // Right and bottom lines start at the far corner and run back, so that corner is painted. With
    // x = y = 0 and w = h = 10 the black column 10 covers rows 10 to 1, the grey column 9 rows 9
    // to 1, and the white top row columns 0 to 9.
    const FrameLine outerShadow[] = {{r, b, r, y}, {r, b, x, b}};
    const FrameLine innerShadow[] = {{r - 1, b - 1, r - 1, y}, {r - 1, b - 1, x, b - 1}};
    const FrameLine light[] = {{x, y, x, b}, {x, y, r, y}};
    DrawFrameLines(this, pen, 0, 0, 0, outerShadow, 2);
    DrawFrameLines(this, pen, 123, 123, 123, innerShadow, 2);
    DrawFrameLines(this, pen, 255, 255, 255, light, 2);
    pen->SetARGB(saved);
    pen->Release();
}

void IKwGraphics::DrawEtchedFrame(int x, int y, int w, int h)
{
    KwColor* pen = GetForegroundColor();
    if (!pen)
        return;
    const uint32_t saved = pen->GetARGB();
    const int r = x + w, b = y + h;
    // A closed ring: each line starts on the pixel the one before left out.
    const FrameLine groove[] = {
        {x, y, r - 1, y}, {r - 1, y, r - 1, b - 1}, {r - 1, b - 1, x, b - 1}, {x, b - 1, x, y}};
    // The same ring one pixel down and to the right: its top and left lines fall inside the
    // groove, the other two outside. The top line stops short of r - 2 and so stays clear of the
    // groove's column r - 1.
    const FrameLine ridge[] = {
        {x + 1, y + 1, r - 2, y + 1}, {r, y, r, b}, {r, b, x, b}, {x + 1, b - 2, x + 1, y + 1}};
    DrawFrameLines(this, pen, 127, 127, 127, groove, 4);
    DrawFrameLines(this, pen, 255, 255, 255, ridge, 4);
    pen->SetARGB(saved);
    pen->Release();
}

} // namespace KwSDK
