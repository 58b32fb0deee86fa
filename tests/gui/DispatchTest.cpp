// How window messages reach listeners and components: the key table, the
// senses of the fan-out, pointer tracking, timers and deferred actions.
#include <shlobj.h>
#include <string.h>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "TextWidgetSupport.h"
#include "gui/KwCheckBox.h"
#include "gui/KwContainer.h"
#include "gui/KwEdit.h"

using namespace KwSDK;
using namespace guitest;

namespace {

HINSTANCE Instance() { return GetModuleHandleA(nullptr); }

// A component that counts what reaches its own handlers.
class CountingComponent : public SolidComponent {
public:
    int presses = 0;
    int ownPaintResult = 1;
    int OnMousePress(KwPoint) override { ++presses; return 1; }
    int OnPaint(KwRect clip, IKwGraphics* g) override
    {
        SolidComponent::OnPaint(clip, g);
        return ownPaintResult;
    }
};

// A top-level pop-up container with one child, both on the heap and counted.
struct Desk {
    KwContainer* window;
    CountingComponent* child;
    Desk(int childX = 50, int childY = 50, int childW = 100, int childH = 60)
    {
        window = new KwContainer;
        window->AddRef();
        window->SetStyle(STYLE_POPUP);
        window->SetBounds(100, 100, 300, 200, 0);
        window->SetBackground(KwColor(255, 255, 255));
        child = new CountingComponent;
        child->AddRef();
        child->SetBounds(childX, childY, childW, childH, 0);
        window->Add(child);
        window->Create(Instance(), nullptr);
        SetForegroundWindow(WindowOf(window));
        Pump(100);
    }
    ~Desk()
    {
        child->Release();
        window->Destroy();
        window->Release();
        Pump(20);
    }
    HWND Window() { return WindowOf(window); }
    HWND Child() { return WindowOf(child); }
};

} // namespace

// Catches a special key missing from the table, a wrong keysym, or an
// ordinary key that is translated when it must pass unchanged.
TEST(KeyTable, TranslatesSpecialKeysAndPassesOthers)
{
    static const struct { int virtualKey, keyCode; } rows[] = {
        {0x08, 0xFF08}, {0x09, 0xFF09}, {0x0A, 0xFF0A}, {0x0D, 0xFF0D},
        {0x21, 0xFF55}, {0x22, 0xFF56}, {0x23, 0xFF57}, {0x24, 0xFF50},
        {0x25, 0xFF51}, {0x26, 0xFF52}, {0x27, 0xFF53}, {0x28, 0xFF54},
        {0x2E, 0xFFFF},
        // unchanged
        {0x0B, 0x0B}, {0x10, 0x10}, {0x11, 0x11}, {0x1B, 27}, {0x20, 32}, {0x29, 0x29},
        {0x2D, 0x2D}, {0x41, 0x41}, {0x70, 0x70},
    };
    SolidComponent component;
    ImplKwComponent* peer = component.GetPeer();
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i)
        EXPECT_EQ(peer->TranslateKey(rows[i].virtualKey), rows[i].keyCode) << "row " << i;
}

