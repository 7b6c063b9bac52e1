// The menu's hit tests, checkboxes and scroll bars on their own: no pictures are loaded, so
// drawing does nothing and only the state and the mouse handling are seen.
#include "common/reset_all.h"
#include "frontend/menu_state.h"
#include "frontend/widgets.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "state/system_state.h"

#include <gtest/gtest.h>

namespace brisko {
namespace {

class Widgets : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all();
        screen_info_set(640, 480, 32);
    }
    static void mouse(int x, int y, bool click = false, bool held = false) {
        systemState.mouse.x = static_cast<i16>(x);
        systemState.mouse.y = static_cast<i16>(y);
        systemState.mouse.leftClick = click ? 1 : 0;
        systemState.mouse.leftHeld = (click || held) ? 1 : 0;
    }
};

TEST_F(Widgets, MouseInRectIsStrictOnEverySide) {
    struct Case {
        int x, y;
        bool inside;
    };
    const Case cases[] = {
        {15, 15, true},  {10, 15, false}, {20, 15, false}, {15, 10, false},
        {15, 20, false}, {11, 11, true},  {19, 19, true},  {10, 10, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        mouse(c.x, c.y);
        EXPECT_EQ(mouse_in_rect(10, 10, 20, 20), c.inside);
    }
}

TEST_F(Widgets, CheckboxClicksToggleAndRadioGroupsKeepOneChecked) {
    checkbox_add(0, 100, 100, 24, false, -1, "Toggle", 1);
    checkbox_add(1, 200, 100, 24, true, 3, "A", 1);
    checkbox_add(2, 300, 100, 23, false, 3, "B", 1);
    checkbox_finish();
    ASSERT_EQ(checkboxes.size(), 3u);
    EXPECT_EQ(checkboxes[2].halfSize, 11); // 23 halved by a shift, then scaled

    struct Click {
        int id, x, y;
        u8 expect0, expect1, expect2;
    };
    const Click clicks[] = {
        {0, 100, 100, 1, 1, 0}, // independent: toggles on
        {0, 100, 100, 0, 1, 0}, // and off
        {0, 112, 100, 0, 1, 0}, // on the right edge: outside
        {0, 100, 88, 0, 1, 0},  // on the top edge: outside
        {1, 200, 100, 0, 1, 0}, // radio already checked: nothing changes
        {2, 300, 100, 0, 0, 1}, // the other radio takes the group
        {2, 310, 110, 0, 0, 1}, // inside the corner, still checked
        {1, 189, 111, 0, 1, 0}, // just inside the bottom-left corner
    };
    for (const Click& c : clicks) {
        SCOPED_TRACE(testing::Message() << "click " << c.id << " at " << c.x << "," << c.y);
        mouse(c.x, c.y, true);
        checkbox_update(c.id, 64);
        EXPECT_EQ(checkboxes[0].checked, c.expect0);
        EXPECT_EQ(checkboxes[1].checked, c.expect1);
        EXPECT_EQ(checkboxes[2].checked, c.expect2);
    }
}

TEST_F(Widgets, CheckboxIgnoresClicksWhileGrowingIn) {
    checkbox_add(0, 100, 100, 24, false, -1, "", 1);
    checkbox_finish();
    mouse(100, 100, true);
    checkbox_update(0, 63);
    EXPECT_EQ(checkboxes[0].checked, 0);
    checkbox_update(0, 200); // clamped to 64
    EXPECT_EQ(checkboxes[0].checked, 1);
}

TEST(CheckboxDefinition, WrongIdOrUpdateBeyondTheLastEndsTheProgram) {
    EXPECT_EXIT(
        {
            headless_reset();
            widgets_reset();
            checkbox_add(0, 0, 0, 24, false, -1, "", 1);
            checkbox_add(2, 0, 0, 24, false, -1, "", 1);
        },
        ::testing::ExitedWithCode(0), "Unstimmigkeit bei übergebener ID");
    EXPECT_EXIT(
        {
            headless_reset();
            widgets_reset();
            checkbox_add(0, 0, 0, 24, false, -1, "", 1);
            checkbox_finish();
            checkbox_update(1, 64);
        },
        ::testing::ExitedWithCode(0), "Checkbox mit ungültiger ID");
}

TEST_F(Widgets, ListBarGeometryAndRowsForShortLongAndEmptyLists) {
    struct Case {
        int total, visible;
        int knob;         // pixels
        int lastFirstRow; // first row with the knob at the end
    };
    // Vertical, 253 long and 20 thick: track 253 - 40 - 5 = 208.
    const Case cases[] = {
        {0, 15, 208, 0}, {10, 15, 208, 0}, {15, 15, 208, 0}, {20, 15, 156, 4}, {100, 15, 31, 84},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.total << " of " << c.visible);
        widgets_reset();
        scrollbar_add(BarOrientation::Vertical, 380, 218, 20, 253, c.total, c.visible, 0.05f);
        scrollbar_finish();
        const BarGeometry g = scrollbar_geometry(scrollBars[0]);
        EXPECT_EQ(g.track, 208);
        EXPECT_EQ(g.knob, c.knob);
        scrollbar_set_percent(0, 100.0f);
        mouse(0, 0);
        scrollbar_update(0, 96, 96);
        EXPECT_EQ(scrollBars[0].firstRow, c.lastFirstRow);
        EXPECT_EQ(scrollBars[0].knobPos, g.travel);
    }
}

