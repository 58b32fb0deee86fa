/*
 * Describes mouse cursors and icons as data and drives the text caret. Cursors and icons carry a
 * shape or kind number that is translated to a stock Windows resource id, or for an icon to a file
 * path. IKwCaret holds the caret's size and a counted reference to an attached object, while its
 * window operations just return 0; ComponentCaret carries them out with the Win32 caret calls. It
 * needs SetWindow before Create, since without a window there is nothing to act on.
 */
#include "gui/KwCursor.h"

namespace KwSDK {

// Gives the number of a stock cursor, for example 32649 for CURSOR_HAND. CURSOR_CUSTOM, which a
// new cursor starts with, has no case and yields 0 like any unknown shape.
int CursorShapeToSystemId(int shape)
{
    switch (shape) {
    case CURSOR_NO: return 32648;        // IDC_NO
    case CURSOR_SIZE_NESW: return 32643; // IDC_SIZENESW
    case CURSOR_SIZE_NWSE: return 32642; // IDC_SIZENWSE
    case CURSOR_SIZE_NS: return 32645;   // IDC_SIZENS
    case CURSOR_UP_ARROW: return 32516;  // IDC_UPARROW
    case CURSOR_CROSS: return 32515;     // IDC_CROSS
    case CURSOR_HAND: return 32649;      // IDC_HAND
    case CURSOR_SIZE: return 32640;      // IDC_SIZE
    case CURSOR_SIZE_ALL: return 32646;  // IDC_SIZEALL
    case CURSOR_ICON: return 32641;      // IDC_ICON
    case CURSOR_ARROW: return 32512;     // IDC_ARROW
    case CURSOR_SIZE_WE: return 32644;   // IDC_SIZEWE
    case CURSOR_HELP: return 32651;      // IDC_HELP
    case CURSOR_BUSY: return 32650;      // IDC_APPSTARTING
    case CURSOR_IBEAM: return 32513;     // IDC_IBEAM
    // The lower-right angle has no system cursor; the arrow stands in for it.
    case CURSOR_LOWER_RIGHT_ANGLE: return 32512;
    default: return 0;
    }
}

KwCursor::KwCursor() : shape(CURSOR_CUSTOM)
{
    AppendTypeName("KwCursor");
}

KwCursor::~KwCursor() {}

int KwCursor::GetShape() { return shape; }
void KwCursor::SetShape(int value) { shape = value; }
// A plain cursor has no pixels of its own: its size is 0 and both masks are null.
int KwCursor::GetWidth() { return 0; }
int KwCursor::GetHeight() { return 0; }
int KwCursor::GetHotSpotX() { return 0; }
int KwCursor::GetHotSpotY() { return 0; }
int KwCursor::GetPlanes() { return 1; }
int KwCursor::GetBitsPerPixel() { return 1; }
const void* KwCursor::GetAndMask() { return nullptr; }
const void* KwCursor::GetXorMask() { return nullptr; }

KwIcon::KwIcon() : kind(ICON_APPLICATION)
{
    AppendTypeName("KwIcon");
}

KwIcon::~KwIcon() {}

int KwIcon::GetKind() { return kind; }
void KwIcon::SetKind(int value) { kind = value; }

// Also switches the kind, so that GetResource returns the path. A later SetKind leaves the path
// stored but out of use until the kind is ICON_FILE again.
void KwIcon::SetFile(KwString file)
{
    kind = ICON_FILE;
    path = file;
}

// The result has two forms. For stock icons it is an id packed into a pointer, which must not be
// read as text; for ICON_FILE it is the path's own character data, to be used only while the path
// is unchanged. An unknown kind gives null.
const char* KwIcon::GetResource()
{
    switch (kind) {
    case ICON_APPLICATION: return MAKEINTRESOURCEA(32512);
    case ICON_ASTERISK:
    case ICON_INFORMATION: return MAKEINTRESOURCEA(32516);
    case ICON_HAND:
    case ICON_ERROR: return MAKEINTRESOURCEA(32513);
    case ICON_EXCLAMATION:
    case ICON_WARNING: return MAKEINTRESOURCEA(32515);
    case ICON_QUESTION: return MAKEINTRESOURCEA(32514);
    case ICON_WINLOGO: return MAKEINTRESOURCEA(32517);
    case ICON_FILE: return path.data;
    default: return nullptr;
    }
}

int KwIcon::GetWidth() { return 0; }
int KwIcon::GetHeight() { return 0; }
int KwIcon::GetPlanes() { return 1; }
int KwIcon::GetBitsPerPixel() { return 24; }
const void* KwIcon::GetAndMask() { return nullptr; }
const void* KwIcon::GetXorMask() { return nullptr; }

IKwCaret::IKwCaret() : width(1), height(16), attached(nullptr)
{
    AppendTypeName("IKwCaret");
}

IKwCaret::~IKwCaret()
{
    if (attached)
        attached->Release();
}

int IKwCaret::GetWidth() { return width; }
int IKwCaret::GetHeight() { return height; }

// The caller gets a reference of its own and must release it; null when nothing is attached.
KwObject* IKwCaret::GetAttachedObject()
{
    if (attached)
        attached->AddRef();
    return attached;
}

void IKwCaret::SetWidth(int value) { width = value; }
void IKwCaret::SetHeight(int value) { height = value; }

void IKwCaret::SetAttachedObject(KwObject* object)
{
    // The new object is counted before the old one is released, in case both are the same. With a
    // count of 1 it goes to 2 and back to 1; the other way round it would reach 0 and be deleted
    // before being stored.
    if (object)
        object->AddRef();
    if (attached)
        attached->Release();
    attached = object;
}

int IKwCaret::Create() { return 0; }
int IKwCaret::Show() { return 0; }
int IKwCaret::Hide() { return 0; }
int IKwCaret::SetPosition(int, int) { return 0; }
int IKwCaret::Destroy() { return 0; }
int IKwCaret::SetBlinkTime(int) { return 0; }
int IKwCaret::GetBlinkTime() { return 0; }

ComponentCaret::ComponentCaret() : window(nullptr), created(0) {}

ComponentCaret::~ComponentCaret() {}

void ComponentCaret::SetWindow(HWND value) { window = value; }

void ComponentCaret::SetHeight(int value)
{
    // Win32 cannot resize a caret, so a live one is destroyed and made again. Going from 16 to 20
    // rebuilds it, while 16 to 16 leaves it alone. A new caret starts hidden, hence ShowCaret.
    if (created && value != height && window) {
        ::DestroyCaret();
        ::CreateCaret(window, nullptr, width, value);
        ::ShowCaret(window);
    }
    // Stored last, because the test above needs the old height. Before Create this is the only
    // effect, and Create then uses the value.
    height = value;
}

int ComponentCaret::Create()
{
    if (!window)
        return 0;
    created = 1;
    // The null bitmap asks for a solid caret of the given size, which stays invisible until Show.
    return ::CreateCaret(window, nullptr, width, height);
}

int ComponentCaret::Show()
{
    if (!window)
        return 0;
    return ::ShowCaret(window);
}

int ComponentCaret::Hide()
{
    if (!window)
        return 0;
    // Hiding is cumulative in Windows: after two calls it takes two Show calls to bring the caret
    // back.
    return ::HideCaret(window);
}

// The thread has one caret: without a window of its own this caret must not
// move or destroy another window's.
int ComponentCaret::SetPosition(int x, int y)
{
    if (!window)
        return 0;
    // The position is in client coordinates of the window that owns the caret.
    return ::SetCaretPos(x, y);
}

int ComponentCaret::Destroy()
{
    // Cleared even without a window, so that a later SetHeight only stores its value.
    created = 0;
    if (!window)
        return 0;
    return ::DestroyCaret();
}

// Takes milliseconds and needs no window, since the blink time is not kept per caret.
int ComponentCaret::SetBlinkTime(int ms)
{
    return ::SetCaretBlinkTime(ms);
}

int ComponentCaret::GetBlinkTime()
{
    return ::GetCaretBlinkTime();
}

} // namespace KwSDK
