#ifndef KWSDK_GUI_KWGUAGE_H
#define KWSDK_GUI_KWGUAGE_H

#include "gui/KwDesignComponent.h"

namespace KwSDK {

// A progress gauge: a framed bar, horizontal (growing from the left) or
// vertical (growing from the bottom), solid or in square chunks, filled in
// proportion to value / maximum, with an optional two-digit percentage over a
// horizontal bar whose glyphs turn white where the bar has passed.
class KwGuage : public virtual KwDesignComponent {
public:
    KwGuage();
    virtual ~KwGuage();

    // Both repaint. A maximum of 0 or less draws a full bar for a value at
    // or above it (nothing left to do) and an empty one below it.
    virtual void SetMaximum(int maximum);
    virtual void SetValue(int value);
    // These show at the next paint.
    virtual void SetChunked(int chunked);
    virtual void SetHorizontal(int horizontal);
    virtual void SetShowText(int showText);
    virtual void SetBarColor(KwColor colour);

    // The flat look widens the bar by a pixel on each side.
    virtual void Set3DLook(int look3D) override;
    virtual int OnPaint(KwRect clip, IKwGraphics* graphics) override;

protected:
    int chunked;
    int maximum;
    int value;
    int horizontal;
    int showText;
    int barInset;
    KwColor barColor;

private:
    void PaintHorizontalBar(IKwGraphics* g, int w, int h, int v, int m);
    void PaintVerticalBar(IKwGraphics* g, int w, int h, int v, int m);
    void PaintPercentage(IKwGraphics* g, KwColor* fore, int w, int h, int v, int m);
};

} // namespace KwSDK

#endif
