// The single-line edit field under real input: typing single and double-byte
// characters, caret moves and deletions that never split a character,
// selection with Shift and the mouse, the clipboard, password mode, the
// undo key and horizontal scrolling of long text.
#include <gtest/gtest.h>

#include "TextWidgetSupport.h"
#include "gui/KwEdit.h"

using namespace texttest;

namespace {

const unsigned SELECTION = Rgb(8, 36, 107);

// A probe that reads the protected scroll position.
class ProbeEdit : public KwEdit {
public:
    int FirstVisible() { return firstVisibleIndex; }
    int Length() { return length; }
};

struct EditDesk {
    Desk desk;
    ProbeEdit* edit;
    ActionRecorder actions;
    explicit EditDesk(int width = 260, const char* text = nullptr) : desk(width + 40, 60)
    {
        KwFont* font = CjkFont();
        if (font) {
            desk.window->SetFont(font);
            font->Release();
        }
        edit = new ProbeEdit;
        if (text)
            edit->SetText(text);
        desk.Add(edit, 20, 15, width, 25);
        edit->AddActionListener(&actions);
        desk.Show();
        // A press gives the field the focus and the caret.
        ClickAt(Edit(), 3, 12);
    }
    ~EditDesk() { edit->RemoveActionListener(&actions); }
    HWND Edit() { return WindowOf(edit); }
    std::string Text() { KwString t = edit->GetText(); return std::string(t.data ? t.data : "", t.length); }
};

// The double-byte texts of the tests, or single-byte stand-ins under 1252.
std::string Wide1() { return IsGbk() ? "\xD1\xAA" : "X"; } // 血
std::string Wide2() { return IsGbk() ? "\xD6\xD0" : "Y"; } // 中
std::string Wide1Utf8() { return IsGbk() ? "\xE8\xA1\x80" : "X"; }
std::string Wide2Utf8() { return IsGbk() ? "\xE4\xB8\xAD" : "Y"; }

} // namespace

// Catches a lead byte inserted on its own, a trail byte starting a character,
// and typing that fires EVENT_TEXT_CHANGED more than once per character.
TEST(Edit, TypedCharactersAreWholeAndEachReportsOnce)
{
    EditDesk d;
    TypeAscii("ab");
    EXPECT_EQ(d.Text(), "ab");
    EXPECT_EQ(d.actions.Count(EVENT_TEXT_CHANGED), 2);
    if (!IsGbk())
        return;
    TypeWide(L'\x8840'); // 血 from the keyboard, as the ANSI window's byte pair
    EXPECT_EQ(d.Text(), "ab\xD1\xAA");
    EXPECT_EQ(d.actions.Count(EVENT_TEXT_CHANGED), 3);
    SendCharBytes(d.Edit(), "\xD6"); // a lead byte alone changes nothing
    EXPECT_EQ(d.Text(), "ab\xD1\xAA");
    EXPECT_EQ(d.actions.Count(EVENT_TEXT_CHANGED), 3);
    SendCharBytes(d.Edit(), "\xD0");
    EXPECT_EQ(d.Text(), "ab\xD1\xAA\xD6\xD0");
    EXPECT_EQ(d.actions.Count(EVENT_TEXT_CHANGED), 4);
    EXPECT_EQ(d.edit->Length(), 4);
    SaveShot(d.desk.Window(), std::string("edit-typed-cp") + (IsGbk() ? "936" : "1252"));
}

