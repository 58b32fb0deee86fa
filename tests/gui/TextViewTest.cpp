// The text view: its row model (line ends, tabs, runs, ranges, the row
// limit), rows per page and the scroll bars, following the end while lines
// are appended, mouse selection over double-byte text and copying it.
#include <stdio.h>

#include <gtest/gtest.h>

#include "TextWidgetSupport.h"
#include "gui/KwTextView.h"

using namespace texttest;

namespace {

const unsigned SELECTION = Rgb(8, 36, 107);

std::string Str(const KwString& s) { return std::string(s.data ? s.data : "", s.length); }

int RunCount(KwTextView* view, int row)
{
    KwTextRow* r = view->GetRow(row);
    if (!r)
        return -1;
    int n = r->GetCount();
    r->Release();
    return n;
}

std::string AnsiToUtf8(const std::string& ansi)
{
    int n = MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), nullptr, 0);
    std::wstring w(n, L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi.data(), (int)ansi.size(), &w[0], n);
    int m = WideCharToMultiByte(CP_UTF8, 0, w.data(), n, nullptr, 0, nullptr, nullptr);
    std::string out(m, '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), n, &out[0], m, nullptr, nullptr);
    return out;
}

struct ViewDesk {
    Desk desk;
    KwTextView* view;
    ViewDesk(int w, int h) : desk(w + 40, h + 40)
    {
        KwFont* font = CjkFont();
        if (font) {
            desk.window->SetFont(font);
            font->Release();
        }
        view = new KwTextView;
        desk.Add(view, 20, 20, w, h);
    }
    HWND View() { return WindowOf(view); }
    KwScrollBar* Bar(bool vertical)
    {
        KwScrollBar* bar = vertical ? view->GetVerticalScrollBar() : view->GetHorizontalScrollBar();
        bar->Release(); // the view keeps it
        return bar;
    }
};

} // namespace

// Catches line ends, tabs and lone CRs stored wrongly, appended text not
// continuing an open row, the row limit ignored, and runs of equal style
// not merged.
TEST(TextView, AppendedTextBecomesRowsOfRuns)
{
    static const struct {
        const char* text;
        unsigned maxRows;
        int rows;
        const char* whole;
    } cases[] = {
        {"a\tb", 0xFFFFFFFFu, 1, "a        b"},
        {"x\r\nx\r\nx\r\nx\r\nx\r\n", 0xFFFFFFFFu, 6, "x\r\nx\r\nx\r\nx\r\nx\r\n"},
        {"a\rb", 0xFFFFFFFFu, 1, "ab"},
        {"one\ntwo\nthree\nfour\nfive", 3, 3, "one\r\ntwo\r\nthree"},
        {"abc\r\ndef", 0xFFFFFFFFu, 2, "abc\r\ndef"},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        KwTextView* view = new KwTextView;
        view->AddRef();
        view->SetMaxRows((int)cases[i].maxRows);
        view->AppendText(cases[i].text);
        EXPECT_EQ(view->GetRowCount(), cases[i].rows) << "case " << i;
        EXPECT_EQ(Str(view->GetText()), cases[i].whole) << "case " << i;
        view->Release();
    }
    KwTextView* view = new KwTextView;
    view->AddRef();
    view->AppendText("abc\r\ndef");
    view->AppendText("ghi\r\n");
    EXPECT_EQ(Str(view->GetText()), "abc\r\ndefghi\r\n") << "an open row is continued";
    view->AppendText("black", KwColor(0, 0, 0));
    view->AppendText("red", KwColor(255, 0, 0));
    view->AppendText("black", KwColor(0, 0, 0));
    EXPECT_EQ(RunCount(view, 2), 3) << "a colour change starts a run";
    view->Release();
}

// Catches ranges read or removed across rows with the wrong bytes.
TEST(TextView, RangesAcrossRows)
{
    KwTextView* view = new KwTextView;
    view->AddRef();
    view->AppendText("abc\r\ndef\r\nghi");
    EXPECT_EQ(Str(view->GetTextRange(0, 2, 1, 0)), "bc\r\ndef\r\n");
    EXPECT_EQ(Str(view->GetTextRange(1, 1, 2, 0)), "de");
    view->InsertText("XY\nZ", 1, 1);
    EXPECT_EQ(Str(view->GetText()), "abc\r\ndXY\r\nZef\r\nghi");
    view->RemoveRange(1, 2, 1, 1);
    EXPECT_EQ(Str(view->GetText()), "abc\r\ndef\r\nghi");
    view->RemoveRange(0, 2, 1, 1);
    EXPECT_EQ(Str(view->GetText()), "ahi");
    EXPECT_EQ(view->GetRowCount(), 1);
    view->Release();
}

