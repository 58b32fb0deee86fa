// Operations on live windows: capture, clipboard, repaint, shape, class
// registry, stored state, containers, design mode and handle leaks.
#include <gtest/gtest.h>

#include <string.h>

#include "GuiTestSupport.h"
#include "foundation/KwBuffer.h"
#include "foundation/KwImage.h"
#include "gui/KwContainer.h"

using namespace KwSDK;
using namespace guitest;

namespace {

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

KwContainer* NewDesk(int x = 100, int y = 100, int w = 300, int h = 200)
{
    KwContainer* window = new KwContainer;
    window->AddRef();
    window->SetStyle(STYLE_POPUP);
    window->SetBounds(x, y, w, h, 0);
    window->SetBackground(KwColor(255, 255, 255));
    return window;
}

SolidComponent* NewChild(int x, int y, int w, int h)
{
    SolidComponent* child = new SolidComponent;
    child->AddRef();
    child->SetBounds(x, y, w, h, 0);
    return child;
}

void Dispose(KwComponent* component)
{
    component->Destroy();
    component->Release();
    Pump(20);
}

} // namespace

// Catches a capture released by the first of two nested releases, or kept
// by a release of all.
TEST(Capture, NestedCapturesCountDown)
{
    KwContainer* desk = NewDesk();
    SolidComponent* child = NewChild(10, 10, 50, 50);
    desk->Add(child);
    desk->Create(Instance(), nullptr);
    HWND hwnd = WindowOf(child);
    ImplKwComponent::captureCount = 0;

    child->CaptureMouse();
    child->CaptureMouse();
    child->ReleaseMouse(0);
    EXPECT_EQ(GetCapture(), hwnd) << "released while one capture was still held";
    EXPECT_EQ(child->HasMouseCapture(), 1);
    child->ReleaseMouse(0);
    EXPECT_EQ(GetCapture(), (HWND)nullptr);
    child->ReleaseMouse(0);
    EXPECT_EQ(ImplKwComponent::captureCount, 0) << "count went below zero";

    child->CaptureMouse();
    child->CaptureMouse();
    child->ReleaseMouse(1);
    EXPECT_EQ(GetCapture(), (HWND)nullptr);
    EXPECT_EQ(ImplKwComponent::captureCount, 0);
    child->Release();
    Dispose(desk);
}

// Clipboard round trips with the X clipboard through xclip. Catches text
// copied without its bytes or NUL, a paste that misses the other side's text,
// and a paste that reads past a block without a NUL.
TEST(Clipboard, RoundTripsThroughTheXClipboard)
{
    KwComponent* window = NewTopLevel(100, 100, 100, 50);
    EXPECT_EQ(window->CopyToClipboard(KwString("x")), 0) << "copy without a window";
    KwString out("sentinel");
    EXPECT_EQ(window->PasteFromClipboard(out), 0);
    window->Create(Instance(), nullptr);

    ASSERT_EQ(window->CopyToClipboard(KwString("abc")), 1);
    std::string outFile = "kwgui-clip-" + std::to_string(GetCurrentProcessId());
    ASSERT_TRUE(RunUnix("xclip -selection clipboard -o > /tmp/" + outFile));
    EXPECT_EQ(ReadTextFile("Z:\\tmp\\" + outFile), "abc");
    DeleteFileA(("Z:\\tmp\\" + outFile).c_str());

    // xclip serves the selection until a few requests have been answered.
    ASSERT_TRUE(RunUnix("printf 'from X side' | timeout 10 xclip -selection clipboard -i -l 4 "
                        ">/dev/null 2>&1 & sleep 0.5"));
    KwString pasted;
    ASSERT_TRUE(PumpUntil([&] { return window->PasteFromClipboard(pasted) == 1; }, 3000));
    EXPECT_STREQ(pasted.data, "from X side");
    EXPECT_EQ(pasted.length, 11);

    // A block without a terminating NUL.
    HWND hwnd = WindowOf(window);
    ASSERT_TRUE(OpenClipboard(hwnd));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    memcpy(GlobalLock(block), "wxyz", 4);
    GlobalUnlock(block);
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
    SIZE_T blockSize = GlobalSize(block);
    KwString bounded;
    ASSERT_EQ(window->PasteFromClipboard(bounded), 1);
    // Wine hands back at most the block less room for a NUL; what matters is
    // that nothing past the block is read.
    EXPECT_LE((SIZE_T)bounded.length, blockSize);
    EXPECT_GE(bounded.length, 3);
    EXPECT_EQ(strncmp(bounded.data, "wxyz", bounded.length), 0)
        << "got " << bounded.length << " bytes of a " << blockSize << "-byte block";
    Dispose(window);
}

