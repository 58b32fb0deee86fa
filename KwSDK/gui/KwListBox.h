#ifndef KWSDK_GUI_KWLISTBOX_H
#define KWSDK_GUI_KWLISTBOX_H

#include "gui/KwScrollPane.h"

namespace KwSDK {

class KwListBoxItem : public virtual KwObject {
public:
    KwListBoxItem();
    virtual ~KwListBoxItem();

    int selected;
    int marked; // flipped by ToggleItemMark, drawn by nothing
    KwString text;
};

// A self-drawn column of one-line items with single or multiple selection,
// keyboard moves and scroll bars shown only when the items do not fit. A
// finished selection is posted to the parent as EVENT_LIST_SELECTED and a
// double click as EVENT_LIST_DOUBLE_CLICKED; the receiver asks the list.
class KwListBox : public virtual KwScrollPane {
public:
    KwListBox();
    virtual ~KwListBox();

    // Positions 0 to the count; any other inserts nothing.
    virtual void InsertItem(KwString text, int index);
    virtual void AddItem(KwString text);
    virtual void RemoveItem(KwString text);
    virtual void RemoveItemAt(int index);
    virtual void RemoveAllItems();
    // The item is replaced, so its selection is lost.
    virtual void SetItemText(KwString text, int index);
    // Posts nothing.
    virtual void Select(int index);
    virtual void SetMultipleSelection(int multiple);
    virtual int IsMultipleSelection();
    virtual int IsSelected(int index);
    virtual KwString GetItemText(int index);
    virtual int GetItemCount();
    virtual TKwList<KwString> GetItems();
    virtual TKwList<int> GetSelectedIndices();
    // The lowest selected index, -1 when none.
    virtual int GetSelectedIndex();
    virtual KwString GetSelectedText();
    virtual TKwList<KwString> GetSelectedTexts();
    virtual void ToggleItemMark(int index);
    virtual void Deselect(int index);
    virtual void SetSelectionBackground(KwColor colour);
    virtual void SetSelectionForeground(KwColor colour);
    virtual void SetHorizontalScrollBar(KwScrollBar* bar);
    virtual KwScrollBar* GetHorizontalScrollBar();
    virtual void SetVerticalScrollBar(KwScrollBar* bar);
    virtual KwScrollBar* GetVerticalScrollBar();
    virtual void Init();
    virtual void LayoutScrollBars();
    virtual int MaxTextWidth();
    virtual void ConfigureScrollBars();
    virtual void Refresh();
    virtual void SelectPrevious();
    virtual void SelectNext();
    virtual void PageUp();
    virtual void PageDown();
    virtual void ScrollLeft();
    virtual void ScrollRight();
    virtual void OnPartMouseEvent(KwComponent* source) override;
    virtual void SelectRange(int from, int to);

    int GetAnchorIndex() { return anchorIndex; }
    int GetTopIndex() { return topIndex; }
    int GetVisibleRows() { return visibleRows; }

    virtual void Set3DLook(int look3D) override;
    virtual void AfterCreate() override;
    virtual int OnPaint(KwRect clip, IKwGraphics* graphics) override;
    virtual int OnMousePress(KwPoint point) override;
    virtual int OnMouseRelease(KwPoint point) override;
    virtual int OnMouseDoubleClick(KwPoint point) override;
    virtual int OnMouseMove(KwPoint point) override;
    virtual int OnFocusGained() override;
    virtual int OnFocusLost() override;
    virtual int OnKeyPress(KwKeyCode key, int flags) override;
    virtual int OnResize(KwResizeKind kind, int width, int height) override;
    virtual int OnDestroy() override;
    virtual int ActionPerformed(KwObject* source, KwActionCode code, int value) override;

protected:
    void DragLost() override;
    // One row up (-1) or down (1) from the anchor: that row selected in
    // place of the anchor's, the rows and a shown vertical bar scrolled by
    // one when it leaves the rows shown; false at either end.
    bool StepAnchor(int step);
    // The page move's target selected in place of the anchor's, a shown
    // vertical bar set to the top row, and the move reported.
    void PageTo(int target);
    // A drag with the button held moves the one selection to row i.
    void DragSelectionTo(int i);

    KwListBoxItem* ItemAt(int index);
    KwListBoxItem* NewItem(KwString text);
    int Valid(int index) { return index >= 0 && index < items.count; }
    int ItemUnder(int y);
    // Inside the rows, clear of the bars.
    bool InItemArea(KwPoint point);
    int RowWidth();
    void ListenToParts(int listen);
    void TakeParts(KwScrollBar* bar, KwArrowButton** increase, KwArrowButton** decrease,
                   KwScrollBarBox** thumb);
    void DropParts(KwArrowButton** increase, KwArrowButton** decrease, KwScrollBarBox** thumb);
    // Puts bar in *slot, moving this box's part listeners from the old bar's parts to the new one's.
    void ReplaceScrollBar(KwScrollBar** slot, KwScrollBar* bar, KwArrowButton** increase,
                          KwArrowButton** decrease, KwScrollBarBox** thumb);

    int multipleSelection;
    TKwVector<void*> items;
    int anchorIndex;
    int rowHeight;
    int topIndex;
    int visibleRows;
    KwColor selectionBackground;
    KwColor selectionForeground;
    int widestText;
    int horizontalOffset;
    int mouseDown;
    int cornerInvalidated;
    KwScrollBar* horizontalBar;
    KwScrollBar* verticalBar;
    KwArrowButton* hIncreaseButton;
    KwArrowButton* hDecreaseButton;
    KwArrowButton* vIncreaseButton;
    KwArrowButton* vDecreaseButton;
    KwScrollBarBox* hThumb;
    KwScrollBarBox* vThumb;
    int flatBorder;
};

} // namespace KwSDK

#endif
