#ifndef KWSDK_GUI_KWCURSOR_H
#define KWSDK_GUI_KWCURSOR_H

#include <windows.h>

#include "foundation/KwObject.h"
#include "foundation/KwString.h"

namespace KwSDK {

// Cursor shapes are glyph numbers of the X11 cursor font.
typedef int KwCursorShape;
enum {
    CURSOR_NO = 0,
    CURSOR_SIZE_NESW = 12,
    CURSOR_SIZE_NWSE = 14,
    CURSOR_SIZE_NS = 16,
    CURSOR_UP_ARROW = 22,
    CURSOR_CROSS = 30,
    CURSOR_HAND = 31,
    CURSOR_SIZE = 52,
    CURSOR_SIZE_ALL = 53,
    CURSOR_ICON = 64,
    CURSOR_ARROW = 68,
    CURSOR_SIZE_WE = 70,
    CURSOR_CUSTOM = 77,
    CURSOR_LOWER_RIGHT_ANGLE = 78,
    CURSOR_HELP = 92,
    CURSOR_BUSY = 150,
    CURSOR_IBEAM = 152
};

// The system cursor id (IDC_...) of a shape; 0 when the shape names none.
int CursorShapeToSystemId(int shape);

class KwCursor : public virtual KwObject {
public:
    KwCursor();
    virtual ~KwCursor();

    virtual int GetShape();
    virtual void SetShape(int shape);

    // Description of a custom (shape 77) cursor; a subclass that draws its own overrides these.
    virtual int GetWidth();
    virtual int GetHeight();
    virtual int GetHotSpotX();
    virtual int GetHotSpotY();
    virtual int GetPlanes();
    virtual int GetBitsPerPixel();
    virtual const void* GetAndMask();
    virtual const void* GetXorMask();

private:
    int shape;
};

typedef int KwIconKind;
enum {
    ICON_APPLICATION = 0,
    ICON_ASTERISK = 1,
    ICON_HAND = 2,
    ICON_EXCLAMATION = 3,
    ICON_ERROR = 4,
    ICON_INFORMATION = 5,
    ICON_QUESTION = 6,
    ICON_WARNING = 7,
    ICON_WINLOGO = 8,
    ICON_FILE = 9,
    ICON_BITS = 10
};

class KwIcon : public virtual KwObject {
public:
    KwIcon();
    virtual ~KwIcon();

    virtual int GetKind();
    virtual void SetKind(int kind);
    virtual void SetFile(KwString path);
    // The system icon id as a resource name, the file path for ICON_FILE, null for ICON_BITS.
    virtual const char* GetResource();

    // Description of a bitmap (kind 10) icon.
    virtual int GetWidth();
    virtual int GetHeight();
    virtual int GetPlanes();
    virtual int GetBitsPerPixel();
    virtual const void* GetAndMask();
    virtual const void* GetXorMask();

private:
    int kind;
    KwString path;
};

// The text caret of a window. The base keeps the caret's state; the platform
// operations do nothing here and are given a body by ComponentCaret.
class IKwCaret : public virtual KwObject {
public:
    IKwCaret();
    virtual ~IKwCaret();

    virtual int GetWidth();
    virtual int GetHeight();
    virtual KwObject* GetAttachedObject();
    virtual void SetWidth(int width);
    virtual void SetHeight(int height);
    virtual void SetAttachedObject(KwObject* object);
    virtual int Create();
    virtual int Show();
    virtual int Hide();
    virtual int SetPosition(int x, int y);
    virtual int Destroy();
    virtual int SetBlinkTime(int ms);
    virtual int GetBlinkTime();

protected:
    int width;
    int height;
    KwObject* attached;
};

class ComponentCaret : public IKwCaret {
public:
    ComponentCaret();
    virtual ~ComponentCaret();

    virtual void SetWindow(HWND window);

    virtual void SetHeight(int height);
    virtual int Create();
    virtual int Show();
    virtual int Hide();
    virtual int SetPosition(int x, int y);
    virtual int Destroy();
    virtual int SetBlinkTime(int ms);
    virtual int GetBlinkTime();

private:
    HWND window;
    int created;
};

} // namespace KwSDK

#endif
