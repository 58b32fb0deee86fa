/*
 * Paints one string inside the component's rectangle. OnPaint turns the stored alignment into
 * DrawText flags through FormatOf and draws the text, then in design mode lets the base class
 * paint as well. SetText repaints, whereas SetAlignment only stores a value for the next paint.
 */
#include "gui/KwLabel.h"

#include "gui/PaintScope.h"

namespace KwSDK {

namespace {

// DrawText flags: single line, then right or centred.
const int SingleLine = 0x20;
const int AlignRight = 0x02;
const int AlignCentre = 0x01;

int FormatOf(int alignment)
{
    switch (alignment) {
    case LABEL_ALIGN_LEFT: return SingleLine;
    case LABEL_ALIGN_RIGHT: return SingleLine | AlignRight;
    case LABEL_ALIGN_CENTER: return SingleLine | AlignCentre;
    // With no single-line flag, line breaks in the text are honoured, and zero flags mean
    // left-aligned.
    default: return 0;
    }
}

} // namespace

KwLabel::KwLabel(KwString text, int alignment) : text(text), alignment(alignment)
{
    AppendTypeName("KwLabel");
    SetWindowClassName("KwLabel");
}

KwLabel::~KwLabel() {}

void KwLabel::SetText(KwString value)
{
    text = value;
    Repaint();
}

KwString KwLabel::GetText() { return text; }

void KwLabel::SetAlignment(int value) { alignment = value; }

int KwLabel::GetAlignment() { return alignment; }

int KwLabel::OnPaint(KwRect clip, IKwGraphics* g)
{
    PaintScope paint(g, clip);
    if (!paint.Ready())
        return 1;
    KwSize s = GetSize();
    g->DrawTextInRect(text, KwRect(0, 0, s.width, s.height), FormatOf(alignment));
    if (designMode)
        KwDesignComponent::OnPaint(clip, g);
    return 1;
}

} // namespace KwSDK