namespace {

// Paints an exact colour so pixels can be compared.
bool SameColour(unsigned pixel, unsigned rgb) { return pixel == rgb; }

void CheckOnlyRectChanged(HWND window, const KwRect& r, unsigned inside, unsigned outside,
                          const char* what)
{
    int w, h;
    std::vector<unsigned> pixels = ReadClientPixels(window, &w, &h);
    ASSERT_FALSE(pixels.empty()) << what;
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            bool in = x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
            if (!SameColour(pixels[(size_t)y * w + x], in ? inside : outside)) {
                if (!wrong++) {
                    firstX = x;
                    firstY = y;
                }
            }
        }
    }
    EXPECT_EQ(wrong, 0) << what << ": first wrong pixel at (" << firstX << ", " << firstY << ")";
}

} // namespace

// Catches a repaint that copies more or less than its rectangle, or copies
// it to the wrong place (the frame of a framed window).
TEST(Repaint, SubRectangleChangesExactlyThosePixels)
{
    static const struct { const char* name; KwWindowStyle style; bool child; } rows[] = {
        {"child", STYLE_CHILD, true},
        {"pop-up", STYLE_POPUP, false},
        {"framed", STYLE_OVERLAPPED, false},
    };
    for (const auto& row : rows) {
        KwContainer* desk = NewDesk(60, 60, 320, 240);
        SolidComponent* target = NewChild(20, 30, 120, 90);
        if (row.child) {
            desk->Add(target);
            desk->Create(Instance(), nullptr);
        } else {
            target->SetStyle(row.style);
            target->SetBounds(60, 60, 200, 150, 0);
            target->Create(Instance(), nullptr);
        }
        HWND hwnd = WindowOf(target);
        Pump(100);
        target->SetBackground(KwColor(0, 0, 255));
        target->Repaint();
        Pump(20);
        target->SetBackground(KwColor(255, 0, 0));
        KwRect r(10, 20, 30, 40);
        target->Repaint(r);
        CheckOnlyRectChanged(hwnd, r, 0xFF0000, 0x0000FF, row.name);
        SaveScreenshot(hwnd, std::string("repaint-") + row.name + ".bmp");
        target->Destroy();
        target->Release();
        Dispose(desk);
    }
}

