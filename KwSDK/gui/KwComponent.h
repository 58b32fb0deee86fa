#ifndef KWSDK_GUI_KWCOMPONENT_H
#define KWSDK_GUI_KWCOMPONENT_H

#include <windows.h>

#include "foundation/KwObject.h"
#include "foundation/KwString.h"
#include "foundation/KwList.h"
#include "foundation/KwVector.h"
#include "foundation/KwGeometry.h"
#include "foundation/KwFont.h"
#include "foundation/KwImage.h"
#include "foundation/IKwGraphics.h"
#include "gui/KwCursor.h"

namespace KwSDK {

class ImplKwComponent;

// Key codes of key events: X11 keysyms for the special keys, the Windows
// virtual-key code for every other key.
typedef int KwKeyCode;
enum {
    KEYCODE_SHIFT = 16,
    KEYCODE_CONTROL = 17,
    KEYCODE_ESCAPE = 27,
    KEYCODE_SPACE = 32,
    KEYCODE_BACKSPACE = 0xFF08,
    KEYCODE_TAB = 0xFF09,
    KEYCODE_LINEFEED = 0xFF0A,
    KEYCODE_RETURN = 0xFF0D,
    KEYCODE_HOME = 0xFF50,
    KEYCODE_LEFT = 0xFF51,
    KEYCODE_UP = 0xFF52,
    KEYCODE_RIGHT = 0xFF53,
    KEYCODE_DOWN = 0xFF54,
    KEYCODE_PAGE_UP = 0xFF55,
    KEYCODE_PAGE_DOWN = 0xFF56,
    KEYCODE_END = 0xFF57,
    KEYCODE_DELETE = 0xFFFF
};

// Codes of action events: 0x0410ccnn for the widget actions, 0x080xxxxx for
// secondary events, 0x0010824x for the arrow buttons.
typedef int KwActionCode;
enum {
    EVENT_ARROW_PRESSED = 0x00108241,
    EVENT_ARROW_RELEASED = 0x00108242,
    EVENT_BUTTON_CLICKED = 0x04100701,
    EVENT_TEXT_CHANGED = 0x04100901,
    EVENT_THUMB_DRAGGED = 0x04101103,
    EVENT_CHECKBOX_TOGGLED = 0x04101201,
    EVENT_RADIO_SELECTED = 0x04101202,
    EVENT_SCROLL_CHANGED = 0x04101301,
    EVENT_LIST_SELECTED = 0x04101801,
    EVENT_COMBO_CHANGED = 0x04101901,
    EVENT_THUMB_RELEASED = 0x08020402,
    EVENT_PICTURE_PRESSED = 0x08083001,
    EVENT_COMBO_TAB = 0x08090601,
    EVENT_COMBO_RETURN = 0x08090602,
    EVENT_COMBO_ESCAPE = 0x08090603,
    EVENT_LIST_DOUBLE_CLICKED = 0x08091301
};

// Presets of KwComponent::SetStyle; each replaces the window style whole.
typedef int KwWindowStyle;
enum {
    STYLE_POPUP_FRAME = 0,     // WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX
    STYLE_CHILD = 1,           // WS_CHILD
    STYLE_OVERLAPPED = 2,      // WS_OVERLAPPEDWINDOW
    STYLE_CLIPPED_SYSMENU = 3, // WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_SYSMENU
    STYLE_CLIPPED = 4,         // WS_CLIPSIBLINGS | WS_CLIPCHILDREN
    STYLE_SYSMENU_MINBOX = 5,  // WS_SYSMENU | WS_MINIMIZEBOX
    STYLE_POPUP = 6            // WS_POPUP
};

// Kind of a size change (from WM_SIZE).
typedef int KwResizeKind;
enum {
    RESIZE_MAXHIDE = 0,
    RESIZE_MAXIMIZED = 1,
    RESIZE_MAXSHOW = 2,
    RESIZE_MINIMIZED = 3,
    RESIZE_RESTORED = 4
};

// Activation state (from WM_ACTIVATE).
typedef int KwActivationState;
enum {
    ACTIVATION_ACTIVE = 0,
    ACTIVATION_CLICK_ACTIVE = 1,
    ACTIVATION_INACTIVE = 2
};

// Why a window is shown or hidden (from WM_SHOWWINDOW).
typedef int KwShowStatus;
enum {
    SHOW_STATUS_CALL = 0,
    SHOW_STATUS_OTHER_ZOOM = 1,
    SHOW_STATUS_PARENT_CLOSING = 2,
    SHOW_STATUS_PARENT_OPENING = 3
};

struct KwNativeHandles {
    HINSTANCE instance;
    HWND window;
};

// Events of a component's window. Each takes the component whose window got
// the message first; nonzero means go on, 0 stops the fan-out.
class IKwComponentListener {
public:
    virtual ~IKwComponentListener() {}
    virtual int Paint(KwObject* source, KwRect clip, IKwGraphics* graphics);
    virtual int PaintNonClient(KwObject* source, KwRect clip, IKwGraphics* graphics);
    virtual int MousePressed(KwObject* source, KwPoint point);
    virtual int MouseReleased(KwObject* source, KwPoint point);
    virtual int MouseDoubleClicked(KwObject* source, KwPoint point);
    virtual int RightMousePressed(KwObject* source, KwPoint point);
    virtual int RightMouseReleased(KwObject* source, KwPoint point);
    virtual int RightMouseDoubleClicked(KwObject* source, KwPoint point);
    virtual int MouseMoved(KwObject* source, KwPoint point);
    virtual int FocusGained(KwObject* source);
    virtual int FocusLost(KwObject* source);
    virtual int CursorRequested(KwObject* source);
    virtual int CharTyped(KwObject* source, char character, int flags);
    virtual int KeyPressed(KwObject* source, KwKeyCode key, int flags);
    virtual int KeyReleased(KwObject* source, KwKeyCode key, int flags);
    virtual int ReservedPaint(KwObject* source, KwRect clip, IKwGraphics* graphics);
    virtual int Resized(KwObject* source, KwResizeKind kind, int width, int height);
    virtual int Moved(KwObject* source, KwPoint location);
    virtual int Closing(KwObject* source);
    virtual int VisibilityChanged(KwObject* source, int shown, KwShowStatus status);
    virtual int Destroyed(KwObject* source);
    virtual int ActivationChanged(KwObject* source, KwActivationState state, int minimized);
    virtual int Created(KwObject* source);
    virtual int TimerFired(KwObject* source);
    virtual int MouseActivated(KwObject* source);
    virtual int CommandReceived(KwObject* source, UINT message, WPARAM wParam, LPARAM lParam);
    virtual int OtherMessageReceived(KwObject* source, UINT message, WPARAM wParam, LPARAM lParam);
    virtual int MouseExited(KwObject* source);
    virtual int MouseEntered(KwObject* source);
    virtual int MouseHovered(KwObject* source, KwPoint point);
    virtual int FilesDropped(KwObject* source, TKwList<KwString> paths);
    virtual int HotKeyPressed(KwObject* source, int id, int modifiers, int virtualKey);
};

class IKwActionListener {
public:
    virtual ~IKwActionListener() {}
    virtual int ActionPerformed(KwObject* source, KwActionCode code, int value);
};

// The base of every visible part of the toolkit: a facade over its native
// window (ImplKwComponent) that routes its own window's events to the
// overridable On... handlers and fires or posts action events.
class KwComponent : public virtual KwObject,
                    public virtual IKwComponentListener,
                    public virtual IKwActionListener {
public:
    KwComponent();
    virtual ~KwComponent();

    virtual void SetTitle(KwString title);
    virtual void SetBackground(KwColor color);
    virtual void SetForeground(KwColor color);
    virtual void SetLocation(int x, int y, int repaint);
    virtual void SetLocation(KwPoint location, int repaint);
    virtual void SetSize(int width, int height, int repaint);
    virtual void SetSize(KwSize size, int repaint);
    virtual void SetBounds(KwRect bounds, int repaint);
    virtual void SetBounds(int x, int y, int width, int height, int repaint);
    virtual void SetFont(KwFont* font);
    virtual void SetWindowClassName(KwString name);
    virtual void Show(int activate);
    virtual void Hide();
    virtual void Enable();
    virtual void Disable();
    virtual int IsVisible();
    virtual int IsDisabled();
    virtual int IsCreated();
    virtual KwPoint GetScreenLocation();
    virtual void SetFocusable(int focusable);
    virtual void SetCursor(KwCursor* cursor);
    virtual void SetIcon(KwIcon* icon);
    virtual void SetSmallIcon(KwIcon* icon);
    virtual KwString GetTitle();
    virtual KwColor GetBackground();
    virtual KwColor GetForeground();
    virtual KwPoint GetLocation();
    virtual KwSize GetSize();
    virtual KwFont* GetFont();
    virtual KwString GetWindowClassName();
    virtual IKwCaret* GetCaret();
    virtual IKwGraphics* GetGraphics();
    virtual int HasFocus();
    virtual int QueryReserved();
    virtual KwSize GetTextExtent(KwString text);
    virtual int GetTextHeight();
    // The text height for layouts that divide by it: at least 1, also when
    // the font's metrics cannot be read.
    int GetRowHeight();
    virtual void Set3DLook(int look3D);
    virtual void SetStyle(KwWindowStyle style);
    virtual void RequestFocus();
    virtual int CopyToClipboard(KwString text);
    virtual int PasteFromClipboard(KwString& out);
    virtual int IsKeyDown(int virtualKey);
    virtual void BeforeCreate();
    virtual void AfterCreate();
    virtual int CreateChild(KwComponent* child);
    virtual int Create(HINSTANCE instance, ImplKwComponent* parent);
    virtual void Destroy();
    virtual int GetNativeHandles(KwNativeHandles* out);
    virtual void AddComponentListener(IKwComponentListener* listener);
    virtual void RemoveComponentListener(IKwComponentListener* listener);
    virtual void AddActionListener(IKwActionListener* listener);
    virtual void RemoveActionListener(IKwActionListener* listener);
    virtual void Repaint(KwRect rect);
    virtual void Repaint();
    virtual void Invalidate(KwRect rect);
    virtual void Invalidate();
    virtual void CaptureMouse();
    virtual void ReleaseMouse(int all);
    virtual int HasMouseCapture();
    virtual int StartTimer(int intervalMs);
    virtual void StopTimer();
    virtual int DispatchAction(KwObject* source, KwActionCode code, int value);
    virtual int FireAction(KwActionCode code, int value);
    // Deferred: delivered from the message loop after the current message.
    // The record posted to the parent holds a reference on this component
    // until it is received, so the component must be a counted heap object.
    virtual void PostAction(KwActionCode code, int value);
    virtual void PostActionToParent(KwActionCode code, int value);
    virtual void RemoveAllActionListeners();
    virtual void SetShapeFromImage(KwImage* image, KwColor key);

    // Handlers of the component's own window events. For most, nonzero means
    // handled; for OnClose, OnSetCursor and OnOtherMessage nonzero lets the
    // default processing run; for OnPaint nonzero shows the back buffer.
    virtual int OnPaint(KwRect clip, IKwGraphics* graphics);
    virtual int OnMousePress(KwPoint point);
    virtual int OnMouseRelease(KwPoint point);
    virtual int OnMouseDoubleClick(KwPoint point);
    virtual int OnRightMousePress(KwPoint point);
    virtual int OnRightMouseRelease(KwPoint point);
    virtual int OnRightMouseDoubleClick(KwPoint point);
    virtual int OnMouseMove(KwPoint point);
    virtual int OnFocusGained();
    virtual int OnFocusLost();
    virtual int OnSetCursor();
    virtual int OnChar(char character, int flags);
    virtual int OnKeyPress(KwKeyCode key, int flags);
    virtual int OnKeyRelease(KwKeyCode key, int flags);
    virtual int OnReservedPaint(KwRect clip, IKwGraphics* graphics);
    virtual int OnResize(KwResizeKind kind, int width, int height);
    virtual int OnMove(KwPoint location);
    virtual int OnClose();
    virtual int OnShow(int shown, KwShowStatus status);
    virtual int OnDestroy();
    virtual int OnActivate(KwActivationState state, int minimized);
    virtual int OnCreate();
    virtual int OnTimer();
    virtual int OnMouseActivate();
    virtual int OnCommand(UINT message, WPARAM wParam, LPARAM lParam);
    virtual int OnOtherMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual int OnMouseExit();
    virtual int OnMouseEnter();
    virtual int OnMouseHover(KwPoint point);
    virtual int OnDropFiles(TKwList<KwString> paths);
    virtual int OnHotKey(int id, int modifiers, int virtualKey);
    // The mouse capture was taken from this component's window (another
    // window took it, or the system cancelled it): a press that it tracked
    // is over without a release.
    virtual int OnCaptureLost();
    virtual int Update(KwRect clip, IKwGraphics* graphics);

    // IKwComponentListener: events whose source is this component go to the handlers above.
    virtual int Paint(KwObject* source, KwRect clip, IKwGraphics* graphics) override;
    virtual int PaintNonClient(KwObject* source, KwRect clip, IKwGraphics* graphics) override;
    virtual int MousePressed(KwObject* source, KwPoint point) override;
    virtual int MouseReleased(KwObject* source, KwPoint point) override;
    virtual int MouseDoubleClicked(KwObject* source, KwPoint point) override;
    virtual int RightMousePressed(KwObject* source, KwPoint point) override;
    virtual int RightMouseReleased(KwObject* source, KwPoint point) override;
    virtual int RightMouseDoubleClicked(KwObject* source, KwPoint point) override;
    virtual int MouseMoved(KwObject* source, KwPoint point) override;
    virtual int FocusGained(KwObject* source) override;
    virtual int FocusLost(KwObject* source) override;
    virtual int CursorRequested(KwObject* source) override;
    virtual int CharTyped(KwObject* source, char character, int flags) override;
    virtual int KeyPressed(KwObject* source, KwKeyCode key, int flags) override;
    virtual int KeyReleased(KwObject* source, KwKeyCode key, int flags) override;
    virtual int ReservedPaint(KwObject* source, KwRect clip, IKwGraphics* graphics) override;
    virtual int Resized(KwObject* source, KwResizeKind kind, int width, int height) override;
    virtual int Moved(KwObject* source, KwPoint location) override;
    virtual int Closing(KwObject* source) override;
    virtual int VisibilityChanged(KwObject* source, int shown, KwShowStatus status) override;
    virtual int Destroyed(KwObject* source) override;
    virtual int ActivationChanged(KwObject* source, KwActivationState state, int minimized) override;
    virtual int Created(KwObject* source) override;
    virtual int TimerFired(KwObject* source) override;
    virtual int MouseActivated(KwObject* source) override;
    virtual int CommandReceived(KwObject* source, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual int OtherMessageReceived(KwObject* source, UINT message, WPARAM wParam, LPARAM lParam) override;
    virtual int MouseExited(KwObject* source) override;
    virtual int MouseEntered(KwObject* source) override;
    virtual int MouseHovered(KwObject* source, KwPoint point) override;
    virtual int FilesDropped(KwObject* source, TKwList<KwString> paths) override;
    virtual int HotKeyPressed(KwObject* source, int id, int modifiers, int virtualKey) override;

    // IKwActionListener: a component's own actions arrive here first.
    virtual int ActionPerformed(KwObject* source, KwActionCode code, int value) override;

    // MessageBoxA with OK (type 0), OK and Cancel (type 1) or Retry and
    // Cancel (type 5); any other type shows OK. Returns the button pressed
    // (1 OK, 2 Cancel, 4 Retry).
    static int ShowMessageBox(KwComponent* owner, KwString text, KwString caption, int type);
    static KwSize GetScreenSize();

    // The native window object, for the toolkit's containers and tests.
    ImplKwComponent* GetPeer() { return peer; }

protected:
    int IsSelf(KwObject* source) { return source == static_cast<KwObject*>(this); }

    TKwVector<void*> actionListeners;
    int disabled;
    int visible;
    int focusable;
    int look3D;
    int created;
    ImplKwComponent* peer;
};

} // namespace KwSDK

#endif
