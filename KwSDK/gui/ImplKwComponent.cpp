// The native window's life: window-class registry, window creation, the
// message loop, the window procedure, posting records, destruction.
#include "gui/ImplKwComponent.h"

#include <new>
#include <vector>

#include "foundation/KwMap.h"
#include "gui/ComponentGraphics.h"
#include "gui/DispatchGuards.h"

namespace KwSDK {

int ImplKwComponent::captureCount = 0;

namespace {

// Window-class name to use count. The counts are heap ints owned here.
class WindowClassRegistry : public TKwMap<KwString, int*> {
public:
    // The map stores bare pointers, so the ints are deleted while the entries still stand and the
    // map is emptied afterwards; the other order would lose the pointers.
    ~WindowClassRegistry()
    {
        for (int more = MoveFirst(); more; more = MoveNext())
            delete GetCurrentValue();
        RemoveAll();
    }
};

WindowClassRegistry& Registry()
{
    static WindowClassRegistry registry;
    return registry;
}

// A deferred action on its way to a parent window. The message parameter
// carries only the record's address, and any program on the desktop can post
// the message: a record is honoured only while it is in this table, for the
// window and code it was posted with.
struct PostRecord {
    KwObject* source; // one reference held for the trip
    int32_t value;
    HWND target;
    KwActionCode code;
};

std::vector<PostRecord*>& PendingPosts()
{
    // The table has no lock, unlike the class registry, so posting, receiving and dropping must
    // all happen on one thread.
    static std::vector<PostRecord*> pending;
    return pending;
}

void FreeRecord(PostRecord* record)
{
    record->source->Release();
    delete record;
}

} // namespace

// Nothing native is made here: the window, its class and the icon handles wait for Create. The
// helper objects are allocated with nothrow and may stay null, so later code tests them before
// use; those that get an AddRef here are released by the destructor.
ImplKwComponent::ImplKwComponent(KwComponent* owningComponent)
    : instance(nullptr), window(nullptr), iconHandle(nullptr), smallIconHandle(nullptr),
      cursorHandle(nullptr), exStyle(0), style(WS_CHILD),
      classStyle(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_OWNDC | CS_SAVEBITS),
      parent(nullptr), title("KwComponent"), className("KwComponent"), font(nullptr),
      cursor(nullptr), icon(nullptr), smallIcon(nullptr), visible(1), caret(nullptr),
      owner(owningComponent), timerId(0), graphics(nullptr), topMost(0), mouseTracked(0),
      holdsClassUse(0), windowCursor(nullptr)
{
    background.SetColorRef(::GetSysColor(COLOR_BTNFACE));
    foreground.SetColorRef(::GetSysColor(COLOR_WINDOWTEXT));
    font = KwFont::CreateDefault();
    cursor = new (std::nothrow) KwCursor;
    if (cursor) {
        cursor->SetShape(CURSOR_ARROW);
        cursor->AddRef();
    }
    icon = new (std::nothrow) KwIcon;
    if (icon)
        icon->AddRef();
    smallIcon = new (std::nothrow) KwIcon;
    if (smallIcon)
        smallIcon->AddRef();
    caret = new (std::nothrow) ComponentCaret;
    if (caret)
        caret->AddRef();
    graphics = new (std::nothrow) ComponentGraphics;
    if (graphics)
        graphics->AddRef();
}

ImplKwComponent::~ImplKwComponent()
{
    RemoveAllComponentListeners();
    if (font)
        font->Release();
    font = nullptr;
    if (cursor)
        cursor->Release();
    cursor = nullptr;
    if (caret)
        caret->Release();
    caret = nullptr;
    if (icon)
        icon->Release();
    icon = nullptr;
    if (smallIcon)
        smallIcon->Release();
    smallIcon = nullptr;
    if (graphics)
        graphics->Release();
    // DestroyWindow below sends WM_DESTROY back into OnDestroy, which tests graphics and caret
    // before using them; a pointer left in place would lead it to a released object.
    graphics = nullptr;
    if (cursorHandle)
        ::DestroyCursor(cursorHandle);
    if (iconHandle)
        ::DestroyIcon(iconHandle);
    if (smallIconHandle)
        ::DestroyIcon(smallIconHandle);
    if (window && ::IsWindow(window))
        ::DestroyWindow(window);
    window = nullptr;
    // Does nothing if OnDestroy has already run; it matters for a peer that counted itself on the
    // class but got no window. It must come before UnregisterUnusedClass, which returns at once
    // while the use is still held.
    DropClassUse();
    UnregisterUnusedClass();
}

// A class's count drops with its window's WM_DESTROY, while the window
// still exists: the system refuses to unregister a class then, so the entry
// stays with a count of 0 until the class can go.
void ImplKwComponent::DropClassUse()
{
    if (!holdsClassUse)
        return;
    holdsClassUse = 0;
    WindowClassRegistry& registry = Registry();
    registry.Lock(-1);
    int* count = nullptr;
    if (registry.Get(registeredClassName, count) && count && *count > 0)
        *count -= 1;
    registry.Unlock();
}

// Called once this peer's window is gone.
void ImplKwComponent::UnregisterUnusedClass()
{
    if (registeredClassName.length == 0 || holdsClassUse)
        return;
    WindowClassRegistry& registry = Registry();
    registry.Lock(-1);
    int* count = nullptr;
    // With a count of 1 or more the system is not asked at all. At 0 it may still refuse while a
    // window of the class exists; the entry then stays, and RegisterWindowClass or the destructor
    // of another peer of that class tries again.
    if (registry.Get(registeredClassName, count) && count && *count == 0 &&
        ::UnregisterClassA(registeredClassName.data, instance)) {
        registry.Remove(registeredClassName);
        delete count;
    }
    registry.Unlock();
}

int ImplKwComponent::GetClassUseCount(KwString name)
{
    WindowClassRegistry& registry = Registry();
    registry.Lock(-1);
    int* count = nullptr;
    int result = registry.Get(name, count) && count ? *count : 0;
    registry.Unlock();
    return result;
}

HICON ImplKwComponent::BuildIcon(KwIcon* descriptor)
{
    if (!descriptor)
        return nullptr;
    switch (descriptor->GetKind()) {
    case ICON_BITS:
        return ::CreateIcon(instance, descriptor->GetWidth(), descriptor->GetHeight(),
                            (BYTE)descriptor->GetPlanes(), (BYTE)descriptor->GetBitsPerPixel(),
                            (const BYTE*)descriptor->GetAndMask(),
                            (const BYTE*)descriptor->GetXorMask());
    case ICON_FILE:
        return (HICON)::LoadImageA(instance, descriptor->GetResource(), IMAGE_ICON, 64, 64,
                                   LR_LOADFROMFILE);
    default:
        return ::LoadIconA(nullptr, descriptor->GetResource());
    }
}

HCURSOR ImplKwComponent::BuildCursor(KwCursor* descriptor)
{
    if (!descriptor)
        return nullptr;
    if (descriptor->GetShape() == CURSOR_CUSTOM)
        return ::CreateCursor(instance, descriptor->GetHotSpotX(), descriptor->GetHotSpotY(),
                              descriptor->GetWidth(), descriptor->GetHeight(),
                              descriptor->GetAndMask(), descriptor->GetXorMask());
    int id = CursorShapeToSystemId(descriptor->GetShape());
    if (!id)
        return nullptr;
    return ::LoadCursorA(nullptr, MAKEINTRESOURCEA(id));
}

// Counts this peer on the class named by className and registers the class if needed. Traced for
// one name: the first peer stores 1 and registers; a second finds 1, goes to 2 and shares the
// class with the first one's icons, cursor and style; once both windows are destroyed the count is
// 0, and the next peer unregisters the class and starts again at 1, or raises 0 to 1 when the
// system refuses. A failure returns 0 and leaves no use counted for this peer.
int ImplKwComponent::RegisterWindowClass()
{
    WindowClassRegistry& registry = Registry();
    registry.Lock(-1);
    int* count = nullptr;
    if (registry.Get(className, count) && count) {
        // A class without users is registered anew, so that this peer's icons,
        // cursor and style count; one still held by a window on its way out serves.
        if (*count > 0 || !::UnregisterClassA(className.data, instance)) {
            *count += 1;
            registeredClassName = className;
            registry.Unlock();
            return 1;
        }
        registry.Remove(className);
        delete count;
    }
    count = new (std::nothrow) int(1);
    if (!count || !registry.Put(className, count)) {
        delete count;
        registry.Unlock();
        return 0;
    }
    registeredClassName = className;
    registry.Unlock();

    WNDCLASSEXA wc;
    ZeroMemory(&wc, sizeof(wc));
    wc.cbSize = sizeof(wc);
    wc.style = classStyle;
    wc.lpfnWndProc = WindowProc;
    wc.hInstance = instance;
    wc.lpszClassName = className.data;

    bool childWindow = (style & WS_CHILD) != 0;
    // Under a parent the icon descriptors are not used: a child window gets no icon, any other
    // window a copy of the parent's, so that each peer can destroy its own handle. A handle
    // already present is kept.
    if (!iconHandle) {
        if (parent)
            iconHandle = childWindow || !parent->iconHandle ? nullptr : ::CopyIcon(parent->iconHandle);
        else
            iconHandle = BuildIcon(icon);
    }
    if (!smallIconHandle) {
        if (parent)
            smallIconHandle = childWindow || !parent->smallIconHandle
                                  ? nullptr : ::CopyIcon(parent->smallIconHandle);
        else
            smallIconHandle = BuildIcon(smallIcon);
    }
    wc.hIcon = iconHandle;
    wc.hIconSm = smallIconHandle;
    wc.hCursor = cursorHandle ? cursorHandle : BuildCursor(cursor);
    if (::RegisterClassExA(&wc) || ::GetLastError() == ERROR_CLASS_ALREADY_EXISTS)
        return 1;
    // An entry for a class that never came to be would make every later
    // window of the name skip the registration and fail.
    registry.Lock(-1);
    // Looked up again, since the lock was open during the registration and another peer may have
    // joined the entry: then the count drops from 2 to 1 and the entry stays.
    if (registry.Get(className, count) && count && --*count <= 0) {
        registry.Remove(className);
        delete count;
    }
    registry.Unlock();
    registeredClassName = KwString();
    return 0;
}

// A second call on a live window fails. The class use is counted once even if an earlier attempt
// got no window, and the creation is tried whatever the registration gave, so the result is that
// of CreateNativeWindow.
int ImplKwComponent::Create(HINSTANCE hInstance, ImplKwComponent* parentPeer)
{
    if (window)
        return 0;
    instance = hInstance;
    parent = parentPeer;
    if (!holdsClassUse && RegisterWindowClass())
        holdsClassUse = 1;
    return CreateNativeWindow();
}

int ImplKwComponent::CreateNativeWindow()
{
    // Runs ahead of the reads below, so a title, style or size the owner changes here still goes
    // into CreateWindowExA.
    if (owner)
        owner->BeforeCreate();
    HWND parentWindow = parent ? parent->window : nullptr;
    HWND created = ::CreateWindowExA(exStyle, className.data, title.data, style, location.x,
                                     location.y, size.width, size.height, parentWindow, nullptr,
                                     instance, nullptr);
    if (!created) {
        KwString text;
        text.Format("createwindows err=%d", (int)::GetLastError());
        ::MessageBoxA(nullptr, text.data, "eeerrr", MB_OK);
        return 0;
    }
    // Messages sent inside CreateWindowExA found no peer and got default processing; once the next
    // statement has run they reach HandleMessage.
    window = created;
    ::SetWindowLongPtrA(window, GWLP_USERDATA, (LONG_PTR)this);

    // The back buffer, font and colours are set up before the window is shown, because
    // UpdateWindow makes the first paint happen inside this method. The window's DC is lent for
    // Resize and released right after.
    if (graphics) {
        HDC dc = ::GetWindowDC(window);
        graphics->SetWindow(window);
        graphics->Resize(dc, size.width, size.height);
        graphics->AttachFont(font);
        graphics->SetForeground(KwColor(foreground));
        graphics->SetBackground(KwColor(background));
        ::ReleaseDC(window, dc);
    }
    ::DragAcceptFiles(window, TRUE);
    if (owner)
        owner->AfterCreate();
    if (!window)
        return 0; // destroyed by the owner while its children were created
    if (visible) {
        ::ShowWindow(window, SW_SHOW);
        ::UpdateWindow(window);
        SetTopMost(topMost);
    } else {
        ::ShowWindow(window, SW_HIDE);
    }
    if (caret)
        caret->SetWindow(window);
    // A new window has no mouse tracking yet; a 1 left from an earlier window would keep
    // OnMouseEnter from asking for it.
    mouseTracked = 0;
    return 1;
}

// Serves the windows of the calling thread until WM_QUIT, which gives 0 and not its exit code; a
// GetMessageA error gives -1.
int ImplKwComponent::RunMessageLoop()
{
    MSG msg;
    for (;;) {
        BOOL got = ::GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0 || got == -1)
            return got;
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
        ::Sleep(1);
    }
}