// Catches the shape read with the wrong channel order or the wrong pixel
// size, types without three colour channels read as if they had them, and
// reads past a short buffer.
TEST(Shape, KeyPixelsBecomeHolesPerPixelType)
{
    static const struct {
        int type;
        int size;
        unsigned char bytes[8];
        bool shaped;
    } rows[] = {
        {IMAGE_TYPE_RGB24, 6, {10, 20, 30, 1, 2, 3}, true},
        {IMAGE_TYPE_BGR24, 6, {30, 20, 10, 1, 2, 3}, true},
        {IMAGE_TYPE_ARGB32, 8, {99, 10, 20, 30, 0, 1, 2, 3}, true},
        {IMAGE_TYPE_BGRA32, 8, {30, 20, 10, 99, 1, 2, 3, 0}, true},
        {IMAGE_TYPE_GRAY8, 2, {10, 20}, false},
        {IMAGE_TYPE_CMYK32, 8, {10, 20, 30, 0, 1, 2, 3, 4}, false},
        {IMAGE_TYPE_RGB24, 5, {10, 20, 30, 1, 2}, false}, // one byte short
    };
    KwColor key(10, 20, 30);
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        KwComponent* window = NewTopLevel(100, 100, 20, 10);
        window->Create(Instance(), nullptr);
        HWND hwnd = WindowOf(window);
        KwImage* image = new KwImage;
        image->AddRef();
        image->SetWidth(2);
        image->SetHeight(1);
        image->SetData(rows[i].type, rows[i].bytes, rows[i].size);
        window->SetShapeFromImage(image, key);
        image->Release();

        HRGN region = CreateRectRgn(0, 0, 0, 0);
        int kind = GetWindowRgn(hwnd, region);
        if (rows[i].shaped) {
            EXPECT_NE(kind, ERROR) << "row " << i;
            EXPECT_FALSE(PtInRegion(region, 0, 0)) << "row " << i << ": key pixel kept";
            EXPECT_TRUE(PtInRegion(region, 1, 0)) << "row " << i;
            EXPECT_TRUE(PtInRegion(region, 10, 5)) << "row " << i;
        } else {
            EXPECT_EQ(kind, ERROR) << "row " << i << ": shaped from an unusable image";
        }
        DeleteObject(region);
        Dispose(window);
    }
}

// Catches a class registered per window instead of per name, a use count
// that never reaches zero, and a peer without a window that unregisters.
TEST(ClassRegistry, OneRegistrationPerNameCounted)
{
    KwContainer* desk = NewDesk();
    desk->Create(Instance(), nullptr);
    SolidComponent* a = NewChild(0, 0, 10, 10);
    SolidComponent* b = NewChild(20, 0, 10, 10);
    SolidComponent* never = NewChild(0, 0, 1, 1);
    for (SolidComponent* c : {a, b, never})
        c->SetWindowClassName(KwString("KwTwinTest"));
    desk->Add(a);
    desk->Add(b);
    WNDCLASSEXA info;
    info.cbSize = sizeof(info);
    EXPECT_EQ(ImplKwComponent::GetClassUseCount(KwString("KwTwinTest")), 2);
    EXPECT_TRUE(GetClassInfoExA(Instance(), "KwTwinTest", &info));
    never->Release(); // destroyed without a window: holds no use
    EXPECT_EQ(ImplKwComponent::GetClassUseCount(KwString("KwTwinTest")), 2);
    desk->Remove(a);
    EXPECT_EQ(ImplKwComponent::GetClassUseCount(KwString("KwTwinTest")), 1);
    desk->Remove(b);
    EXPECT_EQ(ImplKwComponent::GetClassUseCount(KwString("KwTwinTest")), 0);
    // A later window of that name is created with a class of that name again.
    SolidComponent* again = NewChild(0, 0, 10, 10);
    again->SetWindowClassName(KwString("KwTwinTest"));
    desk->Add(again);
    EXPECT_TRUE(IsWindow(WindowOf(again)));
    char name[32] = "";
    GetClassNameA(WindowOf(again), name, sizeof(name));
    EXPECT_STREQ(name, "KwTwinTest");
    again->Release();
    a->Release();
    b->Release();
    Dispose(desk);
}

namespace {

// Presses OK on the box that a failed window creation shows.
void CALLBACK AnswerCreationError(HWND, UINT, UINT_PTR, DWORD)
{
    HWND box = FindWindowA("#32770", "eeerrr");
    if (box)
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(box, IDOK));
}

bool ClassExists(const char* name)
{
    WNDCLASSEXA info;
    info.cbSize = sizeof(info);
    return GetClassInfoExA(Instance(), name, &info) != 0;
}

} // namespace

