#ifndef KWSDK_GUI_KWSCROLLPANE_H
#define KWSDK_GUI_KWSCROLLPANE_H

#include "gui/KwContainer.h"
#include "gui/KwScrollBar.h"
#include "gui/PaintScope.h"

namespace KwSDK {

// What the list box and the text view share: rows inside a frame, with a
// horizontal and a vertical scroll bar 18 pixels thick that show only when
// the rows do not fit and meet at a square corner. The flat look moves the
// layout out by one pixel (the inset). Mouse releases and double clicks on
// the pane and on its bars' parts reach OnPartMouseEvent. A drag over the
// rows that loses the mouse capture ends there (DragLost). Adds nothing to
// the type path.
class KwScrollPane : public virtual KwContainer {
public:
    KwScrollPane();
    virtual ~KwScrollPane();

    // A hook for the panes: the source is the pane, one of its bars or a part of one.
    virtual void OnPartMouseEvent(KwComponent* source);

    virtual int MouseReleased(KwObject* source, KwPoint point) override;
    virtual int MouseDoubleClicked(KwObject* source, KwPoint point) override;
    virtual int RightMouseReleased(KwObject* source, KwPoint point) override;
    virtual int RightMouseDoubleClicked(KwObject* source, KwPoint point) override;
    virtual int OnCaptureLost() override;

protected:
    // Outside design mode, after the capture was taken from a drag: what the
    // drag reached stands, and nothing is reported.
    virtual void DragLost() = 0;
    enum { BAR = 18 };
    static bool BarShows(KwScrollBar* bar) { return bar && bar->IsVisible(); }
    // Invalidates the rows' area, and the corner once after both bars appear
    // (cornerMarked records it; it is cleared while not both show).
    void InvalidateRows(KwScrollBar* horizontal, KwScrollBar* vertical, int inset, int* cornerMarked);
    // The corner square in the horizontal bar's ground while both bars show,
    // then the frame (flat: in the colour `frame`), drawn in the paint's
    // colours, which the paint gives back.
    void PaintCornerAndFrame(PaintScope& paint, KwScrollBar* horizontal, KwScrollBar* vertical,
                             int inset, KwColor frame);
};

} // namespace KwSDK

#endif
