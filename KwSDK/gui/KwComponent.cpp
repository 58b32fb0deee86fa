/*
 * Gives every component its window behaviour by passing calls to a peer object, and turns incoming
 * events into overridable hooks. Event methods such as MouseReleased take the source of the event
 * and call the matching On hook only if that source is the component itself, so a class listening
 * to others can override the event method and see their events too. Actions take a separate path:
 * FireAction and DispatchAction run the component's own ActionPerformed and then its listeners.
 * The visible, disabled and created flags are kept here, outside the peer, and Create applies the
 * first two to the new window.
 */
#include "gui/KwComponent.h"

#include <new>

#include "gui/DispatchGuards.h"
#include "gui/ImplKwComponent.h"

namespace KwSDK {

// Every default answers 1 and does nothing else, so a listener overrides just the events it cares
// about.
int IKwComponentListener::Paint(KwObject*, KwRect, IKwGraphics*) { return 1; }
int IKwComponentListener::PaintNonClient(KwObject*, KwRect, IKwGraphics*) { return 1; }
int IKwComponentListener::MousePressed(KwObject*, KwPoint) { return 1; }
int IKwComponentListener::MouseReleased(KwObject*, KwPoint) { return 1; }
int IKwComponentListener::MouseDoubleClicked(KwObject*, KwPoint) { return 1; }
int IKwComponentListener::RightMousePressed(KwObject*, KwPoint) { return 1; }
int IKwComponentListener::RightMouseReleased(KwObject*, KwPoint) { return 1; }
int IKwComponentListener::RightMouseDoubleClicked(KwObject*, KwPoint) { return 1; }
int IKwComponentListener::MouseMoved(KwObject*, KwPoint) { return 1; }
int IKwComponentListener::FocusGained(KwObject*) { return 1; }
int IKwComponentListener::FocusLost(KwObject*) { return 1; }
int IKwComponentListener::CursorRequested(KwObject*) { return 1; }
int IKwComponentListener::CharTyped(KwObject*, char, int) { return 1; }
int IKwComponentListener::KeyPressed(KwObject*, KwKeyCode, int) { return 1; }
int IKwComponentListener::KeyReleased(KwObject*, KwKeyCode, int) { return 1; }
int IKwComponentListener::ReservedPaint(KwObject*, KwRect, IKwGraphics*) { return 1; }
int IKwComponentListener::Resized(KwObject*, KwResizeKind, int, int) { return 1; }
int IKwComponentListener::Moved(KwObject*, KwPoint) { return 1; }
int IKwComponentListener::Closing(KwObject*) { return 1; }
int IKwComponentListener::VisibilityChanged(KwObject*, int, KwShowStatus) { return 1; }
int IKwComponentListener::Destroyed(KwObject*) { return 1; }
int IKwComponentListener::ActivationChanged(KwObject*, KwActivationState, int) { return 1; }
int IKwComponentListener::Created(KwObject*) { return 1; }
int IKwComponentListener::TimerFired(KwObject*) { return 1; }
int IKwComponentListener::MouseActivated(KwObject*) { return 1; }
int IKwComponentListener::CommandReceived(KwObject*, UINT, WPARAM, LPARAM) { return 1; }
int IKwComponentListener::OtherMessageReceived(KwObject*, UINT, WPARAM, LPARAM) { return 1; }
int IKwComponentListener::MouseExited(KwObject*) { return 1; }
int IKwComponentListener::MouseEntered(KwObject*) { return 1; }
int IKwComponentListener::MouseHovered(KwObject*, KwPoint) { return 1; }
int IKwComponentListener::FilesDropped(KwObject*, TKwList<KwString>) { return 1; }
int IKwComponentListener::HotKeyPressed(KwObject*, int, int, int) { return 1; }

int IKwActionListener::ActionPerformed(KwObject*, KwActionCode, int) { return 1; }

// The peer is allocated without throwing and may stay null, which is why the methods below test
// it. It receives this while derived constructors have yet to run, so a virtual call made at that
// point would reach KwComponent's own version.
KwComponent::KwComponent()
    : disabled(0), visible(1), focusable(1), look3D(1), created(0), peer(nullptr)
{
    AppendTypeName("KwComponent");
    peer = new (std::nothrow) ImplKwComponent(this);
}

// Derived parts are already gone when this runs. The peer is owned by the component and deleted
// with it.
KwComponent::~KwComponent()
{
    if (peer) {
        RemoveAllActionListeners();
        delete peer;
        peer = nullptr;
    }
}

// Without a peer the setters here do nothing and the value is lost, unlike the visible, disabled,
// focusable and look3D flags, which are stored in the component.
void KwComponent::SetTitle(KwString title) { if (peer) peer->SetTitle(title); }
void KwComponent::SetBackground(KwColor color) { if (peer) peer->SetBackground(color); }
void KwComponent::SetForeground(KwColor color) { if (peer) peer->SetForeground(color); }
void KwComponent::SetLocation(int x, int y, int repaint) { if (peer) peer->SetLocation(x, y, repaint); }

// Goes straight to the peer and not through the overload taking integers, so a change to one
// overload does not affect the other. The same holds for SetSize and SetBounds.
void KwComponent::SetLocation(KwPoint location, int repaint)
{
    if (peer)
        peer->SetLocation(location.x, location.y, repaint);
}

void KwComponent::SetSize(int width, int height, int repaint)
{
    if (peer)
        peer->SetSize(width, height, repaint);
}

void KwComponent::SetSize(KwSize size, int repaint)
{
    if (peer)
        peer->SetSize(size.width, size.height, repaint);
}

void KwComponent::SetBounds(KwRect bounds, int repaint)
{
    if (peer)
        peer->SetBounds(bounds.x, bounds.y, bounds.width, bounds.height, repaint);
}

void KwComponent::SetBounds(int x, int y, int width, int height, int repaint)
{
    if (peer)
        peer->SetBounds(x, y, width, height, repaint);
}

void KwComponent::SetFont(KwFont* font) { if (peer) peer->SetFont(font); }
void KwComponent::SetWindowClassName(KwString name) { if (peer) peer->SetWindowClassName(name); }

// The flag is set even without a peer, so a component shown or hidden before its window exists
// keeps that state for Create. It changes after the peer call, so code run from within that call
// still reads the old value. Hide, Enable and Disable work the same way.
void KwComponent::Show(int activate)
{
    if (peer)
        peer->Show(activate);
    visible = 1;
}

void KwComponent::Hide()
{
    if (peer)
        peer->Hide();
    visible = 0;
}

void KwComponent::Enable()
{
    if (peer)
        peer->Enable();
    disabled = 0;
}

void KwComponent::Disable()
{
    if (peer)
        peer->Disable();
    disabled = 1;
}

int KwComponent::IsVisible() { return visible; }
int KwComponent::IsDisabled() { return disabled; }
int KwComponent::IsCreated() { return created; }
KwPoint KwComponent::GetScreenLocation() { return peer ? peer->GetScreenLocation() : KwPoint(0, 0); }
// Only stores the flag; MousePressed reads it to decide whether a press asks for the focus. A
// component that already has the focus keeps it.
void KwComponent::SetFocusable(int value) { focusable = value; }
void KwComponent::SetCursor(KwCursor* cursor) { if (peer) peer->SetCursor(cursor); }
void KwComponent::SetIcon(KwIcon* icon) { if (peer) peer->SetIcon(icon); }
void KwComponent::SetSmallIcon(KwIcon* icon) { if (peer) peer->SetSmallIcon(icon); }
// Without a peer the getters answer with an empty or default value, and the pointer getters with
// null, so callers must test those pointers.
KwString KwComponent::GetTitle() { return peer ? peer->GetTitle() : KwString(); }
KwColor KwComponent::GetBackground() { return peer ? peer->GetBackground() : KwColor(); }
KwColor KwComponent::GetForeground() { return peer ? peer->GetForeground() : KwColor(); }
KwPoint KwComponent::GetLocation() { return peer ? peer->GetLocation() : KwPoint(); }
KwSize KwComponent::GetSize() { return peer ? peer->GetSize() : KwSize(); }
KwFont* KwComponent::GetFont() { return peer ? peer->GetFont() : nullptr; }
KwString KwComponent::GetWindowClassName() { return peer ? peer->GetWindowClassName() : KwString(); }
IKwCaret* KwComponent::GetCaret() { return peer ? peer->GetCaret() : nullptr; }
IKwGraphics* KwComponent::GetGraphics() { return peer ? peer->GetGraphics() : nullptr; }
int KwComponent::HasFocus() { return peer ? peer->HasFocus() : 0; }
int KwComponent::QueryReserved() { return peer ? peer->QueryReserved() : 0; }
KwSize KwComponent::GetTextExtent(KwString text) { return peer ? peer->GetTextExtent(text) : KwSize(); }
// Answers -1 without a peer, which differs from a real height of 0; GetRowHeight hides both cases.
int KwComponent::GetTextHeight() { return peer ? peer->GetTextHeight() : -1; }

// Always at least 1, so it can serve as a row step or a divisor: a text height of 15 stays 15,
// while 0 and -1 both become 1.
int KwComponent::GetRowHeight()
{
    int height = GetTextHeight();
    return height > 0 ? height : 1;
}
// Stores the flag and repaints nothing itself.
void KwComponent::Set3DLook(int value) { look3D = value; }
void KwComponent::SetStyle(KwWindowStyle style) { if (peer) peer->SetStyle(style); }
void KwComponent::RequestFocus() { if (peer) peer->RequestFocus(); }
int KwComponent::CopyToClipboard(KwString text) { return peer ? peer->CopyToClipboard(text) : 0; }
// Answers 0 without a peer and then leaves out untouched, so the result has to be checked before
// out is used.
int KwComponent::PasteFromClipboard(KwString& out) { return peer ? peer->PasteFromClipboard(out) : 0; }
int KwComponent::IsKeyDown(int virtualKey) { return peer ? peer->IsKeyDown(virtualKey) : 0; }
// Empty hooks for derived classes. Create below calls neither of them itself.
void KwComponent::BeforeCreate() {}
void KwComponent::AfterCreate() {}
int KwComponent::CreateChild(KwComponent* child) { return peer ? peer->CreateChild(child) : 0; }

// Creates the window through the peer and then brings it in line with the flags, which may have
// been set long before. Answers the peer's result, or 0 without a peer.
int KwComponent::Create(HINSTANCE instance, ImplKwComponent* parent)
{
    int result = peer ? peer->Create(instance, parent) : 0;
    // Calls the methods again although the flags already have these values, because the peer has
    // to pass the state on to the new window. Both run whether or not creation succeeded.
    if (!visible)
        Hide();
    if (disabled)
        Disable();
    // Set last, so IsCreated still answers 0 during the peer's Create and during Hide and Disable
    // above. A failed creation leaves the flag as it was.
    if (result)
        created = 1;
    return result;
}

// Does not touch the created flag; Destroyed clears it when that event arrives.
void KwComponent::Destroy() { if (peer) peer->Destroy(); }
int KwComponent::GetNativeHandles(KwNativeHandles* out) { return peer ? peer->GetNativeHandles(out) : 0; }

void KwComponent::AddComponentListener(IKwComponentListener* listener)
{
    if (peer)
        peer->AddComponentListener(listener);
}

void KwComponent::RemoveComponentListener(IKwComponentListener* listener)
{
    if (peer)
        peer->RemoveComponentListener(listener);
}

// A listener already in the list is not added again, so it hears each action once however often it
// is registered. It must not be null, because the loop in DispatchAction ends at the first null
// entry.
void KwComponent::AddActionListener(IKwActionListener* listener)
{
    for (int i = 0; i < actionListeners.count; ++i) {
        if (actionListeners.GetAt(i) == listener)
            return;
    }
    actionListeners.Add(listener);
}

void KwComponent::RemoveActionListener(IKwActionListener* listener)
{
    actionListeners.Remove(listener);
}

// Takes entries from the end, so the remaining ones keep their positions.
void KwComponent::RemoveAllActionListeners()
{
    while (actionListeners.count > 0)
        actionListeners.RemoveAt(actionListeners.count - 1);
}

void KwComponent::Repaint(KwRect rect) { if (peer) peer->Repaint(rect); }
void KwComponent::Repaint() { if (peer) peer->Repaint(); }
void KwComponent::Invalidate(KwRect rect) { if (peer) peer->Invalidate(rect); }
void KwComponent::Invalidate() { if (peer) peer->Invalidate(); }
void KwComponent::CaptureMouse() { if (peer) peer->CaptureMouse(); }
void KwComponent::ReleaseMouse(int all) { if (peer) peer->ReleaseMouse(all); }
int KwComponent::HasMouseCapture() { return peer ? peer->HasMouseCapture() : 0; }
int KwComponent::StartTimer(int intervalMs) { return peer ? peer->StartTimer(intervalMs) : 0; }
void KwComponent::StopTimer() { if (peer) peer->StopTimer(); }

// Runs the component's own ActionPerformed first and then each listener the walk yields, all
// before returning. The result is that of the last one called: with two listeners the second one's
// answer counts, and the component's own only if there are none.
int KwComponent::DispatchAction(KwObject* source, KwActionCode code, int value)
{
    // A listener may remove this component from its container and release
    // it, or change the list, while the action is on its way.
    DispatchHold hold(static_cast<KwObject*>(this));
    int result = static_cast<IKwActionListener*>(this)->ActionPerformed(source, code, value);
    // Declared after hold and therefore destroyed before it, so the component is still held while
    // the walk finishes with actionListeners.
    ListenerWalk walk(actionListeners);
    while (void* entry = walk.Next())
        result = ((IKwActionListener*)entry)->ActionPerformed(source, code, value);
    return result;
}

// Names the component itself as source and returns once all listeners have run, so the caller must
// expect its state to have changed.
int KwComponent::FireAction(KwActionCode code, int value)
{
    return DispatchAction(static_cast<KwObject*>(this), code, value);
}

// Unlike FireAction this leaves delivery to the peer and gives no result; without a peer the
// action is dropped.
void KwComponent::PostAction(KwActionCode code, int value) { if (peer) peer->PostAction(code, value); }

void KwComponent::PostActionToParent(KwActionCode code, int value)
{
    if (peer)
        peer->PostActionToParent(code, value);
}

void KwComponent::SetShapeFromImage(KwImage* image, KwColor key)
{
    if (peer)
        peer->SetShapeFromImage(image, key);
}

// Clears the clip area if there is something to draw on. It answers 0 where the other hooks answer
// 1, and Paint passes that value on to its caller.
int KwComponent::OnPaint(KwRect clip, IKwGraphics* graphics)
{
    if (graphics)
        graphics->ClearRect(clip);
    return 0;
}

// The hooks a derived class overrides to handle its own events. Their 1 equals what the event
// methods answer for a foreign source, so an event without a handler looks the same in both cases.
int KwComponent::OnMousePress(KwPoint) { return 1; }
int KwComponent::OnMouseRelease(KwPoint) { return 1; }
int KwComponent::OnMouseDoubleClick(KwPoint) { return 1; }
int KwComponent::OnRightMousePress(KwPoint) { return 1; }
int KwComponent::OnRightMouseRelease(KwPoint) { return 1; }
int KwComponent::OnRightMouseDoubleClick(KwPoint) { return 1; }
int KwComponent::OnMouseMove(KwPoint) { return 1; }
int KwComponent::OnFocusGained() { return 1; }
int KwComponent::OnFocusLost() { return 1; }
int KwComponent::OnSetCursor() { return 1; }
int KwComponent::OnChar(char, int) { return 1; }
int KwComponent::OnKeyPress(KwKeyCode, int) { return 1; }
int KwComponent::OnKeyRelease(KwKeyCode, int) { return 1; }
int KwComponent::OnReservedPaint(KwRect, IKwGraphics*) { return 1; }
int KwComponent::OnResize(KwResizeKind, int, int) { return 1; }
int KwComponent::OnMove(KwPoint) { return 1; }
int KwComponent::OnClose() { return 1; }
int KwComponent::OnShow(int, KwShowStatus) { return 1; }
int KwComponent::OnDestroy() { return 1; }
int KwComponent::OnActivate(KwActivationState, int) { return 1; }
int KwComponent::OnCreate() { return 1; }
int KwComponent::OnTimer() { return 1; }
int KwComponent::OnMouseActivate() { return 1; }
int KwComponent::OnCommand(UINT, WPARAM, LPARAM) { return 1; }
int KwComponent::OnOtherMessage(UINT, WPARAM, LPARAM) { return 1; }
int KwComponent::OnMouseExit() { return 1; }
int KwComponent::OnMouseEnter() { return 1; }
int KwComponent::OnMouseHover(KwPoint) { return 1; }
int KwComponent::OnDropFiles(TKwList<KwString>) { return 1; }
int KwComponent::OnHotKey(int, int, int) { return 1; }
int KwComponent::OnCaptureLost() { return 1; }

// Paints without any source test, so the caller must mean this component.
int KwComponent::Update(KwRect clip, IKwGraphics* graphics)
{
    return OnPaint(clip, graphics);
}

int KwComponent::Paint(KwObject* source, KwRect clip, IKwGraphics* graphics)
{
    return IsSelf(source) ? OnPaint(clip, graphics) : 1;
}

// For itself it paints just as Paint does. Any other source goes to the virtual Paint, so a class
// that overrides Paint to serve other sources gets these events there as well.
int KwComponent::PaintNonClient(KwObject* source, KwRect clip, IKwGraphics* graphics)
{
    if (IsSelf(source))
        return OnPaint(clip, graphics);
    return Paint(source, clip, graphics);
}

// The focus request comes before the source test, so a press reported from another source also
// moves the focus here if the component is focusable and enabled. It always answers 1 and ignores
// the result of OnMousePress.
int KwComponent::MousePressed(KwObject* source, KwPoint point)
{
    if (focusable && !IsDisabled())
        RequestFocus();
    if (IsSelf(source))
        OnMousePress(point);
    return 1;
}

// The pattern of the event methods that follow: the hook's own result for an event of this
// component, 1 for any other source.
int KwComponent::MouseReleased(KwObject* source, KwPoint point)
{
    return IsSelf(source) ? OnMouseRelease(point) : 1;
}

int KwComponent::MouseDoubleClicked(KwObject* source, KwPoint point)
{
    return IsSelf(source) ? OnMouseDoubleClick(point) : 1;
}

int KwComponent::RightMousePressed(KwObject* source, KwPoint point)
{
    return IsSelf(source) ? OnRightMousePress(point) : 1;
}

int KwComponent::RightMouseReleased(KwObject* source, KwPoint point)
{
    return IsSelf(source) ? OnRightMouseRelease(point) : 1;
}

int KwComponent::RightMouseDoubleClicked(KwObject* source, KwPoint point)
{
    return IsSelf(source) ? OnRightMouseDoubleClick(point) : 1;
}

int KwComponent::MouseMoved(KwObject* source, KwPoint point)
{
    return IsSelf(source) ? OnMouseMove(point) : 1;
}

int KwComponent::FocusGained(KwObject* source) { return IsSelf(source) ? OnFocusGained() : 1; }
int KwComponent::FocusLost(KwObject* source) { return IsSelf(source) ? OnFocusLost() : 1; }
int KwComponent::CursorRequested(KwObject* source) { return IsSelf(source) ? OnSetCursor() : 1; }

int KwComponent::CharTyped(KwObject* source, char character, int flags)
{
    return IsSelf(source) ? OnChar(character, flags) : 1;
}

int KwComponent::KeyPressed(KwObject* source, KwKeyCode key, int flags)
{
    return IsSelf(source) ? OnKeyPress(key, flags) : 1;
}

int KwComponent::KeyReleased(KwObject* source, KwKeyCode key, int flags)
{
    return IsSelf(source) ? OnKeyRelease(key, flags) : 1;
}

int KwComponent::ReservedPaint(KwObject* source, KwRect clip, IKwGraphics* graphics)
{
    return IsSelf(source) ? OnReservedPaint(clip, graphics) : 1;
}

int KwComponent::Resized(KwObject* source, KwResizeKind kind, int width, int height)
{
    return IsSelf(source) ? OnResize(kind, width, height) : 1;
}

int KwComponent::Moved(KwObject* source, KwPoint location)
{
    return IsSelf(source) ? OnMove(location) : 1;
}

int KwComponent::Closing(KwObject* source) { return IsSelf(source) ? OnClose() : 1; }

int KwComponent::VisibilityChanged(KwObject* source, int shown, KwShowStatus status)
{
    return IsSelf(source) ? OnShow(shown, status) : 1;
}

// The flag is cleared before the hook runs, so an OnDestroy override already sees IsCreated answer
// 0.
int KwComponent::Destroyed(KwObject* source)
{
    created = 0;
    return IsSelf(source) ? OnDestroy() : 1;
}

int KwComponent::ActivationChanged(KwObject* source, KwActivationState state, int minimized)
{
    return IsSelf(source) ? OnActivate(state, minimized) : 1;
}

int KwComponent::Created(KwObject* source) { return IsSelf(source) ? OnCreate() : 1; }
int KwComponent::TimerFired(KwObject* source) { return IsSelf(source) ? OnTimer() : 1; }
int KwComponent::MouseActivated(KwObject* source) { return IsSelf(source) ? OnMouseActivate() : 1; }

int KwComponent::CommandReceived(KwObject* source, UINT message, WPARAM wParam, LPARAM lParam)
{
    return IsSelf(source) ? OnCommand(message, wParam, lParam) : 1;
}

int KwComponent::OtherMessageReceived(KwObject* source, UINT message, WPARAM wParam, LPARAM lParam)
{
    return IsSelf(source) ? OnOtherMessage(message, wParam, lParam) : 1;
}

int KwComponent::MouseExited(KwObject* source) { return IsSelf(source) ? OnMouseExit() : 1; }
int KwComponent::MouseEntered(KwObject* source) { return IsSelf(source) ? OnMouseEnter() : 1; }

int KwComponent::MouseHovered(KwObject* source, KwPoint point)
{
    return IsSelf(source) ? OnMouseHover(point) : 1;
}

int KwComponent::FilesDropped(KwObject* source, TKwList<KwString> paths)
{
    return IsSelf(source) ? OnDropFiles(paths) : 1;
}

int KwComponent::HotKeyPressed(KwObject* source, int id, int modifiers, int virtualKey)
{
    return IsSelf(source) ? OnHotKey(id, modifiers, virtualKey) : 1;
}

// DispatchAction calls this ahead of the listeners, so a derived class can react to its own
// actions by overriding it, without registering as a listener.
int KwComponent::ActionPerformed(KwObject*, KwActionCode, int) { return 1; }

// Served by a static function of the peer's class, as is GetScreenSize, so it works even where the
// peer could not be allocated.
int KwComponent::ShowMessageBox(KwComponent* owner, KwString text, KwString caption, int type)
{
    return ImplKwComponent::ShowMessageBox(owner, text, caption, type);
}

KwSize KwComponent::GetScreenSize()
{
    return ImplKwComponent::GetScreenSize();
}

} // namespace KwSDK
