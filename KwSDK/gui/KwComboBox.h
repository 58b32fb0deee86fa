#ifndef KWSDK_GUI_KWCOMBOBOX_H
#define KWSDK_GUI_KWCOMBOBOX_H

#include "gui/KwArrowButton.h"
#include "gui/KwContainer.h"
#include "gui/KwEdit.h"
#include "gui/KwListBox.h"
#include "gui/KwScrollBar.h"

namespace KwSDK {

class KwComboBox;
class KwComboBoxListBox;

// An arrow of the drop-down list's bars. The list holds the mouse capture
// while it is open, so the arrow neither takes nor gives it back.
class KwComboBoxArrowButton : public virtual KwArrowButton {
public:
    explicit KwComboBoxArrowButton(int direction);
    virtual ~KwComboBoxArrowButton();

    virtual void SetListBox(KwComboBoxListBox* list);
    virtual void ClearListBox();

    virtual int OnMousePress(KwPoint point) override;
    virtual int OnMouseRelease(KwPoint point) override;

protected:
    KwComboBoxListBox* listBox;
};

// A bar of the drop-down list: a track press pages without touching the
// mouse capture.
class KwComboBoxScrollBar : public virtual KwScrollBar {
public:
    explicit KwComboBoxScrollBar(int orientation);
    virtual ~KwComboBoxScrollBar();

    virtual int OnMousePress(KwPoint point) override;
    virtual int OnMouseRelease(KwPoint point) override;
};

// The pop-up list of a combo box. It holds the mouse capture while open, so
// every pointer event arrives here in the list's coordinates; it hit-tests
// its bars' parts itself and forwards each event to the part under the
// pointer. Over the rows, moving highlights and a release reports the
// choice to the combo box as EVENT_LIST_SELECTED.
class KwComboBoxListBox : public virtual KwListBox {
public:
    KwComboBoxListBox();
    virtual ~KwComboBoxListBox();

    // Exactly this row selected and anchored, scrolled into view; -1 none.
    void Highlight(int index);

    virtual void AfterCreate() override;
    virtual int OnDestroy() override;
    virtual int OnMousePress(KwPoint point) override;
    virtual int OnMouseRelease(KwPoint point) override;
    virtual int OnMouseMove(KwPoint point) override;
    // The keyboard moves, reporting nothing.
    virtual void SelectPrevious() override;
    virtual void SelectNext() override;

protected:
    void DragLost() override;
    int PartAt(int x, int y);
    void Forward(int code, int kind, int x, int y);
    bool InRegion(int code, int x, int y);
    KwComponent* Target(int code, int* dx, int* dy);

    KwComboBoxArrowButton* hIncreaseArrow;
    KwComboBoxArrowButton* hDecreaseArrow;
    KwComboBoxArrowButton* vIncreaseArrow;
    KwComboBoxArrowButton* vDecreaseArrow;
    int hGrab;
    int vGrab;
    int partCode;
    int arrowInside;
    KwComboBoxScrollBar* hBar;
    KwComboBoxScrollBar* vBar;
};

// The combo box's text part.
class KwComboBoxEdit : public virtual KwEdit {
public:
    KwComboBoxEdit();
    virtual ~KwComboBoxEdit();

    virtual void SetListBox(KwComboBoxListBox* list);
    virtual void ClearListBox();
    virtual void SetArrowButton(KwArrowButton* arrow);
    virtual void ClearArrowButton();
    virtual void SetComboBox(KwComboBox* box);
    virtual void ClearComboBox();

    int ReturnClosedList() { return returnClosedList; }
    void ClearReturnClosedList() { returnClosedList = 0; }

    virtual int OnPaint(KwRect clip, IKwGraphics* graphics) override;
    virtual int OnMousePress(KwPoint point) override;
    virtual int OnMouseRelease(KwPoint point) override;
    virtual int OnMouseMove(KwPoint point) override;
    virtual int OnFocusGained() override;
    virtual int OnFocusLost() override;

protected:
    virtual void OnOtherKey(KwKeyCode key) override;
    virtual int TextLeft() override;
    virtual int CaretTop() override;
    virtual void ShowChange() override;
    void CloseList();

    int returnClosedList;
    KwComboBoxListBox* listBox;
    KwArrowButton* arrowButton;
    KwComboBox* comboBox;
};

// A drop-down choice box: an edit showing the choice, an arrow button and a
// pop-up list. A choice whose index differs from the last one reported is
// posted to the parent as EVENT_COMBO_CHANGED; Escape, Tab and Return
// released in the box are posted as their own actions.
class KwComboBox : public virtual KwContainer {
public:
    KwComboBox();
    virtual ~KwComboBox();

    virtual void SetArrowButton(KwArrowButton* arrow);
    virtual KwArrowButton* GetArrowButton();
    virtual void SetEdit(KwComboBoxEdit* edit);
    virtual KwComboBoxEdit* GetEdit();
    virtual void SetListBox(KwComboBoxListBox* list);
    virtual KwComboBoxListBox* GetListBox();
    virtual void AddItem(KwString text);
    virtual void SetEditable(int editable);
    // Shows the item's text; reports nothing.
    virtual void Select(int index);
    virtual void SetVisibleRows(int rows);
    virtual void SetText(KwString text);
    virtual KwString GetText();
    virtual int GetSelectedIndex();
    virtual void RemoveItem(int index);
    virtual void RemoveAllItems();
    virtual void PlacePopup();
    virtual void DoLayout();

    // Shows the list with the current choice highlighted; capture says
    // whether it takes the mouse capture at once.
    void OpenList(int capture);
    // Hides the list and puts back the choice it opened with.
    void CancelList();

    virtual void Set3DLook(int look3D) override;
    virtual void AfterCreate() override;
    virtual int OnPaint(KwRect clip, IKwGraphics* graphics) override;
    virtual int OnFocusGained() override;
    virtual int OnResize(KwResizeKind kind, int width, int height) override;
    virtual int OnDestroy() override;
    virtual int MousePressed(KwObject* source, KwPoint point) override;
    virtual int MouseReleased(KwObject* source, KwPoint point) override;
    virtual int KeyReleased(KwObject* source, KwKeyCode key, int flags) override;
    virtual int ActionPerformed(KwObject* source, KwActionCode code, int value) override;

protected:
    bool OutsideList(KwPoint point);

    KwArrowButton* arrowButton;
    KwComboBoxEdit* edit;
    KwComboBoxListBox* listBox;
    int capturePending;
    int readOnly;
    int flatBorder;
    int lastIndex;
    int visibleRows;
    int indexAtOpen; // the choice to put back when the list closes without one
};

} // namespace KwSDK

#endif
