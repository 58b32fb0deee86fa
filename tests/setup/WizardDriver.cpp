/*
 * Starts Setup.exe as a separate process and drives it from outside, with synthetic mouse and
 * keyboard input. SetupProcess keeps the process handles, and its waits poll for visible top-level
 * windows by process id and class name, so Start must succeed before them. The handles they return
 * feed the clicking helpers, which end in ClickScreen, and the reading helpers, which give back
 * text, child rectangles or pixels. Input and screenshots both go through the shared desktop, so
 * whatever has the focus or lies on top takes part.
 */
#include "WizardDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace wizard {

// A path without a backslash comes back unchanged, so climbing too far stops at the first
// component.
std::string ParentFolder(const std::string& path)
{
    const size_t slash = path.find_last_of('\\');
    return slash == std::string::npos ? path : path.substr(0, slash);
}

std::string StagedInstaller()
{
    char self[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // BUILD\tests\wizard\x.exe -> BUILD\installer
    return ParentFolder(ParentFolder(ParentFolder(self))) + "\\installer";
}

// The condition is tested before the clock and once more after the deadline, so even ms = 0 gets a
// real check and a late success still counts. The unsigned subtraction survives the tick counter's
// wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    const DWORD start = GetTickCount();
    for (;;) {
        if (done())
            return true;
        if (static_cast<int>(GetTickCount() - start) > ms)
            return done();
        Sleep(20);
    }
}

