// Cost of the toolkit's windows against bare Win32 child windows made in the
// same run: time per component creation (with its class lookup, back buffer
// and font) and per full repaint of a window of N components.
#include <windows.h>

#include <stdio.h>

#include "gui/KwContainer.h"

using namespace KwSDK;

namespace {

const int Count = 300;

double Now()
{
    // The lambda runs on the first call only. The counter's frequency is fixed while the system
    // runs, so later calls just divide ticks by it to get seconds.
    static LARGE_INTEGER frequency = [] { LARGE_INTEGER f; QueryPerformanceFrequency(&f); return f; }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)frequency.QuadPart;
}

// Empties the thread's queue and returns without waiting, so that messages left by one phase are
// not handled inside the next timed one.
void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

class Tile : public KwComponent {
public:
    int OnPaint(KwRect clip, IKwGraphics* g) override
    {
        KwComponent::OnPaint(clip, g);
        return 1;
    }
};

LRESULT CALLBACK BareProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // BeginPaint validates the update region; without it Windows would keep producing WM_PAINT and
    // Pump would never find the queue empty.
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(window, &ps);
        HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
        FillRect(dc, &ps.rcPaint, brush);
        DeleteObject(brush);
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

struct Times {
    double create;
    double repaint;
};

// Both results are averages in seconds: create is per component, repaint is per pass over the
// whole window.
Times Toolkit(HINSTANCE instance)
{
    KwContainer* desk = new KwContainer;
    desk->AddRef();
    desk->SetStyle(STYLE_POPUP);
    desk->SetBounds(0, 0, 640, 480, 0);
    desk->Create(instance, nullptr);
    Pump();
    Tile* tiles[Count];
    double t0 = Now();
    for (int i = 0; i < Count; ++i) {
        tiles[i] = new Tile;
        tiles[i]->AddRef();
        // A grid of 30 columns, 20 pixels apart: i = 31 lands at (20, 20). The 300 tiles take 10
        // rows, so all fit in 640 x 480, and 18-pixel sides keep them from overlapping.
        tiles[i]->SetBounds((i % 30) * 20, (i / 30) * 20, 18, 18, 0);
        desk->Add(tiles[i]);
    }
    double t1 = Now();
    // Outside both timed spans, so paints still pending from creation are not charged to the first
    // repaint.
    Pump();
    const int repaints = 20;
    double t2 = Now();
    for (int r = 0; r < repaints; ++r)
        desk->Repaint();
    // GDI batches drawing calls per thread; the flush gets them carried out before the clock is
    // read.
    GdiFlush();
    double t3 = Now();
    for (Tile* tile : tiles)
        tile->Release();
    desk->Destroy();
    desk->Release();
    Pump();
    return Times{(t1 - t0) / Count, (t3 - t2) / repaints};
}

Times Bare(HINSTANCE instance)
{
    WNDCLASSEXA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.cbSize = sizeof(wc);
    wc.style = CS_OWNDC;
    wc.lpfnWndProc = BareProc;
    wc.hInstance = instance;
    wc.lpszClassName = "BareBenchChild";
    RegisterClassExA(&wc);
    HWND desk = CreateWindowExA(0, "BareBenchChild", "", WS_POPUP | WS_VISIBLE, 0, 0, 640, 480,
                                nullptr, nullptr, instance, nullptr);
    Pump();
    HWND children[Count];
    double t0 = Now();
    // Same grid and sizes as in Toolkit, so the ratios compare like with like.
    for (int i = 0; i < Count; ++i)
        children[i] = CreateWindowExA(0, "BareBenchChild", "", WS_CHILD | WS_VISIBLE,
                                      (i % 30) * 20, (i / 30) * 20, 18, 18, desk, nullptr,
                                      instance, nullptr);
    double t1 = Now();
    Pump();
    const int repaints = 20;
    double t2 = Now();
    for (int r = 0; r < repaints; ++r) {
        // RDW_UPDATENOW paints before the call returns. With invalidation alone, the 20 rounds
        // would merge into one later paint, outside the timing.
        RedrawWindow(desk, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    GdiFlush();
    double t3 = Now();
    (void)children;
    // This destroys the children too, which must come first: a class with live windows cannot be
    // unregistered, and the next call registers the same name again.
    DestroyWindow(desk);
    UnregisterClassA("BareBenchChild", instance);
    Pump();
    return Times{(t1 - t0) / Count, (t3 - t2) / repaints};
}

} // namespace

int main()
{
    HINSTANCE instance = GetModuleHandleA(nullptr);
    Toolkit(instance); // warm-up: class registration, fonts
    Bare(instance);
    Times kit = Toolkit(instance);
    Times bare = Bare(instance);
    // A ratio above 1 means the toolkit is slower.
    printf("component creation: %.1f us each; bare Win32 child window: %.1f us; ratio %.2f\n",
           kit.create * 1e6, bare.create * 1e6, kit.create / bare.create);
    printf("full repaint of %d components: %.2f ms; bare child windows: %.2f ms; ratio %.2f\n",
           Count, kit.repaint * 1e3, bare.repaint * 1e3, kit.repaint / bare.repaint);
    return 0;
}