// Catches key events that carry the raw virtual key, a lost release, or
// characters that do not follow their key. Real keys through SendInput.
TEST(KeyTable, RealKeysArriveAsKeyCodes)
{
    MoveMouseTo(5, 5); // a pointer left over the window by an earlier test would hover there
    KwComponent* window = NewTopLevel(120, 120, 200, 100);
    window->Create(Instance(), nullptr);
    HWND hwnd = WindowOf(window);
    SetForegroundWindow(hwnd);
    SetFocus(hwnd);
    Pump(100);
    ASSERT_EQ(GetFocus(), hwnd);
    EventRecorder recorder;
    window->AddComponentListener(&recorder);

    static const struct {
        WORD virtualKey;
        ExpectedEvent expected[4];
    } rows[] = {
        {VK_DELETE, {{EV_KEY_PRESSED, 0xFFFF}, {EV_KEY_RELEASED, 0xFFFF}, {EV_END}}},
        {VK_ESCAPE, {{EV_KEY_PRESSED, 27}, {EV_CHAR, 27}, {EV_KEY_RELEASED, 27}, {EV_END}}},
        {VK_F1, {{EV_KEY_PRESSED, 0x70}, {EV_KEY_RELEASED, 0x70}, {EV_END}}},
        {VK_RETURN, {{EV_KEY_PRESSED, 0xFF0D}, {EV_CHAR, 13}, {EV_KEY_RELEASED, 0xFF0D}, {EV_END}}},
        {VK_BACK, {{EV_KEY_PRESSED, 0xFF08}, {EV_CHAR, 8}, {EV_KEY_RELEASED, 0xFF08}, {EV_END}}},
        {VK_LEFT, {{EV_KEY_PRESSED, 0xFF51}, {EV_KEY_RELEASED, 0xFF51}, {EV_END}}},
        {VK_NEXT, {{EV_KEY_PRESSED, 0xFF56}, {EV_KEY_RELEASED, 0xFF56}, {EV_END}}},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        recorder.Clear();
        KeyDown(rows[i].virtualKey);
        KeyUp(rows[i].virtualKey);
        Pump(50);
        EXPECT_TRUE(SequenceMatches(rows[i].expected, recorder.events)) << "row " << i;
    }

    // Key state follows real input only: Shift held reads as down.
    KeyDown(VK_SHIFT);
    EXPECT_EQ(window->IsKeyDown(KEYCODE_SHIFT), 1);
    KeyUp(VK_SHIFT);
    EXPECT_EQ(window->IsKeyDown(KEYCODE_SHIFT), 0);

    window->RemoveComponentListener(&recorder);
    window->Destroy();
    window->Release();
}

// Catches a fan-out that runs on after a listener's 0, or lets the owner
// hear an event a listener has stopped.
TEST(FanOut, ListenerZeroStopsNormalEvents)
{
    static const struct { int firstAnswer; int secondHears; int ownerHears; } rows[] = {
        {1, 1, 1},
        {0, 0, 0},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        Desk desk;
        EventRecorder first, second;
        first.answer[EV_PRESSED] = rows[i].firstAnswer;
        desk.child->AddComponentListener(&first);
        desk.child->AddComponentListener(&second);
        POINT p = ClientToScreenPoint(desk.Child(), 10, 10);
        MoveMouseTo(p.x, p.y);
        PressLeft();
        ReleaseLeft();
        Pump(50);
        EXPECT_EQ(first.Count(EV_PRESSED), 1) << "row " << i;
        EXPECT_EQ(second.Count(EV_PRESSED), rows[i].secondHears) << "row " << i;
        EXPECT_EQ(desk.child->presses, rows[i].ownerHears) << "row " << i;
        desk.child->RemoveComponentListener(&first);
        desk.child->RemoveComponentListener(&second);
    }
}

namespace {

// A listener that, when its event comes, takes itself and another listener
// off the component: the one after it must still hear the event, the one it
// took off must not.
struct Remover : IKwComponentListener, IKwActionListener {
    KwComponent* source = nullptr; // null: it only listens
    Remover* alsoRemove = nullptr;
    int heard = 0;
    void TakeOff()
    {
        if (!source)
            return;
        source->RemoveComponentListener(this);
        source->RemoveActionListener(this);
        if (alsoRemove) {
            source->RemoveComponentListener(alsoRemove);
            source->RemoveActionListener(alsoRemove);
        }
    }
    int MousePressed(KwObject*, KwPoint) override
    {
        ++heard;
        TakeOff();
        return 1;
    }
    int ActionPerformed(KwObject*, KwActionCode, int) override
    {
        ++heard;
        TakeOff();
        return 1;
    }
};

} // namespace

