/*
 * Queues made-up mouse events in the headless backend, calls mouse_update() once per simulated
 * frame and checks the state it leaves in systemState.mouse. The event queue, the input state and
 * systemState are globals that outlive a test, so the fixture resets all three first. Time is the
 * backend's clock, which the double-click test moves on with sleep_us().
 */
#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "render/mouse_state.h"
#include "state/system_state.h"

#include <gtest/gtest.h>

namespace brisko {
namespace {

using backend::EventKind;

class MouseUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        input_reset();
        system_state_reset();
    }
    // Only queues the event; the tests see its effect after the next mouse_update(). Several calls
    // before one update therefore land in the same frame.
    static void press(int button, bool down, int x = 10, int y = 20) {
        headless_queue_event(
            headless_mouse_event(down ? EventKind::MouseDown : EventKind::MouseUp, x, y, button));
    }
    static const MouseState& m() { return systemState.mouse; }
};

TEST_F(MouseUpdateTest, ClickOnlyInTheFirstFrameOfAHold) {
    const struct {
        const char* name;
        int button; // 0: no event this frame
        bool down;
        u8 leftClick, leftHeld, rightClick, rightHeld;
    } frames[] = {
        {"left goes down", 1, true, 1, 1, 0, 0},  {"left still held", 0, false, 0, 1, 0, 0},
        {"right goes down", 2, true, 0, 1, 1, 1}, {"both held", 0, false, 0, 1, 0, 1},
        {"left goes up", 1, false, 0, 0, 0, 1},   {"right goes up", 2, false, 0, 0, 0, 0},
        {"nothing", 0, false, 0, 0, 0, 0},        {"left again", 1, true, 1, 1, 0, 0},
    };
    // The rows form one sequence without a reset between them, so each expectation builds on the
    // button state left by the rows above. Reordering or removing a row changes what the later
    // ones should see.
    for (const auto& f : frames) {
        SCOPED_TRACE(f.name);
        if (f.button != 0) {
            press(f.button, f.down, 33, 44);
        }
        mouse_update();
        EXPECT_EQ(m().leftClick, f.leftClick);
        EXPECT_EQ(m().leftHeld, f.leftHeld);
        EXPECT_EQ(m().rightClick, f.rightClick);
        EXPECT_EQ(m().rightHeld, f.rightHeld);
    }
    EXPECT_EQ(m().x, 33);
    EXPECT_EQ(m().y, 44);
}

TEST_F(MouseUpdateTest, ATapInsideOneFrameIsStillAClick) {
    press(1, true);
    press(1, false);
    // One update takes in both events: the press leaves a click behind although the release has
    // already ended the hold, hence 1 and 0.
    mouse_update();
    EXPECT_EQ(m().leftClick, 1);
    EXPECT_EQ(m().leftHeld, 0);
    mouse_update();
    EXPECT_EQ(m().leftClick, 0);
    // Up, down and up again between two frames while a hold was on: a new click.
    press(1, true);
    mouse_update();
    press(1, false);
    press(1, true);
    press(1, false);
    mouse_update();
    EXPECT_EQ(m().leftClick, 1);
    EXPECT_EQ(m().leftHeld, 0);
    // Held, then up and down again between two frames: a new click, still held.
    press(1, true);
    mouse_update();
    press(1, false);
    press(1, true);
    mouse_update();
    EXPECT_EQ(m().leftClick, 1);
    EXPECT_EQ(m().leftHeld, 1);
}

TEST_F(MouseUpdateTest, DoubleClickWithin350Milliseconds) {
    const struct {
        const char* name;
        u64 first; // ms on the tick counter
        u64 gap;
        u8 doubleClick;
    } cases[] = {
        {"350 ms apart", 5000, 350, 1},
        {"351 ms apart", 5000, 351, 0},
        {"across the end of the signed range", 2147483500, 300, 1},
        {"long after, across the end of the signed range", 2147483500, 1000, 0},
        {"past the end of the signed range", 2147484000, 300, 1},
        {"across the wrap of the tick counter", 4294967000, 300, 1},
        {"long after, across the wrap", 4294967000, 700, 0},
    };
    // The gap must survive 32-bit limits. 4294967000 + 300 passes 4294967295 and reads as 4 in a
    // 32-bit counter, yet it still counts as 300 ms apart. 350 ms is the last gap that counts, 351
    // the first that does not.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        headless_reset();
        input_reset();
        system_state_reset();
        // Half a millisecond past the mark, so that the microsecond each clock read adds
        // never crosses into the next millisecond.
        backend::sleep_us(c.first * 1000 + 500);
        press(1, true);
        mouse_update();
        ASSERT_EQ(m().leftClick, 1);
        // The release gets its own frame before the gap, so the second press is a new click and
        // not a continued hold.
        press(1, false);
        mouse_update();
        backend::sleep_us(c.gap * 1000);
        press(1, true);
        mouse_update();
        EXPECT_EQ(m().doubleClick, c.doubleClick);
        // The flag lasts one frame.
        mouse_update();
        EXPECT_EQ(m().doubleClick, 0);
    }
}

} // namespace
} // namespace brisko