// Catches a failed registration left in the table with a count and no
// holder (no later window of the name tried again and all failed), and a
// class that is already there counted as no use at all.
TEST(ClassRegistry, FailedRegistrationIsRetriedAndAnExistingClassServes)
{
    // The system refuses classes for another module's instance.
    SolidComponent* window = NewChild(100, 100, 40, 30);
    window->SetStyle(STYLE_POPUP);
    window->SetWindowClassName(KwString("KwRetryTest"));
    UINT_PTR timer = SetTimer(nullptr, 0, 100, AnswerCreationError);
    EXPECT_EQ(window->Create(GetModuleHandleA("user32.dll"), nullptr), 0);
    EXPECT_EQ(ImplKwComponent::GetClassUseCount(KwString("KwRetryTest")), 0) << "the failure stayed in the table";
    EXPECT_EQ(window->Create(Instance(), nullptr), 1) << "the retry found the failed entry";
    KillTimer(nullptr, timer);
    EXPECT_EQ(ImplKwComponent::GetClassUseCount(KwString("KwRetryTest")), 1);
    Dispose(window);
    EXPECT_EQ(ImplKwComponent::GetClassUseCount(KwString("KwRetryTest")), 0);
    EXPECT_FALSE(ClassExists("KwRetryTest"));

    // A class of the name registered outside the toolkit.
    WNDCLASSEXA outside;
    ZeroMemory(&outside, sizeof(outside));
    outside.cbSize = sizeof(outside);
    outside.lpfnWndProc = DefWindowProcA;
    outside.hInstance = Instance();
    outside.lpszClassName = "KwOutsideTest";
    ASSERT_NE(RegisterClassExA(&outside), 0);
    SolidComponent* guest = NewChild(100, 100, 40, 30);
    guest->SetStyle(STYLE_POPUP);
    guest->SetWindowClassName(KwString("KwOutsideTest"));
    EXPECT_EQ(guest->Create(Instance(), nullptr), 1);
    EXPECT_EQ(ImplKwComponent::GetClassUseCount(KwString("KwOutsideTest")), 1) << "the window counts as a use";
    Dispose(guest);
    EXPECT_EQ(ImplKwComponent::GetClassUseCount(KwString("KwOutsideTest")), 0);
    UnregisterClassA("KwOutsideTest", Instance());
}

// Catches a class unregistered while its last window still existed: the
// system refused, the class stayed with the first window's cursor, and a
// later window of the name got it instead of its own, with no use counted.
TEST(ClassRegistry, ClassGoesWithItsLastWindowAndComesBackWithTheNextOne)
{
    KwContainer* desk = NewDesk();
    desk->Create(Instance(), nullptr);
    SolidComponent* first = NewChild(0, 0, 10, 10);
    first->SetWindowClassName(KwString("KwAgainTest"));
    desk->Add(first);
    EXPECT_TRUE(ClassExists("KwAgainTest"));
    desk->Remove(first);
    first->Release();
    EXPECT_FALSE(ClassExists("KwAgainTest")) << "the class outlived its last window";

    SolidComponent* next = NewChild(0, 0, 10, 10);
    next->SetWindowClassName(KwString("KwAgainTest"));
    KwCursor* cross = new KwCursor;
    cross->AddRef();
    cross->SetShape(CURSOR_CROSS);
    next->SetCursor(cross);
    cross->Release();
    desk->Add(next);
    EXPECT_EQ(ImplKwComponent::GetClassUseCount(KwString("KwAgainTest")), 1);
    EXPECT_EQ((HCURSOR)GetClassLongPtrA(WindowOf(next), GCLP_HCURSOR), LoadCursorA(nullptr, IDC_CROSS))
        << "the next window's class is not its own";
    next->Release();
    Dispose(desk);
    EXPECT_FALSE(ClassExists("KwAgainTest"));
}

