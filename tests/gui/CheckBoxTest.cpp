// Check boxes, radio buttons and radio groups: states, action codes, the
// group's exclusivity, keyboard activation and the drawn geometry.
#include <gtest/gtest.h>

#include "WidgetSupport.h"
#include "gui/KwCheckBox.h"

using namespace widgettest;

namespace {

const unsigned SUNKEN_DARK = 0xACA899; // (172, 168, 153)
const unsigned SUNKEN_INNER = 0x716F64; // (113, 111, 100)

} // namespace

// Catches a toggle on a release outside, a re-entry that is not seen, an
// action fired before the state changed, and a posted (late) action.
TEST(CheckBox, ToggleOnReleaseInsideFiresWithNewState)
{
    static const struct {
        struct { int op, x, y; } steps[5]; // op 1 press, 2 move, 3 release, 0 end
        int toggles;
    } rows[] = {
        {{{1, 5, 10}, {3, 5, 10}, {0, 0, 0}}, 1},
        {{{1, 5, 10}, {2, 5, 60}, {3, 5, 60}, {0, 0, 0}}, 0},
        {{{1, 5, 10}, {2, 5, 60}, {2, 5, 10}, {3, 5, 10}, {0, 0, 0}}, 1},
        {{{1, 5, 10}, {2, 140, 20}, {3, 140, 20}, {0, 0, 0}}, 1}, // (w, h) is inside
        {{{1, 5, 10}, {2, 141, 20}, {3, 141, 20}, {0, 0, 0}}, 0},
    };
    for (size_t i = 0; i < sizeof(rows) / sizeof(rows[0]); ++i) {
        Desk desk(220, 100);
        KwCheckBox* box = new KwCheckBox("Associate");
        desk.Add(box, 20, 20, 140, 20);
        desk.Show();
        ActionRecorder actions;
        actions.probe = [&] { return box->IsChecked(); };
        box->AddActionListener(&actions);
        for (const auto* s = rows[i].steps; s->op; ++s) {
            MoveTo(WindowOf(box), s->x, s->y);
            if (s->op == 1)
                PressLeft();
            if (s->op == 3)
                ReleaseLeft();
        }
        EXPECT_EQ(box->IsChecked(), rows[i].toggles) << "row " << i;
        ASSERT_EQ((int)actions.actions.size(), rows[i].toggles) << "row " << i;
        if (rows[i].toggles) {
            EXPECT_EQ(actions.actions[0].code, EVENT_CHECKBOX_TOGGLED) << "row " << i;
            EXPECT_EQ(actions.actions[0].value, 0) << "row " << i;
            EXPECT_EQ(actions.actions[0].state, 1) << "row " << i << ": listener saw the old state";
        }
        box->RemoveActionListener(&actions);
    }
}

// Catches a radio button that unchecks itself, a group that leaves two
// checked, and a silent setter that fires.
TEST(RadioButton, GroupKeepsExactlyTheClickedOneChecked)
{
    Desk desk(220, 120);
    KwRadioButton* radios[3];
    KwRadioButtonGroup group;
    ActionRecorder actions;
    for (int i = 0; i < 3; ++i) {
        radios[i] = new KwRadioButton(i == 0 ? "Agree" : i == 1 ? "Disagree" : "Later");
        desk.Add(radios[i], 20, 10 + i * 30, 150, 20);
        group.Add(radios[i]);
        radios[i]->AddActionListener(&actions);
    }
    EXPECT_EQ(group.GetCount(), 3);
    desk.Show();

    ClickAt(WindowOf(radios[1]), 5, 10);
    EXPECT_EQ(radios[0]->IsChecked() * 100 + radios[1]->IsChecked() * 10 + radios[2]->IsChecked(), 10);
    ASSERT_EQ(actions.Count(EVENT_RADIO_SELECTED), 1);
    EXPECT_EQ(actions.actions[0].source, static_cast<KwObject*>(radios[1]));

    // Clicking the checked one again fires again and keeps it checked.
    ClickAt(WindowOf(radios[1]), 5, 10);
    EXPECT_EQ(radios[1]->IsChecked(), 1);
    EXPECT_EQ(actions.Count(EVENT_RADIO_SELECTED), 2);

    ClickAt(WindowOf(radios[0]), 5, 10);
    EXPECT_EQ(radios[0]->IsChecked() * 100 + radios[1]->IsChecked() * 10 + radios[2]->IsChecked(), 100);

    // The setter is silent and the group does not hear it.
    radios[2]->SetChecked(1);
    EXPECT_EQ(radios[0]->IsChecked() + radios[1]->IsChecked() + radios[2]->IsChecked(), 2);
    EXPECT_EQ(actions.Count(EVENT_RADIO_SELECTED), 3);
    SaveShot(desk.Window(), "radio-group");

    // Any other code from a member clears them all.
    group.ActionPerformed(static_cast<KwObject*>(radios[0]), EVENT_CHECKBOX_TOGGLED, 0);
    EXPECT_EQ(radios[0]->IsChecked() + radios[1]->IsChecked() + radios[2]->IsChecked(), 0);

    group.Remove(radios[2]);
    EXPECT_EQ(group.GetCount(), 2);
    for (KwRadioButton* r : radios)
        r->RemoveActionListener(&actions);
    group.RemoveAll();
    EXPECT_EQ(group.GetCount(), 0);
}