// Catches a caret step, BackSpace, Delete or Shift selection that moves by
// bytes instead of characters, and a selection read back split or reversed.
TEST(Edit, KeysMoveAndDeleteByWholeCharacters)
{
    std::string a = Wide1(), b = Wide2();
    EditDesk d(260, ("a" + a + "b" + b + "c").c_str());
    static const struct {
        WORD key;
        bool shift;
        const char* text; // with 1 and 2 for the two wide characters
        int caret, anchor;
        const char* selected;
    } steps[] = {
        {VK_END, false, "a1b2c", 5, 5, ""},
        {VK_LEFT, false, "a1b2c", 4, 4, ""},
        {VK_BACK, false, "a1bc", 3, 3, ""},
        {VK_LEFT, true, "a1bc", 2, 3, "b"},
        {VK_LEFT, true, "a1bc", 1, 3, "1b"},
        {VK_LEFT, false, "a1bc", 1, 1, ""},
        {VK_DELETE, false, "abc", 1, 1, ""},
        {VK_HOME, false, "abc", 0, 0, ""},
        {VK_END, true, "abc", 3, 0, "abc"},
    };
    auto expand = [&](const char* s) {
        std::string out;
        for (const char* p = s; *p; ++p)
            out += *p == '1' ? a : *p == '2' ? b : std::string(1, *p);
        return out;
    };
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        if (steps[i].shift)
            Chord(VK_SHIFT, steps[i].key);
        else
            Tap(steps[i].key);
        EXPECT_EQ(d.Text(), expand(steps[i].text)) << "step " << i;
        EXPECT_EQ(d.edit->GetSelectionEnd(), steps[i].caret) << "step " << i;
        EXPECT_EQ(d.edit->GetSelectionStart(), steps[i].anchor) << "step " << i;
        KwString sel = d.edit->GetSelectedText();
        EXPECT_EQ(std::string(sel.data ? sel.data : "", sel.length), expand(steps[i].selected)) << "step " << i;
    }
    Shot s(d.Edit());
    EXPECT_GT(s.Count(SELECTION, 0, 0, s.width, s.height), 20) << "the selection is drawn while focused";
    SaveShot(d.desk.Window(), "edit-selected-by-keys");
}

// Catches copy and cut that lose or split characters on the way to the X
// clipboard, and a paste that drops the double-byte text coming back.
TEST(Edit, CutCopyAndPasteThroughTheClipboard)
{
    EditDesk d(260, ("hello " + Wide1() + "world").c_str());
    Tap(VK_HOME);
    for (int i = 0; i < 7; ++i)
        Chord(VK_SHIFT, VK_RIGHT);
    Chord(VK_CONTROL, 'C');
    EXPECT_EQ(ReadXClipboard(), "hello " + Wide1Utf8());
    EXPECT_EQ(d.Text(), "hello " + Wide1() + "world");
    int before = d.actions.Count(EVENT_TEXT_CHANGED);
    Chord(VK_CONTROL, 'X');
    EXPECT_EQ(d.Text(), "world");
    EXPECT_EQ(d.actions.Count(EVENT_TEXT_CHANGED), before + 1);
    EXPECT_EQ(ReadXClipboard(), "hello " + Wide1Utf8());
    WriteXClipboard(Wide2Utf8() + "x");
    Chord(VK_CONTROL, 'V');
    EXPECT_EQ(d.Text(), Wide2() + "xworld");
    EXPECT_EQ(d.edit->GetSelectionEnd(), 2);
    EXPECT_EQ(d.actions.Count(EVENT_TEXT_CHANGED), before + 2);
    // C without Ctrl copies nothing and types a c.
    WriteXClipboard("kept");
    TypeAscii("c");
    EXPECT_EQ(ReadXClipboard(), "kept");
}

// Catches a password field whose cut deletes what it refused to copy: the
// text was lost. Copy and cut both leave field and clipboard alone.
TEST(Edit, PasswordFieldKeepsItsTextFromCopyAndCut)
{
    EditDesk d(260, "secret");
    d.edit->SetPassword(1, '*');
    Tap(VK_HOME);
    Chord(VK_SHIFT, VK_END);
    WriteXClipboard("before");
    d.actions.Clear();
    Chord(VK_CONTROL, 'C');
    Chord(VK_CONTROL, 'X');
    EXPECT_EQ(ReadXClipboard(), "before");
    EXPECT_EQ(d.Text(), "secret");
    EXPECT_EQ(d.actions.Count(EVENT_TEXT_CHANGED), 0);
    SaveShot(d.desk.Window(), "edit-password");
}

// Catches the undo key emptying the field without telling its listeners.
TEST(Edit, UndoKeyEmptiesTheFieldAndReportsIt)
{
    EditDesk d(260, "abc");
    d.actions.Clear();
    Chord(VK_CONTROL, 'Z');
    EXPECT_EQ(d.Text(), "");
    EXPECT_EQ(d.actions.Count(EVENT_TEXT_CHANGED), 1);
    Chord(VK_CONTROL, 'Z');
    EXPECT_EQ(d.actions.Count(EVENT_TEXT_CHANGED), 1) << "an empty field did not change";
}

