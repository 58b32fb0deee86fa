// Operations on a component's native window. A setter always stores its value
// and touches the window only when there is one; creation applies the rest.
#include "gui/ImplKwComponent.h"

#include <string.h>

#include "foundation/KwBuffer.h"
#include "foundation/KwGdiDraw.h"
#include "foundation/KwSizeMath.h"
#include "gui/ComponentGraphics.h"
#include "gui/DispatchGuards.h"

namespace KwSDK {

namespace {

// SetStyle indexes this table directly with the preset value, so the rows must keep the order of
// the constants named beside them. Its upper bound comes from the array size, so a new preset
// needs a row here.
const DWORD PresetStyles[] = {
    WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, // STYLE_POPUP_FRAME
    WS_CHILD,                                                // STYLE_CHILD
    WS_OVERLAPPEDWINDOW,                                     // STYLE_OVERLAPPED
    WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU,          // STYLE_CLIPPED_SYSMENU
    WS_CLIPSIBLINGS | WS_CLIPCHILDREN,                       // STYLE_CLIPPED
    WS_SYSMENU | WS_MINIMIZEBOX,                             // STYLE_SYSMENU_MINBOX
    WS_POPUP                                                 // STYLE_POPUP
};

} // namespace

// Works from the stored size, so callers must store the new size first, as SetSize and SetBounds
// do.
void ImplKwComponent::ResizeBackBuffer()
{
    if (!window || !graphics)
        return;
    HDC dc = ::GetWindowDC(window);
    graphics->Resize(dc, size.width, size.height);
    ::ReleaseDC(window, dc);
}

// A result of 1 means that out was filled, not that a window exists: out->window is null before
// creation.
int ImplKwComponent::GetNativeHandles(KwNativeHandles* out)
{
    if (!out)
        return 0;
    out->instance = instance;
    out->window = window;
    return 1;
}

void ImplKwComponent::SetTitle(KwString text)
{
    title = text;
    if (window)
        ::SetWindowTextA(window, title.data);
}

KwString ImplKwComponent::GetTitle() { return title; }

// Changes the colour used for later drawing; no repaint is requested here.
void ImplKwComponent::SetBackground(KwColor color)
{
    background = color;
    if (graphics)
        graphics->SetBackground(KwColor(color));
}

void ImplKwComponent::SetForeground(KwColor color)
{
    foreground = color;
    if (graphics)
        graphics->SetForeground(KwColor(color));
}

KwColor ImplKwComponent::GetBackground() { return background; }
KwColor ImplKwComponent::GetForeground() { return foreground; }

// MoveWindow takes a whole rectangle, so the stored size goes along unchanged. For a child window
// x and y are relative to the parent's client area; GetScreenLocation gives screen coordinates.
void ImplKwComponent::SetLocation(int x, int y, int repaint)
{
    location = KwPoint(x, y);
    if (window)
        ::MoveWindow(window, x, y, size.width, size.height, repaint);
}

void ImplKwComponent::SetSize(int width, int height, int repaint)
{
    size = KwSize(width, height);
    if (window) {
        // The back buffer must have its new size before MoveWindow, which can send size and paint
        // messages before it returns.
        ResizeBackBuffer();
        ::MoveWindow(window, location.x, location.y, width, height, repaint);
    }
}

void ImplKwComponent::SetBounds(int x, int y, int width, int height, int repaint)
{
    location = KwPoint(x, y);
    size = KwSize(width, height);
    if (window) {
        ResizeBackBuffer();
        ::MoveWindow(window, x, y, width, height, repaint);
    }
}

KwPoint ImplKwComponent::GetLocation() { return location; }
KwSize ImplKwComponent::GetSize() { return size; }

// Asks Windows instead of using location. The result (0, 0) also stands for no window or a failed
// query, so it can't be told from a window at the screen's corner.
KwPoint ImplKwComponent::GetScreenLocation()
{
    RECT r;
    if (!window || !::GetWindowRect(window, &r))
        return KwPoint(0, 0);
    return KwPoint(r.left, r.top);
}

void ImplKwComponent::SetWindowClassName(KwString name) { className = name; }
KwString ImplKwComponent::GetWindowClassName() { return className; }

void ImplKwComponent::SetFont(KwFont* newFont)
{
    // Null is ignored and the current font stays, so a font can be replaced here but not cleared.
    if (!newFont)
        return;
    // The new reference is taken before the old one is dropped. If the same font is passed again
    // while this component holds its last reference, the count goes 1, 2, 1 instead of reaching 0
    // and destroying the font about to be stored.
    newFont->AddRef();
    if (font)
        font->Release();
    font = newFont;
    if (graphics)
        graphics->AttachFont(font);
}

// The caller receives a reference of its own and must release it; the result is null when no font
// is set.
KwFont* ImplKwComponent::GetFont()
{
    if (font)
        font->AddRef();
    return font;
}

KwSize ImplKwComponent::GetTextExtent(KwString text)
{
    if (!window)
        return KwSize(0, 0);
    KwSize result(0, 0);
    HDC dc = ::GetDC(window);
    HFONT platformFont = KwGdiCreateFont(font);
    // Restoring this saved state puts the previous font back in the DC. That must happen before
    // DeleteObject, because a GDI font should not be deleted while it is selected.
    int saved = ::SaveDC(dc);
    if (platformFont)
        ::SelectObject(dc, platformFont);
    SIZE extent;
    // Text without data is measured as an empty string. If the call fails, result keeps its
    // initial (0, 0).
    if (::GetTextExtentPoint32A(dc, text.data ? text.data : "", text.length, &extent))
        result = KwSize(extent.cx, extent.cy);
    ::RestoreDC(dc, saved);
    if (platformFont)
        ::DeleteObject(platformFont);
    ::ReleaseDC(window, dc);
    return result;
}

// Returns -1 both without a window and when the metrics can't be read, so callers must check for
// it before using the height in layout.
int ImplKwComponent::GetTextHeight()
{
    if (!window)
        return -1;
    HDC dc = ::GetDC(window);
    TEXTMETRICA metrics;
    int result = ::GetTextMetricsA(dc, &metrics) ? (int)metrics.tmHeight : -1;
    ::ReleaseDC(window, dc);
    return result;
}

void ImplKwComponent::Show(int activate)
{
    if (window)
        ::ShowWindow(window, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
    style |= WS_VISIBLE;
    visible = 1;
}

void ImplKwComponent::Hide()
{
    if (window)
        ::ShowWindow(window, SW_HIDE);
    style &= ~WS_VISIBLE;
    visible = 0;
}

void ImplKwComponent::Enable()
{
    if (window && !::IsWindowEnabled(window))
        ::EnableWindow(window, TRUE);
    style &= ~WS_DISABLED;
}

void ImplKwComponent::Disable()
{
    if (window && ::IsWindowEnabled(window))
        ::EnableWindow(window, FALSE);
    style |= WS_DISABLED;
}

void ImplKwComponent::Maximize()
{
    if (window) {
        ::ShowWindow(window, SW_SHOWMAXIMIZED);
        Invalidate();
    }
    style |= WS_MAXIMIZE;
}

void ImplKwComponent::Minimize()
{
    if (window) {
        ::ShowWindow(window, SW_MINIMIZE);
        Invalidate();
    }
    style |= WS_MINIMIZE;
}

void ImplKwComponent::Restore()
{
    if (!window)
        return;
    ::ShowWindow(window, SW_RESTORE);
    Invalidate();
}

// Replaces the whole style, including the bits that Show and Disable set, so choose the preset
// before calling those. An existing window is not changed, and a value outside the table leaves
// the style as it was.
void ImplKwComponent::SetStyle(KwWindowStyle preset)
{
    if (preset >= 0 && preset < (int)(sizeof(PresetStyles) / sizeof(PresetStyles[0])))
        style = PresetStyles[preset];
}

// The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE; the call changes
// just the stacking order.
void ImplKwComponent::SetTopMost(int flag)
{
    if (!window)
        return;
    ::SetWindowPos(window, flag ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE);
    topMost = flag != 0;
}

void ImplKwComponent::BringToTop()
{
    ::SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

int ImplKwComponent::IsCreated() { return window != nullptr; }

void ImplKwComponent::Destroy()
{
    // The handle is cleared only after DestroyWindow succeeds, so messages handled during
    // destruction still find it set. The class is unregistered last, since Windows refuses that
    // while a window of the class exists.
    if (window && ::DestroyWindow(window)) {
        window = nullptr;
        UnregisterUnusedClass();
    }
}

// The message is posted, so this returns before the window has handled it and the window may still
// exist afterwards.
void ImplKwComponent::Close()
{
    if (window)
        ::PostMessageA(window, WM_CLOSE, 0, 0);
}

void ImplKwComponent::Quit()
{
    if (window)
        ::PostMessageA(window, WM_QUIT, 0, 0);
}

void ImplKwComponent::DisableParent()
{
    if (parent && parent->window)
        ::EnableWindow(parent->window, FALSE);
}

// When a dialog has disabled its parent, call this before the dialog goes away; Windows can't
// activate a disabled parent and would pick another window.
void ImplKwComponent::EnableParent()
{
    if (parent && parent->window)
        ::EnableWindow(parent->window, TRUE);
}

void ImplKwComponent::ActivateParent()
{
    if (parent && parent->window)
        ::SetActiveWindow(parent->window);
}

void ImplKwComponent::SetCursor(KwCursor* newCursor)
{
    if (!newCursor)
        return;
    // Same order as in SetFont: take the new reference first, so setting the current cursor again
    // can't destroy it.
    newCursor->AddRef();
    if (cursor)
        cursor->Release();
    cursor = newCursor;
    // Shown by OnSetCursor over this window alone: a class cursor would
    // change every window of the class name.
    if (window)
        windowCursor = BuildCursor(cursor);
}

void ImplKwComponent::SetIcon(KwIcon* newIcon)
{
    if (!newIcon)
        return;
    newIcon->AddRef();
    if (icon)
        icon->Release();
    icon = newIcon;
    // The icon belongs to the window class, so other windows of the same class name get it too.
    if (window)
        ::SetClassLongPtrA(window, GCLP_HICON, (LONG_PTR)BuildIcon(icon));
}

void ImplKwComponent::SetSmallIcon(KwIcon* newIcon)
{
    if (!newIcon)
        return;
    newIcon->AddRef();
    if (smallIcon)
        smallIcon->Release();
    smallIcon = newIcon;
    if (window)
        ::SetClassLongPtrA(window, GCLP_HICONSM, (LONG_PTR)BuildIcon(smallIcon));
}

IKwCaret* ImplKwComponent::GetCaret()
{
    if (caret)
        caret->AddRef();
    return caret;
}

// As with GetFont, a non-null result carries a reference that the caller must release.
IKwGraphics* ImplKwComponent::GetGraphics()
{
    if (graphics)
        graphics->AddRef();
    return graphics;
}

int ImplKwComponent::QueryReserved() { return 0; }

void ImplKwComponent::AddComponentListener(IKwComponentListener* listener)
{
    for (int i = 0; i < listeners.count; ++i) {
        // A listener already in the list is not added again, so registering it twice still gives
        // one Paint call per repaint.
        if (listeners.GetAt(i) == listener)
            return;
    }
    listeners.Add(listener);
}

void ImplKwComponent::RemoveComponentListener(IKwComponentListener* listener)
{
    listeners.Remove(listener);
}

void ImplKwComponent::RemoveAllComponentListeners()
{
    while (listeners.count > 0)
        listeners.RemoveAt(listeners.count - 1);
}

// Draws at once instead of waiting for a paint message as Invalidate does. The listeners paint
// first and the owner's listener last, so its drawing lies on top; Flush comes after them all to
// cover their combined output.
void ImplKwComponent::Repaint(KwRect r)
{
    if (!graphics)
        return;
    KwObject* source = Source();
    ListenerWalk walk(listeners);
    while (void* entry = walk.Next())
        ((IKwComponentListener*)entry)->Paint(source, KwRect(r), graphics);
    if (owner)
        OwnerListener()->Paint(source, KwRect(r), graphics);
    graphics->Flush(r.x, r.y, r.width, r.height);
}

void ImplKwComponent::Repaint()
{
    Repaint(KwRect(0, 0, size.width, size.height));
}

void ImplKwComponent::Invalidate(KwRect r)
{
    if (!window)
        return;
    // RECT holds edges, not a size, and its right and bottom are exclusive: x 10, y 20, width 30,
    // height 40 becomes {10, 20, 40, 60}.
    RECT corners = {r.x, r.y, r.x + r.width, r.y + r.height};
    ::InvalidateRect(window, &corners, TRUE);
}

void ImplKwComponent::Invalidate()
{
    // Uses the client area reported by Windows, because the stored size is that of the whole
    // window, frame included.
    RECT client;
    if (window && ::GetClientRect(window, &client))
        ::InvalidateRect(window, &client, TRUE);
}

void ImplKwComponent::RequestFocus()
{
    if (window)
        ::SetFocus(window);
}

int ImplKwComponent::HasFocus()
{
    return window && ::GetFocus() == window;
}

int ImplKwComponent::IsKeyDown(int virtualKey)
{
    // The high bit of the 16-bit result means the key is down, which makes the value negative. The
    // state is the one seen by this thread's message queue, not the keyboard's at this instant.
    return ::GetKeyState(virtualKey) < 0;
}

// The count nests the captures of the window that holds the capture; one
// taken from another window starts it again at 1.
void ImplKwComponent::CaptureMouse()
{
    if (!window)
        return;
    // Must be read before SetCapture, after which this window would appear to hold the capture in
    // either case.
    bool held = ::GetCapture() == window;
    ::SetCapture(window);
    captureCount = held ? captureCount + 1 : 1;
}

int ImplKwComponent::HasMouseCapture()
{
    return window && ::GetCapture() == window;
}

// Only the window that holds the capture gives it back: one that lost it
// had its captures taken out of the count then (OnCaptureChanged), and
// releasing now would take the capture from its new holder.
void ImplKwComponent::ReleaseMouse(int all)
{
    if (!HasMouseCapture())
        return;
    if (all) {
        // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED before it returns, so the
        // handler already sees a count of 0.
        captureCount = 0;
        ::ReleaseCapture();
        return;
    }
    // After two CaptureMouse calls the first release takes the count from 2 to 1 and keeps the
    // capture; the second takes it to 0 and gives the capture back.
    if (captureCount > 0) {
        captureCount -= 1;
        if (captureCount == 0)
            ::ReleaseCapture();
    }
}

int ImplKwComponent::StartTimer(int intervalMs)
{
    if (!window)
        return 0;
    // The id is fixed, so starting again replaces the running timer and its interval instead of
    // adding a second one. With no callback, ticks arrive as WM_TIMER messages.
    timerId = ::SetTimer(window, COMPONENT_TIMER_ID, intervalMs, nullptr);
    return timerId != 0;
}

void ImplKwComponent::StopTimer()
{
    if (window && timerId) {
        ::KillTimer(window, timerId);
        timerId = 0;
    }
}

int ImplKwComponent::PostAction(KwActionCode code, int value)
{
    if (!window)
        return 0;
    // The value travels in wParam and the code in lParam, and the handler must unpack them that
    // way round. A nonzero result means the message was queued, not handled.
    return ::PostMessageA(window, MSG_POST_TO_SELF, (WPARAM)value, (LPARAM)code);
}

int ImplKwComponent::CreateChild(KwComponent* child)
{
    if (!child)
        return 1;
    // Keeps the child alive while Create runs; the reference is dropped again below, so this
    // method retains none.
    child->AddRef();
    child->Create(instance, this);
    child->Release();
    return 1;
}

int ImplKwComponent::CopyToClipboard(KwString text)
{
    if (!window || !::OpenClipboard(window))
        return 0;
    // Emptying also makes this window the clipboard's owner, which placing data requires. Each
    // exit from here on must close the clipboard, or other programs can't open it.
    if (!::EmptyClipboard()) {
        ::CloseClipboard();
        return 0;
    }
    // One byte more than the text for the closing NUL: "abc" needs 4.
    HGLOBAL block = ::GlobalAlloc(GMEM_DDESHARE, (SIZE_T)text.length + 1);
    char* bytes = block ? (char*)::GlobalLock(block) : nullptr;
    if (!bytes) {
        if (block)
            ::GlobalFree(block);
        ::CloseClipboard();
        return 0;
    }
    if (text.length > 0)
        memcpy(bytes, text.data, text.length);
    bytes[text.length] = '\0';
    ::GlobalUnlock(block);
    // On success the clipboard owns the block; on failure it is still ours.
    if (!::SetClipboardData(CF_TEXT, block)) {
        ::GlobalFree(block);
        ::CloseClipboard();
        return 0;
    }
    ::CloseClipboard();
    return 1;
}

int ImplKwComponent::PasteFromClipboard(KwString& out)
{
    if (!window || !::IsClipboardFormatAvailable(CF_TEXT) || !::OpenClipboard(window))
        return 0;
    // The clipboard keeps ownership of this block, so it is unlocked below but not freed.
    HANDLE block = ::GetClipboardData(CF_TEXT);
    if (!block) {
        ::CloseClipboard();
        return 0;
    }
    const char* bytes = (const char*)::GlobalLock(block);
    if (!bytes) {
        ::CloseClipboard();
        return 0;
    }
    // Another program may have put text there without its NUL.
    SIZE_T limit = ::GlobalSize(block);
    SIZE_T n = 0;
    while (n < limit && bytes[n] != '\0')
        ++n;
    // Must come before the unlock and close, after which bytes may no longer be valid. Empty text
    // still counts as success, while the failure exits leave out untouched.
    out.Assign(bytes, (int)n);
    ::GlobalUnlock(block);
    ::CloseClipboard();
    return 1;
}

// Starts from a rectangle of the component's size and cuts out the pixels that match key. An
// unsupported pixel type, bad dimensions or a short buffer leaves the current shape alone.
void ImplKwComponent::SetShapeFromImage(KwImage* image, KwColor key)
{
    if (!image)
        return;
    int bytesPerPixel;
    int r, g, b; // channel offsets within a pixel
    switch (image->GetType()) {
    case IMAGE_TYPE_RGB24: bytesPerPixel = 3; r = 0; g = 1; b = 2; break;
    case IMAGE_TYPE_BGR24: bytesPerPixel = 3; r = 2; g = 1; b = 0; break;
    case IMAGE_TYPE_ARGB32: bytesPerPixel = 4; r = 1; g = 2; b = 3; break;
    case IMAGE_TYPE_BGRA32: bytesPerPixel = 4; r = 2; g = 1; b = 0; break;
    default: return;
    }
    int w = image->GetWidth();
    int h = image->GetHeight();
    uint64_t rowBytes = 0;
    uint64_t needed = 0;
    // Negative sizes are rejected before the casts, which would turn them into huge values. Rows
    // are taken as packed without padding: a 100 by 50 RGB24 image has 300 bytes per row and needs
    // 15000.
    if (w < 0 || h < 0 || !KwSafeMul((uint64_t)w, (uint64_t)bytesPerPixel, &rowBytes) ||
        !KwSafeMul(rowBytes, (uint64_t)h, &needed))
        return;
    KwBuffer* pixels = image->GetBuffer();
    if (needed > 0 && (!pixels || (uint64_t)pixels->GetSize() < needed)) {
        if (pixels)
            pixels->Release();
        return;
    }
    HRGN region = ::CreateRectRgn(0, 0, size.width, size.height);
    // An image with no pixels leaves bytes null, which skips the loop and keeps the full
    // rectangle.
    const uint8_t* bytes = needed > 0 ? (const uint8_t*)pixels->GetData(0) : nullptr;
    for (int y = 0; bytes && y < h; ++y) {
        const uint8_t* row = bytes + (size_t)rowBytes * y;
        int x = 0;
        while (x < w) {
            // XOR each run of key pixels as one rectangle: the same holes as pixel by pixel.
            int start = x;
            while (x < w) {
                const uint8_t* p = row + (size_t)x * bytesPerPixel;
                // A pixel's own alpha byte is not read, so key must carry the alpha that this
                // three-channel constructor gives.
                KwColor colour(p[r], p[g], p[b]);
                if (colour.GetARGB() != key.GetARGB())
                    break;
                ++x;
            }
            // If pixels 0, 1 and 3 of a four-pixel row match, the first run gives a hole from 0 to
            // 2, pixel 2 is stepped over, and the second gives one from 3 to 4.
            if (x > start) {
                HRGN hole = ::CreateRectRgn(start, y, x, y + 1);
                ::CombineRgn(region, region, hole, RGN_XOR);
                ::DeleteObject(hole);
            } else {
                ++x;
            }
        }
    }
    if (pixels)
        pixels->Release();
    // On success Windows owns the region, so it is deleted here only on failure. FALSE means no
    // redraw, which is left to the caller.
    if (!::SetWindowRgn(window, region, FALSE))
        ::DeleteObject(region);
}

int ImplKwComponent::ShowMessageBox(KwComponent* owner, KwString text, KwString caption, int type)
{
    // Null handles are the default, so without an owner, or with one not yet created, the box
    // opens with no owner window.
    KwNativeHandles handles = {nullptr, nullptr};
    if (owner)
        owner->GetNativeHandles(&handles);
    const UINT buttons = type == 1 ? MB_OKCANCEL : type == 5 ? MB_RETRYCANCEL : MB_OK;
    return ::MessageBoxA(handles.window, text.data, caption.data, buttons);
}

KwSize ImplKwComponent::GetScreenSize()
{
    RECT r;
    if (!::GetClientRect(::GetDesktopWindow(), &r))
        return KwSize(0, 0);
    return KwSize(r.right - r.left, r.bottom - r.top);
}

} // namespace KwSDK