// Class icons can only be read from inside the process. Catches child
// classes given icons, and top-level and owned windows left without one.
TEST(ClassRegistry, IconsOnlyForWindowsThatShowThem)
{
    KwContainer* top = NewDesk();
    top->SetWindowClassName(KwString("KwIconTop"));
    SolidComponent* child = NewChild(0, 0, 10, 10);
    child->SetWindowClassName(KwString("KwIconChild"));
    KwPopupWindow* owned = new KwPopupWindow;
    owned->AddRef();
    owned->SetWindowClassName(KwString("KwIconOwned"));
    owned->SetBounds(500, 500, 20, 20, 0);
    top->Add(child);
    top->Add(owned);
    top->Create(Instance(), nullptr);
    HICON topIcon = (HICON)GetClassLongPtrA(WindowOf(top), GCLP_HICON);
    HICON ownedIcon = (HICON)GetClassLongPtrA(WindowOf(owned), GCLP_HICON);
    EXPECT_NE(topIcon, (HICON)nullptr);
    EXPECT_EQ(GetClassLongPtrA(WindowOf(child), GCLP_HICON), 0) << "a child class has an icon";
    EXPECT_EQ(GetClassLongPtrA(WindowOf(child), GCLP_HICONSM), 0);
    EXPECT_NE(ownedIcon, (HICON)nullptr) << "an owned pop-up did not copy its owner's icon";
    EXPECT_NE(ownedIcon, topIcon) << "a copy, not the owner's own handle";
    child->Release();
    owned->Release();
    Dispose(top);
}

// Catches values set before creation that the new window does not take.
TEST(StoredState, CreationAppliesWhatWasSetBefore)
{
    static const struct {
        const char* name;
        std::function<void(KwComponent*)> before;
        std::function<bool(HWND)> holds;
    } rows[] = {
        {"size", [](KwComponent* c) { c->SetSize(77, 33, 0); },
         [](HWND w) { RECT r; GetClientRect(w, &r); return r.right == 77 && r.bottom == 33; }},
        {"hidden", [](KwComponent* c) { c->Hide(); }, [](HWND w) { return !IsWindowVisible(w); }},
        {"disabled", [](KwComponent* c) { c->Disable(); }, [](HWND w) { return !IsWindowEnabled(w); }},
        {"top-most forgotten", [](KwComponent* c) { c->GetPeer()->SetTopMost(1); },
         [](HWND w) { return !(GetWindowLongA(w, GWL_EXSTYLE) & WS_EX_TOPMOST); }},
        {"title", [](KwComponent* c) { c->SetTitle(KwString("Stored title")); },
         [](HWND w) { char t[64]; GetWindowTextA(w, t, 64); return strcmp(t, "Stored title") == 0; }},
    };
    for (const auto& row : rows) {
        KwComponent* window = NewTopLevel(100, 100, 50, 50);
        row.before(window);
        window->Create(Instance(), nullptr);
        EXPECT_TRUE(row.holds(WindowOf(window))) << row.name;
        Dispose(window);
    }
}

namespace {

class OrderedChild : public SolidComponent {
public:
    std::vector<OrderedChild*>* order = nullptr;
    void BeforeCreate() override { order->push_back(this); }
};

int RefCount(KwObject* object)
{
    int n = object->AddRef();
    object->Release();
    return n - 1;
}

} // namespace