// Catches a field that does not scroll past its right edge, a Home that
// leaves it scrolled, and hit tests that put the caret on the wrong side of
// the character under the pointer.
TEST(Edit, LongTextScrollsSidewaysAndTheMousePlacesTheCaret)
{
    EditDesk d(120);
    TypeAscii("0123456789012345678901234567890123456789");
    EXPECT_EQ(d.edit->Length(), 40);
    EXPECT_GT(d.edit->FirstVisible(), 0) << "typing past the edge scrolls";
    EXPECT_EQ(d.edit->GetSelectionEnd(), 40);
    EXPECT_EQ(d.edit->GetCaretPosition(), 40 - d.edit->FirstVisible());
    SaveShot(d.desk.Window(), "edit-scrolled-to-end");
    Tap(VK_HOME);
    EXPECT_EQ(d.edit->FirstVisible(), 0);
    EXPECT_EQ(d.edit->GetCaretPosition(), 0);
    Tap(VK_END);
    EXPECT_GT(d.edit->FirstVisible(), 0);
    Tap(VK_HOME);
    int w = d.edit->GetTextExtent("0").width;
    ASSERT_GE(w, 4);
    ClickAt(d.Edit(), 4 + w / 2 + 1, 12);
    EXPECT_EQ(d.edit->GetSelectionEnd(), 1) << "right half of the first character";
    ClickAt(d.Edit(), 4 + w / 2 - 2, 12);
    EXPECT_EQ(d.edit->GetSelectionEnd(), 0) << "left half of the first character";
    // A drag keeps the anchor at the press and moves the caret.
    MoveTo(d.Edit(), 4 + w * 2, 12);
    PressLeft();
    MoveTo(d.Edit(), 4 + w * 6, 12);
    ReleaseLeft();
    Pump(50);
    EXPECT_EQ(d.edit->GetSelectionStart(), 2);
    EXPECT_EQ(d.edit->GetSelectionEnd(), 6);
    KwString sel = d.edit->GetSelectedText();
    EXPECT_STREQ(sel.data, "2345");
    // Dragging past the right edge never puts the caret beyond the end.
    MoveTo(d.Edit(), 10, 12);
    PressLeft();
    for (int i = 0; i < 20; ++i)
        MoveTo(d.Edit(), 140 + i, 12);
    ReleaseLeft();
    Pump(50);
    EXPECT_LE(d.edit->GetSelectionEnd(), 40);
    EXPECT_GT(d.edit->FirstVisible(), 0);
    SaveShot(d.desk.Window(), "edit-dragged-right");
}

// Catches a field that takes more characters than its maximum by paste,
// reports such a paste more than once, or cuts a text set before its window
// exists.
TEST(Edit, MaximumLengthLimitsTheListNotTheStoredText)
{
    std::string long2500(2500, 'q');
    KwEdit* early = new KwEdit;
    early->AddRef();
    early->SetText(long2500.c_str());
    EXPECT_EQ(early->GetText().length, 2500) << "before the window the text is only stored";
    early->Release();

    EditDesk d(260, long2500.c_str());
    EXPECT_EQ(d.edit->GetText().length, 2000);
    d.edit->SetText("1234567");
    d.edit->SetMaxLength(10);
    d.edit->SetMaxLength(-1);
    Tap(VK_END);
    WriteXClipboard("abcdefghij");
    d.actions.Clear();
    Chord(VK_CONTROL, 'V');
    EXPECT_EQ(d.Text(), "1234567abc");
    EXPECT_EQ(d.actions.Count(EVENT_TEXT_CHANGED), 1);
    TypeAscii("z");
    EXPECT_EQ(d.Text(), "1234567abc") << "a full field takes no more";
    EXPECT_EQ(d.actions.Count(EVENT_TEXT_CHANGED), 2) << "typing still reports";
}

// Catches the I-beam set on the class of every field: once the pointer had
// crossed an editable field, read-only fields (the installer's language
// box) showed it too.
TEST(Edit, ReadOnlyFieldKeepsTheDefaultCursorAfterAnEditableOne)
{
    Desk desk(300, 120);
    KwEdit* editable = new KwEdit;
    KwEdit* readOnly = new KwEdit;
    readOnly->SetEditable(0);
    desk.Add(editable, 20, 15, 200, 25);
    desk.Add(readOnly, 20, 60, 200, 25);
    desk.Show();
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW), beam = LoadCursorA(nullptr, IDC_IBEAM);
    static const struct {
        bool overEditable;
        bool beam;
    } steps[] = {{false, false}, {true, true}, {false, false}, {true, true}};
    for (size_t i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        HWND over = WindowOf(steps[i].overEditable ? editable : readOnly);
        MoveTo(over, 50 + (int)i, 12);
        Pump(30);
        EXPECT_EQ(GetCursor(), steps[i].beam ? beam : arrow)
            << "step " << i << " over the " << (steps[i].overEditable ? "editable" : "read-only") << " field";
    }
}
