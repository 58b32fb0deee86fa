/*
 * Gives widget tests a window to put children on, a pixel copy to measure, a log of actions and
 * pointer input. A Desk is only configured by its constructor; Show creates the real window as a
 * child of the shared stage, and the destructor takes it down while the stage stays. A Shot reads
 * the pixels once, when it is built, so later drawing needs a new Shot. Its queries all go through
 * At, which also settles what lies outside the window.
 */
#include "WidgetSupport.h"
#include "KwTestBitmap.h"

#include "gui/ImplKwComponent.h"

#include <stdio.h>
#include <stdlib.h>

namespace widgettest {

Shot::Shot(HWND window) { pixels = ReadClientPixels(window, &width, &height); }

unsigned Shot::At(int x, int y) const
{
    // The value returned outside has a top byte that Rgb never sets, so such points match no
    // colour made by it.
    if (x < 0 || y < 0 || x >= width || y >= height)
        return 0xFF000000u;
    return pixels[(size_t)y * width + x];
}

int Shot::Count(unsigned colour, int x0, int y0, int x1, int y1) const
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            n += At(x, y) == colour;
    return n;
}

int Shot::CountOther(unsigned colour, int x0, int y0, int x1, int y1) const
{
    // Points outside the window count as other: in a window 100 wide, the range x 95 to 105 adds
    // at least 5 for each row.
    return (x1 - x0) * (y1 - y0) - Count(colour, x0, y0, x1, y1);
}

bool Shot::BoundsOfOther(unsigned colour, int* left, int* top, int* right, int* bottom) const
{
    bool any = false;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (At(x, y) == colour)
                continue;
            // The first differing pixel seeds all four edges. They are inclusive, so a single
            // pixel gives left equal to right, and they stay unwritten when nothing differs.
            if (!any) {
                *left = *right = x;
                *top = *bottom = y;
                any = true;
            }
            if (x < *left) *left = x;
            if (x > *right) *right = x;
            if (y < *top) *top = y;
            if (y > *bottom) *bottom = y;
        }
    }
    return any;
}

// Hiding or destroying a top-level window costs Wine two seconds without a
// window manager (it waits for the withdrawn state), so every desk is a
// child of one screen-sized stage that lives as long as the process.
static KwContainer* Stage()
{
    static KwContainer* stage = nullptr;
    if (!stage) {
        stage = new KwContainer;
        stage->AddRef();
        stage->SetStyle(STYLE_POPUP);
        KwSize screen = KwComponent::GetScreenSize();
        stage->SetBounds(0, 0, screen.width, screen.height, 0);
        stage->SetBackground(KwColor(128, 128, 128));
        stage->Create(GetModuleHandleA(nullptr), nullptr);
    }
    SetForegroundWindow(WindowOf(stage));
    return stage;
}

Desk::Desk(int width, int height, int look3D)
{
    // The desk holds its own reference, given back in the destructor after Destroy, so the pointer
    // stays valid throughout.
    window = new KwContainer;
    window->AddRef();
    window->SetStyle(STYLE_CHILD);
    window->SetBounds(100, 100, width, height, 0);
    window->SetBackground(KwColor(255, 255, 255));
    window->Set3DLook(look3D);
}

Desk::~Desk()
{
    window->Destroy();
    window->Release();
    Pump(30);
}

void Desk::Add(KwComponent* child, int x, int y, int w, int h, bool white)
{
    child->SetBounds(x, y, w, h, 0);
    if (white)
        child->SetBackground(KwColor(255, 255, 255));
    child->SetForeground(KwColor(0, 0, 0));
    window->Add(child);
}

void Desk::Show()
{
    window->Create(GetModuleHandleA(nullptr), Stage()->GetPeer());
    Pump(150);
}

int ActionRecorder::ActionPerformed(KwObject* source, KwActionCode code, int value)
{
    // The probe runs during the call, so it records the widget's state at that moment rather than
    // after the event is finished.
    actions.push_back(Action{source, code, value, probe ? probe() : 0});
    return 1;
}

int ActionRecorder::Count(int code) const
{
    int n = 0;
    for (const Action& a : actions)
        n += a.code == code;
    return n;
}

std::vector<int> ActionRecorder::Codes() const
{
    std::vector<int> codes;
    for (const Action& a : actions)
        codes.push_back(a.code);
    return codes;
}

void MoveTo(HWND window, int x, int y)
{
    POINT p = ClientToScreenPoint(window, x, y);
    MoveMouseTo(p.x, p.y);
}

void ClickAt(HWND window, int x, int y)
{
    MoveTo(window, x, y);
    PressLeft();
    ReleaseLeft();
    Pump(30);
}

} // namespace widgettest