// Catches a walk over the live listener list: a listener that removed
// itself made the next one be skipped, and one removed by another could
// still be called after it was gone.
TEST(FanOut, ListenersRemovedDuringAnEventNeitherSkipNorAreCalled)
{
    static const char* const kinds[] = {"component listeners", "action listeners"};
    for (int kind = 0; kind < 2; ++kind) {
        Desk desk;
        Remover first, second, third;
        first.source = desk.child;
        first.alsoRemove = &third;
        for (Remover* r : {&first, &second, &third}) {
            if (kind == 0)
                desk.child->AddComponentListener(r);
            else
                desk.child->AddActionListener(r);
        }
        if (kind == 0) {
            POINT p = ClientToScreenPoint(desk.Child(), 10, 10);
            MoveMouseTo(p.x, p.y);
            PressLeft();
            ReleaseLeft();
            Pump(50);
        } else {
            desk.child->FireAction(EVENT_BUTTON_CLICKED, 0);
        }
        EXPECT_EQ(first.heard, 1) << kinds[kind];
        EXPECT_EQ(second.heard, 1) << kinds[kind] << ": skipped after a removal";
        EXPECT_EQ(third.heard, 0) << kinds[kind] << ": called after it was removed";
        desk.child->RemoveComponentListener(&second);
        desk.child->RemoveActionListener(&second);
    }
}

namespace {

// Whether a widget was destroyed before its own handler of the event that
// removed it had returned.
struct Lifetime {
    bool destroyed = false;
    bool destroyedInOwnHandler = false;
    bool handlerReturned = false;
};

class ProbeCheckBox : public KwCheckBox {
public:
    explicit ProbeCheckBox(Lifetime* life) : KwCheckBox(KwString("remove me")), life(life) {}
    ~ProbeCheckBox() override { life->destroyed = true; }
    int OnMouseRelease(KwPoint p) override
    {
        int result = KwCheckBox::OnMouseRelease(p);
        life->destroyedInOwnHandler = life->destroyed;
        life->handlerReturned = true;
        return result;
    }
    Lifetime* life;
};

class ProbeEdit : public KwEdit {
public:
    explicit ProbeEdit(Lifetime* life) : life(life) {}
    ~ProbeEdit() override { life->destroyed = true; }
    int OnChar(char c, int flags) override
    {
        int result = KwEdit::OnChar(c, flags);
        life->destroyedInOwnHandler = life->destroyed;
        life->handlerReturned = true;
        return result;
    }
    Lifetime* life;
};

// Takes the widget out of its container when its action comes; the
// container held the only reference.
struct RemoveOnAction : IKwActionListener {
    KwContainer* container = nullptr;
    KwComponent* widget = nullptr;
    int ActionPerformed(KwObject* source, KwActionCode, int) override
    {
        if (widget && source == static_cast<KwObject*>(widget)) {
            KwComponent* gone = widget;
            widget = nullptr;
            container->Remove(gone);
        }
        return 1;
    }
};

} // namespace

// Catches a widget freed by a listener of its own action while its handler,
// the repaint and caret frame after the action, and the message's fan-out
// still ran on it: it must go only when the message is done.
TEST(FanOut, WidgetRemovedAndReleasedInItsOwnEventLivesToTheEnd)
{
    for (int row = 0; row < 2; ++row) {
        const char* name = row == 0 ? "check box toggled" : "edit typed into";
        Desk desk;
        Lifetime life;
        KwComponent* widget = row == 0 ? static_cast<KwComponent*>(new ProbeCheckBox(&life))
                                       : static_cast<KwComponent*>(new ProbeEdit(&life));
        widget->SetBounds(10, 10, 120, 24, 0);
        RemoveOnAction remover;
        remover.container = desk.window;
        remover.widget = widget;
        widget->AddActionListener(&remover);
        desk.window->Add(widget);
        HWND hwnd = WindowOf(widget);
        POINT p = ClientToScreenPoint(hwnd, 6, 12);
        MoveMouseTo(p.x, p.y);
        PressLeft();
        ReleaseLeft();
        if (row == 1)
            texttest::Tap('A');
        Pump(50);
        EXPECT_TRUE(life.handlerReturned) << name;
        EXPECT_FALSE(life.destroyedInOwnHandler) << name << ": freed inside its own event";
        EXPECT_TRUE(life.destroyed) << name << ": never released";
        EXPECT_FALSE(IsWindow(hwnd)) << name;
        EXPECT_EQ(desk.window->GetComponentCount(), 1) << name;
    }
}

