// The drawing interface of one native window. Paint handlers draw into an
// off-screen back buffer (a memory context with a bitmap compatible with the
// window), never into the window: the native window layer copies the invalid
// rectangle from it after a successful paint (Blit), and Flush copies a
// rectangle at once.
#ifndef KWSDK_GUI_COMPONENTGRAPHICS_H
#define KWSDK_GUI_COMPONENTGRAPHICS_H

#include <windows.h>

#include <stdint.h>

#include "foundation/IKwGraphics.h"

namespace KwSDK {

class KwBuffer;
class KwGdiDraw;

class ComponentGraphics : public virtual IKwGraphics {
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

    void DrawRect(int x, int y, int w, int h) override;
    void DrawRoundRect(int x, int y, int w, int h, int ellipseW, int ellipseH) override;
    int DrawImageRect(KwImage* image, int sx, int sy, int sw, int sh,
                      int dx, int dy, int dw, int dh) override;
    int DrawImageScaled(KwImage* image, int x, int y, int w, int h) override;
    int DrawImage(KwImage* image, int x, int y) override;
    int DrawImageTransparent(KwImage* image, int sx, int sy, int sw, int sh,
                             int dx, int dy, int dw, int dh, KwColor key) override;
    int DrawArc(int x, int y, int w, int h, int xStart, int yStart, int xEnd, int yEnd) override;
    void DrawLine(int x1, int y1, int x2, int y2, int width) override;
    void DrawOval(int x, int y, int w, int h) override;
    void DrawPolyline(KwPoint* points, int n) override;
    int DrawBezier(KwPoint* points, int n) override;
    void DrawTextInRect(KwString text, KwRect rect, int format) override;
    void DrawString(KwString text, int x, int y) override;
    void SetPixel(int x, int y, KwColor colour) override;
    void FillPie(int x, int y, int w, int h, int xStart, int yStart, int xEnd, int yEnd) override;
    void FillOval(int x, int y, int w, int h) override;
    void FillRect(int x, int y, int w, int h) override;
    void FillPolygon(KwPoint* points, int n, int alternate) override;
    KwFont* GetFont() override;
    int SetFont(KwFont* font) override;
    KwColor* GetBackgroundColor() override;
    KwColor* GetForegroundColor() override;
    KwColor* GetFillColor() override;
    void SetTransparent(int flag) override;
    // Clearing, measuring and Flush also need the window.
    void ClearRect(KwRect rect) override;
    void Clear() override;
    void DrawDisabledText(KwString text, int x, int y) override;
    void DrawFocusRect(int x, int y, int w, int h, int thickness) override;
    KwSize GetTextExtent(KwString text) override;
    // From the back buffer's own font, whatever KwFont is set.
    int GetTextHeight() override;
    void Flush(int x, int y, int w, int h) override;

private:
    ComponentGraphics(const ComponentGraphics&) = delete;
    ComponentGraphics& operator=(const ComponentGraphics&) = delete;

    KwGdiDraw Painter() const;

    HWND window;
    HDC memoryDC;
    HBITMAP bitmap;
    HGDIOBJ initialBitmap; // what the new memory context held, put back before deleting ours
    KwColor* foreground;
    KwColor* background;
    KwColor* fill;
    KwFont* font;
    KwRect bufferRect;
};

} // namespace KwSDK

#endif