// Catches children created out of order or without the container's font,
// late children left without a window, and removals that keep the window or
// the reference.
TEST(Container, ChildrenFollowTheContainersWindow)
{
    KwContainer* desk = NewDesk();
    std::vector<OrderedChild*> order;
    OrderedChild* kids[3];
    for (int i = 0; i < 3; ++i) {
        kids[i] = new OrderedChild;
        kids[i]->AddRef();
        kids[i]->order = &order;
        kids[i]->SetBounds(i * 40, 0, 30, 30, 0);
        desk->Add(kids[i]);
    }
    EXPECT_EQ(WindowOf(kids[0]), (HWND)nullptr) << "created before the container";
    desk->Create(Instance(), nullptr);
    ASSERT_EQ(order.size(), 3u);
    KwFont* font = desk->GetFont();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(order[i], kids[i]) << "creation order " << i;
        KwFont* childFont = kids[i]->GetFont();
        EXPECT_EQ(childFont, font) << "child " << i;
        childFont->Release();
        EXPECT_EQ(GetParent(WindowOf(kids[i])), WindowOf(desk));
    }
    font->Release();

    OrderedChild* late = new OrderedChild;
    late->AddRef();
    late->order = &order;
    late->SetBounds(0, 100, 30, 30, 0);
    desk->Add(late);
    HWND lateWindow = WindowOf(late);
    EXPECT_TRUE(IsWindow(lateWindow)) << "a child added after creation has no window";
    EXPECT_EQ(RefCount(late), 2);
    EXPECT_EQ(desk->Remove(late), 1);
    EXPECT_FALSE(IsWindow(lateWindow)) << "removal kept the window";
    EXPECT_EQ(RefCount(late), 1);
    EXPECT_EQ(desk->Remove(late), 0);
    late->Release();

    // Edges count; the first added of two overlapping children wins.
    KwComponent* hit = desk->GetComponentAt(70, 30);
    EXPECT_EQ(hit, kids[1]);
    if (hit)
        hit->Release();
    hit = desk->GetComponentAt(KwPoint(30, 30));
    EXPECT_EQ(hit, kids[0]);
    if (hit)
        hit->Release();
    EXPECT_EQ(desk->GetComponentAt(200, 150), (KwComponent*)nullptr);

    for (OrderedChild* kid : kids)
        kid->Release();
    Dispose(desk);
}

// Catches a press on a child that takes the focus to the container, and a
// container that does not see a grandchild's focus. The real pointer clicks.
TEST(Container, PressFocusesTheChildAndFocusIsSeenFromAbove)
{
    KwContainer* desk = NewDesk();
    KwContainer* inner = new KwContainer;
    inner->AddRef();
    inner->SetBounds(10, 10, 200, 150, 0);
    SolidComponent* leaf = NewChild(20, 20, 60, 40);
    inner->Add(leaf);
    desk->Add(inner);
    desk->Create(Instance(), nullptr);
    SetForegroundWindow(WindowOf(desk));
    Pump(100);
    POINT p = ClientToScreenPoint(WindowOf(leaf), 5, 5);
    MoveMouseTo(p.x, p.y);
    PressLeft();
    ReleaseLeft();
    Pump(50);
    EXPECT_EQ(GetFocus(), WindowOf(leaf));
    EXPECT_EQ(desk->HasFocus(), 1) << "a grandchild's focus is not seen";
    EXPECT_EQ(inner->HasFocus(), 1);
    leaf->Release();
    inner->Release();
    Dispose(desk);
    MoveMouseTo(5, 5);
}

namespace {

class DesignChild : public KwDesignComponent {
public:
    DesignChild() { SetDesignMode(1); }
};

} // namespace