namespace {

// Vetoes the first close and asks again; lets the second one through.
class VetoOnce : public IKwComponentListener {
public:
    HWND window = nullptr;
    int closings = 0;
    bool openAfterVeto = false;
    KwWindow* target = nullptr;
    int Closing(KwObject*) override
    {
        ++closings;
        if (closings == 1) {
            target->Close();
            return 0;
        }
        openAfterVeto = IsWindow(window) != 0;
        return 1;
    }
};

class ClosingWindow : public KwWindow {
public:
    VetoOnce* veto = nullptr;
    void AfterCreate() override
    {
        KwWindow::AfterCreate();
        KwNativeHandles handles;
        GetNativeHandles(&handles);
        if (veto) {
            veto->window = handles.window;
            veto->target = this;
            AddComponentListener(veto);
        }
        SetBounds(50, 50, 200, 150, 0);
        Close();
    }
};

bool safetyFired = false;

void CALLBACK Safety(HWND, UINT, UINT_PTR, DWORD)
{
    safetyFired = true;
    PostQuitMessage(0);
}

} // namespace

// Catches the reversed sense of close turned round (a veto that destroys the
// window) and a destroyed top-level window whose message loop never ends.
TEST(FanOut, VetoedCloseStaysOpenUnvetoedCloseEndsTheLoop)
{
    safetyFired = false;
    UINT_PTR safety = SetTimer(nullptr, 0, 5000, Safety);
    VetoOnce veto;
    ClosingWindow* window = new ClosingWindow;
    window->AddRef();
    window->veto = &veto;
    int result = window->Create(Instance(), nullptr);
    KillTimer(nullptr, safety);
    EXPECT_FALSE(safetyFired) << "the message loop did not end with the window";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(veto.closings, 2);
    EXPECT_TRUE(veto.openAfterVeto);
    EXPECT_EQ(window->IsCreated(), 0);
    window->Release();
}

// Catches a paint fan-out that stops at a listener's 0, and a blit made
// although the owner reported failure (or missing although it succeeded).
TEST(FanOut, PaintReachesEveryListenerAndShowsOnlyOwnerSuccess)
{
    Desk desk;
    EventRecorder first, second;
    first.answer[EV_PAINT] = 0;
    desk.child->AddComponentListener(&first);
    desk.child->AddComponentListener(&second);
    HWND child = desk.Child();

    static const struct { int ownerResult; unsigned colour; unsigned shown; } rows[] = {
        {1, 0x0000FF, 0x0000FF}, // blue shown
        {0, 0xFF0000, 0x0000FF}, // red drawn into the buffer, not shown
        {1, 0x00FF00, 0x00FF00},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        first.Clear();
        second.Clear();
        desk.child->ownPaintResult = rows[i].ownerResult;
        unsigned c = rows[i].colour;
        desk.child->SetBackground(KwColor(c >> 16, (c >> 8) & 0xFF, c & 0xFF));
        InvalidateRect(child, nullptr, FALSE);
        UpdateWindow(child);
        Pump(30);
        EXPECT_GE(first.Count(EV_PAINT), 1) << "row " << i;
        EXPECT_GE(second.Count(EV_PAINT), 1) << "row " << i;
        int w, h;
        std::vector<unsigned> pixels = ReadClientPixels(child, &w, &h);
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ(pixels[(size_t)(h / 2) * w + w / 2], rows[i].shown) << "row " << i;
    }
    SaveScreenshot(desk.Window(), "paint-fan-out.bmp");
    desk.child->RemoveComponentListener(&first);
    desk.child->RemoveComponentListener(&second);
}

