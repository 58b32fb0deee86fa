/*
 * Draws a framed progress bar from a value and a maximum. OnPaint draws the frame, turns a maximum
 * of 0 or less into a fraction it can divide by, then hands the same v and m to the horizontal or
 * vertical painter and, for a horizontal gauge, to the percentage painter. SetMaximum and SetValue
 * repaint at once, while the other setters only store state that OnPaint reads later.
 */
#include "gui/KwGuage.h"

#include "gui/PaintScope.h"

namespace KwSDK {

namespace {

// Chunks stand this far apart.
const int ChunkGap = 2;

void SetWhite(KwColor* colour)
{
    colour->SetRed(255);
    colour->SetGreen(255);
    colour->SetBlue(255);
}

int AtLeastZero(int n) { return n > 0 ? n : 0; }

} // namespace

KwGuage::KwGuage()
    : chunked(0), maximum(100), value(0), horizontal(1), showText(0), barInset(0),
      barColor(0, 0, 255)
{
    AppendTypeName("KwGuage");
    SetWindowClassName("KwGuage");
    SetBackground(KwColor(255, 255, 255));
}

KwGuage::~KwGuage() {}

void KwGuage::SetMaximum(int newMaximum)
{
    maximum = newMaximum;
    Repaint();
}

void KwGuage::SetValue(int newValue)
{
    value = newValue;
    Repaint();
}

void KwGuage::SetChunked(int flag) { chunked = flag; }
void KwGuage::SetHorizontal(int flag) { horizontal = flag; }
void KwGuage::SetShowText(int flag) { showText = flag; }
void KwGuage::SetBarColor(KwColor colour) { barColor.SetARGB(colour.GetARGB()); }

void KwGuage::Set3DLook(int flag)
{
    look3D = flag;
    // The painters subtract this from the bar's start and add it twice to its extent: with 1 the
    // bar starts at 2 instead of 3 and is 2 pixels longer.
    barInset = flag ? 0 : 1;
}

void KwGuage::PaintHorizontalBar(IKwGraphics* g, int w, int h, int v, int m)
{
    int i = barInset;
    int extent = w + 2 * i - 6, thick = h + 2 * i - 6, x0 = 3 - i, y0 = 3 - i;
    // Multiplying first keeps the fraction: extent 194 at 50 of 200 gives 48, where 50 / 200 alone
    // would give 0.
    int length = extent * v / m;
    if (length > extent - 1)
        length = extent - 1;
    if (!chunked) {
        g->FillRect(x0, y0, length, thick);
        return;
    }
    // k is the length used so far, gaps included. With thick 14 and length 40, squares go at 0 and
    // 16 and the last piece is 40 - 32 = 8 wide; with length 15, k reaches 16 and the -1 left over
    // is clamped to 0.
    int x = x0, k = 0;
    while (k + thick < length) {
        g->FillRect(x, y0, thick, thick);
        x += thick + ChunkGap;
        k += thick + ChunkGap;
    }
    g->FillRect(x, y0, AtLeastZero(length - k), thick);
}

void KwGuage::PaintVerticalBar(IKwGraphics* g, int w, int h, int v, int m)
{
    int i = barInset;
    int extent = h + 2 * i - 6, thick = w + 2 * i - 6, x0 = 3 - i, bottom = h + i - 3;
    int length = extent * v / m;
    if (!chunked) {
        g->FillRect(x0, bottom - length, thick, length);
        return;
    }
    int b = bottom, k = 0;
    while (k + thick < length) {
        g->FillRect(x0, b - thick, thick, thick);
        b -= thick + ChunkGap;
        k += thick + ChunkGap;
    }
    // The last piece hangs from the bar's top and is length - k high, so its lower edge meets b.
    g->FillRect(x0, bottom - length, thick, AtLeastZero(length - k));
}

void KwGuage::PaintPercentage(IKwGraphics* g, KwColor* fore, int w, int h, int v, int m)
{
    int y = h / 2 - 8;
    if (y < 1)
        y = 1;
    if (v == m) {
        SetWhite(fore);
        g->DrawString("100%", w / 2 - 16, y);
        return;
    }
    int i = barInset;
    int extent = w + 2 * i - 6;
    int percent = v * 100 / m;
    // Right edge of the bar. With w 200, inset 0 and 50 of 100 it is 97 + 3 = 100 and cx is 88:
    // the sign at 104 keeps its colour, the digits at 96 and 88 turn white.
    int end = extent * v / m - i + 3;
    int cx = w / 2 - 12;
    KwString digit;
    // Right to left; once the bar reaches under a glyph, it and every glyph
    // to its left are drawn white.
    if (end > cx + 16)
        SetWhite(fore);
    g->DrawString("%", cx + 16, y);
    if (end > cx + 8)
        SetWhite(fore);
    digit.Format("%d", percent % 10);
    g->DrawString(digit, cx + 8, y);
    if (end > cx)
        SetWhite(fore);
    digit.Format("%d", percent / 10);
    g->DrawString(digit, cx, y);
}

int KwGuage::OnPaint(KwRect clip, IKwGraphics* g)
{
    PaintScope paint(g, clip);
    if (!paint.Ready())
        return 1;
    KwSize s = GetSize();
    int w = s.width, h = s.height;
    DrawFieldFrame(g, s, look3D);

    // The installer sets the maximum to a file count, which may be 0: with
    // nothing to do the gauge reads full rather than dividing by zero.
    int v = value, m = maximum;
    if (m <= 0) {
        v = value >= maximum ? 1 : 0;
        m = 1;
    }

    paint.fore->SetARGB(barColor.GetARGB());
    paint.fill->SetARGB(barColor.GetARGB());
    if (horizontal)
        PaintHorizontalBar(g, w, h, v, m);
    else
        PaintVerticalBar(g, w, h, v, m);
    // Puts the colours back so that the glyphs do not start in the bar colour; the second call
    // undoes the white they may leave.
    paint.Restore();
    if (showText && horizontal)
        PaintPercentage(g, paint.fore, w, h, v, m);
    paint.Restore();
    if (designMode)
        KwDesignComponent::OnPaint(clip, g);
    return 1;
}

} // namespace KwSDK