// Catches a wrong number of rows per page, a view that does not follow the
// end while lines are appended, one that keeps following after the user
// scrolled up, and one that does not follow again once scrolled back down.
TEST(TextView, AppendingFollowsTheEndUntilTheUserScrollsUp)
{
    ViewDesk d(300, 200);
    d.desk.Show();
    int lh = d.view->GetTextHeight();
    ASSERT_GT(lh, 0);
    EXPECT_EQ(d.view->GetRowsPerPage(), (200 - 4) / (lh + 1));
    for (int i = 0; i < 60; ++i) {
        KwString line;
        line.Format("line %d\r\n", i);
        d.view->AppendText(line);
        Pump(2);
    }
    Pump(100);
    int perPage = d.view->GetRowsPerPage();
    EXPECT_EQ(d.view->GetRowCount(), 61);
    EXPECT_EQ(d.view->GetFirstVisibleRow(), 61 - perPage);
    EXPECT_TRUE(d.Bar(true)->IsVisible());
    EXPECT_FALSE(d.Bar(false)->IsVisible());
    SaveShot(d.desk.Window(), "textview-following");
    // The vertical bar's up arrow, at its top.
    ClickAt(d.View(), 300 - 11, 10);
    Pump(150);
    int scrolled = d.view->GetFirstVisibleRow();
    EXPECT_EQ(scrolled, 61 - perPage - 1);
    d.view->AppendText("after scrolling up\r\n");
    Pump(50);
    EXPECT_EQ(d.view->GetFirstVisibleRow(), scrolled) << "no longer follows";
    // Back to the end with the down arrow, at the bar's bottom.
    ClickAt(d.View(), 300 - 11, 200 - 10);
    Pump(700); // two quick clicks would make a double click
    ClickAt(d.View(), 300 - 11, 200 - 10);
    Pump(150);
    EXPECT_EQ(d.view->GetFirstVisibleRow(), d.view->GetRowCount() - perPage);
    d.view->AppendText("following again\r\n");
    Pump(50);
    EXPECT_EQ(d.view->GetFirstVisibleRow(), d.view->GetRowCount() - perPage);
}

// Catches a thumb whose travel was mapped as if it had its proportional
// length: with its length raised to the minimum, the bottom of the travel
// of a 2,003-row view stopped about 65 rows short of the end, and the view
// could never be made to follow the end again by dragging.
TEST(TextView, ThumbDraggedToTheBottomShowsTheLastRowAndFollowsAgain)
{
    ViewDesk d(300, 200);
    std::string log;
    for (int i = 0; i < 2003; ++i) {
        char line[40];
        sprintf(line, i + 1 < 2003 ? "copied file %d\r\n" : "copied file %d", i);
        log += line;
    }
    d.view->AppendText(log.c_str());
    d.desk.Show();
    ASSERT_EQ(d.view->GetRowCount(), 2003);
    int perPage = d.view->GetRowsPerPage();
    KwScrollBar* bar = d.Bar(true);
    KwScrollBarBox* thumb = bar->GetThumb();
    HWND barWindow = WindowOf(bar);
    int top = 18, bottom = bar->GetSize().height - 18 - 6; // the travel of a 6-pixel thumb
    // Held 2 pixels into the thumb, moved down and back to the top of the
    // travel, then to its bottom.
    MoveTo(barWindow, 9, thumb->GetLocation().y + 2);
    PressLeft();
    MoveTo(barWindow, 9, (top + bottom) / 2 + 2);
    Pump(50);
    EXPECT_GT(d.view->GetFirstVisibleRow(), 0);
    MoveTo(barWindow, 9, top + 2);
    Pump(50);
    EXPECT_EQ(d.view->GetFirstVisibleRow(), 0);
    d.view->AppendText("\r\nwhile scrolled up");
    Pump(50);
    EXPECT_EQ(d.view->GetFirstVisibleRow(), 0) << "followed while scrolled up";
    MoveTo(barWindow, 9, bottom + 2);
    Pump(50);
    ReleaseLeft();
    Pump(50);
    EXPECT_EQ(thumb->GetLocation().y, bottom);
    EXPECT_EQ(d.view->GetFirstVisibleRow(), d.view->GetRowCount() - perPage) << "the last row is out of reach";
    d.view->AppendText("\r\nafter dragging to the end");
    Pump(50);
    EXPECT_EQ(d.view->GetFirstVisibleRow(), d.view->GetRowCount() - perPage) << "does not follow again";
    SaveShot(d.desk.Window(), "textview-thumb-at-the-end");
    thumb->Release();
}