// Catches the reversed sense of cursor requests and unlisted messages
// turned round: a listener's 0 must swallow them, else the default runs.
TEST(FanOut, ReversedSenseForCursorAndUnlistedMessages)
{
    Desk desk;
    HWND child = desk.Child();
    POINT inside = ClientToScreenPoint(child, 5, 5);
    static const struct {
        UINT message;
        int kind;
        int answer;
        LRESULT result;
    } rows[] = {
        {WM_NCHITTEST, EV_OTHER_MESSAGE, 1, HTCLIENT}, // default processing
        {WM_NCHITTEST, EV_OTHER_MESSAGE, 0, 0},        // swallowed
        {WM_SETCURSOR, EV_CURSOR, 0, 0},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        EventRecorder recorder;
        recorder.recordOther = true;
        recorder.answer[rows[i].kind] = rows[i].answer;
        desk.child->AddComponentListener(&recorder);
        LPARAM lParam = rows[i].message == WM_NCHITTEST ? MAKELPARAM(inside.x, inside.y)
                                                        : MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
        WPARAM wParam = rows[i].message == WM_SETCURSOR ? (WPARAM)child : 0;
        EXPECT_EQ(SendMessageA(child, rows[i].message, wParam, lParam), rows[i].result) << "row " << i;
        EXPECT_EQ(recorder.Count(rows[i].kind), 1) << "row " << i;
        desk.child->RemoveComponentListener(&recorder);
    }
}

// Catches dropped files lost, reordered or raised as one event each, and
// the bytes of a double-byte character merged or dropped.
TEST(EventSequence, DroppedFilesAndCharacterBytes)
{
    Desk desk;
    EventRecorder recorder;
    desk.child->AddComponentListener(&recorder);
    static const char names[] = "C:\\a.png\0C:\\folder\\b.jpg\0C:\\c.gif\0\0";
    HGLOBAL drop = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + sizeof(names));
    DROPFILES* files = (DROPFILES*)GlobalLock(drop);
    files->pFiles = sizeof(DROPFILES);
    memcpy(files + 1, names, sizeof(names));
    GlobalUnlock(drop);
    SendMessageA(desk.Child(), WM_DROPFILES, (WPARAM)drop, 0);
    SendMessageA(desk.Child(), WM_CHAR, 0xD6, 1);
    SendMessageA(desk.Child(), WM_CHAR, 0xD0, 1);
    static const ExpectedEvent expected[] = {
        {EV_FILES, 3}, {EV_CHAR, 0xD6}, {EV_CHAR, 0xD0}, {EV_END}};
    EXPECT_TRUE(SequenceMatches(expected, recorder.events));
    ASSERT_EQ(recorder.droppedPaths.size(), 3u);
    EXPECT_EQ(recorder.droppedPaths[0], "C:\\a.png");
    EXPECT_EQ(recorder.droppedPaths[1], "C:\\folder\\b.jpg");
    EXPECT_EQ(recorder.droppedPaths[2], "C:\\c.gif");
    desk.child->RemoveComponentListener(&recorder);
}

// Catches a background erase that reaches the listeners or the system.
TEST(FanOut, EraseBackgroundAnswersTwoAndRaisesNothing)
{
    Desk desk;
    EventRecorder recorder;
    desk.child->AddComponentListener(&recorder);
    HDC dc = GetDC(desk.Child());
    EXPECT_EQ(SendMessageA(desk.Child(), WM_ERASEBKGND, (WPARAM)dc, 0), 2);
    ReleaseDC(desk.Child(), dc);
    EXPECT_TRUE(recorder.events.empty());
    desk.child->RemoveComponentListener(&recorder);
}