// Design-mode drags with the real pointer. Catches a wrong handle under the
// press, sides dragged below the limit, and a move that loses the pointer.
TEST(DesignMode, DraggingWithTheRealPointer)
{
    static const struct {
        const char* name;
        int pressX, pressY; // in the component
        int dx, dy;
        int steps; // a drag below the limit is refused per move, so those go in one
        KwRect expected;
    } rows[] = {
        {"move", 50, 25, 10, 20, 4, KwRect(60, 70, 100, 50)},
        {"no move", 50, 25, 0, 0, 4, KwRect(50, 50, 100, 50)},
        {"right edge", 97, 25, 30, 0, 4, KwRect(50, 50, 130, 50)},
        {"bottom-right refused", 97, 47, -96, 0, 1, KwRect(50, 50, 100, 50)},
        {"bottom-right to six", 97, 47, -94, 0, 1, KwRect(50, 50, 6, 50)},
        {"top-left", 2, 2, 10, 5, 4, KwRect(60, 55, 90, 45)},
        {"left edge", 2, 25, -20, 0, 4, KwRect(30, 50, 120, 50)},
        {"bottom edge", 50, 47, 0, 15, 4, KwRect(50, 50, 100, 65)},
    };
    for (const auto& row : rows) {
        KwContainer* desk = NewDesk(100, 100, 400, 300);
        DesignChild* child = new DesignChild;
        child->AddRef();
        child->SetBounds(50, 50, 100, 50, 0);
        desk->Add(child);
        desk->Create(Instance(), nullptr);
        SetForegroundWindow(WindowOf(desk));
        Pump(50);
        POINT start = ClientToScreenPoint(WindowOf(child), row.pressX, row.pressY);
        MoveMouseTo(start.x, start.y);
        PressLeft();
        // Move in small steps, as a hand does.
        for (int step = 1; step <= row.steps; ++step)
            MoveMouseTo(start.x + row.dx * step / row.steps, start.y + row.dy * step / row.steps);
        SaveScreenshot(WindowOf(desk), std::string("design-") + row.name + ".bmp");
        ReleaseLeft();
        Pump(50);
        KwPoint at = child->GetLocation();
        KwSize size = child->GetSize();
        EXPECT_EQ(at.x, row.expected.x) << row.name;
        EXPECT_EQ(at.y, row.expected.y) << row.name;
        EXPECT_EQ(size.width, row.expected.width) << row.name;
        EXPECT_EQ(size.height, row.expected.height) << row.name;
        RECT r;
        GetWindowRect(WindowOf(child), &r);
        POINT origin = ClientToScreenPoint(WindowOf(desk), row.expected.x, row.expected.y);
        EXPECT_EQ(r.left, origin.x) << row.name << ": the window is not where the component says";
        EXPECT_EQ(GetCapture(), (HWND)nullptr) << row.name;
        child->Release();
        Dispose(desk);
    }
    MoveMouseTo(5, 5);
}

// Catches a handle table walked with a stale count: design handles drawn
// blue while shown, and nothing of the background cleared.
TEST(DesignMode, ShowHandlesPaintsEightBlueSquares)
{
    KwContainer* desk = NewDesk();
    DesignChild* child = new DesignChild;
    child->AddRef();
    child->SetBounds(20, 20, 100, 50, 0);
    child->SetShowHandles(1);
    desk->Add(child);
    desk->Create(Instance(), nullptr);
    Pump(50);
    child->Repaint();
    int w, h;
    std::vector<unsigned> pixels = ReadClientPixels(WindowOf(child), &w, &h);
    ASSERT_EQ(w, 100);
    const int centres[8][2] = {{2, 2}, {50, 2}, {97, 2}, {2, 25}, {97, 25}, {2, 47}, {50, 47}, {97, 47}};
    for (int i = 0; i < 8; ++i) {
        // The square's border is drawn in the foreground colour, blue.
        EXPECT_EQ(pixels[(size_t)(centres[i][1] - 2) * w + centres[i][0] - 2], 0x0000FFu)
            << "handle " << i + 1;
    }
    SaveScreenshot(WindowOf(desk), "design-handles.bmp");
    child->Release();
    Dispose(desk);
}

namespace {

// Live GDI objects of the process. Wine's GetGuiResources answers 0, but
// its handle table accepts a handle's low word alone, so the table can be walked.
int CountGdiObjects()
{
    DWORD counted = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (counted)
        return (int)counted;
    int n = 0;
    for (UINT_PTR index = 1; index < 0x10000; ++index)
        n += GetObjectType((HGDIOBJ)index) != 0;
    return n;
}

BOOL CALLBACK CountWindow(HWND window, LPARAM counter)
{
    ++*(int*)counter;
    EnumChildWindows(window, CountWindow, counter);
    return TRUE;
}

int CountUserObjects()
{
    DWORD counted = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    if (counted)
        return (int)counted;
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindow, (LPARAM)&n);
    return n;
}

} // namespace