// A test that leaves early must not leave Setup.exe running, so a process still alive is ended
// here. The zero wait only asks whether it has exited.
SetupProcess::~SetupProcess()
{
    if (process.hProcess) {
        if (WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
            TerminateProcess(process.hProcess, 99);
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
}

bool SetupProcess::Start(const std::string& folder)
{
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    const std::string program = folder + "\\Setup.exe";
    // CreateProcessA takes a non-const command line, hence the local string. The quotes keep a
    // folder with spaces in one argument.
    std::string line = "\"" + program + "\"";
    return CreateProcessA(program.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                          &process) != 0;
}

namespace {

// Carries the question into the EnumWindows callback and the answer back out, through its LPARAM.
struct Search {
    DWORD pid;
    const char* className; // null: any but the message box's
    HWND found;
    int count; // windows found, when all are counted
    bool all;
};

BOOL CALLBACK FindTopLevel(HWND window, LPARAM param)
{
    Search* search = reinterpret_cast<Search*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    if (pid != search->pid || !IsWindowVisible(window))
        return TRUE;
    if (search->className && ClassName(window) != search->className)
        return TRUE;
    search->found = window;
    ++search->count;
    // TRUE goes on to the next window and FALSE ends the enumeration: a find stops at its first
    // match, a count runs through them all.
    return search->all;
}

} // namespace

HWND FindVisible(DWORD pid, const char* className)
{
    Search search = {pid, className, nullptr, 0, false};
    EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

namespace {

int CountVisible(DWORD pid, const char* className)
{
    Search search = {pid, className, nullptr, 0, true};
    EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&search));
    return search.count;
}

} // namespace

// Also gives up when the process has ended, so an early exit doesn't use up the whole timeout. The
// member window is overwritten at each poll and is null after a failure.
HWND SetupProcess::WaitForWindow(int ms)
{
    WaitFor([&] { return (window = FindVisible(process.dwProcessId, "KwWindow")) != nullptr || !Running(); }, ms);
    return window;
}

// -1 means that the process hadn't ended within ms; otherwise the result is its own exit code.
int SetupProcess::WaitForExit(int ms)
{
    if (WaitForSingleObject(process.hProcess, ms) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    return static_cast<int>(code);
}

bool SetupProcess::Running()
{
    // A process handle becomes signalled when the process ends, so a timeout means it is still
    // running.
    return WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT;
}

int SetupProcess::MessageBoxCount()
{
    // #32770 is the system's dialog class, which message boxes use; other visible dialogs of the
    // process count too.
    return CountVisible(process.dwProcessId, "#32770");
}

HWND SetupProcess::WaitForMessageBox(int ms)
{
    HWND box = nullptr;
    WaitFor([&] { return (box = FindVisible(process.dwProcessId, "#32770")) != nullptr; }, ms);
    return box;
}

namespace {

void SendMouse(DWORD flags, int x = 0, int y = 0)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        // Absolute mouse positions run from 0 to 65535 across the primary screen; adding half the
        // size rounds instead of cutting. At a width of 1024, x = 512 gives 32800 and the last
        // column, 1023, gives exactly 65535.
        input.mi.dx = (x * 65535 + GetSystemMetrics(SM_CXSCREEN) / 2) / (GetSystemMetrics(SM_CXSCREEN) - 1);
        input.mi.dy = (y * 65535 + GetSystemMetrics(SM_CYSCREEN) / 2) / (GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    SendInput(1, &input, sizeof input);
}

void SendKey(WORD virtualKey, WORD scan, DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = scan;
    input.ki.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

} // namespace

void ClickScreen(int x, int y)
{
    // Two presses near one place within the double-click time make a
    // double click, which a button doesn't take as a second click.
    static DWORD lastTime = 0;
    // Starts off the screen so that the first click has no near predecessor to wait for.
    static POINT lastPlace = {-100, -100};
    const int span = GetSystemMetrics(SM_CXDOUBLECLK) + 2;
    if (std::abs(x - lastPlace.x) < span && std::abs(y - lastPlace.y) < span) {
        const DWORD since = GetTickCount() - lastTime;
        // With a double-click time of 500 ms and a last click 200 ms ago, this sleeps 400 ms. The
        // test also keeps the unsigned subtraction from going below zero.
        if (since < GetDoubleClickTime() + 100)
            Sleep(GetDoubleClickTime() + 100 - since);
    }
    SetCursorPos(x, y);
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y);
    Sleep(60);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Sleep(60);
    SendMouse(MOUSEEVENTF_LEFTUP);
    lastTime = GetTickCount();
    lastPlace = {x, y};
    Sleep(100);
}

void ClickAt(HWND window, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(window, &p);
    ClickScreen(p.x, p.y);
}

// The key goes to whatever has the keyboard focus, so click the field first.
void PressKey(WORD virtualKey)
{
    SendKey(virtualKey, 0, 0);
    Sleep(20);
    SendKey(virtualKey, 0, KEYEVENTF_KEYUP);
    Sleep(20);
}

void PressAltF4()
{
    RunUnix("xdotool key alt+F4");
    Sleep(100);
}

bool RunUnix(const std::string& command, int ms)
{
    // Wine hands back no handle to wait on for a Unix program: the command
    // line leaves a marker file when it has finished.
    static int serial = 0;
    const std::string name = "kwwizard-done-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++serial);
    // Wine maps Z: to the Unix root by default, so this is the same file as the /tmp path in the
    // shell line.
    const std::string markerPath = "Z:\\tmp\\" + name;
    // Process ids are reused, and a leftover marker would end the wait at once.
    DeleteFileA(markerPath.c_str());
    // The command sits inside double quotes, so it can't contain plain ones itself. The semicolon
    // writes the marker even if the command fails: true means finished, not successful.
    std::string line = "/bin/sh -c \"" + command + "; : > /tmp/" + name + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    const bool done = WaitFor([&] { return GetFileAttributesA(markerPath.c_str()) != INVALID_FILE_ATTRIBUTES; }, ms);
    DeleteFileA(markerPath.c_str());
    return done;
}

std::string UnixPath(const std::string& path)
{
    typedef char*(CDECL * ToUnix)(LPCWSTR);
    // Wine's kernel32 has this export and Windows' doesn't; without it the result is an empty
    // string.
    ToUnix toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    wchar_t wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    char* unix = toUnix ? toUnix(wide) : nullptr;
    const std::string result = unix ? unix : "";
    HeapFree(GetProcessHeap(), 0, unix);
    return result;
}

void TypeText(const std::string& text)
{
    // Each byte is sent as one UTF-16 unit, independent of the keyboard layout, so this suits
    // ASCII, not multi-byte text. Unsigned matters: 0xE9 must become 0x00E9, not 0xFFE9.
    for (unsigned char c : text) {
        SendKey(0, c, KEYEVENTF_UNICODE);
        SendKey(0, c, KEYEVENTF_UNICODE | KEYEVENTF_KEYUP);
        Sleep(15);
    }
}

std::vector<std::string> VisibleChildren(HWND window)
{
    std::vector<std::string> rects;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child))
            continue;
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        char text[64];
        std::snprintf(text, sizeof text, "%ld,%ld,%ld,%ld", r.left, r.top, r.right - r.left, r.bottom - r.top);
        rects.push_back(text);
    }
    // Sorting makes the list independent of stacking order. It is text order: "100,20,75,23" comes
    // before "22,102,75,23".
    std::sort(rects.begin(), rects.end());
    return rects;
}

