// Every widget of this family in both looks, saved as a screenshot for a
// person to look at, and the rule that a paint hands the graphics back with
// the colours it was given.
#include <gtest/gtest.h>

#include "WidgetSupport.h"
#include "foundation/KwImage.h"
#include "gui/KwArrowButton.h"
#include "gui/KwButton.h"
#include "gui/KwCheckBox.h"
#include "gui/KwGuage.h"
#include "gui/KwLabel.h"
#include "gui/KwPicture.h"
#include "gui/KwScrollBar.h"

using namespace widgettest;

namespace {

// Returns an image holding one reference, which the caller must release. Red grows from left to
// right and green from top to bottom, while blue stays at 160, so a flipped or mirrored picture is
// visible in the screenshot.
KwImage* GradientImage(int w, int h)
{
    std::vector<unsigned char> rgb((size_t)w * h * 3);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Pixels are packed three bytes each with no padding between rows.
            unsigned char* p = &rgb[((size_t)y * w + x) * 3];
            // The integer division keeps the result below 255: for a width of 40 the last column
            // gets 39 * 255 / 40 = 248.
            p[0] = (unsigned char)(x * 255 / w);
            p[1] = (unsigned char)(y * 255 / h);
            p[2] = 160;
        }
    }
    KwImage* image = new KwImage(IMAGE_TYPE_RGB24, rgb.data(), (int)rgb.size(), 0, 0, w, h, 0);
    image->AddRef();
    return image;
}

// Lays out one widget per kind or state at fixed places that must fit the 300 x 240 desk of the
// test below. The upright scroll bar reaches furthest right, to 276 + 18 = 294, and the picture
// lowest, to 192 + 40 = 232. State is set before a widget is added, so its first paint already
// shows it.
void Populate(Desk& desk)
{
    desk.Add(new KwLabel("A label, left", LABEL_ALIGN_LEFT), 10, 10, 180, 18);
    KwButton* button = new KwButton;
    button->SetText("Button");
    desk.Add(button, 10, 34, 90, 26, false);
    KwButton* disabled = new KwButton;
    disabled->SetText("Disabled");
    disabled->Disable();
    desk.Add(disabled, 106, 34, 90, 26, false);
    KwCheckBox* box = new KwCheckBox("Check box");
    desk.Add(box, 10, 66, 120, 20);
    KwCheckBox* ticked = new KwCheckBox("Checked");
    ticked->SetChecked(1);
    desk.Add(ticked, 130, 66, 110, 20);
    KwRadioButton* radio = new KwRadioButton("Radio");
    desk.Add(radio, 10, 90, 110, 20);
    KwRadioButton* chosen = new KwRadioButton("Chosen");
    chosen->SetChecked(1);
    desk.Add(chosen, 130, 90, 110, 20);
    KwGuage* gauge = new KwGuage;
    gauge->SetShowText(1);
    gauge->SetValue(62);
    desk.Add(gauge, 10, 116, 230, 20, false);
    KwGuage* chunks = new KwGuage;
    chunks->SetChunked(1);
    chunks->SetValue(40);
    desk.Add(chunks, 10, 142, 230, 20, false);
    KwGuage* vertical = new KwGuage;
    vertical->SetHorizontal(0);
    vertical->SetValue(70);
    desk.Add(vertical, 250, 10, 20, 152, false);
    static const int directions[4] = {ARROW_LEFT, ARROW_UP, ARROW_RIGHT, ARROW_DOWN};
    // The arrows start at x = 10, 32, 54 and 76; the last ends at 94, just short of the horizontal
    // scroll bar at 100.
    for (int i = 0; i < 4; ++i)
        desk.Add(new KwArrowButton(directions[i]), 10 + i * 22, 168, 18, 18, false);
    KwScrollBar* horizontal = new KwScrollBar(SCROLLBAR_HORIZONTAL);
    horizontal->SetValue(30);
    desk.Add(horizontal, 100, 168, 170, 18, false);
    KwScrollBar* upright = new KwScrollBar(SCROLLBAR_VERTICAL);
    upright->SetValue(60);
    desk.Add(upright, 276, 10, 18, 176, false);
    KwPicture* picture = new KwPicture;
    KwImage* image = GradientImage(40, 30);
    picture->SetImage(image);
    picture->SetBorder(1);
    // Gives back the reference taken in GradientImage, and only after SetImage, so the image is
    // still held while it is handed over.
    image->Release();
    desk.Add(picture, 10, 192, 80, 40, false);
}

} // namespace

