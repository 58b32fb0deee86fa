#ifndef KWSDK_GUI_KWEDIT_H
#define KWSDK_GUI_KWEDIT_H

#include "gui/KwDesignComponent.h"

namespace KwSDK {

// One character of the edit's text: one byte, or a lead and a trail byte of
// the ANSI code page. Its width is measured once, when it is made.
struct KwEditCharNode {
    char* bytes; // NUL-terminated copy
    int width;
    int height;
    int byteCount;
    KwEditCharNode* next;
    KwEditCharNode* prev;
};

// A single-line text field drawn by itself. The text is a list of character
// records, so a double-byte character is never split. Positions are
// character indexes from 0 to length; the field scrolls by whole characters.
// Every user edit fires EVENT_TEXT_CHANGED synchronously.
class KwEdit : public virtual KwDesignComponent {
public:
    KwEdit();
    virtual ~KwEdit();

    virtual void SetText(KwString text);
    virtual KwString GetText();
    virtual void SetPassword(int enable, char mask);
    // Negative values are ignored; text already in the field is not cut.
    virtual void SetMaxLength(int n);
    virtual void SetEditable(int editable);
    // Counted from the first visible character.
    virtual int GetCaretPosition();
    virtual void SetCaretPosition(int index);
    virtual KwString GetSelectedText();
    virtual int GetSelectionStart();
    virtual int GetSelectionEnd();
    virtual void SetSelection(int start, int end);
    virtual void SelectAll();
    virtual void SetSelectionStart(int index);
    virtual void SetSelectionEnd(int index);
    virtual void SetSelectionBackground(KwColor colour);
    virtual void SetSelectionForeground(KwColor colour);
    virtual void SetScrollStep(int step);
    // Frees the records from first up to (not including) last; first has a
    // predecessor and last is not null.
    virtual void UnlinkNodes(KwEditCharNode* first, KwEditCharNode* last, KwEditCharNode* replacement);
    virtual void ClearNodes();
    virtual void RebuildNodes();
    virtual void SyncText();
    virtual int CountChars(const char* s);
    virtual int BytesForChars(const char* s, int n);
    // Widths of the characters [from, to) counted from the first visible one.
    virtual int VisibleWidth(int from, int to);
    virtual void DeleteBackward();
    virtual void InsertChar(const char* bytes, int n);
    virtual void ScrollLeft();
    virtual KwEditCharNode* NodeAt(int index);
    virtual void ScrollRightOne();
    virtual void ScrollRightStep();
    virtual void ScrollToFitEnd();
    // As VisibleWidth, counted from the first character.
    virtual int TextWidth(int from, int to);
    virtual void Copy();
    virtual void Paste();
    virtual void Cut();
    virtual void MoveHome();
    virtual void MoveEnd();
    virtual void MoveLeft();
    virtual void MoveRight();
    virtual void DeleteForward();
    virtual KwString Substring(int from, int to);
    // x from the left edge of the first visible character; the result is a
    // caret offset from that character.
    virtual int HitTest(int x);
    virtual void SyncCurrentNode();
    virtual void PlaceCaret(int index);

    virtual void AfterCreate() override;
    virtual int OnPaint(KwRect clip, IKwGraphics* graphics) override;
    virtual int OnMousePress(KwPoint point) override;
    virtual int OnMouseRelease(KwPoint point) override;
    virtual int OnMouseDoubleClick(KwPoint point) override;
    virtual int OnMouseMove(KwPoint point) override;
    virtual int OnFocusGained() override;
    virtual int OnFocusLost() override;
    virtual int OnSetCursor() override;
    virtual int OnChar(char character, int flags) override;
    virtual int OnKeyPress(KwKeyCode key, int flags) override;

protected:
    // Where the text starts and the caret stands; what a change does to the
    // screen. The combo box's edit moves the text and defers the drawing.
    virtual int TextLeft();
    virtual int CaretTop();
    virtual void ShowChange();

    // The keys every edit handles alike (copy, paste, cut, empty, BackSpace,
    // Home, End, Left, Right, Delete); true when the key was one of them.
    bool OnEditingKey(KwKeyCode key);
    // Any other key: Up and Down move the caret as Left and Right do.
    virtual void OnOtherKey(KwKeyCode key);

    // The caret frame: hide on entry, place and show on exit.
    IKwCaret* BeginCaretFrame();
    void EndCaretFrame(IKwCaret* caret);
    void PutCaret(IKwCaret* caret);
    // Runs change inside the caret frame; false, with nothing run, without a caret.
    template <class Change> bool InCaretFrame(Change change)
    {
        IKwCaret* caret = BeginCaretFrame();
        if (!caret)
            return false;
        change();
        EndCaretFrame(caret);
        return true;
    }
    // A caret move in its frame; move (keep the anchor: Shift is held)
    // says whether anything moved, and only then is the change shown.
    template <class Move> void MoveCaret(Move move)
    {
        bool moved = false;
        if (InCaretFrame([&] { moved = move(IsShift() != 0); }) && moved)
            ShowChange();
    }
    bool CaretToStart(bool keepAnchor);
    bool CaretToEnd(bool keepAnchor);
    // One character left (-1) or right (1).
    bool CaretStep(int direction, bool keepAnchor);
    void StepRight(bool keepAnchor);
    void CaretToHit(int x);
    int CharWidth(KwEditCharNode* node);
    // Widths of the characters [from, to) counted from start.
    int WidthFrom(KwEditCharNode* start, int from, int to);
    KwEditCharNode* NewNode(const char* bytes, int n);
    void FreeNode(KwEditCharNode* node);
    // Frees the records from first up to, not including, end (null: the last).
    void FreeRun(KwEditCharNode* first, KwEditCharNode* end);
    // No records, every position 0.
    void EmptyList();
    void DeleteSelection();
    // The selected characters drawn: [lo, hi) from the first visible one.
    void VisibleSelection(int* lo, int* hi);
    void ScrollRightBy(int characters);
    // Adds the scroll distance to caretOffset so the caret keeps its character.
    void Corrected(void (KwEdit::*scroll)());
    void RightEdgeRule(bool atEnd);
    void EmptyField();
    void DragTo(KwPoint point, int hitX);
    int IsShift();
    int IsCtrl();

    KwEditCharNode* head;
    KwEditCharNode* tail;
    KwEditCharNode* current;
    KwEditCharNode* firstVisible;
    KwString text;
    int built; // the list is the content once the window exists
    int readOnly;
    int leadBytePending;
    KwColor selectionBackground;
    KwColor selectionForeground;
    int focused;
    int maxLength;
    int length;
    int firstVisibleIndex;
    int caretOffset;
    int anchor;
    int caretIndex;
    int textHeight;
    int scrollStep;
    char maskChar[2];
    int passwordMode;
    int maskWidth;
    char typedChar[4];
    KwCursor* cursor;

private:
    KwEdit(const KwEdit&) = delete;
    KwEdit& operator=(const KwEdit&) = delete;
};

} // namespace KwSDK

#endif