// Catches events raised for a window's creation, and operations on a live
// window whose messages do not come back as the events listed.
TEST(EventSequence, WindowOperations)
{
    MoveMouseTo(5, 5); // a pointer left over the child by an earlier test would enter it
    KwContainer* window = new KwContainer;
    window->AddRef();
    window->SetStyle(STYLE_POPUP);
    window->SetBounds(100, 100, 300, 200, 0);
    window->Create(Instance(), nullptr);
    SolidComponent* child = new SolidComponent;
    child->AddRef();
    child->SetBounds(10, 10, 50, 40, 0);
    EventRecorder recorder;
    child->AddComponentListener(&recorder);

    static const ExpectedEvent creation[] = {
        {EV_VISIBILITY, 1, 0, 0},
        {EV_RESIZED, 4, 50, 40, MAY_SKIP},
        {EV_MOVED, 10, 10, 0, MAY_SKIP},
        {EV_PAINT, 0, 0, 0, MAY_SKIP | ANY_ARGS_OK | MAY_REPEAT},
        {EV_END}};
    window->Add(child); // attached: created at once
    Pump(50);
    EXPECT_TRUE(SequenceMatches(creation, recorder.events)) << "creation";
    EXPECT_EQ(recorder.Count(EV_CREATED), 0);

    static const struct {
        const char* name;
        std::function<void()> action;
        ExpectedEvent expected[5];
    } rows[] = {
        {"Hide", [&] { child->Hide(); }, {{EV_VISIBILITY, 0, 0, 0}, {EV_END}}},
        {"Show", [&] { child->Show(0); },
         {{EV_VISIBILITY, 1, 0, 0}, {EV_PAINT, 0, 0, 0, MAY_SKIP | ANY_ARGS_OK | MAY_REPEAT}, {EV_END}}},
        {"SetLocation", [&] { child->SetLocation(20, 30, 1); },
         {{EV_MOVED, 20, 30, 0}, {EV_PAINT, 0, 0, 0, MAY_SKIP | ANY_ARGS_OK | MAY_REPEAT}, {EV_END}}},
        {"SetSize", [&] { child->SetSize(40, 50, 1); },
         {{EV_RESIZED, 4, 40, 50}, {EV_PAINT, 0, 0, 0, MAY_SKIP | ANY_ARGS_OK | MAY_REPEAT}, {EV_END}}},
        {"Repaint", [&] { child->Repaint(KwRect(1, 2, 3, 4)); },
         {{EV_PAINT, 1, 2, 30004}, {EV_END}}},
        {"Destroy", [&] { child->Destroy(); }, {{EV_VISIBILITY, 0, 0, 0, MAY_SKIP}, {EV_DESTROYED}, {EV_END}}},
    };
    for (const auto& row : rows) {
        Pump(20);
        recorder.Clear();
        row.action();
        Pump(50);
        EXPECT_TRUE(SequenceMatches(row.expected, recorder.events)) << row.name;
    }
    EXPECT_EQ(child->IsCreated(), 0);
    child->RemoveComponentListener(&recorder);
    child->Release();
    window->Destroy();
    window->Release();
}

// Catches a timer under another identifier, a restart that adds a second
// timer instead of re-arming, and events raised for foreign timers.
TEST(Timer, OneTimerPerWindowUnderItsIdentifier)
{
    Desk desk;
    EventRecorder recorder;
    desk.child->AddComponentListener(&recorder);
    HWND child = desk.Child();

    ASSERT_EQ(desk.child->StartTimer(10), 1);
    EXPECT_TRUE(KillTimer(child, COMPONENT_TIMER_ID)) << "the timer runs under 0x2447";
    Pump(100);
    EXPECT_EQ(recorder.Count(EV_TIMER), 0);

    SetTimer(child, 77, 10, nullptr);
    Pump(150);
    KillTimer(child, 77);
    EXPECT_EQ(recorder.Count(EV_TIMER), 0) << "a foreign timer id raised TimerFired";

    desk.child->StartTimer(10);
    desk.child->StartTimer(100);
    recorder.Clear();
    Pump(560);
    desk.child->StopTimer();
    int fired = recorder.Count(EV_TIMER);
    EXPECT_GE(fired, 3);
    EXPECT_LE(fired, 7) << "restart left the 10 ms period running";
    recorder.Clear();
    Pump(200);
    EXPECT_EQ(recorder.Count(EV_TIMER), 0) << "StopTimer left the timer running";
    EXPECT_EQ(SolidComponent().StartTimer(10), 0) << "a timer without a window";
    desk.child->RemoveComponentListener(&recorder);
}

