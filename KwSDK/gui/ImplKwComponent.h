/*
 * Ties one component to one Win32 window. Create stores the instance and the parent, counts the
 * peer on its window class and makes the window, whose user data then points back to the peer.
 * From there WindowProc passes messages to HandleMessage and on to a handler, which typically
 * offers the event to the listeners, then to the owner, and says whether default processing
 * follows. WM_DESTROY gives up the class use, the posts still under way and the window handle; the
 * destructor releases the rest. The capture count, the class registry and the table of posts are
 * shared by all peers.
 */
#ifndef KWSDK_GUI_IMPLKWCOMPONENT_H
#define KWSDK_GUI_IMPLKWCOMPONENT_H

#include <windows.h>

#include "gui/KwComponent.h"

namespace KwSDK {

class ComponentGraphics;

// Private messages of the toolkit's windows and the identifier of each window's timer.
enum {
    // The private message numbers lie in the range from WM_USER (0x0400) to 0x7FFF, which is a
    // window class's own to use.
    MSG_POST_TO_PARENT = 0x2446, // wParam: a posting record, lParam: action code
    COMPONENT_TIMER_ID = 0x2447,
    MSG_POST_TO_SELF = 0x2448    // wParam: value, lParam: action code
};

// The native window of one component: its window class, its window, the
// window procedure that turns messages into listener events, and the
// operations on the window. Every Win32 call of the toolkit's windows lives here.
class ImplKwComponent : public virtual KwObject {
public:
    // The owner may be null, in which case events go to the listeners alone.
    explicit ImplKwComponent(KwComponent* owner);
    virtual ~ImplKwComponent();

