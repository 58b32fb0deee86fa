// Where window messages become component events: the dispatch by message
// number, the fan-out to the listeners and the owner, and the key table.
#include "gui/ImplKwComponent.h"

#include <shellapi.h>
#include <windowsx.h>

#include <new>

#include "gui/ComponentGraphics.h"
#include "gui/DispatchGuards.h"

namespace KwSDK {

namespace {

// Virtual keys that carry X11 keysyms, in numeric order; every other key keeps its code.
const struct {
    int virtualKey;
    int keyCode;
} KeyTable[] = {
    {0x08, KEYCODE_BACKSPACE},
    {0x09, KEYCODE_TAB},
    {0x0A, KEYCODE_LINEFEED},
    {0x0D, KEYCODE_RETURN},
    {0x21, KEYCODE_PAGE_UP},
    {0x22, KEYCODE_PAGE_DOWN},
    {0x23, KEYCODE_END},
    {0x24, KEYCODE_HOME},
    {0x25, KEYCODE_LEFT},
    {0x26, KEYCODE_UP},
    {0x27, KEYCODE_RIGHT},
    {0x28, KEYCODE_DOWN},
    {0x2E, KEYCODE_DELETE},
};

// The macros sign-extend each 16-bit half, which matters left of or above the client area:
// 0x000AFFFB gives x -5 and y 10, where an unsigned read would make x 65531.
KwPoint PointFrom(LPARAM lParam)
{
    return KwPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

KwResizeKind ResizeKindFrom(WPARAM wParam)
{
    switch (wParam) {
    case SIZE_MAXHIDE: return RESIZE_MAXHIDE;
    case SIZE_MAXIMIZED: return RESIZE_MAXIMIZED;
    case SIZE_MAXSHOW: return RESIZE_MAXSHOW;
    case SIZE_MINIMIZED: return RESIZE_MINIMIZED;
    default: return RESIZE_RESTORED;
    }
}

// The state is in the low word alone; the high word holds the minimised flag that OnActivate
// reads. 0x00010002 is a click activation of a minimised window.
KwActivationState ActivationFrom(WPARAM wParam)
{
    switch (LOWORD(wParam)) {
    case WA_ACTIVE: return ACTIVATION_ACTIVE;
    case WA_CLICKACTIVE: return ACTIVATION_CLICK_ACTIVE;
    default: return ACTIVATION_INACTIVE;
    }
}

KwShowStatus ShowStatusFrom(LPARAM lParam)
{
    switch (lParam) {
    case SW_OTHERZOOM: return SHOW_STATUS_OTHER_ZOOM;
    case SW_PARENTCLOSING: return SHOW_STATUS_PARENT_CLOSING;
    case SW_PARENTOPENING: return SHOW_STATUS_PARENT_OPENING;
    default: return SHOW_STATUS_CALL;
    }
}

} // namespace

// A key without a row comes back unchanged: 0x25 becomes KEYCODE_LEFT, while 0x41, the A key,
// stays 0x41. Presses and releases both go through here and so agree on the code.
int ImplKwComponent::TranslateKey(int virtualKey)
{
    for (const auto& row : KeyTable) {
        if (row.virtualKey == virtualKey)
            return row.keyCode;
    }
    return virtualKey;
}

// The component in its KwObject role, passed to listeners as the source of the event; null without
// an owner.
KwObject* ImplKwComponent::Source()
{
    return static_cast<KwObject*>(owner);
}

IKwComponentListener* ImplKwComponent::OwnerListener()
{
    return static_cast<IKwComponentListener*>(owner);
}

// Listeners are walked as the event found them (ListenerWalk): one that an
// earlier listener removed is not called, and none after it is skipped.
template <class Event>
int ImplKwComponent::FanOutNormal(Event event)
{
    // A listener that returns 0 ends the event and asks for default processing (1). If all return
    // nonzero, the owner is asked last: its nonzero makes the message handled with result 0, its
    // zero gives 1. With two listeners answering 1 and 0, the owner is not called and the result
    // is 1.
    ListenerWalk walk(listeners);
    while (void* entry = walk.Next()) {
        if (!event((IKwComponentListener*)entry))
            return 1;
    }
    if (!owner)
        return 1;
    return event(OwnerListener()) ? 0 : 1;
}

template <class Event>
int ImplKwComponent::FanOutReversed(Event event)
{
    // The answers count the other way round here: a 0 from a listener or the owner means handled,
    // so the result is 0 and default processing is left out; nonzero from all gives 1. This suits
    // messages whose default action a listener may veto, such as WM_CLOSE.
    ListenerWalk walk(listeners);
    while (void* entry = walk.Next()) {
        if (!event((IKwComponentListener*)entry))
            return 0;
    }
    if (!owner)
        return 1;
    return event(OwnerListener()) ? 1 : 0;
}

template <class Event>
int ImplKwComponent::FanOutPaint(Event event)
{
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region, so Windows stops repeating WM_PAINT for it.
    // Without a DC the message is left to default processing.
    HDC dc = ::BeginPaint(window, &ps);
    if (!dc)
        return 1;
    // PAINTSTRUCT gives edges, KwRect takes origin and size: the edges 10, 20, 110, 70 become 10,
    // 20, 100, 50.
    KwRect clip(ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                ps.rcPaint.bottom - ps.rcPaint.top);
    IKwGraphics* g = graphics;
    ListenerWalk walk(listeners);
    while (void* entry = walk.Next())
        event((IKwComponentListener*)entry, clip, g);
    // The owner paints last, over what the listeners drew, and its nonzero answer is what lets the
    // back buffer reach the window; the listeners' answers are ignored. Without an owner nothing
    // is copied.
    if (owner && event(OwnerListener(), clip, g) && graphics)
        graphics->Blit(dc, clip);
    ::EndPaint(window, &ps);
    return 1;
}

int ImplKwComponent::HandleMessage(UINT message, WPARAM* wParam, LPARAM* lParam)
{
    switch (message) {
    case WM_CREATE: return OnCreate(message, wParam, lParam);
    case WM_DESTROY: return OnDestroy(message, wParam, lParam);
    case WM_MOVE: return OnMove(message, wParam, lParam);
    case WM_SIZE: return OnSize(message, wParam, lParam);
    case WM_ACTIVATE: return OnActivate(message, wParam, lParam);
    case WM_SETFOCUS: return OnSetFocus(message, wParam, lParam);
    case WM_KILLFOCUS: return OnKillFocus(message, wParam, lParam);
    case WM_ENABLE: return OnEnable(message, wParam, lParam);
    case WM_PAINT: return OnPaint(message, wParam, lParam);
    case WM_CLOSE: return OnClose(message, wParam, lParam);
    case WM_QUERYENDSESSION: return OnQueryEndSession(message, wParam, lParam);
    case WM_ERASEBKGND: return OnEraseBkgnd(message, wParam, lParam);
    case WM_SHOWWINDOW: return OnShowWindow(message, wParam, lParam);
    case WM_ACTIVATEAPP: return OnActivateApp(message, wParam, lParam);
    case WM_SETCURSOR: return OnSetCursor(message, wParam, lParam);
    case WM_MOUSEACTIVATE: return OnMouseActivate(message, wParam, lParam);
    case WM_WINDOWPOSCHANGING: return OnWindowPosChanging(message, wParam, lParam);
    case WM_WINDOWPOSCHANGED: return OnWindowPosChanged(message, wParam, lParam);
    case WM_COPYDATA: return OnCopyData(message, wParam, lParam);
    case WM_NOTIFY: return OnNotify(message, wParam, lParam);
    case WM_NCPAINT: return OnNcPaint(message, wParam, lParam);
    case WM_KEYDOWN: return OnKeyDown(message, wParam, lParam);
    case WM_KEYUP: return OnKeyUp(message, wParam, lParam);
    case WM_CHAR: return OnChar(message, wParam, lParam);
    case WM_IME_COMPOSITION: return OnImeComposition(message, wParam, lParam);
    case WM_COMMAND: return OnCommand(message, wParam, lParam);
    case WM_SYSCOMMAND: return OnSysCommand(message, wParam, lParam);
    case WM_TIMER: return OnTimer(message, wParam, lParam);
    case WM_HSCROLL: return OnHScroll(message, wParam, lParam);
    case WM_VSCROLL: return OnVScroll(message, wParam, lParam);
    case WM_MENUSELECT: return OnMenuSelect(message, wParam, lParam);
    case WM_MOUSEMOVE: return OnMouseMove(message, wParam, lParam);
    case WM_LBUTTONDOWN: return OnLButtonDown(message, wParam, lParam);
    case WM_LBUTTONUP: return OnLButtonUp(message, wParam, lParam);
    case WM_LBUTTONDBLCLK: return OnLButtonDblClk(message, wParam, lParam);
    case WM_RBUTTONDOWN: return OnRButtonDown(message, wParam, lParam);
    case WM_RBUTTONUP: return OnRButtonUp(message, wParam, lParam);
    case WM_RBUTTONDBLCLK: return OnRButtonDblClk(message, wParam, lParam);
    case WM_CAPTURECHANGED: return OnCaptureChanged(message, wParam, lParam);
    case WM_POWERBROADCAST: return OnPowerBroadcast(message, wParam, lParam);
    case WM_DROPFILES: return OnDropFiles(message, wParam, lParam);
    case WM_MOUSEHOVER: return OnMouseHover(message, wParam, lParam);
    case WM_MOUSELEAVE: return OnMouseLeave(message, wParam, lParam);
    case WM_QUERYNEWPALETTE: return OnQueryNewPalette(message, wParam, lParam);
    case WM_PALETTEISCHANGING: return OnPaletteIsChanging(message, wParam, lParam);
    case WM_PALETTECHANGED: return OnPaletteChanged(message, wParam, lParam);
    case WM_HOTKEY: return OnHotKey(message, wParam, lParam);
    case MSG_POST_TO_PARENT: return ReceivePostedAction(*wParam, *lParam);
    // This message carries value and code in its own parameters, so there is no record to look up
    // or free.
    case MSG_POST_TO_SELF:
        if (owner)
            owner->FireAction((KwActionCode)*lParam, (int)*wParam);
        return 0;
    default: return OnOtherMessage(message, *wParam, *lParam);
    }
}

int ImplKwComponent::OnCreate(UINT, WPARAM*, LPARAM*)
{
    KwObject* source = Source();
    return FanOutNormal([&](IKwComponentListener* l) { return l->Created(source); });
}

int ImplKwComponent::OnDestroy(UINT, WPARAM*, LPARAM*)
{
    KwObject* source = Source();
    // The listeners hear of it first, while the window field and the graphics still refer to the
    // window.
    int result = FanOutNormal([&](IKwComponentListener* l) { return l->Destroyed(source); });
    DropClassUse();
    // Finds its records by comparing their target with window, so it must run before window is
    // cleared below.
    DropPendingPosts();
    // The handle may soon name another program's window: nothing draws
    // through it any more, and the timer died with the window.
    if (graphics)
        graphics->SetWindow(nullptr);
    if (caret)
        caret->SetWindow(nullptr);
    timerId = 0;
    window = nullptr;
    return result;
}

int ImplKwComponent::OnMove(UINT, WPARAM*, LPARAM* lParam)
{
    location = PointFrom(*lParam);
    KwObject* source = Source();
    // The event gets a copy of its own: a listener that moves the component changes location, but
    // those after it still hear the position of this message.
    KwPoint at(location);
    return FanOutNormal([&](IKwComponentListener* l) { return l->Moved(source, KwPoint(at)); });
}

int ImplKwComponent::OnSize(UINT, WPARAM* wParam, LPARAM* lParam)
{
    int width = GET_X_LPARAM(*lParam);
    int height = GET_Y_LPARAM(*lParam);
    size = KwSize(width, height);
    // Comes after size is stored and before Resized goes out: a listener that draws in reply would
    // otherwise put its work into a buffer about to be replaced.
    ResizeBackBuffer();
    KwObject* source = Source();
    KwResizeKind kind = ResizeKindFrom(*wParam);
    return FanOutNormal(
        [&](IKwComponentListener* l) { return l->Resized(source, kind, width, height); });
}

int ImplKwComponent::OnActivate(UINT, WPARAM* wParam, LPARAM*)
{
    KwObject* source = Source();
    KwActivationState state = ActivationFrom(*wParam);
    int minimized = (short)HIWORD(*wParam);
    return FanOutNormal(
        [&](IKwComponentListener* l) { return l->ActivationChanged(source, state, minimized); });
}

int ImplKwComponent::OnSetFocus(UINT, WPARAM*, LPARAM*)
{
    KwObject* source = Source();
    return FanOutNormal([&](IKwComponentListener* l) { return l->FocusGained(source); });
}

int ImplKwComponent::OnKillFocus(UINT, WPARAM*, LPARAM*)
{
    KwObject* source = Source();
    return FanOutNormal([&](IKwComponentListener* l) { return l->FocusLost(source); });
}

int ImplKwComponent::OnPaint(UINT, WPARAM*, LPARAM*)
{
    KwObject* source = Source();
    // Each call gets its own copy of the clip, so a listener cannot alter the rectangle that is
    // copied to the window afterwards.
    return FanOutPaint([&](IKwComponentListener* l, const KwRect& clip, IKwGraphics* g) {
        return l->Paint(source, KwRect(clip), g);
    });
}

int ImplKwComponent::OnNcPaint(UINT, WPARAM*, LPARAM*)
{
    KwObject* source = Source();
    return FanOutPaint([&](IKwComponentListener* l, const KwRect& clip, IKwGraphics* g) {
        return l->PaintNonClient(source, KwRect(clip), g);
    });
}

// Closing acts as a vote: a 0 from anyone stops the fan-out and keeps the window open, while
// nonzero from all lets DefWindowProcA destroy it.
int ImplKwComponent::OnClose(UINT, WPARAM*, LPARAM*)
{
    KwObject* source = Source();
    return FanOutReversed([&](IKwComponentListener* l) { return l->Closing(source); });
}

// The result is 2 and not 1 because WindowProc takes 1 as the request for default processing;
// Windows reads any nonzero value as background erased.
int ImplKwComponent::OnEraseBkgnd(UINT, WPARAM*, LPARAM*)
{
    // The toolkit paints every pixel from the back buffer.
    return 2;
}

int ImplKwComponent::OnShowWindow(UINT, WPARAM* wParam, LPARAM* lParam)
{
    KwObject* source = Source();
    int shown = (int)*wParam;
    KwShowStatus status = ShowStatusFrom(*lParam);
    return FanOutNormal(
        [&](IKwComponentListener* l) { return l->VisibilityChanged(source, shown, status); });
}

int ImplKwComponent::OnSetCursor(UINT, WPARAM* wParam, LPARAM* lParam)
{
    KwObject* source = Source();
    // A listener that returns 0 has the last word: the result is 0 and windowCursor below is not
    // applied.
    int result = FanOutReversed([&](IKwComponentListener* l) { return l->CursorRequested(source); });
    // A cursor set on this window shows over its own client area; the
    // default processing would put the class cursor, every window's of that
    // name, in its place. A child's request passing through goes on as it is.
    if (result == 1 && windowCursor && (HWND)*wParam == window && LOWORD(*lParam) == HTCLIENT) {
        ::SetCursor(windowCursor);
        return 0;
    }
    return result;
}

int ImplKwComponent::OnMouseActivate(UINT, WPARAM*, LPARAM*)
{
    KwObject* source = Source();
    return FanOutNormal([&](IKwComponentListener* l) { return l->MouseActivated(source); });
}

int ImplKwComponent::OnKeyDown(UINT, WPARAM* wParam, LPARAM* lParam)
{
    KwObject* source = Source();
    KwKeyCode key = TranslateKey((int)*wParam);
    // lParam packs the repeat count in bits 0 to 15 and the previous key state in bit 30; a held
    // key arrives as further KeyPressed events with bit 30 set.
    int flags = (int)*lParam;
    return FanOutNormal([&](IKwComponentListener* l) { return l->KeyPressed(source, key, flags); });
}

int ImplKwComponent::OnKeyUp(UINT, WPARAM* wParam, LPARAM* lParam)
{
    KwObject* source = Source();
    KwKeyCode key = TranslateKey((int)*wParam);
    int flags = (int)*lParam;
    return FanOutNormal([&](IKwComponentListener* l) { return l->KeyReleased(source, key, flags); });
}

int ImplKwComponent::OnChar(UINT, WPARAM* wParam, LPARAM* lParam)
{
    KwObject* source = Source();
    // The window class is an ANSI one, so the character fits a byte. Where char is signed, codes
    // from 0x80 up turn negative: 0xE9 becomes -23.
    char character = (char)(*wParam & 0xFF);
    int flags = (int)*lParam;
    return FanOutNormal(
        [&](IKwComponentListener* l) { return l->CharTyped(source, character, flags); });
}

int ImplKwComponent::OnCommand(UINT message, WPARAM* wParam, LPARAM* lParam)
{
    KwObject* source = Source();
    WPARAM w = *wParam;
    LPARAM p = *lParam;
    return FanOutNormal(
        [&](IKwComponentListener* l) { return l->CommandReceived(source, message, w, p); });
}

int ImplKwComponent::OnTimer(UINT, WPARAM* wParam, LPARAM*)
{
    // A WM_TIMER from another timer on this window is not reported and goes to default processing.
    if (*wParam != COMPONENT_TIMER_ID)
        return 1;
    KwObject* source = Source();
    return FanOutNormal([&](IKwComponentListener* l) { return l->TimerFired(source); });
}

int ImplKwComponent::OnMouseEnter(UINT, WPARAM*, LPARAM*)
{
    if (mouseTracked)
        return 0;
    TRACKMOUSEEVENT track;
    track.cbSize = sizeof(track);
    // Windows reports leaving and hovering on request, and a request is used up once its message
    // is sent. OnMouseLeave clears the flag, so the next move asks again; a hover does not, so
    // this request yields at most one MouseHovered per visit.
    track.dwFlags = TME_HOVER | TME_LEAVE;
    track.hwndTrack = window;
    track.dwHoverTime = HOVER_DEFAULT;
    ::TrackMouseEvent(&track);
    mouseTracked = 1;
    KwObject* source = Source();
    return FanOutNormal([&](IKwComponentListener* l) { return l->MouseEntered(source); });
}

int ImplKwComponent::OnMouseMove(UINT message, WPARAM* wParam, LPARAM* lParam)
{
    // Entering is reported ahead of the first move, and its answer does not affect the result for
    // the move.
    OnMouseEnter(message, wParam, lParam);
    KwObject* source = Source();
    KwPoint point = PointFrom(*lParam);
    return FanOutNormal(
        [&](IKwComponentListener* l) { return l->MouseMoved(source, KwPoint(point)); });
}

int ImplKwComponent::OnMouseLeave(UINT, WPARAM*, LPARAM*)
{
    mouseTracked = 0;
    KwObject* source = Source();
    return FanOutNormal([&](IKwComponentListener* l) { return l->MouseExited(source); });
}

int ImplKwComponent::OnMouseHover(UINT, WPARAM*, LPARAM* lParam)
{
    KwObject* source = Source();
    KwPoint point = PointFrom(*lParam);
    return FanOutNormal(
        [&](IKwComponentListener* l) { return l->MouseHovered(source, KwPoint(point)); });
}

int ImplKwComponent::OnLButtonDown(UINT, WPARAM*, LPARAM* lParam)
{
    KwObject* source = Source();
    KwPoint point = PointFrom(*lParam);
    return FanOutNormal(
        [&](IKwComponentListener* l) { return l->MousePressed(source, KwPoint(point)); });
}

int ImplKwComponent::OnLButtonUp(UINT, WPARAM*, LPARAM* lParam)
{
    KwObject* source = Source();
    // While the capture is held, a release outside the window arrives here too, so the point can
    // be negative or lie beyond the window's size.
    KwPoint point = PointFrom(*lParam);
    return FanOutNormal(
        [&](IKwComponentListener* l) { return l->MouseReleased(source, KwPoint(point)); });
}

// The second press of a double click arrives here in place of MousePressed. For two quick clicks
// listeners hear pressed, released, double-clicked, released.
int ImplKwComponent::OnLButtonDblClk(UINT, WPARAM*, LPARAM* lParam)
{
    KwObject* source = Source();
    KwPoint point = PointFrom(*lParam);
    return FanOutNormal(
        [&](IKwComponentListener* l) { return l->MouseDoubleClicked(source, KwPoint(point)); });
}

int ImplKwComponent::OnRButtonDown(UINT, WPARAM*, LPARAM* lParam)
{
    KwObject* source = Source();
    KwPoint point = PointFrom(*lParam);
    return FanOutNormal(
        [&](IKwComponentListener* l) { return l->RightMousePressed(source, KwPoint(point)); });
}

// With result 1, default processing turns the release into WM_CONTEXTMENU, which then comes in
// through OnOtherMessage; with 0 it does not.
int ImplKwComponent::OnRButtonUp(UINT, WPARAM*, LPARAM* lParam)
{
    KwObject* source = Source();
    KwPoint point = PointFrom(*lParam);
    return FanOutNormal(
        [&](IKwComponentListener* l) { return l->RightMouseReleased(source, KwPoint(point)); });
}

int ImplKwComponent::OnRButtonDblClk(UINT, WPARAM*, LPARAM* lParam)
{
    KwObject* source = Source();
    KwPoint point = PointFrom(*lParam);
    return FanOutNormal([&](IKwComponentListener* l) {
        return l->RightMouseDoubleClicked(source, KwPoint(point));
    });
}

int ImplKwComponent::OnDropFiles(UINT, WPARAM* wParam, LPARAM*)
{
    HDROP drop = (HDROP)*wParam;
    TKwList<KwString> paths;
    UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // The length comes without the terminator, hence the extra byte: a path of 12 characters
        // needs a buffer of 13.
        UINT length = ::DragQueryFileA(drop, i, nullptr, 0) + 1;
        char* buffer = new (std::nothrow) char[length];
        // Without memory this one path is left out and the others are still delivered.
        if (!buffer)
            continue;
        ::DragQueryFileA(drop, i, buffer, length);
        paths.AddTail(KwString(buffer));
        delete[] buffer;
    }
    ::DragFinish(drop);
    // The drop handle is finished before any listener runs, since the list already holds the
    // paths.
    KwObject* source = Source();
    int result = FanOutNormal([&](IKwComponentListener* l) { return l->FilesDropped(source, paths); });
    paths.RemoveAll();
    return result;
}

int ImplKwComponent::OnHotKey(UINT, WPARAM* wParam, LPARAM* lParam)
{
    KwObject* source = Source();
    int id = (int)*wParam;
    // The low word holds the modifier keys, the high word the key, which is not put through
    // TranslateKey: 0x00250002 is Ctrl with the left arrow, reported as 0x25 and not as
    // KEYCODE_LEFT.
    int modifiers = LOWORD(*lParam);
    int virtualKey = HIWORD(*lParam);
    return FanOutNormal(
        [&](IKwComponentListener* l) { return l->HotKeyPressed(source, id, modifiers, virtualKey); });
}

// A listener claims a message by returning 0, which is then also the message's result. One that
// does not know the message must return nonzero, or the rest do not hear of it and default
// processing is lost.
int ImplKwComponent::OnOtherMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    KwObject* source = Source();
    return FanOutReversed([&](IKwComponentListener* l) {
        return l->OtherMessageReceived(source, message, wParam, lParam);
    });
}