LRESULT CALLBACK ImplKwComponent::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hwnd || (WNDPROC)::GetWindowLongPtrA(hwnd, GWLP_WNDPROC) != WindowProc)
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    ImplKwComponent* peer = (ImplKwComponent*)::GetWindowLongPtrA(hwnd, GWLP_USERDATA);
    if (!peer)
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    // The component and with it this peer outlive the message, even when a
    // listener removes and releases the component meanwhile.
    DispatchHold hold(peer->owner);
    // The handlers get the addresses of the parameters, so a change they make is what
    // DefWindowProcA receives. Since 1 stands for default processing, no handler can give 1 as the
    // message result.
    int result = peer->HandleMessage(message, &wParam, &lParam);
    if (result == 1)
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    return result;
}

void ImplKwComponent::PostActionToParent(KwActionCode code, int value)
{
    if (!parent || !parent->window || !owner)
        return;
    PostRecord* record = new (std::nothrow) PostRecord;
    if (!record)
        return;
    record->source = static_cast<KwObject*>(owner);
    record->source->AddRef();
    record->value = value;
    record->target = parent->window;
    record->code = code;
    try {
        // Entered before it is posted, so the record is known when the message arrives, and an
        // allocation failure here leaves no message to take back.
        PendingPosts().push_back(record);
    } catch (const std::bad_alloc&) {
        FreeRecord(record);
        return;
    }
    if (!::PostMessageA(record->target, MSG_POST_TO_PARENT, (WPARAM)record, (LPARAM)code)) {
        std::vector<PostRecord*>& pending = PendingPosts();
        for (size_t i = 0; i < pending.size(); ++i) {
            if (pending[i] == record) {
                pending.erase(pending.begin() + i);
                break;
            }
        }
        FreeRecord(record);
    }
}