// Catches enter raised on every move, hover raised more than once per stay,
// and a leave that does not re-arm tracking. The real pointer moves.
TEST(PointerTracking, EnterHoverLeaveWithTheRealPointer)
{
    MoveMouseTo(5, 5);
    Desk desk;
    EventRecorder recorder;
    desk.child->AddComponentListener(&recorder);
    Pump(500);
    recorder.Clear();

    POINT inside = ClientToScreenPoint(desk.Child(), 20, 20);
    MoveMouseTo(inside.x, inside.y);
    MoveMouseTo(inside.x + 3, inside.y + 2);
    Pump(900); // hover comes after about 400 ms of rest
    MoveMouseTo(inside.x + 6, inside.y + 4);
    Pump(900);
    MoveMouseTo(5, 5);
    Pump(900); // the platform polls for the leave
    MoveMouseTo(inside.x, inside.y);
    Pump(100);

    static const ExpectedEvent expected[] = {
        {EV_ENTERED},
        {EV_HOVERED, 0, 0, 0, ANY_ARGS_OK},
        {EV_EXITED},
        {EV_ENTERED},
        {EV_HOVERED, 0, 0, 0, ANY_ARGS_OK | MAY_SKIP},
        {EV_END}};
    EXPECT_TRUE(SequenceMatches(expected, recorder.events));
    MoveMouseTo(5, 5);
    Pump(100);
    desk.child->RemoveComponentListener(&recorder);
}

namespace {

// Posts three deferred actions from inside one message and notes what had
// arrived by the time that message was done.
class PostingComponent : public SolidComponent {
public:
    int arrivedDuringHandler = -1;
    EventRecorder* parentRecorder = nullptr;
    int OnTimer() override
    {
        StopTimer();
        PostActionToParent(EVENT_BUTTON_CLICKED, 0);
        PostAction(EVENT_TEXT_CHANGED, 7);
        PostActionToParent(EVENT_LIST_SELECTED, 3);
        arrivedDuringHandler = (int)parentRecorder->events.size();
        return 1;
    }
};

// The action listener that the desk window exposes.
class RecordingContainer : public KwContainer {
public:
    EventRecorder recorder;
    KwObject* lastSource = nullptr;
    int ActionPerformed(KwObject* source, KwActionCode code, int value) override
    {
        lastSource = source;
        return recorder.ActionPerformed(source, code, value);
    }
};

struct PostDesk {
    RecordingContainer* window;
    PostingComponent* child;
    PostDesk()
    {
        window = new RecordingContainer;
        window->AddRef();
        window->SetStyle(STYLE_POPUP);
        window->SetBounds(100, 100, 300, 200, 0);
        child = new PostingComponent;
        child->AddRef();
        child->parentRecorder = &window->recorder;
        child->SetBounds(10, 10, 50, 50, 0);
        window->Add(child);
        window->Create(Instance(), nullptr);
        Pump(50);
    }
    ~PostDesk()
    {
        child->Release();
        window->Destroy();
        window->Release();
        Pump(20);
    }
    int ChildRefs()
    {
        int n = child->AddRef();
        child->Release();
        return n - 1;
    }
};

} // namespace

