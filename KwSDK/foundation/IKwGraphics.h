// The one drawing interface of the library: every paint handler receives one
// (a window's back buffer), and an image hands one out to draw into itself.
//
// Coordinates are device pixels from the surface's top-left corner, y down.
// A shape (x, y, w, h) has the platform bounding box (x, y)-(x + w, y + h):
// fills cover columns x to x + w - 1, outlines and the 3D frames reach column
// x + w and row y + h, so a caller that frames a whole w by h area passes
// w - 1 and h - 1.
//
// The drawing state lives in the implementation: a foreground colour (lines,
// outlines, text), a background colour (clearing), a fill colour (interiors),
// a font and the transparent-text flag. The colours are live objects: take one
// with its getter (one reference added), change it in place, release it.
#ifndef KWSDK_FOUNDATION_IKWGRAPHICS_H
#define KWSDK_FOUNDATION_IKWGRAPHICS_H

#include "foundation/KwGeometry.h"
#include "foundation/KwObject.h"
#include "foundation/KwString.h"

namespace KwSDK {

class KwFont;
class KwImage;

enum KwFrameStyle {
    FRAME_SUNKEN = 1,
    FRAME_RAISED = 2,
    FRAME_ETCHED = 4
};

// Every operation has a do-nothing default (0, null or an empty size where a
// value is returned); the four frame operations are implemented here on top
// of DrawLine and the foreground colour, so every surface draws the same
// frames.
class IKwGraphics : public virtual KwObject {
public:
    IKwGraphics();
    virtual ~IKwGraphics();

    // Outline through (x, y), (x + w, y), (x + w, y + h), (x, y + h).
    virtual void DrawRect(int x, int y, int w, int h);
    // Outlined and filled, corners of the given ellipse size.
    virtual void DrawRoundRect(int x, int y, int w, int h, int ellipseW, int ellipseH);
    // The source rectangle stretched into the destination; 1 when drawn.
    virtual int DrawImageRect(KwImage* image, int sx, int sy, int sw, int sh,
                              int dx, int dy, int dw, int dh);
    virtual int DrawImageScaled(KwImage* image, int x, int y, int w, int h);
    virtual int DrawImage(KwImage* image, int x, int y);
    // As DrawImageRect, leaving out the pixels of the key colour.
    virtual int DrawImageTransparent(KwImage* image, int sx, int sy, int sw, int sh,
                                     int dx, int dy, int dw, int dh, KwColor key);
    // Counter-clockwise from the radial through the start point to the radial
    // through the end point.
    virtual int DrawArc(int x, int y, int w, int h, int xStart, int yStart, int xEnd, int yEnd);
    // The end point is not drawn; a width of 0 or less draws nothing.
    virtual void DrawLine(int x1, int y1, int x2, int y2, int width);
    virtual void DrawOval(int x, int y, int w, int h);
    virtual void DrawPolyline(KwPoint* points, int n);
    // Cubic curves through n = 3k + 1 points.
    virtual int DrawBezier(KwPoint* points, int n);
    // format: the platform's DrawText flags (0x20 single line, 0x01 centre,
    // 0x02 right, 0x04 vertical centre, ...).
    virtual void DrawTextInRect(KwString text, KwRect rect, int format);
    // Top-left corner of the text at (x, y).
    virtual void DrawString(KwString text, int x, int y);
    virtual void SetPixel(int x, int y, KwColor colour);
    virtual void FillPie(int x, int y, int w, int h, int xStart, int yStart, int xEnd, int yEnd);
    virtual void FillOval(int x, int y, int w, int h);
    // Outlined in the foreground colour, filled with the fill colour.
    virtual void FillRect(int x, int y, int w, int h);
    // Nonzero alternate: even-odd rule; 0: winding rule.
    virtual void FillPolygon(KwPoint* points, int n, int alternate);
    // The current font, one reference added.
    virtual KwFont* GetFont();
    // Releases the old font and keeps the new one; null is refused with 0.
    virtual int SetFont(KwFont* font);
    virtual KwColor* GetBackgroundColor();
    virtual KwColor* GetForegroundColor();
    virtual KwColor* GetFillColor();
    // Nonzero: text without a background box, until changed.
    virtual void SetTransparent(int flag);
    virtual void ClearRect(KwRect rect);
    virtual void Clear();
    // The platform's embossed disabled look; '&' underlines the next
    // character, "&&" draws one ampersand.
    virtual void DrawDisabledText(KwString text, int x, int y);
    // The dotted focus rectangle, thickness times, each one pixel further in.
    virtual void DrawFocusRect(int x, int y, int w, int h, int thickness);
    // (0, 0) when the text cannot be measured.
    virtual KwSize GetTextExtent(KwString text);
    // -1 when it cannot be measured.
    virtual int GetTextHeight();
    virtual void BeginPath();
    virtual void EndPath();
    virtual void StrokePath();
    virtual void FillPath();
    virtual void StrokeAndFillPath();
    // FRAME_SUNKEN, FRAME_RAISED or FRAME_ETCHED; any other style draws nothing.
    virtual void Draw3DFrame(int x, int y, int w, int h, int style);
    // Makes that part of the surface visible now.
    virtual void Flush(int x, int y, int w, int h);
    virtual void DrawSunkenFrame(int x, int y, int w, int h);
    virtual void DrawRaisedFrame(int x, int y, int w, int h);
    virtual void DrawEtchedFrame(int x, int y, int w, int h);

private:
    IKwGraphics(const IKwGraphics&) = delete;
    IKwGraphics& operator=(const IKwGraphics&) = delete;
};

} // namespace KwSDK

#endif