TEST_F(Widgets, ArrowsStepTheKnobAndDraggingFollowsTheMouse) {
    // Horizontal slider: x 260 +- 119, y 378 +- 6 (arrows answer 371 < y < 377, the knob
    // 372 < y < 375); track 238 - 24 - 5 = 209, knob 70.
    scrollbar_add(BarOrientation::Horizontal, 260, 378, 238, 12, 30, 10, 0.025f);
    scrollbar_finish();
    ScrollBar& bar = scrollBars[0];
    const int left = 260 - 119;
    const int right = 260 + 119;
    mouse(right - 3, 374, true); // second arrow
    EXPECT_TRUE(scrollbar_update(0, 96, 96));
    EXPECT_EQ(bar.knobPos, 6);  // round(238 * 0.025)
    mouse(left + 3, 374, true); // first arrow
    EXPECT_TRUE(scrollbar_update(0, 96, 96));
    EXPECT_EQ(bar.knobPos, 0);
    scrollbar_update(0, 96, 96); // a click on the start arrow at 0 stays at 0
    EXPECT_EQ(bar.knobPos, 0);

    // Grab the knob (its start lies at left + 12 + 2) and drag it 50 pixels.
    const int knobStart = left + 12 + 2;
    mouse(knobStart + 10, 373, true);
    EXPECT_FALSE(scrollbar_update(0, 96, 96));
    EXPECT_EQ(menuState.dragBar, 1);
    mouse(knobStart + 60, 373, false, true);
    EXPECT_TRUE(scrollbar_update(0, 96, 96));
    EXPECT_EQ(bar.knobPos, 50);
    mouse(knobStart + 600, 373, false, true); // far past the end: clamped to the travel
    scrollbar_update(0, 96, 96);
    EXPECT_EQ(bar.knobPos, 209 - 70);
    EXPECT_FLOAT_EQ(bar.percent, 100.0f);
    mouse(knobStart + 600, 373, false, false);
    scrollbar_update(0, 96, 96);
    EXPECT_EQ(menuState.dragBar, 0);
}

TEST_F(Widgets, WheelMovesAListByItsStep) {
    scrollbar_add(BarOrientation::Vertical, 380, 218, 20, 253, 40, 15, 0.05f);
    scrollbar_finish();
    EXPECT_TRUE(scrollbar_wheel(0, 2));
    EXPECT_EQ(scrollBars[0].knobPos, 26); // 2 * round(253 * 0.05)
    EXPECT_TRUE(scrollbar_wheel(0, -5));
    EXPECT_EQ(scrollBars[0].knobPos, 0);
    EXPECT_FALSE(scrollbar_wheel(0, -1));
}

TEST_F(Widgets, WheelOverABarScrollsAListDownAndASliderUp) {
    scrollbar_add(BarOrientation::Vertical, 380, 218, 20, 253, 40, 15, 0.05f);
    scrollbar_add(BarOrientation::Horizontal, 260, 378, 238, 12, 30, 10, 0.025f);
    scrollbar_finish();
    struct Case {
        int bar, x, y, notches;
        int knob0, knob1; // knob positions afterwards
    };
    const Case cases[] = {
        {0, 380, 218, -2, 26, 0}, // towards the player over the list bar: down the list
        {0, 500, 218, -2, 26, 0}, // beside it: nothing
        {1, 260, 378, 1, 26, 6},  // away from the player over the slider: up
        {0, 380, 218, 1, 13, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bar << " " << c.x << "," << c.y);
        mouse(c.x, c.y);
        menuState.wheel = static_cast<i16>(c.notches);
        EXPECT_EQ(scrollbar_update(c.bar, 96, 96), c.x != 500);
        EXPECT_EQ(scrollBars[0].knobPos, c.knob0);
        EXPECT_EQ(scrollBars[1].knobPos, c.knob1);
    }
}

TEST_F(Widgets, PanelGrowsWithTheScreenAppearance) {
    EXPECT_EQ(panel_alpha(64), 96);
    EXPECT_EQ(frame_alpha(64), 160);
    EXPECT_EQ(panel_alpha(1), 2); // 1.5 rounds to even
    EXPECT_EQ(frame_alpha(3), 8); // 7.5 rounds to even
}

} // namespace
} // namespace brisko