// Catches deferred actions delivered inside the posting message, out of
// posting order, or with the wrong source.
TEST(DeferredActions, ArriveAfterTheCurrentMessageInPostingOrder)
{
    PostDesk desk;
    desk.child->StartTimer(10);
    ASSERT_TRUE(PumpUntil([&] { return desk.window->recorder.events.size() >= 3; }, 2000));
    Pump(50);
    EXPECT_EQ(desk.child->arrivedDuringHandler, 0);
    // The self-posted action is fired by the child, and its container hears it as listener.
    static const ExpectedEvent expected[] = {
        {EV_ACTION, EVENT_BUTTON_CLICKED, 0},
        {EV_ACTION, EVENT_TEXT_CHANGED, 7},
        {EV_ACTION, EVENT_LIST_SELECTED, 3},
        {EV_END}};
    EXPECT_TRUE(SequenceMatches(expected, desk.window->recorder.events));
    EXPECT_EQ(desk.window->lastSource, static_cast<KwObject*>(desk.child));
    EXPECT_EQ(ImplKwComponent::GetPendingPostCount(), 0);
}

// Catches a posting message taken at its word: a forged or replayed record
// address, a record delivered to another code, a source released before the
// trip ends, and records left behind when their window dies.
TEST(DeferredActions, PostingRecordsAreCheckedCountedAndFreed)
{
    PostDesk desk;
    HWND parent = WindowOf(desk.window);
    int refs = desk.ChildRefs();

    // Forged: an address this process never posted.
    struct { KwObject* source; int value; } fake = {desk.child, 5};
    PostMessageA(parent, MSG_POST_TO_PARENT, (WPARAM)&fake, EVENT_BUTTON_CLICKED);
    PostMessageA(parent, MSG_POST_TO_PARENT, (WPARAM)0x12345678, EVENT_BUTTON_CLICKED);
    Pump(50);
    EXPECT_TRUE(desk.window->recorder.events.empty());

    // A real record holds a reference on its source for the trip.
    desk.child->PostActionToParent(EVENT_SCROLL_CHANGED, 0);
    EXPECT_EQ(ImplKwComponent::GetPendingPostCount(), 1);
    EXPECT_EQ(desk.ChildRefs(), refs + 1);
    MSG queued;
    ASSERT_TRUE(PeekMessageA(&queued, parent, MSG_POST_TO_PARENT, MSG_POST_TO_PARENT, PM_NOREMOVE));
    // Another code with the record's address, then replays after delivery.
    PostMessageA(parent, MSG_POST_TO_PARENT, queued.wParam, EVENT_BUTTON_CLICKED);
    Pump(50);
    PostMessageA(parent, MSG_POST_TO_PARENT, queued.wParam, queued.lParam);
    PostMessageA(parent, MSG_POST_TO_PARENT, queued.wParam, queued.lParam);
    Pump(50);
    static const ExpectedEvent once[] = {{EV_ACTION, EVENT_SCROLL_CHANGED, 0}, {EV_END}};
    EXPECT_TRUE(SequenceMatches(once, desk.window->recorder.events));
    EXPECT_EQ(ImplKwComponent::GetPendingPostCount(), 0);
    EXPECT_EQ(desk.ChildRefs(), refs);

    // A record whose window dies before delivery is freed with it.
    desk.child->PostActionToParent(EVENT_SCROLL_CHANGED, 0);
    desk.child->PostActionToParent(EVENT_SCROLL_CHANGED, 1);
    EXPECT_EQ(ImplKwComponent::GetPendingPostCount(), 2);
    desk.window->Destroy();
    EXPECT_EQ(ImplKwComponent::GetPendingPostCount(), 0);
    EXPECT_EQ(desk.ChildRefs(), refs);

    // Without a parent window nothing is posted or held.
    desk.child->PostActionToParent(EVENT_SCROLL_CHANGED, 0);
    EXPECT_EQ(ImplKwComponent::GetPendingPostCount(), 0);
}