// Catches Space handled on the press, keys other than Space, and a radio
// button that fires before it is checked.
TEST(CheckBox, SpaceReleaseActivatesBothKinds)
{
    Desk desk(220, 100);
    KwCheckBox* box = new KwCheckBox("All types");
    KwRadioButton* radio = new KwRadioButton("Agree");
    desk.Add(box, 20, 10, 150, 20);
    desk.Add(radio, 20, 50, 150, 20);
    desk.Show();
    ActionRecorder boxActions, radioActions;
    boxActions.probe = [&] { return box->IsChecked(); };
    radioActions.probe = [&] { return radio->IsChecked(); };
    box->AddActionListener(&boxActions);
    radio->AddActionListener(&radioActions);

    SetFocus(WindowOf(box));
    Pump(50);
    KeyDown(VK_SPACE);
    EXPECT_EQ(box->IsChecked(), 0) << "toggled on the press";
    KeyUp(VK_SPACE);
    EXPECT_EQ(box->IsChecked(), 1);
    KeyDown('A');
    KeyUp('A');
    KeyDown(VK_RETURN);
    KeyUp(VK_RETURN);
    EXPECT_EQ(box->IsChecked(), 1);
    ASSERT_EQ(boxActions.Count(EVENT_CHECKBOX_TOGGLED), 1);
    EXPECT_EQ(boxActions.actions[0].state, 1);

    SetFocus(WindowOf(radio));
    Pump(50);
    KeyDown(VK_SPACE);
    KeyUp(VK_SPACE);
    EXPECT_EQ(radio->IsChecked(), 1);
    ASSERT_EQ(radioActions.Count(EVENT_RADIO_SELECTED), 1);
    EXPECT_EQ(radioActions.actions[0].state, 1);
    box->RemoveActionListener(&boxActions);
    radio->RemoveActionListener(&radioActions);
}

// Catches a box or circle placed off the widget's vertical centre, a wrong
// frame, a missing tick, and a disabled box with a white interior.
TEST(CheckBox, BoxAndCircleGeometryInBothLooks)
{
    static const struct {
        int height, b, c;
    } sizes[] = {{20, 4, 5}, {15, 1, 2}};
    for (int look3D = 1; look3D >= 0; --look3D) {
        for (size_t i = 0; i < 2; ++i) {
            int h = sizes[i].height, b = sizes[i].b, c = sizes[i].c;
            Desk desk(220, 100, look3D);
            desk.window->SetBackground(KwColor(200, 200, 200));
            KwCheckBox* box = new KwCheckBox("Box");
            KwCheckBox* ticked = new KwCheckBox("Ticked");
            ticked->SetChecked(1);
            KwRadioButton* radio = new KwRadioButton("Round");
            KwRadioButton* chosen = new KwRadioButton("Chosen");
            chosen->SetChecked(1);
            KwCheckBox* off = new KwCheckBox("Off");
            desk.Add(box, 10, 10, 90, h);
            desk.Add(ticked, 110, 10, 90, h);
            desk.Add(radio, 10, 40, 90, h);
            desk.Add(chosen, 110, 40, 90, h);
            desk.Add(off, 10, 70, 90, h);
            off->SetBackground(KwColor(230, 200, 170));
            off->Disable();
            desk.Show();
            std::string row = "look " + std::to_string(look3D) + ", height " + std::to_string(h);
            SaveShot(desk.Window(), "checks-" + std::string(look3D ? "3d-" : "flat-") +
                                        std::to_string(h));

            Shot s(WindowOf(box));
            if (look3D) {
                EXPECT_EQ(s.At(0, b), SUNKEN_DARK) << row;
                EXPECT_EQ(s.At(0, b + 11), SUNKEN_DARK) << row;
                EXPECT_EQ(s.At(12, b + 12), WHITE) << row;
                EXPECT_EQ(s.At(1, b + 1), SUNKEN_INNER) << row;
                EXPECT_EQ(s.At(0, b - 1), WHITE) << row << ": frame starts above its row";
            } else {
                EXPECT_EQ(s.At(0, b), BLACK) << row;
                EXPECT_EQ(s.At(12, b + 12), BLACK) << row;
                EXPECT_EQ(s.At(1, b + 1), BLACK) << row;
            }
            EXPECT_EQ(s.At(6, b + 5), WHITE) << row << ": interior";

            Shot t(WindowOf(ticked));
            EXPECT_EQ(t.At(3, b + 5), BLACK) << row << ": tick";
            EXPECT_EQ(t.At(9, b + 3), BLACK) << row << ": tick";
            EXPECT_EQ(s.At(3, b + 5), WHITE) << row << ": tick on an unchecked box";

            Shot r(WindowOf(radio)), rc(WindowOf(chosen));
            EXPECT_EQ(r.At(5, c + 5), WHITE) << row << ": circle interior";
            EXPECT_EQ(rc.At(5, c + 5), BLACK) << row << ": radio mark";
            EXPECT_EQ(r.At(5, c - 1), WHITE) << row << ": circle starts above its row";
            EXPECT_NE(r.At(5, c), WHITE) << row << ": circle's top";

            Shot d(WindowOf(off));
            EXPECT_EQ(d.At(6, b + 5), Rgb(230, 200, 170)) << row << ": disabled interior";
        }
    }
}
