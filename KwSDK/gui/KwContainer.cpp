/*
 * Keeps a list of child components, each held by one reference, and ties their native windows and
 * events to the container's own window. Children may be added before that window exists:
 * AfterCreate then hooks the whole list, while a later Add hooks the new child at once. The
 * attached flag tells the two states apart; AfterCreate sets it and OnDestroy clears it. The
 * top-level window also runs a blocking message loop inside Create and ends it from OnDestroy.
 */
#include "gui/KwContainer.h"

#include "gui/ImplKwComponent.h"

namespace KwSDK {

KwContainer::KwContainer() : attached(0)
{
    AppendTypeName("KwContainer");
    SetWindowClassName("KwContainer");
}

KwContainer::~KwContainer()
{
    RemoveAll();
}

// The listeners go on before CreateChild, so that events raised while the child's window is being
// made can already reach the container. The font stays the caller's to release.
void KwContainer::Hook(KwComponent* child, KwFont* font)
{
    child->AddActionListener(static_cast<IKwActionListener*>(this));
    child->AddComponentListener(static_cast<IKwComponentListener*>(this));
    child->SetFont(font);
    CreateChild(child);
}

void KwContainer::Unhook(KwComponent* child)
{
    child->RemoveActionListener(static_cast<IKwActionListener*>(this));
    child->RemoveComponentListener(static_cast<IKwComponentListener*>(this));
}

void KwContainer::Add(KwComponent* child)
{
    if (!child)
        return;
    // This reference belongs to the list entry; Remove or RemoveAll gives it back.
    child->AddRef();
    children.Add(child);
    child->Set3DLook(look3D);
    if (attached) {
        // GetFont hands over a reference, so a font that is not null must be released once the
        // child has it.
        KwFont* font = GetFont();
        Hook(child, font);
        if (font)
            font->Release();
    }
}

int KwContainer::Remove(KwComponent* child)
{
    for (int i = 0; i < children.count; ++i) {
        if (children.GetAt(i) != child)
            continue;
        // The entry leaves the list before the child's window is destroyed, so code run by the
        // teardown no longer finds the child here.
        children.RemoveAt(i);
        if (attached) {
            Unhook(child);
            child->Destroy();
        }
        // Comes last, because it may delete the child.
        child->Release();
        return 1;
    }
    return 0;
}

void KwContainer::RemoveAll()
{
    // Releasing a child may run code that changes the list; take each out first.
    while (children.count > 0) {
        KwComponent* child = (KwComponent*)children.RemoveAt(0);
        if (!child)
            continue;
        if (attached) {
            Unhook(child);
            child->Destroy();
        }
        child->Release();
    }
}

int KwContainer::GetComponentCount() { return children.count; }

KwComponent* KwContainer::GetComponentAt(KwPoint point)
{
    return GetComponentAt(point.x, point.y);
}

// Both edges count as inside, and the child added first wins. With one child at x 10 of width 20
// and the next at x 30, x = 30 finds the first. The result carries a reference that the caller
// must release; no hit gives null.
KwComponent* KwContainer::GetComponentAt(int x, int y)
{
    for (int i = 0; i < children.count; ++i) {
        KwComponent* child = (KwComponent*)children.GetAt(i);
        KwPoint at = child->GetLocation();
        KwSize s = child->GetSize();
        if (at.x <= x && x <= at.x + s.width && at.y <= y && y <= at.y + s.height) {
            child->AddRef();
            return child;
        }
    }
    return nullptr;
}

void KwContainer::SetFocusable(int value) { focusable = value; }

int KwContainer::HasFocus()
{
    if (peer && peer->HasFocus())
        return 1;
    // A child that is itself a container asks its own children in turn, so focus at any depth
    // counts.
    for (int i = 0; i < children.count; ++i) {
        if (((KwComponent*)children.GetAt(i))->HasFocus())
            return 1;
    }
    return 0;
}

void KwContainer::Set3DLook(int value)
{
    // Kept as well as passed on, because Add gives the stored value to children that come later.
    look3D = value;
    for (int i = 0; i < children.count; ++i)
        ((KwComponent*)children.GetAt(i))->Set3DLook(value);
}

void KwContainer::AfterCreate()
{
    attached = 1;
    KwFont* font = GetFont();
    for (int i = 0; i < children.count; ++i)
        Hook((KwComponent*)children.GetAt(i), font);
    if (font)
        font->Release();
}

void KwContainer::Repaint(KwRect rect)
{
    KwComponent::Repaint(rect);
    for (int i = 0; i < children.count; ++i)
        ((KwComponent*)children.GetAt(i))->Repaint(rect);
}

void KwContainer::Repaint()
{
    if (peer)
        peer->Repaint();
    for (int i = 0; i < children.count; ++i)
        ((KwComponent*)children.GetAt(i))->Repaint();
}

// Only the listeners are taken off. The children stay in the list with their references, so a
// later AfterCreate can hook them again.
int KwContainer::OnDestroy()
{
    if (attached) {
        for (int i = 0; i < children.count; ++i)
            Unhook((KwComponent*)children.GetAt(i));
    }
    attached = 0;
    return 1;
}

int KwContainer::MousePressed(KwObject* source, KwPoint point)
{
    if (IsSelf(source))
        return KwComponent::MousePressed(source, point);
    // Presses in child windows arrive here too, since the container listens to its children; 1
    // lets the other listeners have them.
    return 1;
}

KwWindow::KwWindow()
{
    AppendTypeName("KwWindow");
    // Runs after the KwContainer constructor and so replaces the class name set there.
    SetWindowClassName("KwWindow");
    SetStyle(STYLE_OVERLAPPED);
}

KwWindow::~KwWindow() {}

void KwWindow::Quit() { if (peer) peer->Quit(); }
void KwWindow::Close() { if (peer) peer->Close(); }
void KwWindow::Maximize() { if (peer) peer->Maximize(); }
void KwWindow::Minimize() { if (peer) peer->Minimize(); }
void KwWindow::Restore() { if (peer) peer->Restore(); }
void KwWindow::SetTopMost(int flag) { if (peer) peer->SetTopMost(flag); }
void KwWindow::BringToTop() { if (peer) peer->BringToTop(); }

int KwWindow::Create(HINSTANCE instance, ImplKwComponent* parent)
{
    int result = peer ? peer->Create(instance, parent) : 0;
    // Visibility and the disabled state may have been set before there was a window. They are
    // applied now because RunMessageLoop holds this call until the loop ends.
    if (!visible)
        Hide();
    if (disabled)
        Disable();
    if (!result)
        return 0; // no window, so nothing could end a message loop
    created = 1;
    peer->RunMessageLoop();
    return 1;
}

int KwWindow::OnDestroy()
{
    // Detaches the children first; Quit then ends the loop that Create is waiting in.
    KwContainer::OnDestroy();
    Quit();
    return 1;
}

KwPopupWindow::KwPopupWindow()
{
    AppendTypeName("KwPopupWindow");
    SetWindowClassName("KwPopupWindow");
    SetStyle(STYLE_POPUP);
}

KwPopupWindow::~KwPopupWindow() {}

} // namespace KwSDK
