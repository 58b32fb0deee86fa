// Drives the real Setup.exe from outside, as a user would: starts it in a
// prepared installer folder, finds its window, clicks and types with
// SendInput, answers its message boxes and reads back what it shows.
#ifndef TESTS_SETUP_WIZARDDRIVER_H
#define TESTS_SETUP_WIZARDDRIVER_H

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace wizard {

// The staged installer folder of this build (BUILD\installer).
std::string StagedInstaller();
std::string ParentFolder(const std::string& path);

bool WaitFor(const std::function<bool()>& done, int ms);

// One run of Setup.exe.
class SetupProcess {
public:
    SetupProcess() = default;
    ~SetupProcess();
    SetupProcess(const SetupProcess&) = delete;
    SetupProcess& operator=(const SetupProcess&) = delete;

    // Starts folder\Setup.exe with folder as its current folder.
    bool Start(const std::string& folder);
    // The wizard's top-level window once it is visible; null after ms.
    HWND WaitForWindow(int ms);
    // The exit code, or -1 when it hasn't ended within ms.
    int WaitForExit(int ms);
    bool Running();
    // A visible message box of this process, or null after ms.
    HWND WaitForMessageBox(int ms);
    // Message boxes (and other dialogs) of this process on the screen now.
    int MessageBoxCount();
    DWORD Id() const { return process.dwProcessId; }
    HWND Window() const { return window; }

private:
    PROCESS_INFORMATION process = {};
    HWND window = nullptr;
};

// A visible top-level window of the process with that class (of any class
// for null), or null.
HWND FindVisible(DWORD pid, const char* className);

// Real input, in client coordinates of a window.
void ClickAt(HWND window, int x, int y);
void ClickScreen(int x, int y);
void PressKey(WORD virtualKey);
// Alt+F4 pressed at the X server. Sent with SendInput, the held Alt may be
// lost when Wine takes the keyboard state from X again on a focus change.
void PressAltF4();

// Runs a Unix command line through /bin/sh and returns once it has
// finished; false when it did not within ms.
bool RunUnix(const std::string& command, int ms = 10000);
// The Unix path Wine knows a file by; "" when it has none.
std::string UnixPath(const std::string& path);
void TypeText(const std::string& text);

// Rectangles (x, y, w, h in the parent's client area) of the visible
// direct children of a window, as "x,y,w,h", sorted.
std::vector<std::string> VisibleChildren(HWND window);
// The child window at exactly that place, or null.
HWND ChildAt(HWND window, int x, int y, int w, int h);

std::string WindowText(HWND window);
std::string ClassName(HWND window);
// The message box's text (its longest static text).
std::string MessageBoxText(HWND box);
// Presses the box's button with that id (IDOK, IDCANCEL) with the mouse.
bool PressMessageBoxButton(HWND box, int id);

// The window as seen on the screen, saved as a 24-bit BMP.
bool SaveWindowShot(HWND window, const std::string& path);
// Pixels of a window's client area from the screen, 0x00RRGGBB.
std::vector<unsigned> ClientPixels(HWND window, int* width, int* height);

} // namespace wizard

#endif
