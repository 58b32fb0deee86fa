/*
 * Drives real windows from a test and checks what they report. Input goes through SendInput, and
 * each such helper then pumps messages, so the window procedures run on the calling thread before
 * the helper returns. EventRecorder, as a listener, turns callbacks into Event rows in arrival
 * order, and SequenceMatches walks those rows against a table of expected ones. The remaining
 * helpers read pixels back from a window's DC, save them among the artefacts and run Unix
 * commands, with PumpUntil as the shared wait so that windows stay responsive meanwhile.
 */
#include "GuiTestSupport.h"
#include "KwTestBitmap.h"

#include <stdio.h>
#include <stdlib.h>

#include <sstream>

namespace guitest {

// The condition never holds, so the wait ends only by the clock.
void Pump(int ms)
{
    PumpUntil([] { return false; }, ms);
}

// Each round empties the queue before testing done(), so the condition sees the effects of every
// message handled so far. The time limit is checked only between rounds: a slow handler can
// overrun it, and even with ms = 0 the queue is drained once.
bool PumpUntil(const std::function<bool()>& done, int ms)
{
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (done())
            return true;
        // The unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 it
        // gives 32 ms.
        if ((int)(GetTickCount() - start) >= ms)
            return done();
        // Wakes early when a message arrives, and after 5 ms at the latest, because a condition
        // such as a file appearing posts no message.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
}

HWND WindowOf(KwComponent* component)
{
    KwNativeHandles handles = {nullptr, nullptr};
    component->GetNativeHandles(&handles);
    return handles.window;
}

// The position is used only with MOUSEEVENTF_ABSOLUTE. Button events leave it at zero and act
// where the cursor already is, so a test calls MoveMouseTo first.
static void SendMouse(DWORD flags, int x = 0, int y = 0)
{
    INPUT input;
    ZeroMemory(&input, sizeof(input));
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        // Absolute coordinates are 0..65535 across the primary screen, scaled
        // back with truncation: round up so the pixel comes back exact.
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        // On a screen 1920 wide, x = 100 becomes 3414, which scales back to 100; rounding down
        // would give 3413 and land on pixel 99.
        input.mi.dx = (x * 65536 + sw - 1) / sw;
        input.mi.dy = (y * 65536 + sh - 1) / sh;
    }
    SendInput(1, &input, sizeof(input));
}

void MoveMouseTo(int x, int y)
{
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, x, y);
    Pump(30);
}

void PressLeft()
{
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Pump(30);
}

void ReleaseLeft()
{
    SendMouse(MOUSEEVENTF_LEFTUP);
    Pump(30);
}

static void SendKey(WORD virtualKey, DWORD flags)
{
    INPUT input;
    ZeroMemory(&input, sizeof(input));
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = (WORD)MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC);
    input.ki.dwFlags = flags;
    SendInput(1, &input, sizeof(input));
    Pump(20);
}

void KeyDown(WORD virtualKey) { SendKey(virtualKey, 0); }
void KeyUp(WORD virtualKey) { SendKey(virtualKey, KEYEVENTF_KEYUP); }

POINT ClientToScreenPoint(HWND window, int x, int y)
{
    POINT p = {x, y};
    ClientToScreen(window, &p);
    return p;
}

std::string UnixPath(const std::string& windowsPath)
{
    std::string p = windowsPath;
    // Only drive Z: is stripped, as it maps to the Unix root; "C:\a" keeps its letter and becomes
    // "C:/a".
    if (p.size() >= 2 && (p[0] == 'Z' || p[0] == 'z') && p[1] == ':')
        p = p.substr(2);
    for (char& c : p) {
        if (c == '\\')
            c = '/';
    }
    return p;
}

// Falls back to the current directory when KW_ARTIFACTS is unset. The gui folder is created on
// demand, and the failure when it already exists is ignored; its parent must exist.
std::string ArtifactPath(const std::string& name)
{
    const char* folder = getenv("KW_ARTIFACTS");
    std::string base = folder ? folder : ".";
    CreateDirectoryA((base + "\\gui").c_str(), nullptr);
    return base + "\\gui\\" + name;
}

// A file that can't be opened and an empty one both give an empty string. Binary mode keeps CR LF
// pairs as they are.
std::string ReadTextFile(const std::string& windowsPath)
{
    std::string text;
    FILE* f = fopen(windowsPath.c_str(), "rb");
    if (!f)
        return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), f)) > 0)
        text.append(buffer, n);
    fclose(f);
    return text;
}

