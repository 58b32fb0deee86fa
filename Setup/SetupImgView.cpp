#include "SetupImgView.h"

using namespace KwSDK;

namespace {

// DrawText's DT_SINGLELINE: one line, clipped by its rectangle.
const int SingleLine = 0x20;
// The title is this much heavier than the graphics' font.
const int TitleExtraWeight = 200;

} // namespace

SetupImgView::SetupImgView() : title(""), subtitle("") {}

SetupImgView::~SetupImgView() {}

void SetupImgView::SetTitles(KwString newTitle, KwString newSubtitle)
{
    title = newTitle;
    subtitle = newSubtitle;
    Invalidate();
}

int SetupImgView::OnPaint(KwRect rect, IKwGraphics* g)
{
    KwPicture::OnPaint(rect, g);
    if (!g)
        return 1;
    g->SetTransparent(1);
    KwFont* font = g->GetFont();
    int weight = font ? font->GetWeight() : 0;
    if (font)
        font->SetWeight(weight + TitleExtraWeight);
    g->DrawTextInRect(title, KwRect(10, 10, 200, 20), SingleLine);
    if (font) {
        font->SetWeight(weight);
        font->Release();
    }
    g->DrawTextInRect(subtitle, KwRect(52, 30, 300, 20), SingleLine);
    return 1;
}