// Catches back buffers, fonts or windows left behind by a few hundred
// components created, painted and destroyed.
TEST(Resources, HundredsOfComponentsLeaveNoHandles)
{
    // A first round fills the system's caches (stock fonts, class cursors).
    for (int round = 0; round < 2; ++round) {
        int gdiBefore = CountGdiObjects();
        int userBefore = CountUserObjects();
        KwContainer* desk = NewDesk(50, 50, 600, 400);
        for (int i = 0; i < 300; ++i) {
            SolidComponent* child = NewChild((i % 30) * 20, (i / 30) * 20, 18, 18);
            child->SetBackground(KwColor(i % 256, 100, 200));
            desk->Add(child);
            child->Release();
        }
        desk->Create(Instance(), nullptr);
        desk->Repaint();
        Pump(100);
        if (round == 1)
            SaveScreenshot(WindowOf(desk), "three-hundred.bmp");
        EXPECT_GE(CountUserObjects(), userBefore + 301);
        EXPECT_GE(CountGdiObjects(), gdiBefore + 300) << "the GDI count sees no back buffers";
        desk->Destroy();
        desk->Release();
        Pump(100);
        if (round == 1) {
            EXPECT_EQ(CountGdiObjects(), gdiBefore) << "GDI objects leaked";
            EXPECT_EQ(CountUserObjects(), userBefore) << "USER objects leaked";
        }
    }
}

namespace {

struct BoxCheck {
    bool seen = false;
    bool hasOk = false;
    bool hasCancel = false;
    bool hasRetry = false;
    WORD press = IDOK;
};
BoxCheck* boxCheck = nullptr;

void CALLBACK AnswerBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    HWND box = FindWindowA("#32770", "Kw box test");
    if (!box)
        return;
    KillTimer(nullptr, timer);
    boxCheck->seen = true;
    boxCheck->hasOk = GetDlgItem(box, IDOK) != nullptr;
    boxCheck->hasCancel = GetDlgItem(box, IDCANCEL) != nullptr;
    boxCheck->hasRetry = GetDlgItem(box, IDRETRY) != nullptr;
    PostMessageA(box, WM_COMMAND, MAKEWPARAM(boxCheck->press, BN_CLICKED),
                 (LPARAM)GetDlgItem(box, boxCheck->press));
}

} // namespace

// Catches the box's buttons chosen by the wrong type, and the pressed button
// not handed back.
TEST(ModalBox, TypeChoosesTheButtonsAndThePressedOneComesBack)
{
    static const struct { int type; bool ok, cancel, retry; WORD press; int result; } rows[] = {
        {1, true, true, false, IDCANCEL, 2},
        {1, true, true, false, IDOK, 1},
        {0, true, false, false, IDOK, 1},
        {7, true, false, false, IDOK, 1},
        {5, false, true, true, IDRETRY, 4},
        {5, false, true, true, IDCANCEL, 2},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        BoxCheck check;
        check.press = rows[i].press;
        boxCheck = &check;
        UINT_PTR timer = SetTimer(nullptr, 0, 100, AnswerBox);
        int result = KwComponent::ShowMessageBox(nullptr, KwString("text"), KwString("Kw box test"),
                                                 rows[i].type);
        KillTimer(nullptr, timer);
        EXPECT_TRUE(check.seen) << "row " << i;
        EXPECT_EQ(check.hasOk, rows[i].ok) << "row " << i;
        EXPECT_EQ(check.hasCancel, rows[i].cancel) << "row " << i;
        EXPECT_EQ(check.hasRetry, rows[i].retry) << "row " << i;
        EXPECT_EQ(result, rows[i].result) << "row " << i;
    }
    boxCheck = nullptr;
}
