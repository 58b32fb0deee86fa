/*
 * Draws a push button and its tooltip pop-up, and turns mouse and keyboard input into a posted
 * click action. Mouse presses arrive through PressBegan, PointerMoved and PressEnded, which keep
 * dragging and outside, while the Space handlers work on dragging alone. OnPaint reads those flags
 * together with selected and buttonDisabled, so a handler changes the state first and then asks
 * for a repaint. The tooltip object is made with the button, but its window waits for the first
 * hover after a text or helper was set.
 */
#include "gui/KwButton.h"

#include <new>

#include "gui/PaintScope.h"

namespace KwSDK {

namespace {

const int SpaceKey = 32;
// The tooltip stands this far below the pointer.
const int ToolTipDrop = 21;

// A null colour is skipped, so the paint code can call this without a test of its own.
void SetBlack(KwColor* colour)
{
    if (colour)
        colour->SetColorRef(0);
}

} // namespace

KwHelper::KwHelper()
{
    AppendTypeName("KwHelper");
    SetWindowClassName("KwHelper");
    SetBackground(KwColor(255, 255, 225));
    // The same 4 and 2 that FitToText adds, so the pop-up starts as a bare margin.
    SetSize(4, 2, 0);
    Hide();
}

KwHelper::~KwHelper() {}

// The margin matches the text position (2, 1) in OnPaint: two pixels on the left and right, one
// above and below. A text of 50 by 13 gives a pop-up of 54 by 15.
void KwHelper::FitToText()
{
    KwSize extent = GetTextExtent(text);
    SetSize(extent.width + 4, extent.height + 2, 0);
}

void KwHelper::SetText(KwString value)
{
    text = value;
    FitToText();
}

KwString KwHelper::GetText() { return text; }

// The owning button may set the font after the text, just before CreateChild, so the text is
// measured again here.
void KwHelper::AfterCreate()
{
    FitToText();
    KwContainer::AfterCreate();
}

int KwHelper::OnPaint(KwRect clip, IKwGraphics* g)
{
    if (!g)
        return 1;
    g->AddRef();
    KwDesignComponent::OnPaint(clip, g);
    g->SetTransparent(1);
    KwColor* fore = g->GetForegroundColor();
    // The graphics object belongs to the caller, so its foreground colour is remembered and put
    // back once the border and text are drawn.
    uint32_t saved = fore ? fore->GetARGB() : 0;
    SetBlack(fore);
    KwSize s = GetSize();
    g->DrawRect(0, 0, s.width - 1, s.height - 1);
    g->DrawString(text, 2, 1);
    if (fore) {
        fore->SetARGB(saved);
        fore->Release();
    }
    g->Release();
    return 1;
}

KwButton::KwButton()
    : buttonDisabled(0), outside(0), hasToolTip(0), toolTipCreated(0), toolTip(nullptr)
{
    AppendTypeName("KwButton");
    SetWindowClassName("KwButton");
    text = "";
    // The allocation does not throw, so toolTip can stay null and its users test for it. The
    // reference added here is the button's own, given back by the destructor or by
    // SetToolTipHelper.
    toolTip = new (std::nothrow) KwHelper;
    if (toolTip)
        toolTip->AddRef();
}

KwButton::~KwButton()
{
    if (toolTip)
        toolTip->Release();
}

void KwButton::SetText(KwString value)
{
    text = value;
    Repaint();
}

KwString KwButton::GetText() { return text; }

void KwButton::SetToolTip(KwString value)
{
    if (!toolTip)
        return;
    toolTip->SetText(value);
    hasToolTip = 1;
}

void KwButton::SetToolTipHelper(KwHelper* helper)
{
    // Counted before the old helper is released, so passing the current one again does not drop
    // its last reference in between.
    if (helper)
        helper->AddRef();
    if (toolTip)
        toolTip->Release();
    toolTip = helper;
    // OnMouseHover creates the window only once. If that has already happened for the old helper,
    // the new one must get its font and window here.
    if (toolTipCreated && toolTip) {
        KwFont* font = GetFont();
        toolTip->SetFont(font);
        if (font)
            font->Release();
        CreateChild(toolTip);
    }
    hasToolTip = 1;
}

int KwButton::OnPaint(KwRect clip, IKwGraphics* g)
{
    if (!g)
        return 1;
    PaintScope paint(g, clip);
    KwColor* fore = paint.fore;
    KwColor* fill = paint.fill;
    KwSize s = GetSize();
    int w = s.width, h = s.height;
    KwSize extent = GetTextExtent(text);
    int tw = extent.width, th = extent.height;

    if (!designMode) {
        int shift = 0;
        // The held look is nested in the focused one: dragging changes the picture only while
        // selected is set too.
        if (selected) {
            bool held = dragging && !outside;
            SetBlack(fore);
            if (!look3D) {
                g->DrawRect(1, 1, w - 3, h - 3);
                if (held) {
                    SetChannels(fore, 211, 211, 211);
                    if (fore && fill)
                        fill->SetARGB(fore->GetARGB());
                    g->FillRect(2, 2, w - 5, h - 5);
                    shift = 1;
                }
            } else if (held) {
                g->DrawRect(1, 1, w - 3, h - 3);
                shift = 1;
            } else {
                g->Draw3DFrame(1, 1, w - 3, h - 3, FRAME_RAISED);
            }
            // Set again because the flat held look above leaves the pen grey (211).
            SetBlack(fore);
            g->DrawRect(0, 0, w - 1, h - 1);
            g->DrawFocusRect(4, 4, w - 8, h - 8, 1);
        } else if (!look3D) {
            SetBlack(fore);
            g->DrawRect(1, 1, w - 3, h - 3);
            SetChannels(fore, 255, 255, 255);
            g->DrawRect(2, 2, w - 5, h - 5);
        } else {
            g->Draw3DFrame(1, 1, w - 3, h - 3, FRAME_RAISED);
        }
        // Centres the caption. With w = 80 and tw = 30, x is 25, or 26 while the button is held,
        // which makes the caption appear to sink.
        int x = (w - tw) / 2 + shift, y = (h - th) / 2 + shift;
        SetBlack(fore);
        if (buttonDisabled)
            g->DrawDisabledText(text, x, y);
        else
            g->DrawString(text, x, y);
    } else {
        bool selectedAndPressed = selected && dragging;
        if (!look3D) {
            if (!selectedAndPressed) {
                SetBlack(fore);
                g->DrawRect(1, 1, w - 3, h - 3);
                SetChannels(fore, 255, 255, 255);
                g->DrawRect(2, 2, w - 5, h - 5);
            }
        } else if (!selectedAndPressed) {
            if (selected)
                g->Draw3DFrame(1, 1, w - 3, h - 3, FRAME_RAISED);
            else
                g->Draw3DFrame(0, 0, w - 1, h - 1, FRAME_RAISED);
        }
        SetBlack(fore);
        g->DrawString(text, (w - tw) / 2, (h - th) / 2);
        // Drawn last, so that what the design layer adds lies over the caption.
        KwDesignComponent::OnPaint(clip, g);
    }
    return 1;
}

void KwButton::PressBegan(KwPoint point)
{
    dragging = 1;
    outside = 0;
    // Recorded as a design-mode press records them.
    handle = HitTestHandle(point);
    pressPoint = point;
    Repaint();
}

void KwButton::PointerMoved(bool over)
{
    // Nothing changed if the pointer is over the button and outside is already 0, or the reverse;
    // leaving here avoids a repaint for every mouse move.
    if (over == (outside == 0))
        return;
    outside = over ? 0 : 1;
    Repaint();
}

// A lost press ends without a click.
void KwButton::PressEnded(KwPoint, bool released)
{
    handle = 0;
    // Must be worked out before the flags are cleared below.
    bool clicked = released && !outside && dragging;
    dragging = 0;
    outside = 0;
    if (clicked)
        PostActionToParent(EVENT_BUTTON_CLICKED, 0);
    Repaint();
}

// A disabled button takes no focus look, but loses it.
void KwButton::ShowFocus(bool focused)
{
    if (focused && buttonDisabled)
        return;
    selected = focused ? 1 : 0;
    Repaint();
}

void KwButton::Enable() { SetEnabled(true); }
void KwButton::Disable() { SetEnabled(false); }

// Acts only on a change, so that enabling twice repaints once.
void KwButton::SetEnabled(bool enabled)
{
    if (enabled == !buttonDisabled)
        return;
    if (enabled)
        KwComponent::Enable();
    else
        KwComponent::Disable();
    buttonDisabled = enabled ? 0 : 1;
    Repaint();
}

int KwButton::OnKeyPress(KwKeyCode key, int)
{
    if (key != SpaceKey || buttonDisabled)
        return 1;
    // Sharing the mouse's flag gives Space the same held look.
    dragging = 1;
    Repaint();
    return 1;
}

int KwButton::OnKeyRelease(KwKeyCode key, int)
{
    if (key != SpaceKey || buttonDisabled)
        return 1;
    dragging = 0;
    PostActionToParent(EVENT_BUTTON_CLICKED, 0);
    Repaint();
    return 1;
}

int KwButton::OnMouseHover(KwPoint point)
{
    if (!hasToolTip || !toolTip)
        return 1;
    if (!toolTipCreated) {
        toolTipCreated = 1;
        KwFont* font = GetFont();
        toolTip->SetFont(font);
        if (font)
            font->Release();
        CreateChild(toolTip);
    }
    // The pop-up is placed in screen coordinates, while point is relative to the button. A button
    // at (100, 200) with the pointer at (10, 5) puts the tooltip at (110, 226).
    KwPoint screen = GetScreenLocation();
    toolTip->SetLocation(screen.x + point.x, screen.y + point.y + ToolTipDrop, 1);
    toolTip->Show(0);
    return 1;
}

int KwButton::OnMouseExit()
{
    if (hasToolTip && toolTip)
        toolTip->Hide();
    return 1;
}

} // namespace KwSDK
