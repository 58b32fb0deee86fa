/*
 * Joins an edit, an arrow button and a pop-up list into a combo box. An arrow press, a press in a
 * read-only edit or the Down key on a closed list leads to OpenList, which places the pop-up and
 * notes the current choice. EVENT_LIST_SELECTED brings a choice back to ActionPerformed, which
 * copies its text to the edit and reports a change to the parent; leaving without a choice goes
 * through CancelList. The edit keeps the focus and steers the list by keys, and the box listens to
 * the list and arrow from AfterCreate until OnDestroy.
 */
#include "gui/KwComboBox.h"

#include <new>

#include "gui/PaintScope.h"

namespace KwSDK {

// The edit part ----------------------------------------------------------------

KwComboBoxEdit::KwComboBoxEdit()
    : returnClosedList(0), listBox(nullptr), arrowButton(nullptr), comboBox(nullptr)
{
}

KwComboBoxEdit::~KwComboBoxEdit()
{
    ClearListBox();
    ClearArrowButton();
    ClearComboBox();
}

void KwComboBoxEdit::SetListBox(KwComboBoxListBox* list)
{
    // The new part is counted before the old one is released, so setting the same part twice does
    // not destroy it. The argument must not be null. The two setters below follow the same order.
    list->AddRef();
    ClearListBox();
    listBox = list;
}

void KwComboBoxEdit::ClearListBox()
{
    if (listBox)
        listBox->Release();
    listBox = nullptr;
}

void KwComboBoxEdit::SetArrowButton(KwArrowButton* arrow)
{
    arrow->AddRef();
    ClearArrowButton();
    arrowButton = arrow;
}

void KwComboBoxEdit::ClearArrowButton()
{
    if (arrowButton)
        arrowButton->Release();
    arrowButton = nullptr;
}

void KwComboBoxEdit::SetComboBox(KwComboBox* box)
{
    box->AddRef();
    ClearComboBox();
    comboBox = box;
}

void KwComboBoxEdit::ClearComboBox()
{
    if (comboBox)
        comboBox->Release();
    comboBox = nullptr;
}

int KwComboBoxEdit::TextLeft() { return 2; }
int KwComboBoxEdit::CaretTop() { return 1; }
void KwComboBoxEdit::ShowChange() { Invalidate(); }

// Goes through the box, since only the box knows the highlight to restore. An edit without a box
// does nothing.
void KwComboBoxEdit::CloseList()
{
    if (comboBox)
        comboBox->CancelList();
}

int KwComboBoxEdit::OnPaint(KwRect clip, IKwGraphics* g)
{
    if (!g)
        return 1;
    PaintScope paint(g, clip);
    if (designMode) {
        KwDesignComponent::OnPaint(clip, g);
        return 1;
    }
    int lo, hi;
    // lo and hi count from the first visible character, as i does below, and hi is exclusive: lo =
    // 1 and hi = 3 mark the characters at 1 and 2.
    VisibleSelection(&lo, &hi);
    int y0 = look3D ? 0 : 2;
    KwColor* fg = paint.fore;
    int x = 2;
    int right = GetSize().width;
    int i = 0;
    // Without a foreground colour the loop does not start. It ends at the first character that
    // begins beyond the right edge.
    for (KwEditCharNode* n = fg ? firstVisible : nullptr; n && x <= right; n = n->next, ++i) {
        if (lo != hi && lo <= i && i < hi && focused) {
            // Width of the characters before this one. With widths 7, 6 and 8 and i = 2, x1 is 13
            // and x2 is 21, so the bar starts at 15, exactly where x has arrived.
            int x1 = VisibleWidth(0, i);
            int x2 = x1 + CharWidth(n);
            *fg = selectionBackground;
            g->FillRect(x1 + 2, 1, x2 - x1, textHeight);
            *fg = selectionForeground;
        } else {
            // Needed for each unselected character, because a selected one before it leaves the
            // selection colour in the pen.
            fg->SetARGB(paint.savedFore);
        }
        g->DrawString(KwString(passwordMode ? maskChar : n->bytes), x, y0);
        x += CharWidth(n);
    }
    return 1;
}

int KwComboBoxEdit::OnMousePress(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMousePress(p);
    if (readOnly) {
        // The list takes the capture at this press's release.
        if (comboBox)
            comboBox->OpenList(0);
        return 1;
    }
    // The press's x as it is, not measured from the text's left edge.
    InCaretFrame([&] { CaretToHit(p.x); });
    Invalidate();
    RequestFocus();
    // The capture keeps the moves coming when the pointer leaves the edit, and OnMouseMove extends
    // the selection only while it is held.
    CaptureMouse();
    return 1;
}

int KwComboBoxEdit::OnMouseRelease(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMouseRelease(p);
    if (readOnly) {
        // With the capture the list also receives presses made elsewhere, which is how the box
        // learns that it should close.
        if (listBox && listBox->IsVisible())
            listBox->CaptureMouse();
        return 1;
    }
    ReleaseMouse(0);
    Invalidate();
    return 1;
}

int KwComboBoxEdit::OnMouseMove(KwPoint p)
{
    if (designMode)
        return KwDesignComponent::OnMouseMove(p);
    if (HasMouseCapture())
        DragTo(p, p.x);
    return 1;
}

int KwComboBoxEdit::OnFocusGained()
{
    if (designMode)
        return KwDesignComponent::OnFocusGained();
    focused = 1;
    // A read-only edit shows no caret, but its text is still selected as a whole.
    if (!readOnly) {
        IKwCaret* caret = GetCaret();
        if (caret) {
            caret->SetHeight(textHeight);
            caret->Create();
            caret->SetPosition(3, 1);
            caret->Show();
            caret->Release();
        }
        Invalidate();
    }
    SelectAll();
    return 1;
}

int KwComboBoxEdit::OnFocusLost()
{
    KwEdit::OnFocusLost();
    // Losing the focus cancels an open list and does not take its highlighted row as the choice.
    if (listBox && listBox->IsVisible())
        CloseList();
    return 1;
}

// The list's keys; the edit's own keys are those of every edit.
void KwComboBoxEdit::OnOtherKey(KwKeyCode key)
{
    switch (key) {
    case KEYCODE_TAB:
        if (IsShift())
            CloseList();
        break;
    case KEYCODE_RETURN:
        if (listBox) {
            // Read before Hide below changes it.
            bool wasOpen = listBox->IsVisible() != 0;
            listBox->ReleaseMouse(1);
            // Tells the box's KeyReleased that this Return was spent on closing the list.
            if (wasOpen)
                returnClosedList = 1;
            listBox->Hide();
            // Also when it was hidden, so that the current choice is reported.
            listBox->PostActionToParent(EVENT_LIST_SELECTED, 0);
        }
        break;
    // Up moves the choice even while the list is closed, whereas Down opens a closed list first.
    case KEYCODE_UP:
        if (listBox)
            listBox->SelectPrevious();
        break;
    case KEYCODE_DOWN:
        if (listBox && listBox->IsVisible())
            listBox->SelectNext();
        else if (comboBox)
            comboBox->OpenList(1);
        break;
    default:
        break;
    }
}

// The combo box ----------------------------------------------------------------

KwComboBox::KwComboBox()
    : arrowButton(nullptr), edit(nullptr), listBox(nullptr), capturePending(0), readOnly(0),
      flatBorder(0), lastIndex(-1), visibleRows(5), indexAtOpen(-1)
{
    AppendTypeName("KwButton");
    // The edit is built last because it takes references to the list and the arrow. Each part can
    // be missing if its allocation fails, so its setup is guarded.
    listBox = new (std::nothrow) KwComboBoxListBox();
    if (listBox) {
        listBox->AddRef();
        listBox->SetStyle(STYLE_POPUP);
        listBox->Hide();
        listBox->Set3DLook(0);
        // None of the parts is focusable by itself; the box takes the focus and OnFocusGained
        // hands it to the edit.
        listBox->SetFocusable(0);
        listBox->SetSize(20, 20, 1);
        Add(listBox);
    }
    arrowButton = new (std::nothrow) KwArrowButton(ARROW_DOWN);
    if (arrowButton) {
        arrowButton->AddRef();
        arrowButton->SetSize(20, 20, 1);
        arrowButton->SetFocusable(0);
        Add(arrowButton);
    }
    edit = new (std::nothrow) KwComboBoxEdit();
    if (edit) {
        edit->AddRef();
        edit->Set3DLook(0);
        if (listBox)
            edit->SetListBox(listBox);
        if (arrowButton)
            edit->SetArrowButton(arrowButton);
        edit->SetSize(20, 20, 1);
        edit->SetFocusable(0);
        Add(edit);
    }
}

KwComboBox::~KwComboBox()
{
    // Someone else may still hold the edit, so it is made to let go of the list and arrow before
    // the box releases its own reference.
    if (edit) {
        edit->ClearListBox();
        edit->ClearArrowButton();
        edit->Release();
    }
    if (arrowButton)
        arrowButton->Release();
    if (listBox)
        listBox->Release();
}

void KwComboBox::SetArrowButton(KwArrowButton* arrow)
{
    IKwComponentListener* me = static_cast<IKwComponentListener*>(this);
    if (arrowButton) {
        if (attached)
            arrowButton->RemoveComponentListener(me);
        Remove(arrowButton);
        arrowButton->Release();
    }
    arrowButton = arrow;
    arrow->AddRef();
    arrow->SetFocusable(0);
    // Before the box is attached this is left to AfterCreate, which registers with whichever arrow
    // is in place by then.
    if (attached)
        arrow->AddComponentListener(me);
    Add(arrow);
}

// The caller receives a reference of its own and must release it; GetEdit and GetListBox work the
// same way.
KwArrowButton* KwComboBox::GetArrowButton()
{
    arrowButton->AddRef();
    return arrowButton;
}

void KwComboBox::SetEdit(KwComboBoxEdit* part)
{
    if (edit) {
        // The old edit must not keep a reference to a box it no longer belongs to.
        if (attached)
            edit->ClearComboBox();
        Remove(edit);
        edit->Release();
    }
    edit = part;
    part->AddRef();
    part->Set3DLook(0);
    part->SetFocusable(0);
    if (listBox)
        part->SetListBox(listBox);
    if (attached)
        part->SetComboBox(this);
    Add(part);
}

KwComboBoxEdit* KwComboBox::GetEdit()
{
    edit->AddRef();
    return edit;
}

void KwComboBox::SetListBox(KwComboBoxListBox* list)
{
    IKwComponentListener* me = static_cast<IKwComponentListener*>(this);
    if (listBox) {
        Remove(listBox);
        if (attached)
            listBox->RemoveComponentListener(me);
        listBox->Release();
    }
    listBox = list;
    list->AddRef();
    // Prepared like the constructor's list: a pop-up that stays hidden until OpenList shows it.
    list->SetStyle(STYLE_POPUP);
    list->Hide();
    list->Set3DLook(0);
    if (attached)
        list->AddComponentListener(me);
    list->SetFocusable(0);
    Add(list);
}

KwComboBoxListBox* KwComboBox::GetListBox()
{
    listBox->AddRef();
    return listBox;
}

void KwComboBox::AddItem(KwString text) { listBox->AddItem(text); }

void KwComboBox::SetEditable(int editable)
{
    readOnly = editable ? 0 : 1;
    edit->SetEditable(editable);
}

// Leaves lastIndex alone, which holds the index last reported by ActionPerformed and not the one
// set here.
void KwComboBox::Select(int index)
{
    listBox->Select(index);
    edit->SetText(listBox->GetItemText(index));
}

void KwComboBox::SetVisibleRows(int rows)
{
    visibleRows = rows;
    PlacePopup();
}

void KwComboBox::SetText(KwString text) { edit->SetText(text); }
KwString KwComboBox::GetText() { return edit->GetText(); }
int KwComboBox::GetSelectedIndex() { return listBox->GetSelectedIndex(); }
void KwComboBox::RemoveItem(int index) { listBox->RemoveItemAt(index); }
void KwComboBox::RemoveAllItems() { listBox->RemoveAllItems(); }

void KwComboBox::PlacePopup()
{
    if (!attached || !listBox)
        return;
    // Each row takes its height plus one pixel, and 3 are added for the whole: five rows of 14
    // give 78.
    int h = (listBox->GetRowHeight() + 1) * visibleRows + 3;
    KwPoint at = GetScreenLocation();
    KwSize screen = GetScreenSize();
    KwSize s = GetSize();
    // The list opens below the box, overlapping its last pixel row, unless it would pass the
    // bottom of the screen. With the box at y = 700 and 22 high, a list of 78 would end at 799; on
    // a screen of 768 it therefore goes above, to y = 622.
    if (at.y + s.height - 1 + h > screen.height)
        listBox->SetLocation(at.x, at.y - h, 1);
    else
        listBox->SetLocation(at.x, at.y + s.height - 1, 1);
    listBox->SetSize(s.width - 1, h, 1);
}

void KwComboBox::DoLayout()
{
    KwSize size = GetSize();
    int b = flatBorder;
    // Side of the square arrow button, and also the height of the edit. For a box of 120 by 24
    // with b = 0, s is 20, the arrow stands at x = 98 and the edit covers x = 2 to 98. With b = 1
    // both parts grow by one pixel on the outer sides: s is 22, and they meet at x = 97.
    int s = size.height + 2 * b - 4;
    if (arrowButton) {
        arrowButton->SetLocation(size.width - 2 - s + b, 2 - b, 1);
        arrowButton->SetSize(s, s, 1);
        // A height of 24 gives 1. A box of 16 gives -1, which the arrow ignores, keeping its
        // earlier inset.
        arrowButton->SetArrowInset((size.height - 20) / 4);
    }
    if (edit) {
        edit->SetLocation(2 - b, 2 - b, 1);
        edit->SetSize(size.width + 2 * b - 4 - s, s, 1);
    }
    PlacePopup();
}

void KwComboBox::OpenList(int capture)
{
    // The edit needs the focus while the list is open, because its key handler moves the choice
    // and closes the list.
    edit->RequestFocus();
    edit->SelectAll();
    PlacePopup();
    // Opening shows the current choice, so that Return or a closing without
    // a choice reports what the edit shows.
    indexAtOpen = listBox->GetSelectedIndex();
    listBox->Highlight(indexAtOpen);
    listBox->Show(0);
    // Callers that are still inside a mouse press pass 0, and the list gets the capture at the
    // release.
    if (capture)
        listBox->CaptureMouse();
}

void KwComboBox::CancelList()
{
    // An arrow still held must not hand the capture to the closed list.
    capturePending = 0;
    listBox->ReleaseMouse(1);
    // Stops here for a closed list, since indexAtOpen may be older than the present choice and
    // would move the highlight back.
    if (!listBox->IsVisible())
        return;
    listBox->Hide();
    listBox->Highlight(indexAtOpen);
}

// The point is relative to the list and may be negative while the list has the capture. The far
// edges still count as inside: for a width of 100, x = 100 is inside and 101 is not.
bool KwComboBox::OutsideList(KwPoint p)
{
    KwSize s = listBox->GetSize();
    return p.x < 0 || p.y < 0 || p.x > s.width || p.y > s.height;
}

void KwComboBox::Set3DLook(int flag)
{
    KwContainer::Set3DLook(flag);
    flatBorder = 1;
}

void KwComboBox::AfterCreate()
{
    KwContainer::AfterCreate();
    DoLayout();
    IKwComponentListener* me = static_cast<IKwComponentListener*>(this);
    listBox->AddComponentListener(me);
    arrowButton->AddComponentListener(me);
    edit->SetComboBox(this);
}

int KwComboBox::OnDestroy()
{
    IKwComponentListener* me = static_cast<IKwComponentListener*>(this);
    if (listBox)
        listBox->RemoveComponentListener(me);
    if (arrowButton)
        arrowButton->RemoveComponentListener(me);
    // Box and edit hold references to each other while attached. Without this step neither count
    // could reach zero.
    if (edit)
        edit->ClearComboBox();
    // The list is a pop-up: its window belongs to the top-level window, not
    // to the box, and would outlive the list object released with the box.
    if (listBox)
        listBox->Destroy();
    return KwContainer::OnDestroy();
}

int KwComboBox::OnPaint(KwRect clip, IKwGraphics* g)
{
    if (!g)
        return 1;
    // The parts cover the box: its background is not cleared.
    g->AddRef();
    g->SetTransparent(1);
    DrawFieldFrame(g, GetSize(), look3D);
    if (designMode)
        KwDesignComponent::OnPaint(clip, g);
    g->Release();
    return 1;
}

int KwComboBox::OnFocusGained()
{
    if (designMode)
        KwDesignComponent::OnFocusGained();
    edit->RequestFocus();
    return 1;
}

int KwComboBox::OnResize(KwResizeKind, int, int)
{
    DoLayout();
    return 1;
}

int KwComboBox::MousePressed(KwObject* source, KwPoint p)
{
    // The base class handles only the box's own events; those of the parts are looked at below.
    if (IsSelf(source) && !KwContainer::MousePressed(source, p))
        return 0;
    if (listBox && source == static_cast<KwObject*>(listBox) && OutsideList(p))
        CancelList();
    return 1;
}

int KwComboBox::MouseReleased(KwObject* source, KwPoint p)
{
    if (IsSelf(source))
        KwContainer::MouseReleased(source, p);
    // The arrow's press opened the list, but the capture is passed on only now that the press is
    // over. CancelList clears the flag if the list was closed in the meantime.
    if (arrowButton && source == static_cast<KwObject*>(arrowButton) && capturePending) {
        listBox->CaptureMouse();
        capturePending = 0;
    }
    if (listBox && source == static_cast<KwObject*>(listBox) && OutsideList(p))
        CancelList();
    return 1;
}

int KwComboBox::KeyReleased(KwObject* source, KwKeyCode key, int flags)
{
    if (key == KEYCODE_ESCAPE) {
        CancelList();
        PostActionToParent(EVENT_COMBO_ESCAPE, 0);
    } else if (key == KEYCODE_TAB) {
        CancelList();
        PostActionToParent(EVENT_COMBO_TAB, 0);
    } else if (key == KEYCODE_RETURN) {
        // A Return that closed the list is swallowed here and its mark cleared, so the next Return
        // is the one that posts EVENT_COMBO_RETURN.
        if (!edit->ReturnClosedList()) {
            CancelList();
            PostActionToParent(EVENT_COMBO_RETURN, 0);
        }
        edit->ClearReturnClosedList();
    }
    if (IsSelf(source))
        return KwContainer::KeyReleased(source, key, flags);
    return 1;
}

int KwComboBox::ActionPerformed(KwObject* source, KwActionCode code, int)
{
    if (code == EVENT_ARROW_PRESSED && arrowButton && source == static_cast<KwObject*>(arrowButton)) {
        OpenList(0);
        capturePending = 1;
    } else if (code == EVENT_LIST_SELECTED && listBox && source == static_cast<KwObject*>(listBox)) {
        edit->SetText(listBox->GetSelectedText());
        edit->SelectAll();
        int i = listBox->GetSelectedIndex();
        // The new choice becomes the one to return to, so a later CancelList does not bring back
        // the old highlight.
        indexAtOpen = i;
        // Reports only a different index. lastIndex starts at -1, so choosing 2 posts the event,
        // choosing 2 again does not, and choosing 0 afterwards does.
        if (i != lastIndex) {
            lastIndex = i;
            PostActionToParent(EVENT_COMBO_CHANGED, 0);
        }
    }
    return 1;
}

} // namespace KwSDK