// Not a check of pixels: the gallery is kept for people; the test only
// catches a widget that shows nothing at all.
TEST(Gallery, EveryWidgetInBothLooks)
{
    // Each look gets a desk and widgets of its own, so nothing carries over from the 3-D pass to
    // the flat one.
    for (int look3D = 1; look3D >= 0; --look3D) {
        Desk desk(300, 240, look3D);
        // The pixel count below measures against this same colour, so the two must be changed
        // together.
        desk.window->SetBackground(KwColor(236, 233, 216));
        Populate(desk);
        desk.Show();
        Pump(200);
        SaveShot(desk.Window(), look3D ? "gallery-3d" : "gallery-flat");
        Shot shot(desk.Window());
        // Counts the pixels that differ from the background. If the shot is 300 x 240, more than
        // 24000 of its 72000 pixels must do so; one small widget going blank can stay within that
        // margin.
        EXPECT_GT(shot.CountOther(Rgb(236, 233, 216), 0, 0, shot.width, shot.height),
                  shot.width * shot.height / 3);
    }
}

namespace {

// Holds a factory instead of a widget, so that each look paints a newly made one and no state
// passes from one paint to the next. The name only labels failures.
struct Painted {
    const char* name;
    std::function<KwComponent*()> make;
};

} // namespace

// Catches a paint that leaves the foreground or fill colour changed (the
// next widget drawn on the same graphics would inherit it).
TEST(Gallery, PaintRestoresGraphicsColours)
{
    std::vector<Painted> rows = {
        {"label", [] { return new KwLabel("text", LABEL_ALIGN_CENTER); }},
        {"button", [] { KwButton* b = new KwButton; b->SetText("OK"); return b; }},
        {"button focused", [] {
             // The handlers are called directly, with no window or real pointer, to bring the
             // button into its focused and pressed state before it is painted.
             KwButton* b = new KwButton;
             b->OnFocusGained();
             b->OnMousePress(KwPoint(3, 3));
             return b;
         }},
        {"check box", [] { KwCheckBox* c = new KwCheckBox("x"); c->SetChecked(1); return c; }},
        {"radio", [] { KwRadioButton* r = new KwRadioButton("x"); r->SetChecked(1); return r; }},
        {"gauge", [] { KwGuage* g = new KwGuage; g->SetShowText(1); g->SetValue(50); return g; }},
        {"arrow", [] { return new KwArrowButton(ARROW_UP); }},
        {"scroll bar", [] { KwScrollBar* s = new KwScrollBar(0); return s; }},
        {"thumb", [] { return new KwScrollBarBox; }},
        {"picture", [] { KwPicture* p = new KwPicture; p->SetBorder(1); return p; }},
    };
    // The buffer is 120 * 40 * 3 = 14400 bytes, matching the canvas, and the bounds and paint
    // rectangle below use the same 120 x 40. It is declared before the canvas and lives until the
    // end of the test.
    std::vector<unsigned char> pixels(120 * 40 * 3, 200);
    KwImage* canvas =
        new KwImage(IMAGE_TYPE_BGR24, pixels.data(), (int)pixels.size(), 0, 0, 120, 40, 0);
    canvas->AddRef();
    IKwGraphics* g = canvas->GetGraphics();
    ASSERT_NE(g, nullptr);
    // These two objects are fetched once and used for every row: the test sets its colours through
    // them before a paint and reads them back afterwards. They are released at the end together
    // with the graphics.
    KwColor* fore = g->GetForegroundColor();
    KwColor* fill = g->GetFillColor();
    for (int look3D = 0; look3D < 2; ++look3D) {
        for (size_t i = 0; i < rows.size(); ++i) {
            KwComponent* widget = rows[i].make();
            // The test's own reference, paired with the Release at the end of the turn.
            widget->AddRef();
            widget->SetBounds(0, 0, 120, 40, 0);
            widget->Set3DLook(look3D);
            // Both colours are set anew before every paint, so a widget that changes them fails
            // only its own row. The two values differ in every byte, so a paint that swapped them,
            // or restored one from the other, would show.
            fore->SetARGB(0x04010203);
            fill->SetARGB(0x08050607);
            widget->OnPaint(KwRect(0, 0, 120, 40), g);
            EXPECT_EQ(fore->GetARGB(), 0x04010203u) << rows[i].name << ", look " << look3D;
            EXPECT_EQ(fill->GetARGB(), 0x08050607u) << rows[i].name << ", look " << look3D;
            widget->Release();
        }
    }
    // References are given back from the inside out: the colours first, then the graphics they
    // came from, then the canvas.
    fore->Release();
    fill->Release();
    g->Release();
    canvas->Release();
}

