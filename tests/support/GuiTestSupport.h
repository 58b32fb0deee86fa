// Helpers of the toolkit's window tests: pumping messages, real input,
// reading pixels back, recording events and comparing them with tables.
#ifndef TESTS_SUPPORT_GUITESTSUPPORT_H
#define TESTS_SUPPORT_GUITESTSUPPORT_H

#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gui/ImplKwComponent.h"
#include "gui/KwComponent.h"

namespace guitest {

using namespace KwSDK;

// Runs the thread's messages for about ms milliseconds.
void Pump(int ms);
// Runs messages until done() holds or ms pass; returns done().
bool PumpUntil(const std::function<bool()>& done, int ms);

HWND WindowOf(KwComponent* component);

// Real input through SendInput, in screen coordinates.
void MoveMouseTo(int x, int y);
void PressLeft();
void ReleaseLeft();
void KeyDown(WORD virtualKey);
void KeyUp(WORD virtualKey);
// The screen point of a point in a window's client area.
POINT ClientToScreenPoint(HWND window, int x, int y);

// Runs a Unix command line through /bin/sh while pumping messages, and
// returns once it has finished (or ms have passed). Output goes where the
// command line sends it.
bool RunUnix(const std::string& command, int ms = 10000);
// A Windows path to a Unix one (Z:\a\b -> /a/b).
std::string UnixPath(const std::string& windowsPath);
std::string ReadTextFile(const std::string& windowsPath);
std::string ArtifactPath(const std::string& name);

// Client-area pixels of a window as 0x00RRGGBB, row by row, read from its DC.
std::vector<unsigned> ReadClientPixels(HWND window, int* width, int* height);
// Saves a window's client area as a 24-bit BMP among the artefacts.
void SaveScreenshot(HWND window, const std::string& name);

// Event kinds of the recorder and of expected-sequence tables.
enum EventKind {
    EV_END = 0,
    EV_PAINT, EV_PRESSED, EV_RELEASED, EV_MOUSE_MOVED, EV_ENTERED, EV_EXITED, EV_HOVERED,
    EV_KEY_PRESSED, EV_KEY_RELEASED, EV_CHAR, EV_RESIZED, EV_MOVED, EV_CLOSING,
    EV_VISIBILITY, EV_DESTROYED, EV_FOCUS_GAINED, EV_FOCUS_LOST, EV_TIMER, EV_ACTION,
    EV_CREATED, EV_OTHER_MESSAGE, EV_CURSOR, EV_FILES, EV_KIND_COUNT
};

const char* EventName(int kind);

struct Event {
    int kind;
    int a, b, c;
};

// Flags of expected rows: the row may be absent; it may repeat; its arguments are not compared.
enum { MAY_SKIP = 1, MAY_REPEAT = 2, ANY_ARGS_OK = 4 };

struct ExpectedEvent {
    int kind;
    int a = 0, b = 0, c = 0;
    int flags = 0;
};

// Compares what arrived with a table ending in EV_END and prints both side by side on a mismatch.
::testing::AssertionResult SequenceMatches(const ExpectedEvent* expected,
                                           const std::vector<Event>& got);

// A component listener that records the events of one window and answers
// each kind with a result that a test may change (1 unless set).
class EventRecorder : public IKwComponentListener, public IKwActionListener {
public:
    EventRecorder();
    std::vector<Event> events;
    int answer[EV_KIND_COUNT];
    bool recordMoves; // mouse moves are many; off unless asked for
    bool recordOther; // so are unlisted messages and cursor requests
    void Clear() { events.clear(); }
    int Count(int kind) const;

    int Paint(KwObject*, KwRect clip, IKwGraphics*) override;
    int MousePressed(KwObject*, KwPoint p) override;
    int MouseReleased(KwObject*, KwPoint p) override;
    int MouseMoved(KwObject*, KwPoint p) override;
    int MouseEntered(KwObject*) override;
    int MouseExited(KwObject*) override;
    int MouseHovered(KwObject*, KwPoint p) override;
    int KeyPressed(KwObject*, KwKeyCode key, int) override;
    int KeyReleased(KwObject*, KwKeyCode key, int) override;
    int CharTyped(KwObject*, char c, int) override;
    int Resized(KwObject*, KwResizeKind kind, int w, int h) override;
    int Moved(KwObject*, KwPoint p) override;
    int Closing(KwObject*) override;
    int VisibilityChanged(KwObject*, int shown, KwShowStatus status) override;
    int Destroyed(KwObject*) override;
    int FocusGained(KwObject*) override;
    int FocusLost(KwObject*) override;
    int TimerFired(KwObject*) override;
    int Created(KwObject*) override;
    int OtherMessageReceived(KwObject*, UINT message, WPARAM, LPARAM) override;
    int CursorRequested(KwObject*) override;
    int FilesDropped(KwObject*, TKwList<KwString> paths) override;
    int ActionPerformed(KwObject*, KwActionCode code, int value) override;
    std::vector<std::string> droppedPaths;

private:
    int Record(int kind, int a = 0, int b = 0, int c = 0);
};

// A heap component of a fixed colour: its paint clears the clip in its
// background colour and reports success, so the window shows it.
class SolidComponent : public KwComponent {
public:
    SolidComponent();
    int OnPaint(KwRect clip, IKwGraphics* g) override;
    int paints;
};

// A top-level pop-up window (no frame) of the given size at (x, y) on the screen.
KwComponent* NewTopLevel(int x, int y, int width, int height);

} // namespace guitest

#endif