// Catches a drag selection that splits a double-byte character, copies the
// wrong bytes or no row separators, copies without Ctrl, or is not drawn.
TEST(TextView, MouseSelectionCopiesWholeCharactersWithRowBreaks)
{
    ViewDesk d(360, 160);
    std::string wide = IsGbk() ? "\xD1\xAA\xD6\xD0" : "XY";
    std::string row0 = "abc" + wide + "def ghi";
    d.view->AppendText((row0 + "\r\nsecond row\r\nthird row here\r\n").c_str());
    d.desk.Show();
    int lh = d.view->GetTextHeight();
    auto yOf = [&](int r) { return 3 + r * (lh + 1) + lh / 2; };
    // From inside row 0 to inside row 2.
    int x0 = 3 + d.view->ColumnToX(0, 1) + 1;
    int x2 = 3 + d.view->ColumnToX(2, 5) + 1;
    MoveTo(d.View(), x0, yOf(0));
    PressLeft();
    MoveTo(d.View(), x2, yOf(1));
    MoveTo(d.View(), x2, yOf(2));
    ReleaseLeft();
    Pump(80);
    KwTSIndex s = d.view->GetSelectionStart(), e = d.view->GetSelectionEnd();
    EXPECT_EQ(s.row, 0);
    EXPECT_EQ(e.row, 2);
    std::string expected = Str(d.view->GetTextRange(s.row, e.row, s.column, e.column));
    EXPECT_NE(expected.find("\r\nsecond row\r\n"), std::string::npos);
    Shot shot(d.View());
    EXPECT_GT(shot.Count(SELECTION, 0, 0, shot.width, shot.height), 50);
    SaveShot(d.desk.Window(), std::string("textview-selection-cp") + (IsGbk() ? "936" : "1252"));
    WriteXClipboard("kept");
    Tap('C');
    EXPECT_EQ(ReadXClipboard(), "kept") << "C alone copies nothing";
    Chord(VK_CONTROL, 'C');
    std::string copied = ReadXClipboard();
    // The X side may turn CR LF into LF; the rows and their bytes must match.
    std::string want = AnsiToUtf8(expected);
    std::string got;
    for (char c : copied)
        if (c != '\r')
            got += c;
    std::string wantNoCr;
    for (char c : want)
        if (c != '\r')
            wantNoCr += c;
    EXPECT_EQ(got, wantNoCr);
    if (!IsGbk())
        return;
    // A drag that ends on the left half of the first double-byte character.
    int left = d.view->ColumnToX(0, 3), right = d.view->ColumnToX(0, 5);
    MoveTo(d.View(), 3 + d.view->ColumnToX(0, 1), yOf(0));
    PressLeft();
    MoveTo(d.View(), 3 + left + (right - left) / 2 - 1, yOf(0));
    ReleaseLeft();
    Pump(80);
    e = d.view->GetSelectionEnd();
    EXPECT_TRUE(e.column == 3 || e.column == 5) << "column " << e.column;
    EXPECT_FALSE(d.view->IsTrailByte(0, e.column));
    EXPECT_EQ(e.x, d.view->ColumnToX(0, e.column));
    // One that ends on its right half.
    MoveTo(d.View(), 3 + d.view->ColumnToX(0, 1), yOf(0));
    PressLeft();
    MoveTo(d.View(), 3 + left + (right - left) / 2 + 2, yOf(0));
    ReleaseLeft();
    Pump(80);
    e = d.view->GetSelectionEnd();
    EXPECT_TRUE(e.column == 3 || e.column == 5) << "column " << e.column;
    Chord(VK_CONTROL, 'C');
    std::string part = Str(d.view->GetTextRange(0, 0, 1, e.column));
    EXPECT_EQ(ReadXClipboard(), AnsiToUtf8(part));
}

// Catches a missing horizontal bar for a wide row, rows per page not
// reduced for it, and a drag past the right edge that does not scroll or
// scrolls beyond the widest row.
TEST(TextView, WideRowsScrollSideways)
{
    ViewDesk d(240, 120);
    std::string wide(160, 'w');
    d.view->AppendText((wide + "\r\nshort\r\n").c_str());
    d.desk.Show();
    int lh = d.view->GetTextHeight();
    EXPECT_TRUE(d.Bar(false)->IsVisible());
    EXPECT_EQ(d.view->GetRowsPerPage(), (120 - 22) / (lh + 1));
    MoveTo(d.View(), 20, 3 + lh / 2);
    PressLeft();
    for (int i = 0; i < 40; ++i)
        MoveTo(d.View(), 240 + (i % 2) * 3, 3 + lh / 2);
    ReleaseLeft();
    Pump(80);
    int offset = d.view->GetHorizontalOffset();
    EXPECT_GT(offset, 0);
    EXPECT_LE(offset, d.view->GetWidestRow() - (240 - 8));
    EXPECT_EQ(d.Bar(false)->GetValue(), offset);
    SaveShot(d.desk.Window(), "textview-scrolled-sideways");
    d.view->Clear();
    Pump(50);
    EXPECT_EQ(d.view->GetRowCount(), 0);
    EXPECT_EQ(d.view->GetWidestRow(), 0);
    EXPECT_FALSE(d.Bar(false)->IsVisible());
}

namespace {

// A font whose metrics cannot be read: GetTextHeight reports -1.
class NoMetricsView : public KwTextView {
public:
    int GetTextHeight() override { return -1; }
};

} // namespace

// Catches a row pitch taken from a failed text-height measurement: rows per
// page and every hit test divide by it.
TEST(TextView, FailedTextHeightStillGivesRows)
{
    Desk desk(260, 160);
    NoMetricsView* view = new NoMetricsView;
    view->AppendText("one\r\ntwo\r\nthree\r\nfour");
    desk.Add(view, 20, 20, 200, 100);
    desk.Show();
    EXPECT_EQ(view->GetRowsPerPage(), (100 - 4) / 2);
    ClickAt(WindowOf(view), 10, 3 + 2 * 2);
    EXPECT_EQ(view->GetSelectionEnd().row, 2);
}
