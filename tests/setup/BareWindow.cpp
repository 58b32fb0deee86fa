// The peer of the start-up benchmark: a plain Win32 window of the wizard's
// size that paints one picture-sized rectangle, and nothing else.
#include <windows.h>

namespace {

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        // BeginPaint validates the update region; without it Windows would keep sending WM_PAINT.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT picture = {0, 0, 498, 312};
        HBRUSH brush = CreateSolidBrush(RGB(29, 79, 145));
        FillRect(dc, &picture, brush);
        // A brush is made on each paint, so it must be freed here or GDI handles pile up.
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
    if (message == WM_DESTROY) {
        // Makes GetMessageA return 0, which ends the loop in WinMain.
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    // A system colour is passed as its index plus one, so that index 0 is not taken for a null
    // brush.
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = "KwWindow";
    RegisterClassA(&windowClass);
    // Centres the outer size: a 1024x768 screen gives x = 261, y = 185.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - 502) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - 398) / 2;
    HWND window = CreateWindowA("KwWindow", "Bare", WS_CLIPSIBLINGS | WS_CLIPCHILDREN, x, y, 502, 398, nullptr,
                                nullptr, instance, nullptr);
    ShowWindow(window, SW_SHOW);
    // Sends the first WM_PAINT straight to WindowProc, before the loop runs.
    UpdateWindow(window);
    MSG message;
    // Stops on WM_QUIT (0) and on an error (-1) alike.
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
    return 0;
}
