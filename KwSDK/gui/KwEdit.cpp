/*
 * Implements a one-line text field as a doubly linked list of character nodes, each holding the
 * bytes and measured size of one character, so double-byte text is edited in whole characters. The
 * caret stands at firstVisibleIndex + caretOffset, and current is the node to its right, null at
 * the end of the text. The selection lies between anchor and caretIndex, in either order. Edits
 * and caret moves hide the caret, change the list and these positions together, then place and
 * show the caret again and repaint. The text string is a flat copy that SyncText refreshes from
 * the list.
 */
#include "gui/KwEdit.h"

#include <new>
#include <string.h>

#include "gui/PaintScope.h"

namespace KwSDK {

namespace {

// Wide enough to hold the widest glyphs of the Chinese texts the field shows.
const char SAMPLE_WIDE_GLYPH[] = "\xD1\xAA";

} // namespace

KwEdit::KwEdit()
    : head(nullptr), tail(nullptr), current(nullptr), firstVisible(nullptr), built(0), readOnly(0),
      leadBytePending(0), selectionBackground(8, 36, 107), selectionForeground(255, 255, 255),
      focused(0), maxLength(2000), length(0), firstVisibleIndex(0), caretOffset(0), anchor(0),
      caretIndex(0), textHeight(0), scrollStep(5), passwordMode(0), maskWidth(0), cursor(nullptr)
{
    AppendTypeName("KwEdit");
    SetWindowClassName("KwEdit");
    SetBackground(KwColor(255, 255, 255));
    maskChar[0] = '*';
    maskChar[1] = 0;
    memset(typedChar, 0, sizeof(typedChar));
    cursor = new (std::nothrow) KwCursor();
    if (cursor) {
        // The field keeps its own reference to the cursor until the destructor releases it.
        cursor->AddRef();
        cursor->SetShape(CURSOR_IBEAM);
    }
}

KwEdit::~KwEdit()
{
    ClearNodes();
    if (cursor)
        cursor->Release();
}

int KwEdit::TextLeft() { return 4; }
int KwEdit::CaretTop() { return 3; }
void KwEdit::ShowChange() { Repaint(); }

int KwEdit::IsShift() { return IsKeyDown(KEYCODE_SHIFT); }
int KwEdit::IsCtrl() { return IsKeyDown(KEYCODE_CONTROL); }

// A caret returned here is hidden and still referenced; EndCaretFrame must follow to show and
// release it. On null there is nothing to end.
IKwCaret* KwEdit::BeginCaretFrame()
{
    IKwCaret* caret = GetCaret();
    if (caret)
        caret->Hide();
    return caret;
}

// The caret's x is the left margin plus the widths of the visible characters before it: three
// characters of 8 pixels put it at 4 + 24 = 28.
void KwEdit::PutCaret(IKwCaret* caret)
{
    caret->SetPosition(TextLeft() + VisibleWidth(0, caretOffset), CaretTop());
}

void KwEdit::EndCaretFrame(IKwCaret* caret)
{
    PutCaret(caret);
    caret->Show();
    caret->Release();
}

// Counted from the first visible character; a part scrolled out to the left counts from 0.
void KwEdit::VisibleSelection(int* lo, int* hi)
{
    // With firstVisibleIndex 10, anchor 4 and caretIndex 13 the range is 0 to 3. If both ends lie
    // left of the view, both become 0 and the range is empty.
    int a = anchor - firstVisibleIndex;
    int c = caretIndex - firstVisibleIndex;
    a = a < 0 ? 0 : a;
    c = c < 0 ? 0 : c;
    *lo = a < c ? a : c;
    *hi = a < c ? c : a;
}

// The test matters because DeleteBackward without a selection would remove the character left of
// the caret.
void KwEdit::DeleteSelection()
{
    if (anchor != caretIndex)
        DeleteBackward();
}

// Measuring, hit testing and scrolling go through this width, so in password mode they agree with
// the mask characters drawn.
int KwEdit::CharWidth(KwEditCharNode* node) { return passwordMode ? maskWidth : node->width; }

// Copies n bytes and adds a terminating zero, since the bytes are later passed on as a string. The
// node comes back unlinked; if either allocation fails the result is null and nothing is left
// allocated.
KwEditCharNode* KwEdit::NewNode(const char* bytes, int n)
{
    KwEditCharNode* node = new (std::nothrow) KwEditCharNode();
    if (!node)
        return nullptr;
    node->bytes = new (std::nothrow) char[n + 1];
    if (!node->bytes) {
        delete node;
        return nullptr;
    }
    memcpy(node->bytes, bytes, n);
    node->bytes[n] = 0;
    KwSize extent = GetTextExtent(KwString(node->bytes));
    node->width = extent.width;
    node->height = extent.height;
    node->byteCount = n;
    node->next = nullptr;
    node->prev = nullptr;
    return node;
}

void KwEdit::FreeNode(KwEditCharNode* node)
{
    delete[] node->bytes;
    delete node;
}

// Before AfterCreate has run, RebuildNodes does nothing and the string simply waits in text until
// the list can be built.
void KwEdit::SetText(KwString value)
{
    text = value;
    RebuildNodes();
    Repaint();
}

KwString KwEdit::GetText()
{
    SyncText();
    return text;
}

void KwEdit::SetPassword(int enable, char mask)
{
    maskChar[0] = mask;
    maskChar[1] = 0;
    passwordMode = enable;
    maskWidth = GetTextExtent(KwString(maskChar)).width;
}

// The limit counts characters, not bytes, and a negative value is ignored. Text already in the
// list is not shortened here; the limit acts in InsertChar and RebuildNodes.
void KwEdit::SetMaxLength(int n)
{
    if (n >= 0)
        maxLength = n;
}

void KwEdit::SetEditable(int editable) { readOnly = editable ? 0 : 1; }
int KwEdit::GetCaretPosition() { return caretOffset; }
void KwEdit::SetCaretPosition(int index) { PlaceCaret(index); }

// A selection made leftwards has its anchor after the caret, for example anchor 7 and caretIndex
// 3, so the ends are ordered before the text is taken.
KwString KwEdit::GetSelectedText()
{
    if (anchor == caretIndex)
        return KwString("");
    return anchor < caretIndex ? Substring(anchor, caretIndex) : Substring(caretIndex, anchor);
}

int KwEdit::GetSelectionStart() { return anchor; }
int KwEdit::GetSelectionEnd() { return caretIndex; }

void KwEdit::SetSelection(int start, int end)
{
    start = start < 0 ? 0 : (start > length ? length : start);
    end = end < 0 ? 0 : (end > length ? length : end);
    // PlaceCaret collapses the selection onto the new position, so the anchor must be set after
    // it, not before.
    PlaceCaret(end);
    anchor = start;
    caretIndex = end;
    Repaint();
}

void KwEdit::SelectAll()
{
    PlaceCaret(length);
    anchor = 0;
    caretIndex = length;
    ShowChange();
}

// Moves the anchor alone; the caret and the scroll position stay as they are.
void KwEdit::SetSelectionStart(int index)
{
    anchor = index < 0 ? 0 : (index > length ? length : index);
    Repaint();
}

void KwEdit::SetSelectionEnd(int index)
{
    index = index < 0 ? 0 : (index > length ? length : index);
    PlaceCaret(index);
    caretIndex = index;
    Repaint();
}

void KwEdit::SetSelectionBackground(KwColor c) { selectionBackground = c; }
void KwEdit::SetSelectionForeground(KwColor c) { selectionForeground = c; }
void KwEdit::SetScrollStep(int step) { scrollStep = step; }

// Frees the nodes from first up to but not including last and closes the gap, with replacement in
// between if there is one. Both first->prev and last must exist, so this suits a run inside the
// list, not one that touches either end.
void KwEdit::UnlinkNodes(KwEditCharNode* first, KwEditCharNode* last, KwEditCharNode* replacement)
{
    // Read before FreeRun, which deletes first.
    KwEditCharNode* before = first->prev;
    FreeRun(first, last);
    if (replacement) {
        before->next = replacement;
        replacement->prev = before;
        replacement->next = last;
        last->prev = replacement;
    } else {
        before->next = last;
        last->prev = before;
    }
}

// The end node is not freed, and a null end means up to the tail. Neighbouring links are left
// untouched, so the caller must repair them.
void KwEdit::FreeRun(KwEditCharNode* first, KwEditCharNode* end)
{
    for (KwEditCharNode* n = first; n && n != end;) {
        KwEditCharNode* next = n->next;
        FreeNode(n);
        n = next;
    }
}

// Resets the node pointers but not the counters; EmptyList does both and is the one to use while
// the field lives on.
void KwEdit::ClearNodes()
{
    FreeRun(head, nullptr);
    head = tail = current = firstVisible = nullptr;
}

void KwEdit::EmptyList()
{
    ClearNodes();
    length = firstVisibleIndex = caretOffset = anchor = caretIndex = 0;
}

// Rebuilds the list from text, cut to maxLength characters, and leaves the caret and the view at
// the start.
void KwEdit::RebuildNodes()
{
    if (!built)
        return;
    EmptyList();
    if (text.length == 0)
        return;
    int wanted = CountChars(text.data);
    if (wanted > maxLength)
        wanted = maxLength;
    // The length starts at the wanted count and drops by one for each node that cannot be
    // allocated, so it matches the number of linked nodes.
    length = wanted;
    const char* p = text.data;
    for (int i = 0; i < wanted; ++i) {
        int n = KwString::CharBytes(p);
        KwEditCharNode* node = NewNode(p, n);
        // The pointer advances before the null check, so a failed node skips one character instead
        // of reading it again.
        p += n;
        if (!node) {
            --length;
            continue;
        }
        node->prev = tail;
        if (tail)
            tail->next = node;
        else
            head = node;
        tail = node;
    }
    current = firstVisible = head;
}

// Until the list is built, text is the sole copy of the contents, and taking it from the empty
// list would erase it.
void KwEdit::SyncText()
{
    if (built)
        text = Substring(0, length);
}

// Counts characters until CharBytes reports no more bytes. If it reports 1, then 2, then 0, the
// count is 2, while BytesForChars for two characters gives 3.
int KwEdit::CountChars(const char* s)
{
    int count = 0;
    if (!s)
        return 0;
    for (int n; (n = KwString::CharBytes(s)) > 0; s += n)
        ++count;
    return count;
}

// Stops early at the end of the string, so asking for more characters than there are gives the
// bytes that exist.
int KwEdit::BytesForChars(const char* s, int chars)
{
    int bytes = 0;
    if (!s)
        return 0;
    for (int n; chars > 0 && (n = KwString::CharBytes(s + bytes)) > 0; --chars)
        bytes += n;
    return bytes;
}

// Indexes here count from the first visible character; in TextWidth they count from the start of
// the text.
int KwEdit::VisibleWidth(int from, int to) { return WidthFrom(firstVisible, from, to); }
int KwEdit::TextWidth(int from, int to) { return WidthFrom(head, from, to); }

// Sums the half-open range from..to and stops at the end of the list. With widths 8, 8 and 16, the
// range 1 to 3 gives 24.
int KwEdit::WidthFrom(KwEditCharNode* start, int from, int to)
{
    int sum = 0;
    int i = 0;
    for (KwEditCharNode* n = start; n && i < to; n = n->next, ++i) {
        if (i >= from)
            sum += CharWidth(n);
    }
    return sum;
}

// An index equal to the length gives null, which is also how current marks the end of the text, so
// SyncCurrentNode needs no special case.
KwEditCharNode* KwEdit::NodeAt(int index)
{
    KwEditCharNode* n = head;
    for (int i = 0; n && i < index; ++i)
        n = n->next;
    return n;
}

void KwEdit::SyncCurrentNode() { current = NodeAt(firstVisibleIndex + caretOffset); }

// Works in two passes, first adding up the bytes and then copying them. The buffer has no
// terminating zero, so its size is passed to Assign. An empty range or a failed allocation gives
// an empty string.
KwString KwEdit::Substring(int from, int to)
{
    KwString result("");
    if (from >= to)
        return result;
    int bytes = 0;
    KwEditCharNode* n = NodeAt(from);
    int i = from;
    for (KwEditCharNode* m = n; m && i < to; m = m->next, ++i)
        bytes += m->byteCount;
    if (bytes == 0)
        return result;
    char* joined = new (std::nothrow) char[bytes];
    if (!joined)
        return result;
    int at = 0;
    i = from;
    for (KwEditCharNode* m = n; m && i < to; m = m->next, ++i) {
        memcpy(joined + at, m->bytes, m->byteCount);
        at += m->byteCount;
    }
    result.Assign(joined, at);
    delete[] joined;
    return result;
}

// Scrolling -----------------------------------------------------------------

void KwEdit::ScrollLeft()
{
    // With less than a full step hidden on the left, the view goes to the start. caretOffset is
    // not adjusted here; a caller must do that itself or go through Corrected.
    if (firstVisibleIndex < scrollStep) {
        firstVisibleIndex = 0;
        firstVisible = head;
        return;
    }
    firstVisibleIndex -= scrollStep;
    // A null firstVisible means the view begins after the last character, so the first step back
    // lands on the tail.
    for (int i = 0; i < scrollStep; ++i)
        firstVisible = firstVisible ? firstVisible->prev : tail;
}

void KwEdit::ScrollRightOne() { ScrollRightBy(1); }
void KwEdit::ScrollRightStep() { ScrollRightBy(scrollStep); }

// A step past the end scrolls only as far as the end fits.
void KwEdit::ScrollRightBy(int characters)
{
    // With length 20, firstVisibleIndex 17 and a step of 5, 22 is past the end, so the view is
    // fitted to the end instead.
    if (firstVisibleIndex + characters > length) {
        ScrollToFitEnd();
        return;
    }
    firstVisibleIndex += characters;
    for (int i = 0; i < characters && firstVisible; ++i)
        firstVisible = firstVisible->next;
}

// Drops characters from the left until the rest is narrower than the field. Ten characters of 10
// pixels in a width of 35 leave 30 pixels after seven are dropped, so firstVisibleIndex becomes 7.
// Like the other scroll methods it leaves caretOffset alone.
void KwEdit::ScrollToFitEnd()
{
    int w = GetSize().width;
    int total = TextWidth(0, length);
    if (total <= w) {
        firstVisibleIndex = 0;
        firstVisible = head;
        return;
    }
    KwEditCharNode* n = head;
    for (int d = 1; n && d <= length; ++d) {
        total -= CharWidth(n);
        n = n->next;
        if (total < w) {
            firstVisibleIndex = d;
            firstVisible = n;
            return;
        }
    }
}

// Keeps the caret on the same character while the view moves under it. If a scroll takes
// firstVisibleIndex from 12 to 7, a caretOffset of 0 becomes 5, and the caret still stands at 12.
void KwEdit::Corrected(void (KwEdit::*scroll)())
{
    int before = firstVisibleIndex;
    (this->*scroll)();
    caretOffset += before - firstVisibleIndex;
}

// Scrolls once when the caret comes within 5 pixels of the width: in a field of 100, a visible
// width of 95 stays and 96 scrolls. At the end of the text the view moves one character, elsewhere
// a whole scroll step.
void KwEdit::RightEdgeRule(bool atEnd)
{
    if (VisibleWidth(0, caretOffset) + 5 > GetSize().width)
        Corrected(atEnd ? &KwEdit::ScrollRightOne : &KwEdit::ScrollRightStep);
}

// Moves the caret to an index, collapses the selection there and scrolls if needed. An index
// outside the text means the end; without a caret object nothing changes.
void KwEdit::PlaceCaret(int index)
{
    IKwCaret* caret = BeginCaretFrame();
    if (!caret)
        return;
    if (index < 0 || index > length)
        index = length;
    if (index == length) {
        // The scroll comes first because caretOffset is worked out from the new firstVisibleIndex.
        ScrollToFitEnd();
        anchor = caretIndex = length;
        current = nullptr;
        caretOffset = length - firstVisibleIndex;
    } else if (index < firstVisibleIndex) {
        // Left of the view: that character becomes the first visible one.
        anchor = caretIndex = index;
        firstVisibleIndex = index;
        firstVisible = NodeAt(index);
        caretOffset = 0;
        current = firstVisible;
    } else {
        anchor = caretIndex = index;
        // A position beyond the right edge brings the view to one character before it: index 40
        // gives firstVisibleIndex 39 and caretOffset 1.
        if (VisibleWidth(0, index - firstVisibleIndex) > GetSize().width) {
            firstVisibleIndex = index - 1;
            caretOffset = 1;
            SyncCurrentNode();
            firstVisible = current ? current->prev : tail;
        } else {
            caretOffset = index - firstVisibleIndex;
            SyncCurrentNode();
        }
    }
    EndCaretFrame(caret);
    ShowChange();
}

// Turns a distance from the text's left edge into a caret offset from the first visible character,
// choosing the nearer side of the character hit. With widths of 10, x = 13 gives 1 and x = 16
// gives 2. A point past the text gives the end.
int KwEdit::HitTest(int x)
{
    int n = length - firstVisibleIndex;
    int before = 0;
    int c = 0;
    int i = 0;
    // The end position is tested too, so the left half of the last
    // character still puts the caret before it.
    for (KwEditCharNode* node = firstVisible;; node = node->next, ++i) {
        if (c >= x) {
            int result = (c - x > (c - before) / 2) ? i - 1 : i;
            return result < 0 ? 0 : result;
        }
        if (!node || i >= n)
            return n;
        before = c;
        c += CharWidth(node);
    }
}

// Editing -------------------------------------------------------------------

void KwEdit::InsertChar(const char* bytes, int n)
{
    if (length >= maxLength)
        return;
    KwEditCharNode* node = NewNode(bytes, n);
    if (!node)
        return;
    if (!head) {
        head = tail = node;
        firstVisible = node;
    } else if (!current) {
        node->prev = tail;
        tail->next = node;
        tail = node;
    } else {
        node->next = current;
        node->prev = current->prev;
        if (current->prev)
            current->prev->next = node;
        else
            head = node;
        current->prev = node;
    }
    // A node placed before the old head must also start the view, or the new character would stay
    // out of sight.
    if (head == node)
        firstVisible = node;
    ++length;
    ++caretOffset;
    // Runs after caretOffset has counted the new character, since the edge test measures up to the
    // new caret position.
    RightEdgeRule(current == nullptr);
    anchor = caretIndex = firstVisibleIndex + caretOffset;
}

// Deletes the selection if there is one, otherwise the character left of the caret. It neither
// handles the caret object nor repaints; callers wrap it in a caret frame. The selection cases
// differ in which end of the list they touch, as each needs other links repaired.
void KwEdit::DeleteBackward()
{
    if (anchor != caretIndex) {
        int lo = anchor < caretIndex ? anchor : caretIndex;
        int hi = anchor < caretIndex ? caretIndex : anchor;
        if (lo == 0 && hi == length) {
            EmptyList();
        } else if (lo == 0) {
            KwEditCharNode* keep = NodeAt(hi);
            FreeRun(head, keep);
            keep->prev = nullptr;
            head = current = firstVisible = keep;
            length -= hi;
            firstVisibleIndex = caretOffset = anchor = caretIndex = 0;
        } else if (hi < length) {
            // Neither end of the list is touched, so a node exists on both sides of the run. With
            // length 10, anchor 7 and caretIndex 3, four nodes go, the length becomes 6 and the
            // caret stands at 3.
            KwEditCharNode* last = NodeAt(hi);
            UnlinkNodes(NodeAt(lo), last, nullptr);
            current = last;
            length -= hi - lo;
            anchor = caretIndex = lo;
            // The old first visible node may have been among those freed, so the view restarts at
            // the cut and scrolls back to show some text before it. With lo = 12 and a step of 5,
            // firstVisibleIndex becomes 7 and caretOffset 5.
            if (lo <= firstVisibleIndex) {
                firstVisibleIndex = lo;
                firstVisible = current;
                ScrollLeft();
            }
            caretOffset = lo - firstVisibleIndex;
        } else {
            // The selection reaches the end but not the start, so the node before it exists and
            // becomes the tail.
            KwEditCharNode* newTail = NodeAt(lo - 1);
            FreeRun(newTail->next, nullptr);
            newTail->next = nullptr;
            tail = newTail;
            current = nullptr;
            length = lo;
            anchor = caretIndex = lo;
            if (lo <= firstVisibleIndex) {
                // The cut is now the end of the text, with no node there, so the view restarts
                // from the last remaining character before scrolling back.
                firstVisibleIndex = lo - 1;
                firstVisible = tail;
                ScrollLeft();
            }
            caretOffset = lo - firstVisibleIndex;
        }
        return;
    }
    if (caretIndex == 0)
        return;
    if (caretIndex == length && length == 1) {
        EmptyList();
        return;
    }
    // The character to delete may lie just left of the view, or be the last one still in it.
    // Scrolling back first leaves room to lower caretOffset and keeps text in sight. With the
    // caret and the view both at 12 and a step of 5, the offset becomes 5, then 4 after the
    // deletion.
    if (caretOffset == 0 || (caretIndex == length && caretOffset == 1))
        Corrected(&KwEdit::ScrollLeft);
    KwEditCharNode* gone = current ? current->prev : tail;
    if (gone->prev)
        gone->prev->next = gone->next;
    else
        head = gone->next;
    if (gone->next)
        gone->next->prev = gone->prev;
    else
        tail = gone->prev;
    // The view must let go of the node before it is freed.
    if (firstVisible == gone)
        firstVisible = gone->next;
    FreeNode(gone);
    --length;
    --caretOffset;
    if (caretOffset == 0)
        firstVisible = current;
    anchor = caretIndex = firstVisibleIndex + caretOffset;
}

// The character right of the caret is stepped over and deleted like the one
// left of it: with Shift held it is a one-character selection, which comes
// to the same.
void KwEdit::DeleteForward()
{
    bool deleted = false;
    bool framed = InCaretFrame([&] {
        // With no selection and the caret at the end there is nothing to delete, so neither a
        // repaint nor a change event follows.
        deleted = anchor != caretIndex || current;
        if (!deleted)
            return;
        if (anchor == caretIndex)
            StepRight(IsShift() != 0);
        DeleteBackward();
    });
    if (!framed || !deleted)
        return;
    ShowChange();
    FireAction(EVENT_TEXT_CHANGED, 0);
}

// Caret moves ---------------------------------------------------------------

void KwEdit::MoveHome() { MoveCaret([this](bool keepAnchor) { return CaretToStart(keepAnchor); }); }
void KwEdit::MoveEnd() { MoveCaret([this](bool keepAnchor) { return CaretToEnd(keepAnchor); }); }
void KwEdit::MoveLeft() { MoveCaret([this](bool keepAnchor) { return CaretStep(-1, keepAnchor); }); }
void KwEdit::MoveRight() { MoveCaret([this](bool keepAnchor) { return CaretStep(1, keepAnchor); }); }

// With keepAnchor the anchor stays behind, so the move extends the selection instead of dropping
// it.
bool KwEdit::CaretToStart(bool keepAnchor)
{
    current = firstVisible = head;
    caretIndex = 0;
    if (!keepAnchor)
        anchor = 0;
    caretOffset = 0;
    firstVisibleIndex = 0;
    return true;
}

bool KwEdit::CaretToEnd(bool keepAnchor)
{
    current = nullptr;
    ScrollToFitEnd();
    caretIndex = length;
    if (!keepAnchor)
        anchor = length;
    caretOffset = length - firstVisibleIndex;
    return true;
}

// Without Shift a selection collapses where the caret is, and the caret
// stays; at either end of the text nothing moves.
bool KwEdit::CaretStep(int direction, bool keepAnchor)
{
    if (anchor != caretIndex && !keepAnchor) {
        anchor = caretIndex = firstVisibleIndex + caretOffset;
        return true;
    }
    if (direction > 0) {
        if (!current)
            return false;
        StepRight(keepAnchor);
        return true;
    }
    if (caretIndex == 0)
        return false;
    // From the end of the text, where current is null, the character to the left is the tail.
    current = current ? current->prev : tail;
    // At the left edge of the view the scroll must come before the decrement, or the offset would
    // fall below zero.
    if (caretOffset == 0)
        Corrected(&KwEdit::ScrollLeft);
    --caretOffset;
    --caretIndex;
    if (!keepAnchor)
        --anchor;
    return true;
}

// Needs a non-null current, which both callers check first. The edge rule may change caretOffset
// and firstVisibleIndex but not caretIndex, which is advanced separately.
void KwEdit::StepRight(bool keepAnchor)
{
    current = current->next;
    ++caretOffset;
    RightEdgeRule(false);
    ++caretIndex;
    if (!keepAnchor)
        ++anchor;
}

// Clipboard -----------------------------------------------------------------

void KwEdit::Copy()
{
    // The letter keys arrive here with or without Ctrl, so the modifier is tested in the method
    // itself.
    if (!IsCtrl() || anchor == caretIndex || passwordMode)
        return;
    CopyToClipboard(GetSelectedText());
}

void KwEdit::Paste()
{
    if (!IsCtrl())
        return;
    KwString t("");
    // A failed read of the clipboard returns before the selection is deleted.
    if (!PasteFromClipboard(t))
        return;
    const char* p = t.data ? t.data : "";
    if (InCaretFrame([&] {
            DeleteSelection();
            // Inserts whole characters one by one; once maxLength is reached InsertChar ignores
            // the rest.
            for (int n; (n = KwString::CharBytes(p)) > 0; p += n)
                InsertChar(p, n);
        }))
        ShowChange();
    FireAction(EVENT_TEXT_CHANGED, 0);
}

void KwEdit::Cut()
{
    // A masked text may not leave the field, so it may not be cut either:
    // deleting what could not be copied would lose it.
    if (!IsCtrl() || passwordMode)
        return;
    // Copying must come before the deletion, which removes the selected nodes.
    Copy();
    if (anchor != caretIndex && InCaretFrame([this] { DeleteBackward(); }))
        ShowChange();
    FireAction(EVENT_TEXT_CHANGED, 0);
}

void KwEdit::EmptyField()
{
    // Noted beforehand because EmptyList sets the length to zero; emptying an empty field sends no
    // change event.
    bool hadText = length > 0;
    if (!InCaretFrame([this] { EmptyList(); }))
        return;
    ShowChange();
    if (hadText)
        FireAction(EVENT_TEXT_CHANGED, 0);
}

// Events --------------------------------------------------------------------

void KwEdit::AfterCreate()
{
    // Must be set before RebuildNodes, which returns at once while it is zero.
    built = 1;
    RebuildNodes();
    textHeight = GetRowHeight();
    int w = GetTextExtent(KwString(SAMPLE_WIDE_GLYPH)).width;
    int width = GetSize().width;
    // A narrow field gets a smaller scroll step so that a scroll does not skip past what was in
    // view. With a glyph of 16 and a width of 60, four glyphs are the first to fill it (64), so
    // the step is 3. A field wider than five glyphs keeps its step.
    if (5 * w >= width)
        scrollStep = 2 * w >= width ? 1 : 3 * w >= width ? 2 : 4 * w >= width ? 3 : 4;
    maskWidth = GetTextExtent(KwString(maskChar)).width;
}

int KwEdit::OnPaint(KwRect clip, IKwGraphics* g)
{
    if (!g)
        return 1;
    PaintScope paint(g, clip);
    KwSize size = GetSize();
    DrawFieldFrame(g, size, look3D);
    int lo, hi;
    VisibleSelection(&lo, &hi);
    KwColor* fg = paint.fore;
    KwColor* fill = paint.fill;
    int x = 4;
    int i = 0;
    // Without both colour objects the loop starts at null and no characters are drawn.
    for (KwEditCharNode* n = fg && fill ? firstVisible : nullptr; n; n = n->next, ++i) {
        // The selection is kept but not highlighted while the field is without focus.
        if (lo != hi && lo <= i && i < hi && focused) {
            int x1 = VisibleWidth(0, i);
            int x2 = x1 + CharWidth(n);
            *fg = selectionBackground;
            *fill = selectionBackground;
            g->FillRect(x1 + 4, 3, x2 - x1 + 1, textHeight - 1);
            *fg = selectionForeground;
        } else {
            // An earlier selected character may have left the selection colour in place, so the
            // saved one is set again.
            fg->SetARGB(paint.savedFore);
        }
        if (passwordMode) {
            g->DrawString(KwString(maskChar), x, 2);
            x += maskWidth;
        } else {
            g->DrawString(KwString(n->bytes), x, 2);
            x += n->width;
        }
        if (x > size.width)
            break;
    }
    paint.Restore();
    if (designMode)
        KwDesignComponent::OnPaint(clip, g);
    return 1;
}

int KwEdit::OnMousePress(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMousePress(p);
    int x = p.x - TextLeft();
    InCaretFrame([&] { CaretToHit(x < 0 ? 0 : x); });
    ShowChange();
    // The capture is what OnMouseMove looks for to treat a move as a drag.
    CaptureMouse();
    return 1;
}

// A press always empties the selection.
void KwEdit::CaretToHit(int x)
{
    caretOffset = HitTest(x);
    SyncCurrentNode();
    anchor = caretIndex = firstVisibleIndex + caretOffset;
}

// Extends the selection by moving caretIndex while the anchor stays at the press. p.x is tested
// against the field's edges, while hitX is measured from the start of the text. Beyond an edge
// with hidden text, each call scrolls by one step.
void KwEdit::DragTo(KwPoint p, int hitX)
{
    IKwCaret* caret = GetCaret();
    if (!caret)
        return;
    int w = GetSize().width;
    bool changed = true;
    if (p.x < 0 && firstVisibleIndex != 0) {
        caret->Hide();
        ScrollLeft();
        caretIndex = firstVisibleIndex;
        caretOffset = 0;
    } else if (p.x < 0) {
        if (caretOffset != 0) {
            caret->Hide();
            caretIndex = firstVisibleIndex;
            caretOffset = 0;
        } else {
            changed = false;
        }
    } else if (p.x > w && TextWidth(firstVisibleIndex, length) > w) {
        caret->Hide();
        int before = firstVisibleIndex;
        ScrollRightStep();
        // The caret moves on by as many characters as the view did, up to the end. With
        // firstVisibleIndex going from 4 to 9, caretIndex 20 becomes 25.
        caretIndex += firstVisibleIndex - before;
        if (caretIndex > length)
            caretIndex = length;
        caretOffset = caretIndex - firstVisibleIndex;
    } else {
        int i = HitTest(hitX < 0 ? 0 : hitX);
        if (i == caretOffset) {
            changed = false;
        } else {
            caret->Hide();
            caretIndex = firstVisibleIndex + i;
            caretOffset = i;
        }
    }
    // The branches that change nothing have not hidden the caret, so releasing the reference is
    // enough and no repaint is needed.
    if (!changed) {
        caret->Release();
        return;
    }
    SyncCurrentNode();
    EndCaretFrame(caret);
    ShowChange();
}

int KwEdit::OnMouseMove(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMouseMove(p);
    if (HasMouseCapture())
        DragTo(p, p.x - TextLeft());
    return 1;
}

int KwEdit::OnMouseRelease(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMouseRelease(p);
    ReleaseMouse(0);
    ShowChange();
    return 1;
}

// Everything selected, the caret at the end, also in design mode.
int KwEdit::OnMouseDoubleClick(KwPoint)
{
    if (InCaretFrame([this] {
            CaretToEnd(true);
            anchor = 0;
        }))
        ShowChange();
    return 1;
}

int KwEdit::OnFocusGained()
{
    if (designMode)
        return KwDesignComponent::OnFocusGained();
    focused = 1;
    IKwCaret* caret = GetCaret();
    if (caret) {
        // The height is set before Create so that the caret is made to fit the row.
        caret->SetHeight(textHeight);
        caret->Create();
        PutCaret(caret);
        caret->Show();
        caret->Release();
    }
    ShowChange();
    return 1;
}

int KwEdit::OnFocusLost()
{
    if (designMode)
        return KwDesignComponent::OnFocusLost();
    focused = 0;
    IKwCaret* caret = GetCaret();
    if (caret) {
        // Windows has one caret per message queue, so the field gives it up with the focus and
        // creates it again in OnFocusGained.
        caret->Destroy();
        caret->Release();
    }
    ShowChange();
    return 1;
}

int KwEdit::OnSetCursor()
{
    if (!designMode && !readOnly)
        SetCursor(cursor);
    return 1;
}

// Takes one byte per call. A lead byte is stored and waits for the next call, which completes the
// character, so half a character does not reach the list.
int KwEdit::OnChar(char character, int)
{
    if (designMode || readOnly)
        return 1;
    int n;
    if (leadBytePending) {
        typedChar[1] = character;
        leadBytePending = 0;
        n = 2;
    } else {
        memset(typedChar, 0, sizeof(typedChar));
        typedChar[0] = character;
        if (IsDBCSLeadByte((BYTE)character)) {
            leadBytePending = 1;
            return 1;
        }
        n = 1;
        // Control codes are not text; Backspace, for one, is handled in OnEditingKey. The unsigned
        // cast keeps bytes above 127 from counting as negative and being dropped here.
        if ((unsigned char)character < 32)
            return 1;
    }
    // A full field takes nothing, and still reports.
    InCaretFrame([&] {
        DeleteSelection();
        InsertChar(typedChar, n);
        FireAction(EVENT_TEXT_CHANGED, 0);
    });
    ShowChange();
    return 1;
}

// Returns true for a key it claims even if nothing was done, as with a read-only field or a letter
// without Ctrl, so OnOtherKey is not tried. Copying and caret moves stay available when the field
// is read-only.
bool KwEdit::OnEditingKey(KwKeyCode key)
{
    switch (key) {
    case 'C':
    case 'c':
        Copy();
        return true;
    case 'V':
    case 'v':
        if (!readOnly)
            Paste();
        return true;
    case 'X':
    case 'x':
        if (!readOnly)
            Cut();
        return true;
    case 'Z':
    case 'z':
        // Ctrl+Z empties the whole field.
        if (!readOnly && IsCtrl())
            EmptyField();
        return true;
    case KEYCODE_BACKSPACE:
        // Reported also when nothing was deleted.
        if (!readOnly && InCaretFrame([this] {
                DeleteBackward();
                FireAction(EVENT_TEXT_CHANGED, 0);
            }))
            ShowChange();
        return true;
    case KEYCODE_HOME:
        MoveHome();
        return true;
    case KEYCODE_END:
        MoveEnd();
        return true;
    case KEYCODE_LEFT:
        MoveLeft();
        return true;
    case KEYCODE_RIGHT:
        MoveRight();
        return true;
    case KEYCODE_DELETE:
        if (!readOnly)
            DeleteForward();
        return true;
    default:
        return false;
    }
}

// The field has a single line, so up and down step one character left and right.
void KwEdit::OnOtherKey(KwKeyCode key)
{
    if (key == KEYCODE_UP)
        MoveLeft();
    else if (key == KEYCODE_DOWN)
        MoveRight();
}

// The caret is held for the key, and without one the key is ignored.
int KwEdit::OnKeyPress(KwKeyCode key, int)
{
    IKwCaret* caret = GetCaret();
    if (!caret)
        return 1;
    if (!OnEditingKey(key))
        OnOtherKey(key);
    caret->Release();
    return 1;
}

} // namespace KwSDK
