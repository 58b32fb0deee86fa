/*
 * Paints and drives check boxes and radio buttons on a shared base, and keeps the radio buttons of
 * a group exclusive. The base's OnPaint prepares the colours and calls the subclass twice, first
 * for the interior and then for the frame and mark. A mouse press runs from PressBegan to
 * PressEnded and, if it completes, to Clicked; a Space release has the same effect without passing
 * through Clicked. Both change checked before they fire an action, and the group answers a radio
 * button's action by setting its members through SetChecked.
 */
#include "gui/KwCheckBox.h"

#include "gui/PaintScope.h"

namespace KwSDK {

namespace {

const int SpaceKey = 32;

// Pen and brush agree: the fill takes the foreground's four bytes.
void MatchFill(KwColor* fore, KwColor* fill)
{
    // Neither pointer may be null; the callers test both first.
    fill->SetARGB(fore->GetARGB());
}

} // namespace

KwTwoStateButton::KwTwoStateButton(KwString text)
    : text(text), checked(0), pressed(0), inside(0), focused(0)
{
}

KwTwoStateButton::~KwTwoStateButton() {}

int KwTwoStateButton::OnPaint(KwRect clip, IKwGraphics* g)
{
    if (!g)
        return 1;
    PaintScope paint(g, clip);
    KwColor* fore = paint.fore;
    KwColor* fill = paint.fill;
    KwFont* font = g->GetFont();
    // Without a font the height counts as 0, and the label starts at the middle line.
    int fh = font ? font->GetHeight() : 0;
    if (font)
        font->Release();
    int h = GetSize().height;
    if (fore && fill) {
        // A disabled button, or one held with the pointer over it, gets the background colour as
        // its interior; otherwise, or if there is no background colour, it is white. Design mode
        // does not show the press.
        bool dim = IsDisabled() || (!designMode && pressed && inside);
        KwColor* back = dim ? g->GetBackgroundColor() : nullptr;
        if (back) {
            fore->SetARGB(back->GetARGB());
            back->Release();
        } else {
            SetChannels(fore, 255, 255, 255);
        }
        MatchFill(fore, fill);
        PaintInterior(g, h);
        if (designMode) {
            KwDesignComponent::OnPaint(clip, g);
        } else if (ShowsFocus()) {
            KwSize extent = GetTextExtent(text);
            // Leaves two pixels beside the text and three above and below it. With h = 20 and fh =
            // 14 the text line starts at y = 3 and the rectangle covers y = 0 to 20.
            g->DrawFocusRect(18, h / 2 - fh / 2 - 3, extent.width + 4, fh + 6, 1);
        }
        // The pen now holds the interior colour, so the original foreground is handed over
        // separately.
        PaintFrameAndMark(g, h, paint.savedFore);
    }
    // Comes before the label, which would otherwise be drawn in the interior colour.
    paint.Restore();
    g->DrawString(text, 20, h / 2 - fh / 2 + TextTopOffset());
    return 1;
}

void KwTwoStateButton::SetText(KwString value)
{
    text = value;
    Repaint();
}

KwString KwTwoStateButton::GetText() { return text; }

void KwTwoStateButton::SetChecked(int value)
{
    checked = value;
    Repaint();
}

int KwTwoStateButton::IsChecked() { return checked; }

void KwTwoStateButton::PressBegan(KwPoint)
{
    pressed = 1;
    inside = 1;
    Repaint();
}

void KwTwoStateButton::PointerMoved(bool over)
{
    if (over == (inside != 0))
        return;
    inside = over ? 1 : 0;
    Repaint();
}

// A release outside changes nothing more; a lost press only its look.
void KwTwoStateButton::PressEnded(KwPoint point, bool released)
{
    // Both flags are cleared before Clicked, so that its repaint shows the released look. The
    // decision therefore rests on the release point and not on inside.
    pressed = 0;
    inside = 0;
    if (!released)
        Repaint();
    else if (IsOver(point))
        Clicked();
}

void KwTwoStateButton::ShowFocus(bool on)
{
    focused = on ? 1 : 0;
    Repaint();
}

KwCheckBox::KwCheckBox(KwString text) : KwTwoStateButton(text)
{
    AppendTypeName("KwCheckBox");
    SetWindowClassName("KwCheckBox");
}

KwCheckBox::~KwCheckBox() {}

bool KwCheckBox::ShowsFocus() { return focused || HasFocus(); }

void KwCheckBox::Clicked()
{
    // SetChecked stores its argument as it is, so any nonzero value counts as checked and becomes
    // 0 here.
    checked = !checked;
    Repaint();
    FireAction(EVENT_CHECKBOX_TOGGLED, 0);
}

// Toggles on the release alone, so a Space held down and repeating its key press toggles just
// once.
int KwCheckBox::OnKeyRelease(KwKeyCode key, int)
{
    if (key != SpaceKey)
        return 1;
    checked = !checked;
    FireAction(EVENT_CHECKBOX_TOGGLED, 0);
    Repaint();
    return 1;
}

void KwCheckBox::PaintInterior(IKwGraphics* g, int h)
{
    // Top of the 12-pixel box, centred on the height: h = 20 gives b = 4, and the interior starts
    // at y = 6.
    int b = h / 2 - 6;
    g->FillRect(2, b + 2, 10, 10);
}

void KwCheckBox::PaintFrameAndMark(IKwGraphics* g, int h, uint32_t savedFore)
{
    int b = h / 2 - 6;
    KwColor* fore = g->GetForegroundColor();
    if (!fore)
        return;
    if (look3D) {
        g->Draw3DFrame(0, b, 12, 12, FRAME_SUNKEN);
    } else {
        fore->SetARGB(savedFore);
        g->DrawRect(0, b, 12, 12);
        g->DrawRect(1, b + 1, 10, 10);
    }
    if (checked) {
        fore->SetARGB(savedFore);
        // Two strokes of three parallel lines each, which makes the tick thick: the first three
        // run down to the right, the others up to the right. The y values count from b, so with b
        // = 4 the first line goes from (3, 9) to (7, 13).
        static const int tick[6][4] = {
            {3, 5, 7, 9}, {3, 6, 6, 9}, {3, 7, 6, 10},
            {6, 6, 10, 2}, {6, 7, 10, 3}, {7, 7, 10, 4},
        };
        for (const int* line : tick)
            g->DrawLine(line[0], b + line[1], line[2], b + line[3], 1);
    }
    fore->Release();
}

KwRadioButton::KwRadioButton(KwString text) : KwTwoStateButton(text)
{
    AppendTypeName("KwRadioButton");
    SetWindowClassName("KwRadioButton");
}

KwRadioButton::~KwRadioButton() {}

// A click on a button that is already checked fires the action again.
void KwRadioButton::Clicked()
{
    checked = 1;
    Repaint();
    FireAction(EVENT_RADIO_SELECTED, 0);
}

int KwRadioButton::OnKeyPress(KwKeyCode key, int)
{
    if (key != SpaceKey)
        return 1;
    pressed = 1;
    Repaint();
    return 1;
}

int KwRadioButton::OnKeyRelease(KwKeyCode key, int)
{
    if (key != SpaceKey)
        return 1;
    pressed = 0;
    checked = 1;
    Repaint();
    FireAction(EVENT_RADIO_SELECTED, 0);
    return 1;
}

void KwRadioButton::PaintInterior(IKwGraphics* g, int h)
{
    // Top of the 11-pixel circle: h = 20 gives c = 5, and the interior lies one pixel inside it.
    int c = h / 2 - 5;
    g->FillOval(1, c + 1, 9, 9);
}

void KwRadioButton::PaintFrameAndMark(IKwGraphics* g, int h, uint32_t)
{
    int c = h / 2 - 5;
    KwColor* fore = g->GetForegroundColor();
    KwColor* fill = g->GetFillColor();
    if (fore && fill) {
        if (!look3D) {
            SetChannels(fore, 0, 0, 0);
            MatchFill(fore, fill);
            g->DrawOval(0, c, 11, 11);
            if (checked)
                g->FillOval(2, c + 2, 7, 7);
        } else {
            // Outer and inner rings: dark over the upper-left half, light
            // over the lower-right, as a sunken frame is shaded.
            static const struct {
                int red, green, blue, inset;
                bool upperLeft;
            } arcs[4] = {
                {172, 168, 153, 0, true},
                {255, 255, 255, 0, false},
                {113, 111, 100, 1, true},
                {241, 239, 226, 1, false},
            };
            for (const auto& arc : arcs) {
                SetChannels(fore, arc.red, arc.green, arc.blue);
                MatchFill(fore, fill);
                // The outer ring is 11 pixels wide and the inner one 9. The last four arguments of
                // DrawArc are the top-right and bottom-left corners of the circle's square;
                // swapping them selects the other half.
                int size = 11 - 2 * arc.inset;
                if (arc.upperLeft)
                    g->DrawArc(arc.inset, c + arc.inset, size, size, 11, c, 0, c + 11);
                else
                    g->DrawArc(arc.inset, c + arc.inset, size, size, 0, c + 11, 11, c);
            }
            if (checked) {
                SetChannels(fore, 0, 0, 0);
                MatchFill(fore, fill);
                g->FillOval(4, c + 4, 3, 3);
            }
        }
    }
    // Released separately, because one colour may be present when the other is null.
    if (fore)
        fore->Release();
    if (fill)
        fill->Release();
}

KwRadioButtonGroup::KwRadioButtonGroup()
{
    AppendTypeName("KwRadioButtonGroup");
    AddRef();
}

KwRadioButtonGroup::~KwRadioButtonGroup()
{
    RemoveAll();
}

// The group calls its listed buttons later, in RemoveAll and ActionPerformed, but does not keep
// them alive. A button must be removed before it is destroyed.
void KwRadioButtonGroup::Add(KwRadioButton* button)
{
    if (!button)
        return;
    button->AddActionListener(static_cast<IKwActionListener*>(this));
    members.Add(button);
}

void KwRadioButtonGroup::Remove(KwRadioButton* button)
{
    if (!button)
        return;
    button->RemoveActionListener(static_cast<IKwActionListener*>(this));
    members.Remove(button);
}

void KwRadioButtonGroup::RemoveAll()
{
    for (int i = 0; i < members.count; ++i)
        members.GetAt(i)->RemoveActionListener(static_cast<IKwActionListener*>(this));
    // Emptied from the end, so the remaining entries keep their places.
    while (members.count > 0)
        members.RemoveAt(members.count - 1);
}

int KwRadioButtonGroup::GetCount() { return members.count; }

// With three members, selecting the second sets them to 0, 1, 0. SetChecked fires no action, so
// this loop does not call itself again.
int KwRadioButtonGroup::ActionPerformed(KwObject* source, KwActionCode code, int)
{
    for (int i = 0; i < members.count; ++i) {
        KwRadioButton* member = members.GetAt(i);
        bool chosen = code == EVENT_RADIO_SELECTED && source == static_cast<KwObject*>(member);
        member->SetChecked(chosen ? 1 : 0);
    }
    return 1;
}

} // namespace KwSDK
