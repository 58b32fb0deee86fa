/*
 * Shows styled text as rows of runs, where a run is a piece of text with one colour and one font.
 * Text enters through the append and insert methods, which split it at line ends, join it to a
 * neighbouring run of the same style where they can, and measure the runs. Layout, hit testing and
 * painting then work from the cached run widths, so a changed run must be measured again before it
 * is drawn or clicked. LayoutScrollBars turns the widest row and the row count into visible bars
 * and a page size, and the bars report back through ActionPerformed. Columns are byte offsets into
 * a row.
 */
#include "gui/KwTextView.h"

#include <initializer_list>
#include <new>
#include <string.h>
#include <vector>

#include "gui/PaintScope.h"

namespace KwSDK {

namespace {

const int SINGLE_LINE = 0x20;

// Decides whether new text may join an existing run. A run without a font matches only a null
// font, and all four colour channels must agree.
bool SameStyle(KwTextAttrib* run, KwColor color, KwFont* font)
{
    bool sameFont = run->font ? run->font->Equals(font) != 0 : font == nullptr;
    return sameFont && run->color.red == color.red && run->color.green == color.green &&
           run->color.blue == color.blue && run->color.alpha == color.alpha;
}

// A tab becomes eight spaces wherever it stands, not a jump to a tab stop, so "a\tb" takes ten
// columns. Callers that give columns afterwards must count the spaces.
KwString TabsExpanded(KwString text)
{
    text.Replace("\t", "        ");
    return text;
}

// Takes a snapshot of the run pointers without adding references. Callers can release runs or
// rebuild the row while they loop, which walking the list's own cursor would not allow. A null or
// empty row gives an empty vector.
std::vector<KwTextAttrib*> RunsOf(KwTextRow* row)
{
    std::vector<KwTextAttrib*> runs;
    if (row && row->MoveFirst()) {
        do
            runs.push_back(*row->GetCurrent());
        while (row->MoveNext());
    }
    return runs;
}

// Relinks the runs in the given order and leaves the reference counts alone. The caller must
// release a run it drops and must pass in new runs with the reference the row is to own.
void SetRuns(KwTextRow* row, const std::vector<KwTextAttrib*>& runs)
{
    row->RemoveAll();
    for (KwTextAttrib* run : runs)
        row->AddTail(run);
}

// Returns the bytes from `from` up to but not including `to`, clamped to the string.
// Bytes("hello", 3, 9) gives "lo", and a reversed or negative range gives an empty string, which
// the callers use when a cut lies outside a run.
KwString Bytes(const KwString& s, int from, int to)
{
    KwString result("");
    if (to > s.length)
        to = s.length;
    if (from < 0)
        from = 0;
    if (to > from)
        result.Assign(s.data + from, to - from);
    return result;
}

} // namespace

KwTextAttrib::KwTextAttrib() : color(0, 0, 0), text(""), font(nullptr), width(0) {}

KwTextAttrib::~KwTextAttrib()
{
    // Pairs with the reference NewRun adds when it stores the font.
    if (font)
        font->Release();
}

// A position holds both a pixel distance from the start of the row and a byte column. Painting
// places pieces by x and cuts the text by column, so the two must be changed together.
KwTSIndex::KwTSIndex() : row(0), x(0), column(0) { AppendTypeName("KwTSIndex"); }
KwTSIndex::KwTSIndex(const KwTSIndex& o) : KwObject(), row(o.row), x(o.x), column(o.column) {}
KwTSIndex& KwTSIndex::operator=(const KwTSIndex& o)
{
    row = o.row;
    x = o.x;
    column = o.column;
    return *this;
}
KwTSIndex::~KwTSIndex() {}
void KwTSIndex::Reset() { row = x = column = 0; }

// The line height is unknown until AfterCreate. The layout sums divide by lineHeight + 1, so a
// layout that runs earlier still has a nonzero divisor.
KwTextView::KwTextView()
    : appendRow(0), firstVisibleRow(0), rowsPerPage(0), maxRows(0xFFFFFFFFu), widestRow(0),
      lineHeight(0), horizontalOffset(0), followEnd(1), cornerPainted(0), selecting(0),
      selectionForeground(255, 255, 255), selectionBackground(8, 36, 107), borderInset(0),
      horizontalBar(nullptr), verticalBar(nullptr), borderColor(0, 0, 0)
{
    AppendTypeName("KwTextView");
    SetWindowClassName("KwTextView");
    SetBackground(KwColor(255, 255, 255));
    ResetSelection();
    horizontalBar = new (std::nothrow) KwScrollBar(SCROLLBAR_HORIZONTAL);
    verticalBar = new (std::nothrow) KwScrollBar(SCROLLBAR_VERTICAL);
    // A bar that could not be allocated stays null, and the code that uses the bars tests for
    // that.
    for (KwScrollBar* bar : {horizontalBar, verticalBar}) {
        if (!bar)
            continue;
        bar->SetFocusable(0);
        bar->SetSize(20, 20, 0);
        Add(bar);
    }
}

KwTextView::~KwTextView()
{
    // The row vector holds plain pointers, so the rows and their runs are released by hand, and
    // the count is then cleared so that no freed row can be reached.
    for (int i = 0; i < rows.count; ++i)
        FreeRow((KwTextRow*)rows.GetAt(i));
    rows.count = 0;
}

// Returns a run carrying one reference that belongs to the caller, or null when allocation fails.
// The bytes may be null when n is 0.
KwTextAttrib* KwTextView::NewRun(KwColor color, KwFont* font, const char* bytes, int n)
{
    KwTextAttrib* run = new (std::nothrow) KwTextAttrib();
    if (!run)
        return nullptr;
    run->AddRef();
    run->color = color;
    if (font) {
        font->AddRef();
        run->font = font;
    }
    if (n > 0)
        run->text.Assign(bytes, n);
    return run;
}

// A new row starts with one run, even for empty text. InsertStyledText indexes the run list
// without testing for an empty one, so code that edits a row must leave at least one run in it.
KwTextRow* KwTextView::NewRow(KwColor color, KwFont* font, const char* bytes, int n)
{
    KwTextRow* row = new (std::nothrow) KwTextRow();
    if (!row)
        return nullptr;
    row->AddRef();
    KwTextAttrib* run = NewRun(color, font, bytes, n);
    if (!run || !row->AddTail(run)) {
        if (run)
            run->Release();
        row->Release();
        return nullptr;
    }
    return row;
}

// Accepts null, so callers can pass on the result of a failed NewRow. The runs go first because
// emptying the list does not release them.
void KwTextView::FreeRow(KwTextRow* row)
{
    if (!row)
        return;
    for (KwTextAttrib* run : RunsOf(row))
        run->Release();
    row->RemoveAll();
    row->Release();
}

// Returns a borrowed pointer, or null outside the rows. GetRow differs in adding a reference and
// in being able to create a row.
KwTextRow* KwTextView::RowAt(int row)
{
    if (row < 0 || row >= rows.count)
        return nullptr;
    return (KwTextRow*)rows.GetAt(row);
}

int KwTextView::GetMaxRows() { return (int)maxRows; }
// Takes effect at the next line end that is appended; rows already held are not trimmed. A value
// of -1 becomes the largest unsigned number, which is also the starting value.
void KwTextView::SetMaxRows(int n) { maxRows = (unsigned)n; }

void KwTextView::AppendText(KwString text, KwColor color, KwFont* font)
{
    KwString t = TabsExpanded(text);
    AppendStyledText(t.data, t.length, color, font);
}

void KwTextView::AppendText(KwString text, KwFont* font) { AppendText(text, GetForeground(), font); }

void KwTextView::AppendText(KwString text, KwColor color)
{
    // GetFont hands over a reference, which is dropped after the call because the runs keep their
    // own.
    KwFont* font = GetFont();
    AppendText(text, color, font);
    if (font)
        font->Release();
}

void KwTextView::AppendText(KwString text)
{
    KwFont* font = GetFont();
    AppendText(text, GetForeground(), font);
    if (font)
        font->Release();
}

void KwTextView::InsertText(KwString text, int row, int column, KwColor color, KwFont* font)
{
    KwString t = TabsExpanded(text);
    InsertStyledText(t.data, t.length, row, column, color, font);
}

void KwTextView::InsertText(KwString text, int row, int column)
{
    KwFont* font = GetFont();
    InsertText(text, row, column, GetForeground(), font);
    if (font)
        font->Release();
}

void KwTextView::ReplaceRange(KwString text, int row1, int row2, int column1, int column2)
{
    // The range must be given from start to end: after the removal, row1 and column1 still name
    // the gap where the new text goes.
    RemoveRange(row1, row2, column1, column2);
    InsertText(text, row1, column1);
}

void KwTextView::SetRangeStyle(int row1, int row2, int column1, int column2, KwColor color, KwFont* font)
{
    // The text is read before it is removed, then put back in the new style. The line ends that
    // GetTextRange puts between rows split it into the same rows again.
    KwString t = GetTextRange(row1, row2, column1, column2);
    RemoveRange(row1, row2, column1, column2);
    InsertText(t, row1, column1, color, font);
}

void KwTextView::DeleteRange(int row1, int row2, int column1, int column2)
{
    RemoveRange(row1, row2, column1, column2);
}

void KwTextView::Clear()
{
    for (int i = 0; i < rows.count; ++i)
        FreeRow((KwTextRow*)rows.GetAt(i));
    rows.count = 0;
    widestRow = 0;
    // With no rows and no width neither bar is needed, and hiding a visible bar also resets its
    // scroll offset to 0.
    LayoutScrollBars();
    Refresh();
}

// Within one row the columns may come in either order; across rows, row1 must be the upper one.
// With rows "abc", "def", "ghi", the range from row 0 column 1 to row 2 column 2 gives
// "bc\r\ndef\r\ngh". A missing first row gives an empty string, and a missing later row ends the
// text there.
KwString KwTextView::GetTextRange(int row1, int row2, int column1, int column2)
{
    if (row1 == row2) {
        if (column1 == column2)
            return KwString("");
        KwTextRow* row = RowAt(row1);
        if (!row)
            return KwString("");
        return column1 < column2 ? GetRowSubText(row, column1, column2)
                                 : GetRowSubText(row, column2, column1);
    }
    KwTextRow* first = RowAt(row1);
    if (!first)
        return KwString("");
    KwString result = GetRowTail(first, column1);
    for (int r = row1 + 1; r < row2; ++r) {
        KwTextRow* row = RowAt(r);
        if (!row)
            return result;
        result = result + "\r\n" + GetRowText(row);
    }
    KwTextRow* last = RowAt(row2);
    if (!last)
        return result;
    return result + "\r\n" + GetRowHead(last, column2);
}

// The new bar is only swapped in here. It gets its place, range and visibility at the next
// LayoutScrollBars.
void KwTextView::SetHorizontalScrollBar(KwScrollBar* bar)
{
    if (horizontalBar)
        Remove(horizontalBar);
    horizontalBar = bar;
    Add(bar);
}

// Adds a reference that the caller must release.
KwScrollBar* KwTextView::GetHorizontalScrollBar()
{
    if (horizontalBar)
        horizontalBar->AddRef();
    return horizontalBar;
}

void KwTextView::SetVerticalScrollBar(KwScrollBar* bar)
{
    if (verticalBar)
        Remove(verticalBar);
    verticalBar = bar;
    Add(bar);
}

KwScrollBar* KwTextView::GetVerticalScrollBar()
{
    if (verticalBar)
        verticalBar->AddRef();
    return verticalBar;
}

void KwTextView::SetSelectionBackground(KwColor c) { selectionBackground = c; }
void KwTextView::SetSelectionForeground(KwColor c) { selectionForeground = c; }
void KwTextView::SetBorderColor(KwColor c) { borderColor = c; }

// Rows are joined by "\r\n" with none after the last, so rows "a" and "b" give "a\r\nb", and text
// that ends in a line end shows as an empty last row.
KwString KwTextView::GetText()
{
    KwString result("");
    for (int i = 0; i < rows.count; ++i) {
        if (i > 0)
            result.Append("\r\n");
        KwString row = GetRowText(RowAt(i));
        result.Append(row.data ? row.data : "");
    }
    return result;
}

// Continues the last row, creating row 0 in an empty view. A '\n' closes a row and '\r' is
// dropped, so both line end styles work: appending "ab\ncd" after a last row "x" gives "xab" and
// "cd". Text that ends in '\n' leaves an empty row open for the next append.
void KwTextView::AppendStyledText(const char* text, int length, KwColor color, KwFont* font)
{
    appendRow = rows.count > 0 ? rows.count - 1 : 0;
    KwTextRow* row = GetRow(appendRow);
    if (!row)
        return;
    row->Release(); // the vector keeps its own reference
    int rowsBefore = rows.count;
    std::vector<char> line;
    // Moves the collected bytes to the end of the current row, extending the last run if its style
    // matches and adding a run otherwise. Returns false when no run could be added, which ends the
    // append.
    auto flush = [&]() {
        row->MoveLast();
        KwTextAttrib* last = row->GetCurrent() ? *row->GetCurrent() : nullptr;
        KwString bytes("");
        if (!line.empty())
            bytes.Assign(line.data(), (int)line.size());
        if (last && SameStyle(last, color, font)) {
            last->text = last->text + bytes;
        } else {
            KwTextAttrib* run = NewRun(color, font, bytes.data, bytes.length);
            if (run && !row->AddTail(run)) {
                run->Release();
                run = nullptr;
            }
            if (!run)
                return false;
        }
        // Appending can only widen a row, so measuring this one row is enough to keep widestRow
        // right without walking all the others. When the width does not grow, the bars still need
        // a layout once the rows exceed a page, because the vertical range follows the row count.
        unsigned width = (unsigned)MeasureRow(appendRow);
        if (width > widestRow) {
            widestRow = width;
            LayoutScrollBars();
        } else if ((unsigned)rows.count > rowsPerPage) {
            LayoutScrollBars();
        }
        line.clear();
        return true;
    };
    bool open = true;
    for (int i = 0; i < length && open; ++i) {
        char b = text[i];
        if (b == '\r')
            continue;
        if (b != '\n') {
            line.push_back(b);
            continue;
        }
        if (!flush())
            return;
        // At the limit the rest of the text is dropped; old rows are not pushed out. With a limit
        // of 2, appending "a\nb\nc" to an empty view keeps "a" and "b".
        if ((unsigned)rows.count >= maxRows) {
            open = false;
            break;
        }
        // The new row's empty run takes the style of the appended text, so the next flush extends
        // it instead of adding a second run.
        KwTextRow* next = NewRow(color, font, nullptr, 0);
        if (!next || !rows.InsertAt(appendRow + 1, next)) {
            FreeRow(next);
            return;
        }
        ++appendRow;
        row = next;
    }
    if (open && !line.empty() && !flush())
        return;
    // The bars were laid out at the last flush, before the row that a line
    // end opened: without this the last row could never be scrolled to, and
    // scrolling to the end could never turn following on again.
    if (rows.count != rowsBefore)
        LayoutScrollBars();
    // Keeps the end in view while following: 100 rows at 20 a page put row 80 on top. The bar
    // clamps to its maximum, so its range must already be up to date. SetValue posts nothing, so
    // followEnd is not judged again here.
    if (attached && followEnd && (unsigned)rows.count > rowsPerPage) {
        firstVisibleRow = rows.count - (int)rowsPerPage;
        if (verticalBar)
            verticalBar->SetValue(firstVisibleRow);
    }
    Refresh();
}

// Asking for the row just past the end creates it, while anything further gives null. A negative
// row turns into a huge unsigned number and is refused too. The caller must release the returned
// reference.
KwTextRow* KwTextView::GetRow(int row)
{
    unsigned n = (unsigned)rows.count;
    if ((unsigned)row > n)
        return nullptr;
    if ((unsigned)row < n) {
        KwTextRow* r = RowAt(row);
        r->AddRef();
        return r;
    }
    KwFont* font = GetFont();
    KwTextRow* r = NewRow(GetForeground(), font, nullptr, 0);
    if (font)
        font->Release();
    if (!r)
        return nullptr;
    if (!rows.InsertAt(rows.count, r)) {
        FreeRow(r);
        return nullptr;
    }
    r->AddRef();
    return r;
}

// Measures all rows again, which also refreshes the cached widths of their runs. Inserting and
// removing need this because the widest row may have shrunk.
void KwTextView::UpdateWidestRow()
{
    unsigned widest = 0;
    for (int i = 0; i < rows.count; ++i) {
        unsigned w = (unsigned)MeasureRow(i);
        if (w > widest)
            widest = w;
    }
    widestRow = widest;
}

// Text is measured in the view's current font, so the run's font is put in place for the call and
// the old one restored. A run without a font is measured in the view's own font.
int KwTextView::MeasureRun(KwTextAttrib* run)
{
    KwFont* old = GetFont();
    if (run->font)
        SetFont(run->font);
    run->width = run->text.length > 0 ? GetTextExtent(run->text).width : 0;
    if (old) {
        if (run->font)
            SetFont(old);
        old->Release();
    }
    return run->width;
}

int KwTextView::MeasureRow(int row)
{
    KwTextRow* r = RowAt(row);
    if (!r)
        return 0;
    int sum = 0;
    for (KwTextAttrib* run : RunsOf(r))
        sum += MeasureRun(run);
    return sum;
}

// Moving or sizing a bar recreates its back buffers and lays out its parts,
// which costs more than appending a line: unchanged values are not set again.
void KwTextView::PlaceBar(KwScrollBar* bar, int x, int y, int width, int height)
{
    KwPoint at = bar->GetLocation();
    if (at.x != x || at.y != y)
        bar->SetLocation(x, y, 1);
    KwSize size = bar->GetSize();
    if (size.width != width || size.height != height)
        bar->SetSize(width, height, 1);
}

void KwTextView::SetRange(KwScrollBar* bar, int maximum, int visible, int unit)
{
    // The bar refuses a maximum that is not above its minimum and a minimum that is not below its
    // maximum, so the two calls depend on each other's order. Once the minimum is 0, a positive
    // maximum is accepted.
    if (bar->GetMaximum() != maximum)
        bar->SetMaximum(maximum);
    if (bar->GetMinimum() != 0)
        bar->SetMinimum(0);
    if (bar->GetVisibleAmount() != visible)
        bar->SetVisibleAmount(visible);
    if (bar->GetUnitIncrement() != unit)
        bar->SetUnitIncrement(unit);
}

// The two bars affect each other, as each takes 18 pixels from the other's direction. The first
// vertical test uses the page size from the previous layout or from the caller, so callers that
// know a new height set rowsPerPage beforehand.
void KwTextView::LayoutScrollBars()
{
    KwSize s = GetSize();
    int i = borderInset;
    unsigned n = (unsigned)rows.count;
    // Two pixels on each side belong to the frame, less the inset: 200 by 100 leaves 196 by 96
    // with inset 0 and 198 by 98 with inset 1.
    int w = s.width + 2 * i - 4;
    int h = s.height + 2 * i - 4;
    bool needV = n > rowsPerPage;
    if (needV)
        w -= BAR;
    bool needH = widestRow > (unsigned)(w < 0 ? 0 : w);
    if (needH)
        h -= BAR;
    rowsPerPage = (unsigned)((h < 0 ? 0 : h) / (lineHeight + 1));
    // The horizontal bar may have cost the rows their room. At height 100 with line height 15 and
    // inset 0, 96 / 16 gives 6 rows, but 78 / 16 gives 4 under a horizontal bar, so 5 rows now
    // need the vertical bar as well.
    if (!needV && n > rowsPerPage)
        needV = true;
    if (horizontalBar) {
        if (needH) {
            PlaceBar(horizontalBar, 2 - i, s.height + i - 20,
                     needV ? s.width + 2 * i - 22 : s.width + 2 * i - 4, BAR);
            if (!horizontalBar->IsVisible())
                horizontalBar->Show(0);
        } else if (horizontalBar->IsVisible()) {
            horizontalBar->Hide();
            // Without a bar the user could not scroll back, so the text returns to its left edge.
            // The vertical bar does the same with the first row.
            horizontalOffset = 0;
        }
    }
    if (verticalBar) {
        if (needV) {
            PlaceBar(verticalBar, s.width + i - 20, 2 - i, BAR,
                     needH ? s.height + 2 * i - 22 : s.height + 2 * i - 4);
            if (!verticalBar->IsVisible())
                verticalBar->Show(0);
        } else if (verticalBar->IsVisible()) {
            verticalBar->Hide();
            firstVisibleRow = 0;
        }
    }
    // Must follow the showing and hiding, since only visible bars get a range.
    UpdateScrollRanges();
}

// The horizontal bar counts pixels and steps by 16, the vertical bar counts rows and steps by 1.
// At width 200 with inset 0 and both bars showing, the visible width is 200 - 8 - 18 = 174;
// OnMouseMove repeats this sum for its scroll limit.
void KwTextView::UpdateScrollRanges()
{
    int i = borderInset;
    KwSize s = GetSize();
    bool vShows = BarShows(verticalBar);
    if (BarShows(horizontalBar))
        SetRange(horizontalBar, (int)widestRow, s.width + 2 * i - 8 - (vShows ? BAR : 0), 16);
    if (vShows)
        SetRange(verticalBar, rows.count, (int)rowsPerPage, 1);
}

// Collects bytes up to a line end, then splits the row at the column and goes on at column 0 of
// the new row. Inserting "X\nY" into "abcd" at column 2 gives "abX" and "Ycd". The row just past
// the end may be named and is created.
void KwTextView::InsertStyledText(const char* text, int length, int row, int column, KwColor color,
                                  KwFont* font)
{
    KwTextRow* current = GetRow(row);
    if (!current)
        return;
    // The row vector still holds the row, so the pointer stays valid after this release.
    current->Release();
    std::vector<char> buffer;
    // Finds the run holding the column and splits its bytes there.
    auto locate = [&](std::vector<KwTextAttrib*>& runs, size_t* index, int* offset) {
        // A column on the border of two runs goes to the earlier one, and a column past the end
        // goes to the end of the last. With runs of 3 and 4 bytes, column 3 gives run 0 offset 3,
        // column 5 gives run 1 offset 2, and column 10 gives run 1 offset 4.
        int start = 0;
        for (size_t k = 0; k < runs.size(); ++k) {
            int end = start + runs[k]->text.length;
            if (end >= column || k + 1 == runs.size()) {
                *index = k;
                *offset = column - start > runs[k]->text.length ? runs[k]->text.length : column - start;
                if (*offset < 0)
                    *offset = 0;
                return;
            }
            start = end;
        }
    };
    for (int i = 0; i < length; ++i) {
        char b = text[i];
        if (b == '\r')
            continue;
        if (b != '\n') {
            buffer.push_back(b);
            continue;
        }
        std::vector<KwTextAttrib*> runs = RunsOf(current);
        size_t k = 0;
        int offset = 0;
        locate(runs, &k, &offset);
        KwTextAttrib* r = runs[k];
        KwString tail = Bytes(r->text, offset, r->text.length);
        KwString headPart = Bytes(r->text, 0, offset);
        // The new row opens with what followed the split, in the split run's style, even when that
        // is empty.
        KwTextRow* next = NewRow(r->color, r->font, tail.data, tail.length);
        if (!next)
            return;
        // The run pointers are divided between the two rows and take their references with them,
        // so nothing is added or released here.
        std::vector<KwTextAttrib*> keep(runs.begin(), runs.begin() + k + 1);
        std::vector<KwTextAttrib*> moved(runs.begin() + k + 1, runs.end());
        KwString buffered("");
        if (!buffer.empty())
            buffered.Assign(buffer.data(), (int)buffer.size());
        if (SameStyle(r, color, font)) {
            r->text = headPart + buffered;
        } else {
            r->text = headPart;
            KwTextAttrib* added = NewRun(color, font, buffered.data, buffered.length);
            if (added)
                keep.push_back(added);
        }
        SetRuns(current, keep);
        for (KwTextAttrib* m : moved)
            next->AddTail(m);
        if (!rows.InsertAt(row + 1, next)) {
            FreeRow(next);
            return;
        }
        buffer.clear();
        ++row;
        column = 0;
        current = next;
        Refresh();
    }
    if (!buffer.empty()) {
        std::vector<KwTextAttrib*> runs = RunsOf(current);
        size_t k = 0;
        int offset = 0;
        locate(runs, &k, &offset);
        KwTextAttrib* r = runs[k];
        KwString buffered("");
        buffered.Assign(buffer.data(), (int)buffer.size());
        KwString headPart = Bytes(r->text, 0, offset);
        KwString tail = Bytes(r->text, offset, r->text.length);
        if (SameStyle(r, color, font)) {
            r->text = headPart + buffered + tail;
        } else {
            // Text in another style splits the run in three: "XY" put into "abcd" at column 2
            // gives "ab", "XY" and "cd". The first part reuses the existing run and the last is a
            // new one in the same style.
            r->text = headPart;
            std::vector<KwTextAttrib*> out(runs.begin(), runs.begin() + k + 1);
            KwTextAttrib* added = NewRun(color, font, buffered.data, buffered.length);
            KwTextAttrib* rest = NewRun(r->color, r->font, tail.data, tail.length);
            if (added)
                out.push_back(added);
            if (rest)
                out.push_back(rest);
            out.insert(out.end(), runs.begin() + k + 1, runs.end());
            SetRuns(current, out);
        }
    }
    UpdateWidestRow();
}

// Removes the text from the first position up to, but not including, the second. Rows in between
// disappear, and what is left of the last row joins the first: removing row 0 column 1 to row 2
// column 2 from "abc", "def", "ghi" leaves "ai".
void KwTextView::RemoveRange(int row1, int row2, int column1, int column2)
{
    if (row1 == row2 && column1 == column2)
        return;
    if (row1 > row2) {
        int t = row1;
        row1 = row2;
        row2 = t;
    }
    KwTextRow* first = RowAt(row1);
    if (!first)
        return;
    if (row1 == row2) {
        if (column1 > column2)
            return;
        std::vector<KwTextAttrib*> out;
        int start = 0;
        for (KwTextAttrib* run : RunsOf(first)) {
            int end = start + run->text.length;
            // A run wholly inside the range is released and one that overlaps it keeps its outer
            // parts: "abcdef" without columns 2 to 4 becomes "abef". Runs that were already empty
            // are kept.
            if (start >= column1 && end <= column2 && end > start) {
                run->Release();
            } else {
                if (end > column1 && start < column2) {
                    KwString h = Bytes(run->text, 0, column1 - start);
                    KwString t = Bytes(run->text, column2 - start, run->text.length);
                    run->text = h + t;
                }
                out.push_back(run);
            }
            start = end;
        }
        // The row must not end up without a run, so an emptied row gets a blank one in the view's
        // own colour and font.
        if (out.empty()) {
            KwFont* font = GetFont();
            KwTextAttrib* run = NewRun(GetForeground(), font, nullptr, 0);
            if (font)
                font->Release();
            if (run)
                out.push_back(run);
        }
        SetRuns(first, out);
    } else {
        KwTextRow* last = RowAt(row2);
        if (!last)
            return;
        std::vector<KwTextAttrib*> out;
        int start = 0;
        for (KwTextAttrib* run : RunsOf(first)) {
            int end = start + run->text.length;
            // The second test keeps the first run even when the cut is at column 0. It is then
            // shortened to nothing, but the row still has a run.
            if (start < column1 || (start == 0 && out.empty())) {
                run->text = Bytes(run->text, 0, column1 - start);
                out.push_back(run);
            } else {
                run->Release();
            }
            start = end;
        }
        start = 0;
        for (KwTextAttrib* run : RunsOf(last)) {
            int end = start + run->text.length;
            if (end > column2) {
                // The tail is copied into new runs because the last row is freed below together
                // with its own.
                KwTextAttrib* moved = NewRun(run->color, run->font, nullptr, 0);
                if (moved) {
                    moved->text = Bytes(run->text, column2 - start, run->text.length);
                    out.push_back(moved);
                }
            }
            start = end;
        }
        SetRuns(first, out);
        // Going from the highest row down keeps the remaining indices valid while rows are taken
        // out.
        for (int r = row2; r > row1; --r)
            FreeRow((KwTextRow*)rows.RemoveAt(r));
    }
    UpdateWidestRow();
}

KwString KwTextView::GetRowText(KwTextRow* row)
{
    KwString result("");
    for (KwTextAttrib* run : RunsOf(row))
        result.Append(run->text.data ? run->text.data : "");
    return result;
}

KwString KwTextView::GetRowSubText(KwTextRow* row, int column1, int column2)
{
    if (column1 == column2)
        return KwString("");
    return Bytes(GetRowText(row), column1, column2);
}

KwString KwTextView::GetRowTail(KwTextRow* row, int column)
{
    KwString all = GetRowText(row);
    return Bytes(all, column, all.length);
}

KwString KwTextView::GetRowHead(KwTextRow* row, int column) { return Bytes(GetRowText(row), 0, column); }

void KwTextView::Refresh() { InvalidateRows(horizontalBar, verticalBar, borderInset, &cornerPainted); }

void KwTextView::ResetSelection()
{
    selectionStart.Reset();
    selectionEnd.Reset();
    // Both ends get the same x, row and column, which is what painting and copying treat as no
    // selection.
    selectionStart.x = selectionEnd.x = 3 - borderInset;
}

// Points above or left of the text count as its edge, and points below the last row count as that
// row. With inset 0, line height 15 and row 10 on top, y = 40 gives (40 - 2) / 16 = 2, so row 12.
KwTSIndex KwTextView::HitTest(KwPoint p)
{
    int i = borderInset;
    KwTSIndex result;
    int row = (i + (p.y > 3 ? p.y : 3) - 2) / (lineHeight + 1) + firstVisibleRow;
    if (row >= rows.count)
        row = rows.count - 1;
    if (row < 0)
        row = 0;
    result.row = row;
    // Adds the scroll offset, so the result is measured from the start of the row: p.x = 30 with
    // offset 50 and inset 0 gives 77.
    int x = i + horizontalOffset + (p.x > 3 ? p.x : 3) - 3;
    ColumnAtX(row, x, &result.column, &result.x);
    return result;
}

void KwTextView::ColumnAtX(int row, int x, int* column, int* xOut)
{
    *column = 0;
    *xOut = 0;
    // Whole runs are skipped by their cached widths, and only the run under x is measured in its
    // own font. An x beyond the row ends with the row's full column count and width.
    for (KwTextAttrib* run : RunsOf(RowAt(row))) {
        if ((unsigned)x < (unsigned)(*xOut + run->width)) {
            KwFont* old = GetFont();
            if (run->font)
                SetFont(run->font);
            int within = x - *xOut;
            *column += CountCharsInWidth(run->text, within);
            *xOut += WidthOfCharsInWidth(run->text, within);
            if (old) {
                if (run->font)
                    SetFont(old);
                old->Release();
            }
            return;
        }
        *column += run->text.length;
        *xOut += run->width;
    }
}

// Measures growing prefixes and returns how many bytes fit completely. If single characters are 8
// pixels wide, a width of 20 gives 2, since three need 24. The count can fall inside a double-byte
// character, which HitTestOnCharacter corrects.
int KwTextView::CountCharsInWidth(KwString s, int width)
{
    for (int k = 0; k < s.length; ++k) {
        if (GetTextExtent(Bytes(s, 0, k + 1)).width > width)
            return k;
    }
    return s.length;
}

int KwTextView::WidthOfCharsInWidth(KwString s, int width)
{
    int k = CountCharsInWidth(s, width);
    return k > 0 ? GetTextExtent(Bytes(s, 0, k)).width : 0;
}

// Swaps in place, so callers pass copies. The stored selectionStart must stay where the drag
// began, even when the drag runs backwards.
void KwTextView::OrderPositions(KwTSIndex& a, KwTSIndex& b)
{
    if (a.row > b.row || (a.row == b.row && a.column > b.column)) {
        KwTSIndex t = a;
        a = b;
        b = t;
    }
}

void KwTextView::CopySelection()
{
    if (!IsKeyDown(KEYCODE_CONTROL))
        return;
    // With nothing selected the clipboard keeps what it holds.
    if (selectionStart.row == selectionEnd.row && selectionStart.x == selectionEnd.x &&
        selectionStart.column == selectionEnd.column)
        return;
    KwTSIndex s = selectionStart, e = selectionEnd;
    OrderPositions(s, e);
    CopyToClipboard(GetTextRange(s.row, e.row, s.column, e.column));
}

// A byte cannot be told apart on its own, as trail bytes may look like lead bytes, so the walk
// starts at the beginning of the run. For a lead byte, its trail byte and 'a', column 1 gives 1
// and column 2 gives 0.
int KwTextView::IsTrailByte(int row, int column)
{
    int start = 0;
    for (KwTextAttrib* run : RunsOf(RowAt(row))) {
        int end = start + run->text.length;
        if (end > column) {
            const unsigned char* b = (const unsigned char*)run->text.data;
            int at = 0;
            while (at < column - start) {
                int n = IsDBCSLeadByte(b[at]) && at + 1 < run->text.length ? 2 : 1;
                if (at + n > column - start)
                    return 1;
                at += n;
            }
            return 0;
        }
        start = end;
    }
    return 0;
}

// The reverse of ColumnAtX, using cached widths for the runs before the column. A column past the
// end gives the row's full width, and a missing row gives 0.
int KwTextView::ColumnToX(int row, int column)
{
    KwTextRow* r = RowAt(row);
    if (!r)
        return 0;
    int start = 0;
    int x = 0;
    for (KwTextAttrib* run : RunsOf(r)) {
        int end = start + run->text.length;
        if (end >= column) {
            if (column > start) {
                KwFont* old = GetFont();
                if (run->font)
                    SetFont(run->font);
                x += GetTextExtent(Bytes(run->text, 0, column - start)).width;
                if (old) {
                    if (run->font)
                        SetFont(old);
                    old->Release();
                }
            }
            return x;
        }
        x += run->width;
        start = end;
    }
    return x;
}

KwTSIndex KwTextView::HitTestOnCharacter(KwPoint p)
{
    KwTSIndex at = HitTest(p);
    // A hit inside a double-byte character moves behind it, so a selection never cuts one in half.
    // The x is worked out again to keep it in step with the column.
    if (IsTrailByte(at.row, at.column)) {
        ++at.column;
        at.x = ColumnToX(at.row, at.column);
    }
    return at;
}

// Events --------------------------------------------------------------------

void KwTextView::Set3DLook(int flag)
{
    KwContainer::Set3DLook(flag);
    borderInset = flag ? 0 : 1;
}

void KwTextView::AfterCreate()
{
    KwContainer::AfterCreate();
    UpdateWidestRow();
    lineHeight = GetRowHeight();
    // The line height and this page size must be set before the layout, whose first test for the
    // vertical bar relies on the page size.
    int h = GetSize().height + 2 * borderInset - 4;
    rowsPerPage = (unsigned)((h < 0 ? 0 : h) / (lineHeight + 1));
    LayoutScrollBars();
}

void KwTextView::SetSize(int width, int height, int repaint)
{
    KwComponent::SetSize(width, height, repaint);
    LayoutScrollBars();
}

int KwTextView::OnResize(KwResizeKind, int, int height)
{
    // Starts from the full height again, because the old page size may still be reduced by a
    // horizontal bar that is no longer needed.
    int h = (height & 0xFFFF) + 2 * borderInset - 4;
    rowsPerPage = (unsigned)((h < 0 ? 0 : h) / (lineHeight + 1));
    LayoutScrollBars();
    return 1;
}

// Draws the bytes from `from` up to `to` in a box of width w. A piece with neither width nor bytes
// is skipped, so OnPaint can pass the empty pieces at the ends of a selection.
void KwTextView::DrawPiece(IKwGraphics* g, KwTextAttrib* run, int from, int to, int x, int y, int w,
                           bool selected)
{
    if (w <= 0 && to <= from)
        return;
    KwColor* fg = g->GetForegroundColor();
    if (selected) {
        KwColor* fill = g->GetFillColor();
        *fg = selectionBackground;
        *fill = selectionBackground;
        // The band is one pixel taller than the text, so selected rows join without gaps.
        g->FillRect(x, y, w, lineHeight + 1);
        fill->Release();
        *fg = selectionForeground;
    } else {
        *fg = run->color;
    }
    fg->Release();
    if (to > from)
        g->DrawTextInRect(Bytes(run->text, from, to), KwRect(x, y, w, lineHeight), SINGLE_LINE);
}

int KwTextView::OnPaint(KwRect clip, IKwGraphics* g)
{
    PaintScope paint(g, clip);
    if (!paint.Ready())
        return 1;
    KwFont* savedFont = g->GetFont();
    KwSize size = GetSize();
    int i = borderInset;
    bool vShows = BarShows(verticalBar);
    KwTSIndex s = selectionStart, e = selectionEnd;
    OrderPositions(s, e);
    bool empty = s.row == e.row && s.x == e.x && s.column == e.column;
    // The last usable x measured from the start of the row. At width 200 with inset 0, no offset
    // and the vertical bar showing, it is 177.
    int limit = size.width + 2 * i + horizontalOffset - 5 - (vShows ? BAR : 0);
    for (int r = firstVisibleRow; r < firstVisibleRow + (int)rowsPerPage && r < rows.count; ++r) {
        int y = 3 - i + (r - firstVisibleRow) * (lineHeight + 1);
        int x = 3 - i - horizontalOffset;
        int column = 0;
        for (KwTextAttrib* run : RunsOf(RowAt(r))) {
            // Removes the margin and the scroll offset again, so cx can be compared with the x of
            // a selection end. The first run of a row has cx 0.
            int cx = x + i + horizontalOffset - 3;
            int v = run->width;
            bool lastDrawn = false;
            // The run that crosses the right edge is drawn with the room that is left, and the row
            // stops after it.
            if (cx + run->width > limit) {
                v = limit - cx;
                lastDrawn = true;
            }
            g->SetFont(run->font);
            int len = run->text.length;
            int runEnd = cx + run->width;
            if (len > 0) {
                auto before = [&](const KwTSIndex& p) { return p.row < r || (p.row == r && p.x < cx); };
                // Both borders count as inside, so a position between two runs belongs to both.
                // The extra pieces this yields have no width and no bytes.
                auto inside = [&](const KwTSIndex& p) { return p.row == r && p.x >= cx && p.x <= runEnd; };
                int sc = s.column - column, ec = e.column - column;
                if (empty || (!before(s) && !inside(s)) || before(e)) {
                    DrawPiece(g, run, 0, len, x, y, v, false);
                } else if (inside(s) && inside(e)) {
                    // For "hello" at cx 0 with 8-pixel characters and columns 1 to 3 selected,
                    // this draws "h" at 0, "el" selected at 8 and "lo" at 24.
                    DrawPiece(g, run, 0, sc, x, y, s.x - cx, false);
                    DrawPiece(g, run, sc, ec, x + s.x - cx, y, e.x - s.x, true);
                    DrawPiece(g, run, ec, len, x + e.x - cx, y, run->width - (e.x - cx), false);
                } else if (inside(s)) {
                    DrawPiece(g, run, 0, sc, x, y, s.x - cx, false);
                    DrawPiece(g, run, sc, len, x + s.x - cx, y, run->width - (s.x - cx), true);
                } else if (inside(e)) {
                    DrawPiece(g, run, 0, ec, x, y, e.x - cx, true);
                    DrawPiece(g, run, ec, len, x + e.x - cx, y, run->width - (e.x - cx), false);
                } else {
                    DrawPiece(g, run, 0, len, x, y, v, true);
                }
            }
            x += run->width;
            column += len;
            if (lastDrawn || x >= size.width)
                break;
        }
    }
    // Comes after the rows because text scrolled sideways starts left of the frame and must be
    // covered by it.
    PaintCornerAndFrame(paint, horizontalBar, verticalBar, i, borderColor);
    if (savedFont) {
        g->SetFont(savedFont);
        savedFont->Release();
    }
    paint.Restore();
    if (designMode)
        KwDesignComponent::OnPaint(clip, g);
    return 1;
}

int KwTextView::OnMousePress(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMousePress(p);
    selecting = 1;
    selectionStart = HitTestOnCharacter(p);
    selectionEnd = selectionStart;
    Refresh();
    // With the capture held, the drag keeps getting moves when the pointer leaves the view.
    CaptureMouse();
    return 1;
}

int KwTextView::OnMouseMove(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMouseMove(p);
    if (!selecting)
        return 1;
    if (BarShows(horizontalBar)) {
        int i = borderInset;
        KwSize s = GetSize();
        bool v = BarShows(verticalBar);
        int right = s.width + i - 3 - (v ? BAR : 0);
        int visible = s.width + 2 * i - 8 - (v ? BAR : 0);
        // The furthest the text may scroll: a widest row of 500 with 174 pixels visible gives 326.
        int maxOffset = (int)widestRow - visible;
        int row = (i + (p.y > 3 ? p.y : 3) - 2) / (lineHeight + 1) + firstVisibleRow;
        // Scrolls by the distance the pointer is past the edge, but only if the row under it is
        // long enough. With the edge at 179, a pointer at 199 adds 20, and the clamps below keep
        // the result in range. SetValue posts nothing, so the offset is set here directly.
        if (p.x > right && MeasureRow(row) > right) {
            horizontalOffset += p.x - right;
            if (horizontalOffset > maxOffset)
                horizontalOffset = maxOffset;
            if (horizontalOffset < 0)
                horizontalOffset = 0;
            horizontalBar->SetValue(horizontalOffset);
        } else if (p.x < 3 - i) {
            horizontalOffset += p.x - (3 - i);
            if (horizontalOffset < 0)
                horizontalOffset = 0;
            horizontalBar->SetValue(horizontalOffset);
        }
    }
    // Must come after the scrolling, because the hit test adds the new offset.
    selectionEnd = HitTestOnCharacter(p);
    Refresh();
    return 1;
}

int KwTextView::OnMouseRelease(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMouseRelease(p);
    selecting = 0;
    selectionEnd = HitTestOnCharacter(p);
    Refresh();
    ReleaseMouse(0);
    return 1;
}

// Later moves are then ignored, and the selection can still be copied.
void KwTextView::DragLost() { selecting = 0; }

int KwTextView::OnKeyPress(KwKeyCode key, int)
{
    // CopySelection itself checks that the control key is down.
    if (!designMode && (key == 'C' || key == 'c'))
        CopySelection();
    return 1;
}

int KwTextView::ActionPerformed(KwObject* source, KwActionCode code, int)
{
    if (code != EVENT_SCROLL_CHANGED)
        return 1;
    // The bars post no position, so it is read from the bar that matches the source.
    if (horizontalBar && source == static_cast<KwObject*>(horizontalBar)) {
        horizontalOffset = horizontalBar->GetValue();
        Refresh();
    } else if (verticalBar && source == static_cast<KwObject*>(verticalBar)) {
        firstVisibleRow = verticalBar->GetValue();
        // Following the end is judged again at each scroll by the user: with 100 rows at 20 a
        // page, a first row of 80 turns it on and 79 turns it off.
        followEnd = firstVisibleRow == rows.count - (int)rowsPerPage ? 1 : 0;
        Refresh();
    }
    return 1;
}





} // namespace KwSDK
