/*
 * Turns mouse releases and double clicks into one call of OnPartMouseEvent, and holds the repaint
 * steps a pane with two scroll bars needs. The mouse handlers let KwComponent act first and then
 * pass on the source cast to KwComponent, which gives null when the source is not a component.
 * InvalidateRows and PaintCornerAndFrame agree on the same corner square and are handed the bars
 * and the inset by the derived pane, so no state is kept here.
 */
#include "gui/KwScrollPane.h"

namespace KwSDK {

KwScrollPane::KwScrollPane() {}
KwScrollPane::~KwScrollPane() {}

void KwScrollPane::OnPartMouseEvent(KwComponent*) {}

int KwScrollPane::MouseReleased(KwObject* source, KwPoint point)
{
    KwComponent::MouseReleased(source, point);
    OnPartMouseEvent(dynamic_cast<KwComponent*>(source));
    return 1;
}

int KwScrollPane::MouseDoubleClicked(KwObject* source, KwPoint point)
{
    KwComponent::MouseDoubleClicked(source, point);
    OnPartMouseEvent(dynamic_cast<KwComponent*>(source));
    return 1;
}

int KwScrollPane::RightMouseReleased(KwObject* source, KwPoint point)
{
    KwComponent::RightMouseReleased(source, point);
    OnPartMouseEvent(dynamic_cast<KwComponent*>(source));
    return 1;
}

int KwScrollPane::RightMouseDoubleClicked(KwObject* source, KwPoint point)
{
    KwComponent::RightMouseDoubleClicked(source, point);
    OnPartMouseEvent(dynamic_cast<KwComponent*>(source));
    return 1;
}

int KwScrollPane::OnCaptureLost()
{
    if (designMode)
        return KwDesignComponent::OnCaptureLost();
    DragLost();
    return 1;
}

void KwScrollPane::InvalidateRows(KwScrollBar* horizontal, KwScrollBar* vertical, int inset,
                                  int* cornerMarked)
{
    KwSize s = GetSize();
    int i = inset;
    bool v = BarShows(vertical), h = BarShows(horizontal);
    // At 200 by 100 with inset 0 and both bars showing this is (2, 2, 178, 78), which leaves out
    // the bars and the corner square at (180, 80).
    Invalidate(KwRect(2 - i, 2 - i, s.width + 2 * i - 4 - (v ? BAR : 0), s.height + 2 * i - 4 - (h ? BAR : 0)));
    if (v && h) {
        if (!*cornerMarked) {
            Invalidate(KwRect(s.width + i - 20, s.height + i - 20, BAR, BAR));
            *cornerMarked = 1;
        }
    } else {
        *cornerMarked = 0;
    }
}

void KwScrollPane::PaintCornerAndFrame(PaintScope& paint, KwScrollBar* horizontal,
                                       KwScrollBar* vertical, int inset, KwColor frame)
{
    KwSize s = GetSize();
    if (BarShows(vertical) && BarShows(horizontal)) {
        KwColor ground = horizontal->GetBackground();
        *paint.fore = ground;
        *paint.fill = ground;
        paint.g->FillRect(s.width + inset - 20, s.height + inset - 20, BAR, BAR);
    }
    if (!look3D)
        *paint.fore = frame;
    DrawFieldFrame(paint.g, s, look3D);
}

} // namespace KwSDK
