// A small program on the toolkit's public API only: a top-level window with
// one component of each kind the core offers, run by the toolkit's own
// message loop until someone closes the window. Exit code 0 when the loop
// ended normally.
#include <windows.h>

#include "gui/KwContainer.h"

using namespace KwSDK;

namespace {

KwComponent* Place(KwComponent* c, int x, int y, int w, int h, const char* title)
{
    c->AddRef();
    c->SetBounds(x, y, w, h, 0);
    c->SetTitle(KwString(title));
    return c;
}

} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    KwWindow* window = new KwWindow;
    window->AddRef();
    window->SetTitle(KwString("KwProbeHarness"));
    window->SetBounds(40, 40, 420, 300, 0);

    KwContainer* panel = new KwContainer;
    Place(panel, 10, 10, 200, 120, "panel");
    KwComponent* plain = Place(new KwComponent, 5, 6, 50, 40, "plain");
    panel->Add(plain);
    KwComponent* design = Place(new KwDesignComponent, 220, 10, 80, 30, "design");
    KwComponent* hidden = Place(new KwComponent, 220, 50, 30, 30, "hidden");
    hidden->Hide();
    KwComponent* disabled = Place(new KwComponent, 260, 50, 30, 30, "disabled");
    disabled->Disable();
    KwPopupWindow* popup = new KwPopupWindow;
    Place(popup, 500, 400, 60, 20, "popup");
    KwComponent* clipped = Place(new KwComponent, 600, 400, 60, 40, "clipped");
    clipped->SetStyle(STYLE_CLIPPED);
    clipped->SetWindowClassName(KwString("KwClipped"));

    KwComponent* parts[] = {panel, design, hidden, disabled, popup, clipped};
    for (KwComponent* part : parts)
        window->Add(part);
    int result = window->Create(instance, nullptr);

    for (KwComponent* part : parts)
        part->Release();
    plain->Release();
    window->Release();
    return result == 1 ? 0 : 1;
}
