// The window graphics the drawing tests draw into: a back buffer on the
// tests' shared window.
#ifndef TESTS_FOUNDATION_DRAWING_WINDOWGRAPHICSSUPPORT_H
#define TESTS_FOUNDATION_DRAWING_WINDOWGRAPHICSSUPPORT_H

#include "DrawingSupport.h"
#include "gui/ComponentGraphics.h"

namespace drawing_test {

// Graphics of the shared window with a back buffer of width x height, as the
// native window layer sets them up; one reference for the caller.
inline KwSDK::ComponentGraphics* NewWindowGraphics(int width, int height)
{
    HWND window = SharedWindow();
    KwSDK::ComponentGraphics* g = new KwSDK::ComponentGraphics;
    g->AddRef();
    g->SetWindow(window);
    HDC dc = GetWindowDC(window);
    g->Resize(dc, width, height);
    ReleaseDC(window, dc);
    return g;
}

} // namespace drawing_test

#endif
