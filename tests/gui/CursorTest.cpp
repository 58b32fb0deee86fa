// Cursor shapes, icon kinds and the window caret.
#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "gui/KwCursor.h"

using namespace KwSDK;
using namespace guitest;

// Catches a shape mapped to the wrong system cursor or an unknown shape
// that loads one.
TEST(CursorShape, MapsToSystemCursors)
{
    static const struct { int shape, id; } rows[] = {
        {CURSOR_NO, 32648}, {CURSOR_SIZE_NESW, 32643}, {CURSOR_SIZE_NWSE, 32642},
        {CURSOR_SIZE_NS, 32645}, {CURSOR_UP_ARROW, 32516}, {CURSOR_CROSS, 32515},
        {CURSOR_HAND, 32649}, {CURSOR_SIZE, 32640}, {CURSOR_SIZE_ALL, 32646},
        {CURSOR_ICON, 32641}, {CURSOR_ARROW, 32512}, {CURSOR_SIZE_WE, 32644},
        {CURSOR_HELP, 32651}, {CURSOR_BUSY, 32650}, {CURSOR_IBEAM, 32513},
        {CURSOR_CUSTOM, 0}, {1, 0}, {2, 0}, {99, 0}, {-1, 0},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i)
        EXPECT_EQ(CursorShapeToSystemId(rows[i].shape), rows[i].id) << "row " << i;
    KwCursor cursor;
    EXPECT_EQ(cursor.GetShape(), CURSOR_CUSTOM);
}

// Catches icon kinds that name the wrong system icon, and a file kind that
// loses its path when the kind changes.
TEST(IconKind, NamesSystemIconsAndFiles)
{
    static const struct { int kind; UINT_PTR resource; } rows[] = {
        {ICON_APPLICATION, 32512}, {ICON_ASTERISK, 32516}, {ICON_HAND, 32513},
        {ICON_EXCLAMATION, 32515}, {ICON_ERROR, 32513}, {ICON_INFORMATION, 32516},
        {ICON_QUESTION, 32514}, {ICON_WARNING, 32515}, {ICON_WINLOGO, 32517},
        {ICON_BITS, 0}, {11, 0}, {-3, 0},
    };
    KwIcon icon;
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        icon.SetKind(rows[i].kind);
        EXPECT_EQ((UINT_PTR)icon.GetResource(), rows[i].resource) << "row " << i;
    }
    icon.SetFile(KwString("C:\\pictures\\setup.ico"));
    EXPECT_EQ(icon.GetKind(), ICON_FILE);
    EXPECT_STREQ(icon.GetResource(), "C:\\pictures\\setup.ico");
    icon.SetKind(ICON_QUESTION);
    EXPECT_EQ((UINT_PTR)icon.GetResource(), 32514u);
    icon.SetKind(ICON_FILE);
    EXPECT_STREQ(icon.GetResource(), "C:\\pictures\\setup.ico") << "the path was lost";
}

// Catches a caret created without a window, a height change that does not
// rebuild a live caret, and one that rebuilds a caret never created.
TEST(Caret, FollowsItsWindow)
{
    KwComponent* window = NewTopLevel(100, 100, 200, 100);
    IKwCaret* caret = window->GetCaret();
    ASSERT_NE(caret, nullptr);
    EXPECT_EQ(caret->GetWidth(), 1);
    EXPECT_EQ(caret->GetHeight(), 16);
    EXPECT_EQ(caret->Create(), 0) << "a caret before the window";
    EXPECT_EQ(caret->GetAttachedObject(), (KwObject*)nullptr);

    window->Create(GetModuleHandleA(nullptr), nullptr);
    HWND hwnd = WindowOf(window);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    Pump(50);
    GUITHREADINFO info;
    info.cbSize = sizeof(info);

    caret->SetHeight(20); // not created yet: stored only
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
    EXPECT_NE(info.hwndCaret, hwnd);
    ASSERT_NE(caret->Create(), 0);
    caret->SetPosition(7, 9);
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
    EXPECT_EQ(info.hwndCaret, hwnd);
    EXPECT_EQ(info.rcCaret.left, 7);
    EXPECT_EQ(info.rcCaret.top, 9);
    EXPECT_EQ(info.rcCaret.bottom - info.rcCaret.top, 20);

    caret->SetHeight(30); // live: rebuilt with the new height
    caret->SetPosition(3, 4);
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
    EXPECT_EQ(info.rcCaret.bottom - info.rcCaret.top, 30);
    caret->Destroy();
    ASSERT_TRUE(GetGUIThreadInfo(GetCurrentThreadId(), &info));
    EXPECT_EQ(info.hwndCaret, (HWND)nullptr);

    caret->Release();
    window->Destroy();
    window->Release();
}