// The parameter is compared as a number and not dereferenced; the record used is the table's own
// pointer. A message without a match is swallowed with 0.
int ImplKwComponent::ReceivePostedAction(WPARAM wParam, LPARAM lParam)
{
    std::vector<PostRecord*>& pending = PendingPosts();
    PostRecord* record = nullptr;
    for (size_t i = 0; i < pending.size(); ++i) {
        PostRecord* candidate = pending[i];
        if ((WPARAM)candidate == wParam && candidate->target == window &&
            candidate->code == (KwActionCode)lParam) {
            record = candidate;
            // Out of the table before the dispatch: the action may destroy this window, and
            // DropPendingPosts would then free the record a second time.
            pending.erase(pending.begin() + i);
            break;
        }
    }
    if (!record)
        return 0;
    if (owner)
        owner->DispatchAction(record->source, record->code, record->value);
    FreeRecord(record);
    return 0;
}

void ImplKwComponent::DropPendingPosts()
{
    // Posted messages die with their window, so its records can never be received.
    std::vector<PostRecord*>& pending = PendingPosts();
    std::vector<PostRecord*> dead;
    // An erase moves the next record to index i, so i stays. With targets A, B, A and window A,
    // index 0 goes, B is then at 0 and passed over, and the second A goes from index 1.
    for (size_t i = 0; i < pending.size();) {
        if (pending[i]->target == window) {
            try {
                // Copied before it is erased, so when memory runs out the record stays in the
                // table instead of getting lost.
                dead.push_back(pending[i]);
            } catch (const std::bad_alloc&) {
                ++i;
                continue;
            }
            pending.erase(pending.begin() + i);
        } else {
            ++i;
        }
    }
    // Releasing a source may destroy more windows, which come back here.
    for (PostRecord* record : dead)
        FreeRecord(record);
}

int ImplKwComponent::GetPendingPostCount()
{
    return (int)PendingPosts().size();
}

} // namespace KwSDK
