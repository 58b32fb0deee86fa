#ifndef KWSDK_GUI_KWTEXTVIEW_H
#define KWSDK_GUI_KWTEXTVIEW_H

#include "gui/KwScrollPane.h"

namespace KwSDK {

// One styled run of a row: bytes, colour, font (one reference held) and the
// width last measured in that font.
class KwTextAttrib : public virtual KwObject {
public:
    KwTextAttrib();
    virtual ~KwTextAttrib();

    KwColor color;
    KwString text;
    KwFont* font;
    int width;

private:
    KwTextAttrib(const KwTextAttrib&) = delete;
    KwTextAttrib& operator=(const KwTextAttrib&) = delete;
};

// A position in a text view: row, pixel x from the row's start (unscrolled)
// and byte column.
class KwTSIndex : public virtual KwObject {
public:
    KwTSIndex();
    KwTSIndex(const KwTSIndex& other);
    KwTSIndex& operator=(const KwTSIndex& other);
    virtual ~KwTSIndex();
    virtual void Reset();

    int row;
    int x;
    int column;
};

typedef TKwList<KwTextAttrib*> KwTextRow;

// A read-only multi-row view of styled text. Line ends start new rows; rows
// never wrap, so the view scrolls both ways. While lines are appended it
// keeps the last rows in view, until the user scrolls up. The user selects
// with the mouse and copies with Ctrl+C.
class KwTextView : public virtual KwScrollPane {
public:
    KwTextView();
    virtual ~KwTextView();

    virtual int GetMaxRows();
    // -1 (compared unsigned) means no limit.
    virtual void SetMaxRows(int rows);
    // Every AppendText and InsertText form turns each tab into eight spaces.
    virtual void AppendText(KwString text, KwColor color, KwFont* font);
    virtual void AppendText(KwString text, KwFont* font);
    virtual void AppendText(KwString text, KwColor color);
    virtual void AppendText(KwString text);
    virtual void InsertText(KwString text, int row, int column, KwColor color, KwFont* font);
    virtual void InsertText(KwString text, int row, int column);
    virtual void ReplaceRange(KwString text, int row1, int row2, int column1, int column2);
    virtual void SetRangeStyle(int row1, int row2, int column1, int column2, KwColor color, KwFont* font);
    virtual void DeleteRange(int row1, int row2, int column1, int column2);
    virtual void Clear();
    virtual KwString GetTextRange(int row1, int row2, int column1, int column2);
    virtual void SetHorizontalScrollBar(KwScrollBar* bar);
    virtual KwScrollBar* GetHorizontalScrollBar();
    virtual void SetVerticalScrollBar(KwScrollBar* bar);
    virtual KwScrollBar* GetVerticalScrollBar();
    virtual void SetSelectionBackground(KwColor colour);
    virtual void SetSelectionForeground(KwColor colour);
    // Rows joined with "\r\n", none after the last.
    virtual KwString GetText();
    virtual void SetBorderColor(KwColor colour);
    virtual void AppendStyledText(const char* text, int length, KwColor color, KwFont* font);
    // With a reference added; reading the row just past the end creates it.
    virtual KwTextRow* GetRow(int row);
    virtual void UpdateWidestRow();
    virtual void LayoutScrollBars();
    virtual void UpdateScrollRanges();
    virtual void InsertStyledText(const char* text, int length, int row, int column, KwColor color,
                                  KwFont* font);
    virtual int MeasureRow(int row);
    virtual void RemoveRange(int row1, int row2, int column1, int column2);
    virtual KwString GetRowText(KwTextRow* row);
    virtual KwString GetRowSubText(KwTextRow* row, int column1, int column2);
    virtual KwString GetRowTail(KwTextRow* row, int column);
    virtual KwString GetRowHead(KwTextRow* row, int column);
    virtual void Refresh();
    virtual void ResetSelection();
    virtual KwTSIndex HitTest(KwPoint point);
    virtual void ColumnAtX(int row, int x, int* column, int* xOut);
    virtual int CountCharsInWidth(KwString s, int width);
    virtual int WidthOfCharsInWidth(KwString s, int width);
    virtual void OrderPositions(KwTSIndex& a, KwTSIndex& b);
    virtual void CopySelection();
    virtual int IsTrailByte(int row, int column);
    virtual int ColumnToX(int row, int column);

    // The positions of the mouse selection and the scroll state, for callers
    // that show or test them.
    int GetRowCount() { return rows.count; }
    int GetFirstVisibleRow() { return firstVisibleRow; }
    int GetRowsPerPage() { return (int)rowsPerPage; }
    int GetWidestRow() { return (int)widestRow; }
    int GetHorizontalOffset() { return horizontalOffset; }
    KwTSIndex GetSelectionStart() { return selectionStart; }
    KwTSIndex GetSelectionEnd() { return selectionEnd; }

    virtual void Set3DLook(int look3D) override;
    virtual void AfterCreate() override;
    using KwComponent::SetSize;
    virtual void SetSize(int width, int height, int repaint) override;
    virtual int OnResize(KwResizeKind kind, int width, int height) override;
    virtual int OnPaint(KwRect clip, IKwGraphics* graphics) override;
    virtual int OnMousePress(KwPoint point) override;
    virtual int OnMouseRelease(KwPoint point) override;
    virtual int OnMouseMove(KwPoint point) override;
    virtual int OnKeyPress(KwKeyCode key, int flags) override;
    virtual int ActionPerformed(KwObject* source, KwActionCode code, int value) override;

protected:
    void DragLost() override;
    // The row without a reference added; null past the end.
    KwTextRow* RowAt(int row);
    KwTextRow* NewRow(KwColor color, KwFont* font, const char* bytes, int n);
    KwTextAttrib* NewRun(KwColor color, KwFont* font, const char* bytes, int n);
    void FreeRow(KwTextRow* row);
    int MeasureRun(KwTextAttrib* run);
    KwTSIndex HitTestOnCharacter(KwPoint point);
    void DrawPiece(IKwGraphics* g, KwTextAttrib* run, int from, int to, int x, int y, int w, bool selected);
    void PlaceBar(KwScrollBar* bar, int x, int y, int width, int height);
    void SetRange(KwScrollBar* bar, int maximum, int visible, int unit);

    int appendRow;
    int firstVisibleRow;
    unsigned rowsPerPage;
    unsigned maxRows;
    TKwVector<void*> rows;
    unsigned widestRow;
    int lineHeight;
    int horizontalOffset;
    int followEnd;
    int cornerPainted;
    KwTSIndex selectionStart;
    KwTSIndex selectionEnd;
    int selecting;
    KwColor selectionForeground;
    KwColor selectionBackground;
    int borderInset;
    KwScrollBar* horizontalBar;
    KwScrollBar* verticalBar;
    KwColor borderColor;
};

} // namespace KwSDK

#endif
