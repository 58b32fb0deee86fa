// The frame around a widget's paint.
#ifndef KWSDK_GUI_PAINTSCOPE_H
#define KWSDK_GUI_PAINTSCOPE_H

#include "foundation/IKwGraphics.h"

namespace KwSDK {

// A widget's paint borrows the graphics' live colours: it holds the
// graphics for the call, clears the clip in the background colour, draws
// text without a box, and gives the foreground and fill colours back the
// values they had. A paint without graphics or colours draws nothing.
class PaintScope {
public:
    PaintScope(IKwGraphics* graphics, KwRect clip)
        : g(graphics), fore(nullptr), fill(nullptr), savedFore(0), savedFill(0)
    {
        if (!g)
            return;
        g->AddRef();
        g->ClearRect(clip);
        g->SetTransparent(1);
        fore = g->GetForegroundColor();
        fill = g->GetFillColor();
        savedFore = fore ? fore->GetARGB() : 0;
        savedFill = fill ? fill->GetARGB() : 0;
    }

    ~PaintScope()
    {
        Restore();
        if (fore)
            fore->Release();
        if (fill)
            fill->Release();
        if (g)
            g->Release();
    }

    bool Ready() const { return g && fore && fill; }

    // The colours as they were, for what is drawn in them before the end.
    void Restore()
    {
        if (fore)
            fore->SetARGB(savedFore);
        if (fill)
            fill->SetARGB(savedFill);
    }

    IKwGraphics* g;
    KwColor* fore;
    KwColor* fill;
    uint32_t savedFore;
    uint32_t savedFill;

private:
    PaintScope(const PaintScope&) = delete;
    PaintScope& operator=(const PaintScope&) = delete;
};

// The frame of a field or a list around its whole size: sunken with the
// 3-D look, else one pixel in the current foreground colour.
inline void DrawFieldFrame(IKwGraphics* g, KwSize size, int look3D)
{
    if (look3D)
        g->Draw3DFrame(0, 0, size.width - 1, size.height - 1, FRAME_SUNKEN);
    else
        g->DrawRect(0, 0, size.width - 1, size.height - 1);
}

// Red, green and blue of a colour; its alpha is kept.
inline void SetChannels(KwColor* colour, int red, int green, int blue)
{
    if (!colour)
        return;
    colour->SetRed(red);
    colour->SetGreen(green);
    colour->SetBlue(blue);
}

} // namespace KwSDK

#endif