bool RunUnix(const std::string& command, int ms)
{
    // Wine starts Unix programs but hands back no handle to wait on, so the
    // command leaves a marker file in /tmp (drive Z:) when it has finished.
    static int serial = 0;
    // Process id and serial keep the markers of parallel test processes and of successive calls
    // apart.
    std::string name = "kwgui-done-" + std::to_string(GetCurrentProcessId()) + "-" +
                       std::to_string(++serial);
    std::string markerPath = "Z:\\tmp\\" + name;
    // A marker left by an earlier process with the same id would end the wait at once.
    DeleteFileA(markerPath.c_str());
    // The semicolon writes the marker whatever the command's exit status, so a true result means
    // finished, not succeeded. The command stands inside double quotes, which limits the quoting
    // it can use itself.
    std::string line = "/bin/sh -c \"" + command + "; : > /tmp/" + name + "\"";
    STARTUPINFOA si;
    ZeroMemory(&si, sizeof(si));
    si.cb = sizeof(si);
    PROCESS_INFORMATION pi;
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    if (!CreateProcessA(nullptr, buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &pi))
        return false;
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    bool done = PumpUntil(
        [&] { return GetFileAttributesA(markerPath.c_str()) != INVALID_FILE_ATTRIBUTES; }, ms);
    DeleteFileA(markerPath.c_str());
    return done;
}

std::vector<unsigned> ReadClientPixels(HWND window, int* width, int* height)
{
    RECT r;
    GetClientRect(window, &r);
    int w = r.right, h = r.bottom;
    *width = w;
    *height = h;
    std::vector<unsigned> pixels;
    if (w <= 0 || h <= 0)
        return pixels;
    HDC dc = GetDC(window);
    HDC memory = CreateCompatibleDC(dc);
    BITMAPINFO info;
    ZeroMemory(&info, sizeof(info));
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = w;
    // A negative height makes the bitmap top-down, so the first pixel in memory is the top left
    // one. At 32 bits a pixel the rows need no padding and can be copied as one block.
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    // GDI may batch drawing calls; the flush makes sure the blit has reached the bitmap before its
    // memory is read directly.
    GdiFlush();
    pixels.assign((unsigned*)bits, (unsigned*)bits + (size_t)w * h);
    // The top byte of a 32-bit BI_RGB pixel carries no colour and may hold anything, so it is
    // cleared to let pixels compare equal.
    for (unsigned& p : pixels)
        p &= 0xFFFFFF;
    // The bitmap must be out of the DC before it can be deleted; the pixels were copied above,
    // since deletion frees their memory.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(window, dc);
    return pixels;
}

void SaveScreenshot(HWND window, const std::string& name)
{
    int w, h;
    std::vector<unsigned> pixels = ReadClientPixels(window, &w, &h);
    if (pixels.empty())
        return;
    kwtest::WriteBmp24(ArtifactPath(name), pixels, w, h);
}

const char* EventName(int kind)
{
    // Indexed by EventKind, so the order must follow the enum. A kind added there without a name
    // here leaves a null pointer at the end.
    static const char* names[EV_KIND_COUNT] = {
        "END", "Paint", "Pressed", "Released", "MouseMoved", "Entered", "Exited", "Hovered",
        "KeyPressed", "KeyReleased", "Char", "Resized", "Moved", "Closing", "Visibility",
        "Destroyed", "FocusGained", "FocusLost", "Timer", "Action", "Created", "OtherMessage",
        "CursorRequested", "FilesDropped"};
    return kind >= 0 && kind < EV_KIND_COUNT ? names[kind] : "?";
}

static std::string Describe(int kind, int a, int b, int c)
{
    std::ostringstream out;
    out << EventName(kind) << "(" << a << ", " << b << ", " << c << ")";
    return out.str();
}

::testing::AssertionResult SequenceMatches(const ExpectedEvent* expected,
                                           const std::vector<Event>& got)
{
    // Matching is greedy and never steps back: g only moves forward. With a repeating Paint row
    // followed by Pressed, the events Paint, Paint, Pressed all match, but a second Paint row
    // after the repeating one would find nothing left.
    size_t g = 0;
    bool ok = true;
    std::ostringstream report;
    const ExpectedEvent* e = expected;
    for (; e->kind != EV_END; ++e) {
        bool any = (e->flags & ANY_ARGS_OK) != 0;
        auto matches = [&](const Event& ev) {
            return ev.kind == e->kind && (any || (ev.a == e->a && ev.b == e->b && ev.c == e->c));
        };
        if (g < got.size() && matches(got[g])) {
            report << "  " << Describe(e->kind, e->a, e->b, e->c) << "  |  "
                   << Describe(got[g].kind, got[g].a, got[g].b, got[g].c) << "\n";
            ++g;
            if (e->flags & MAY_REPEAT) {
                while (g < got.size() && matches(got[g]))
                    ++g;
            }
            continue;
        }
        // A MAY_REPEAT row may also match no event at all; the same event is then tried against
        // the next row.
        if (e->flags & (MAY_SKIP | MAY_REPEAT))
            continue;
        ok = false;
        report << "! " << Describe(e->kind, e->a, e->b, e->c) << "  |  "
               << (g < got.size() ? Describe(got[g].kind, got[g].a, got[g].b, got[g].c)
                                  : std::string("(nothing)"))
               << "\n";
        // The event at g is already in the report beside the failed row, so the listing resumes
        // after it.
        for (++g; g < got.size(); ++g)
            report << "           |  " << Describe(got[g].kind, got[g].a, got[g].b, got[g].c)
                   << "\n";
        break;
    }
    // The table ran out first: events nobody expected are a failure too.
    if (ok && g < got.size()) {
        ok = false;
        for (; g < got.size(); ++g)
            report << "! (nothing)  |  " << Describe(got[g].kind, got[g].a, got[g].b, got[g].c)
                   << "\n";
    }
    if (ok)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "expected | got\n" << report.str();
}