    virtual int RegisterWindowClass();
    virtual int CreateNativeWindow();
    virtual int RunMessageLoop();
    virtual int HandleMessage(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int Create(HINSTANCE instance, ImplKwComponent* parent);
    virtual int GetNativeHandles(KwNativeHandles* out);
    virtual void SetTitle(KwString title);
    virtual void SetBackground(KwColor color);
    virtual void SetForeground(KwColor color);
    virtual void SetLocation(int x, int y, int repaint);
    virtual void SetSize(int width, int height, int repaint);
    virtual void SetBounds(int x, int y, int width, int height, int repaint);
    virtual void SetWindowClassName(KwString name);
    virtual void SetFont(KwFont* font);
    virtual void Show(int activate);
    virtual void Hide();
    virtual void Enable();
    virtual void Disable();
    virtual void Maximize();
    virtual void Minimize();
    virtual void Restore();
    virtual void SetCursor(KwCursor* cursor);
    virtual void SetIcon(KwIcon* icon);
    virtual void SetSmallIcon(KwIcon* icon);
    virtual KwPoint GetScreenLocation();
    virtual KwString GetTitle();
    virtual KwColor GetBackground();
    virtual KwColor GetForeground();
    virtual KwPoint GetLocation();
    virtual KwSize GetSize();
    virtual KwFont* GetFont();
    virtual KwString GetWindowClassName();
    virtual IKwCaret* GetCaret();
    virtual IKwGraphics* GetGraphics();
    virtual int CopyToClipboard(KwString text);
    virtual int PasteFromClipboard(KwString& out);
    virtual int IsKeyDown(int virtualKey);
    virtual int HasFocus();
    virtual int QueryReserved();
    virtual void AddComponentListener(IKwComponentListener* listener);
    virtual void RemoveComponentListener(IKwComponentListener* listener);
    virtual int IsCreated();
    virtual void Repaint(KwRect rect);
    virtual void Repaint();
    virtual void Invalidate(KwRect rect);
    virtual void Invalidate();
    virtual void CaptureMouse();
    virtual int HasMouseCapture();
    virtual void ReleaseMouse(int all);
    virtual int StartTimer(int intervalMs);
    virtual void StopTimer();
    virtual void SetStyle(KwWindowStyle style);
    virtual void SetShapeFromImage(KwImage* image, KwColor key);
    virtual int CreateChild(KwComponent* child);
    virtual void RequestFocus();
    virtual KwSize GetTextExtent(KwString text);
    virtual int GetTextHeight();
    virtual void Destroy();
    virtual void Close();
    virtual void Quit();
    virtual void DisableParent();
    virtual void EnableParent();
    virtual void ActivateParent();
    virtual void SetTopMost(int topMost);
    virtual void BringToTop();
    virtual int PostAction(KwActionCode code, int value);
    virtual void PostActionToParent(KwActionCode code, int value);

    // One handler per message; each gets (message, &wParam, &lParam) and
    // returns 1 for default processing, anything else as the message result.
    virtual int OnSetCursor(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnLButtonDown(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnLButtonUp(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnLButtonDblClk(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnMouseMove(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnRButtonDown(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnRButtonUp(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnRButtonDblClk(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnActivate(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnActivateApp(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnPaletteChanged(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnPaletteIsChanging(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnQueryNewPalette(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnNcPaint(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnCommand(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnSysCommand(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnPaint(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnCreate(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnDestroy(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnSize(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnClose(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnMove(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnKeyDown(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnKeyUp(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnNotify(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnEraseBkgnd(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnSetFocus(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnKillFocus(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnChar(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnImeComposition(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnQueryEndSession(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnHScroll(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnVScroll(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnMouseActivate(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnCaptureChanged(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnWindowPosChanging(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnWindowPosChanged(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnTimer(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnMenuSelect(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnPowerBroadcast(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnShowWindow(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnEnable(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnCopyData(UINT message, WPARAM* wParam, LPARAM* lParam);
    // Takes copies of the parameters, so unlike the other handlers it cannot change what default
    // processing receives.
    virtual int OnOtherMessage(UINT message, WPARAM wParam, LPARAM lParam);
    virtual int OnMouseLeave(UINT message, WPARAM* wParam, LPARAM* lParam);
    // Win32 has no message for this; OnMouseMove calls it on every move.
    virtual int OnMouseEnter(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnMouseHover(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnDropFiles(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual int OnHotKey(UINT message, WPARAM* wParam, LPARAM* lParam);
    virtual void RemoveAllComponentListeners();
    virtual int TranslateKey(int virtualKey);

    // Static because Win32 calls it without an object; the peer is found through the window's user
    // data.
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static int ShowMessageBox(KwComponent* owner, KwString text, KwString caption, int type);
    static KwSize GetScreenSize();

    // Nesting count of mouse captures, shared by every window.
    static int captureCount;
    // Use count of a window-class name in the registry; 0 when it is not there.
    static int GetClassUseCount(KwString className);
    // Posting records sent and not yet received.
    static int GetPendingPostCount();

private:
    // The three fan-out templates are defined in the source file that holds the message handlers,
    // so they can be used only there.
    template <class Event> int FanOutNormal(Event event);
    template <class Event> int FanOutReversed(Event event);
    template <class Event> int FanOutPaint(Event event);
    KwObject* Source();
    IKwComponentListener* OwnerListener();
    void DropClassUse();
    void UnregisterUnusedClass();
    HICON BuildIcon(KwIcon* descriptor);
    HCURSOR BuildCursor(KwCursor* descriptor);
    void ResizeBackBuffer();
    int ReceivePostedAction(WPARAM wParam, LPARAM lParam);
    void DropPendingPosts();

    // Set by Create. A class must be unregistered with the instance it was registered with, so
    // this may not change while the class is in use.
    HINSTANCE instance;
    // Null before creation and again once WM_DESTROY is handled; a non-null value makes Create
    // refuse.
    HWND window;
    // Filled during class registration if still null, and destroyed with the peer. A peer that
    // joins a class already in use registers nothing and gets no icon there.
    HICON iconHandle;
    HICON smallIconHandle;
    HCURSOR cursorHandle;
    DWORD exStyle;
    // WS_CHILD until changed; that bit also decides whether a window under a parent gets a copy of
    // its icons.
    DWORD style;
    // Takes effect when this peer registers the class. CS_DBLCLKS, set by the constructor, is what
    // makes Windows send the double-click messages.
    UINT classStyle;
    // Stored by Create without a reference, so it must stay alive while this peer creates its
    // window or posts to it.
    ImplKwComponent* parent;
    KwString title;
    KwColor background;
    KwColor foreground;
    // The outer position for CreateWindowExA; WM_MOVE later replaces it with that of the client
    // area.
    KwPoint location;
    // The outer size for CreateWindowExA and the first back buffer; WM_SIZE later replaces it with
    // the client size.
    KwSize size;
    // The name for the next registration and creation; a use already counted stays under
    // registeredClassName.
    KwString className;
    KwString registeredClassName; // the name this peer's class use is counted under
    KwFont* font;
    KwCursor* cursor;
    KwIcon* icon;
    KwIcon* smallIcon;
    // Read at creation to choose between showing the window with an immediate paint and hiding it.
    int visible;
    ComponentCaret* caret;
    // Kept without a reference. WindowProc holds one for the length of a message, and events reach
    // the owner after the listeners.
    KwComponent* owner;
    // Holds IKwComponentListener pointers. They are cast straight back from void*, which adjusts
    // no address, so a pointer to another base of the listener must not be stored.
    TKwVector<void*> listeners;
    UINT_PTR timerId;
    ComponentGraphics* graphics;
    int topMost;
    // 1 from the first mouse move inside the window until WM_MOUSELEAVE, so that MouseEntered is
    // sent once per visit.
    int mouseTracked;
    // 1 while this peer is included in its class's use count; it keeps increments and decrements
    // in pairs, so DropClassUse can be called twice.
    int holdsClassUse;
    HCURSOR windowCursor; // shown over this window only; null: the class cursor
};

} // namespace KwSDK

#endif
