// Helpers of the widget tests: a desk window to put widgets on, pixel
// queries on what a window shows, an action recorder and the screenshots.
#ifndef TESTS_SUPPORT_WIDGETSUPPORT_H
#define TESTS_SUPPORT_WIDGETSUPPORT_H

#include <string>
#include <vector>

#include "GuiTestSupport.h"
#include "gui/KwContainer.h"

namespace widgettest {

using namespace KwSDK;
using namespace guitest;

inline unsigned Rgb(int r, int g, int b) { return (unsigned)(r << 16 | g << 8 | b); }
const unsigned BLACK = 0x000000, WHITE = 0xFFFFFF;

// What a window shows, read back from the screen.
struct Shot {
    int width = 0, height = 0;
    std::vector<unsigned> pixels;
    explicit Shot(HWND window);
    unsigned At(int x, int y) const;
    // Pixels of the colour inside [x0, x1) x [y0, y1).
    int Count(unsigned colour, int x0, int y0, int x1, int y1) const;
    int CountOther(unsigned colour, int x0, int y0, int x1, int y1) const;
    // Bounding box of pixels other than the colour; false when there are none.
    bool BoundsOfOther(unsigned colour, int* left, int* top, int* right, int* bottom) const;
};

// Saves a window's client area as a BMP under KW_ARTIFACTS\gui.
inline void SaveShot(HWND window, const std::string& name) { SaveScreenshot(window, name + ".bmp"); }

// A frameless top-level container on a white ground at (100, 100); widgets
// added before Show are created with it.
class Desk {
public:
    Desk(int width = 320, int height = 200, int look3D = 1);
    ~Desk();
    // white: give the child a white background, so that only what it draws
    // differs from the ground.
    void Add(KwComponent* child, int x, int y, int w, int h, bool white = true);
    void Show();
    HWND Window() { return WindowOf(window); }
    KwContainer* window;
};

struct Action {
    KwObject* source;
    int code;
    int value;
    int state; // what the probe read when the action arrived
};

// Records actions; an optional probe reads the widget's state as it arrives.
class ActionRecorder : public IKwActionListener {
public:
    std::vector<Action> actions;
    std::function<int()> probe;
    int ActionPerformed(KwObject* source, KwActionCode code, int value) override;
    int Count(int code) const;
    // The codes in the order they arrived.
    std::vector<int> Codes() const;
    void Clear() { actions.clear(); }
};

// Real pointer input in a window's client coordinates.
void MoveTo(HWND window, int x, int y);
void ClickAt(HWND window, int x, int y);

} // namespace widgettest

#endif