// Sent to the window that loses the capture. A capture given back through
// ReleaseMouse has left the count at 0 already; any other loss (another
// window took it, the system cancelled it) ends every capture the count
// still holds, and the component drops the press it was tracking.
int ImplKwComponent::OnCaptureChanged(UINT, WPARAM*, LPARAM* lParam)
{
    // lParam is the window that gains the capture. When that is this window itself, or no capture
    // is counted, there is nothing to end.
    if ((HWND)*lParam == window || captureCount == 0)
        return 1;
    // Cleared before the owner is told, so code it runs sees no capture held.
    captureCount = 0;
    if (owner)
        owner->OnCaptureLost();
    return 1;
}

// Messages the toolkit leaves to the default processing.
int ImplKwComponent::OnActivateApp(UINT, WPARAM*, LPARAM*) { return 1; }
int ImplKwComponent::OnPaletteChanged(UINT, WPARAM*, LPARAM*) { return 1; }
int ImplKwComponent::OnPaletteIsChanging(UINT, WPARAM*, LPARAM*) { return 1; }
int ImplKwComponent::OnQueryNewPalette(UINT, WPARAM*, LPARAM*) { return 1; }
// Moving, sizing and closing through the title bar and the system menu are done by the default
// processing of this message.
int ImplKwComponent::OnSysCommand(UINT, WPARAM*, LPARAM*) { return 1; }
int ImplKwComponent::OnNotify(UINT, WPARAM*, LPARAM*) { return 1; }
int ImplKwComponent::OnImeComposition(UINT, WPARAM*, LPARAM*) { return 1; }
// Default processing answers yes, so these windows do not hold up the end of the session.
int ImplKwComponent::OnQueryEndSession(UINT, WPARAM*, LPARAM*) { return 1; }
int ImplKwComponent::OnHScroll(UINT, WPARAM*, LPARAM*) { return 1; }
int ImplKwComponent::OnVScroll(UINT, WPARAM*, LPARAM*) { return 1; }
int ImplKwComponent::OnWindowPosChanging(UINT, WPARAM*, LPARAM*) { return 1; }
// Default processing of this message is what sends WM_SIZE and WM_MOVE; if it were handled here,
// OnSize and OnMove would no longer run for it.
int ImplKwComponent::OnWindowPosChanged(UINT, WPARAM*, LPARAM*) { return 1; }
int ImplKwComponent::OnMenuSelect(UINT, WPARAM*, LPARAM*) { return 1; }
int ImplKwComponent::OnPowerBroadcast(UINT, WPARAM*, LPARAM*) { return 1; }
int ImplKwComponent::OnEnable(UINT, WPARAM*, LPARAM*) { return 1; }
int ImplKwComponent::OnCopyData(UINT, WPARAM*, LPARAM*) { return 1; }

} // namespace KwSDK