// Catches a widget whose type path or window class says the wrong family:
// owners find widgets by these names.
TEST(Gallery, TypePathsAndWindowClasses)
{
    // A path lists the classes from the root down to the widget's own, joined by dots, so giving a
    // widget another base class changes its row. The scroll bar, for example, is a container,
    // while its KwScrollBarBox comes directly under KwComponent.
    static const struct {
        const char* path;
        const char* windowClass;
        std::function<KwComponent*()> make;
    } rows[] = {
        {"KwObject.KwComponent.KwDesignComponent.KwLabel", "KwLabel",
         [] { return new KwLabel("", 0); }},
        {"KwObject.KwComponent.KwDesignComponent.KwButton", "KwButton", [] { return new KwButton; }},
        {"KwObject.KwComponent.KwDesignComponent.KwContainer.KwPopupWindow.KwHelper", "KwHelper",
         [] { return new KwHelper; }},
        {"KwObject.KwComponent.KwDesignComponent.KwArrowButton", "KwArrowButton",
         [] { return new KwArrowButton; }},
        {"KwObject.KwComponent.KwDesignComponent.KwCheckBox", "KwCheckBox",
         [] { return new KwCheckBox(""); }},
        {"KwObject.KwComponent.KwDesignComponent.KwRadioButton", "KwRadioButton",
         [] { return new KwRadioButton(""); }},
        {"KwObject.KwComponent.KwDesignComponent.KwGuage", "KwGuage", [] { return new KwGuage; }},
        {"KwObject.KwComponent.KwDesignComponent.KwPicture", "KwPicture", [] { return new KwPicture; }},
        {"KwObject.KwComponent.KwDesignComponent.KwContainer.KwScrollBar", "KwScrollBar",
         [] { return new KwScrollBar; }},
        {"KwObject.KwComponent.KwScrollBarBox", "KwScrollBarBox", [] { return new KwScrollBarBox; }},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        KwComponent* widget = rows[i].make();
        widget->AddRef();
        EXPECT_STREQ(widget->GetTypePath(), rows[i].path) << "row " << i;
        // Kept in a local so that its data pointer stays valid during the comparison, which looks
        // at the characters and not at the addresses.
        KwString name = widget->GetWindowClassName();
        EXPECT_STREQ(name.data, rows[i].windowClass) << "row " << i;
        widget->Release();
    }
    // The group is checked apart from the table because its path leads straight from KwObject, and
    // the table's factories return KwComponent pointers.
    KwRadioButtonGroup* group = new KwRadioButtonGroup;
    EXPECT_STREQ(group->GetTypePath(), "KwObject.KwRadioButtonGroup");
    // The group's own reference keeps it alive through a caller's release.
    group->AddRef();
    group->Release();
    // Reads the group after the release, so it has to be alive still, and a new group must hold no
    // buttons.
    EXPECT_EQ(group->GetCount(), 0);
}