EventRecorder::EventRecorder() : recordMoves(false), recordOther(false)
{
    for (int& a : answer)
        a = 1;
}

int EventRecorder::Count(int kind) const
{
    int n = 0;
    for (const Event& e : events)
        n += e.kind == kind;
    return n;
}

// The kind indexes the answers, so it must lie below EV_KIND_COUNT.
int EventRecorder::Record(int kind, int a, int b, int c)
{
    events.push_back(Event{kind, a, b, c});
    return answer[kind];
}

int EventRecorder::Paint(KwObject*, KwRect clip, IKwGraphics*)
{
    // Width and height share one argument: a clip of 200 x 100 is recorded as 2000100. An expected
    // row must pack them the same way.
    return Record(EV_PAINT, clip.x, clip.y, clip.width * 10000 + clip.height);
}
int EventRecorder::MousePressed(KwObject*, KwPoint p) { return Record(EV_PRESSED, p.x, p.y); }
int EventRecorder::MouseReleased(KwObject*, KwPoint p) { return Record(EV_RELEASED, p.x, p.y); }
int EventRecorder::MouseMoved(KwObject*, KwPoint p)
{
    // The configured answer is returned even when the move isn't recorded, so recordMoves changes
    // the log and not the window's behaviour.
    return recordMoves ? Record(EV_MOUSE_MOVED, p.x, p.y) : answer[EV_MOUSE_MOVED];
}
int EventRecorder::MouseEntered(KwObject*) { return Record(EV_ENTERED); }
int EventRecorder::MouseExited(KwObject*) { return Record(EV_EXITED); }
int EventRecorder::MouseHovered(KwObject*, KwPoint p) { return Record(EV_HOVERED, p.x, p.y); }
int EventRecorder::KeyPressed(KwObject*, KwKeyCode key, int) { return Record(EV_KEY_PRESSED, key); }
int EventRecorder::KeyReleased(KwObject*, KwKeyCode key, int) { return Record(EV_KEY_RELEASED, key); }
// The cast keeps bytes above 127 positive: 0xD6 is recorded as 214, not -42.
int EventRecorder::CharTyped(KwObject*, char c, int) { return Record(EV_CHAR, (unsigned char)c); }
int EventRecorder::Resized(KwObject*, KwResizeKind kind, int w, int h)
{
    return Record(EV_RESIZED, kind, w, h);
}
int EventRecorder::Moved(KwObject*, KwPoint p) { return Record(EV_MOVED, p.x, p.y); }
int EventRecorder::Closing(KwObject*) { return Record(EV_CLOSING); }
int EventRecorder::VisibilityChanged(KwObject*, int shown, KwShowStatus status)
{
    return Record(EV_VISIBILITY, shown, status);
}
int EventRecorder::Destroyed(KwObject*) { return Record(EV_DESTROYED); }
int EventRecorder::FocusGained(KwObject*) { return Record(EV_FOCUS_GAINED); }
int EventRecorder::FocusLost(KwObject*) { return Record(EV_FOCUS_LOST); }
int EventRecorder::TimerFired(KwObject*) { return Record(EV_TIMER); }
int EventRecorder::Created(KwObject*) { return Record(EV_CREATED); }
int EventRecorder::OtherMessageReceived(KwObject*, UINT message, WPARAM, LPARAM)
{
    return recordOther ? Record(EV_OTHER_MESSAGE, (int)message) : answer[EV_OTHER_MESSAGE];
}

int EventRecorder::CursorRequested(KwObject*)
{
    return recordOther ? Record(EV_CURSOR) : answer[EV_CURSOR];
}

int EventRecorder::FilesDropped(KwObject*, TKwList<KwString> paths)
{
    // Holds the paths of the latest drop only; the event itself records just their count.
    droppedPaths.clear();
    for (int more = paths.MoveFirst(); more; more = paths.MoveNext())
        droppedPaths.push_back(paths.GetCurrent()->data);
    return Record(EV_FILES, paths.GetCount());
}

int EventRecorder::ActionPerformed(KwObject*, KwActionCode code, int value)
{
    return Record(EV_ACTION, code, value);
}

SolidComponent::SolidComponent() : paints(0) {}

// Returns 1 whatever the base class's paint returns.
int SolidComponent::OnPaint(KwRect clip, IKwGraphics* g)
{
    ++paints;
    KwComponent::OnPaint(clip, g);
    return 1;
}

KwComponent* NewTopLevel(int x, int y, int width, int height)
{
    SolidComponent* window = new SolidComponent;
    // Takes a reference on behalf of the caller, who has to release it.
    window->AddRef();
    window->SetStyle(STYLE_POPUP);
    window->SetBounds(x, y, width, height, 0);
    return window;
}

} // namespace guitest