// All four numbers must match exactly, in client coordinates. Hidden children are found too, so a
// caller can fetch a control early and wait for it to show.
HWND ChildAt(HWND window, int x, int y, int w, int h)
{
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(child, &r);
        MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
        if (r.left == x && r.top == y && r.right - r.left == w && r.bottom - r.top == h)
            return child;
    }
    return nullptr;
}

// Text beyond 1023 bytes is cut off.
std::string WindowText(HWND window)
{
    char text[1024] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string ClassName(HWND window)
{
    char name[256] = {};
    GetClassNameA(window, name, sizeof name);
    return name;
}

// The box's icon is a Static child as well, so the longest text is taken as the message.
std::string MessageBoxText(HWND box)
{
    std::string longest;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (ClassName(child) != "Static")
            continue;
        const std::string text = WindowText(child);
        if (text.size() > longest.size())
            longest = text;
    }
    return longest;
}

bool PressMessageBoxButton(HWND box, int id)
{
    HWND button = GetDlgItem(box, id);
    if (!button || !IsWindowVisible(button))
        return false;
    RECT r;
    GetWindowRect(button, &r);
    ClickScreen((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    // The box may be destroyed or just hidden; either counts as closed.
    return WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 5000);
}

namespace {

// Copies from the screen, not from the window, so anything covering the rectangle is in the
// picture. An empty rectangle gives an empty vector.
std::vector<unsigned> ScreenPixels(const RECT& r)
{
    const int w = r.right - r.left, h = r.bottom - r.top;
    std::vector<unsigned> pixels;
    if (w <= 0 || h <= 0)
        return pixels;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    // GetDIBits needs the bitmap not to be selected into a device context, so it comes out first.
    SelectObject(memory, old);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    // A negative height asks for the top row first, so pixel (x, y) is at y * w + x.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    pixels.resize(static_cast<size_t>(w) * h);
    GetDIBits(memory, bitmap, 0, h, pixels.data(), &info, DIB_RGB_COLORS);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // The fourth byte carries no colour; clearing it lets equal colours compare equal, as
    // 0xRRGGBB.
    for (unsigned& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

} // namespace

std::vector<unsigned> ClientPixels(HWND window, int* width, int* height)
{
    RECT r;
    GetClientRect(window, &r);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&r), 2);
    *width = r.right - r.left;
    *height = r.bottom - r.top;
    return ScreenPixels(r);
}

bool SaveWindowShot(HWND window, const std::string& path)
{
    RECT r;
    GetWindowRect(window, &r);
    const std::vector<unsigned> pixels = ScreenPixels(r);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (pixels.empty())
        return false;
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and get 16, while 4
    // pixels stay at 12.
    const int stride = (w * 3 + 3) & ~3;
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    file.bfType = 0x4D42;
    file.bfOffBits = sizeof file + sizeof info;
    file.bfSize = file.bfOffBits + stride * h;
    info.biSize = sizeof info;
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 24;
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&info, sizeof info, 1, out);
    std::vector<unsigned char> row(stride, 0);
    // The positive height in the header means bottom row first, the reverse of the order in
    // pixels.
    for (int y = h - 1; y >= 0; --y) {
        for (int x = 0; x < w; ++x) {
            const unsigned p = pixels[static_cast<size_t>(y) * w + x];
            // The file wants blue, green, red: 0x112233 is written as 33 22 11. Padding bytes keep
            // their zeros.
            row[x * 3] = p & 0xFF;
            row[x * 3 + 1] = (p >> 8) & 0xFF;
            row[x * 3 + 2] = (p >> 16) & 0xFF;
        }
        std::fwrite(row.data(), 1, stride, out);
    }
    // Closing flushes the buffered rest, so a failed write can first show here.
    return std::fclose(out) == 0;
}

} // namespace wizard
