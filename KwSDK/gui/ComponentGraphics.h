// The drawing interface of one native window. Paint handlers draw into an
// off-screen back buffer (a memory context with a bitmap compatible with the
// window), never into the window: the native window layer copies the invalid
// rectangle from it after a successful paint (Blit), and Flush copies a
// rectangle at once.
#ifndef KWSDK_GUI_COMPONENTGRAPHICS_H
#define KWSDK_GUI_COMPONENTGRAPHICS_H

#include "foundation/KwGdiDraw.h"

namespace KwSDK {

class KwBuffer;

class ComponentGraphics : public KwGdiGraphics {
public:
    ComponentGraphics();
    virtual ~ComponentGraphics();

    // A new back buffer of width by height; the old one and its contents go.
    virtual void Resize(HDC windowDC, int width, int height);
    virtual void SetWindow(HWND window);
    // Copy all four bytes into the live colour objects.
    virtual void SetForeground(KwColor colour);
    virtual void SetBackground(KwColor colour);
    // Null is ignored.
    virtual void AttachFont(KwFont* font);
    // Copies the rectangle of the back buffer to the same place of target.
    virtual void Blit(HDC target, KwRect rect);
    virtual void FreeBitmap();
    virtual void FreeMemoryDC();
    virtual void CreateBuffer(HDC windowDC, int width, int height);
    // The back buffer as packed B, G, R rows, top row first; 0 when it cannot
    // be read.
    virtual int Snapshot(KwBuffer* out, int* width, int* height);

    // A polyline through a platform copy of the points.
    void DrawPolyline(KwPoint* points, int n) override;
    // Clearing, measuring and Flush also need the window.
    void ClearRect(KwRect rect) override;
    void Clear() override;
    KwSize GetTextExtent(KwString text) override;
    // From the back buffer's own font, whatever KwFont is set.
    int GetTextHeight() override;
    void Flush(int x, int y, int w, int h) override;

private:
    ComponentGraphics(const ComponentGraphics&) = delete;
    ComponentGraphics& operator=(const ComponentGraphics&) = delete;

    HWND window;
};

} // namespace KwSDK

#endif
