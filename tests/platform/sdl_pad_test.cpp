// The game-controller path through the real SDL backend, with a virtual controller of SDL's
// standard mapping: button numbers as the game's defaults expect them, the triggers as
// pedals past half way, the left stick's steering, plugging in and pulling out.
#include "platform/sdl2/sdl_virtual_pad.h"
#include "platform/system.h"

#include <gtest/gtest.h>

namespace brisko {
namespace {

using sdl_test::PadAxis;
using sdl_test::PadButton;

class SdlPad : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(platform_init());
        input_reset();
        device_ = sdl_test::virtual_pad_attach();
        ASSERT_GE(device_, 0);
        settle();
    }
    void TearDown() override {
        if (device_ >= 0) {
            sdl_test::virtual_pad_detach(device_);
            settle();
        }
        platform_shutdown();
    }
    // SDL reports the changes with its next event pump.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            joy_poll();
            platform_sleep_ms(2);
        }
    }
    int device_ = -1;
};

TEST_F(SdlPad, ButtonsLandOnTheNumbersTheDefaultsUse) {
    EXPECT_TRUE(joy_present());
    struct Case {
        PadButton button;
        int number;
    };
    const Case cases[] = {
        {PadButton::Y, 1},
        {PadButton::X, 2},
        {PadButton::A, 5},
        {PadButton::B, 6},
        {PadButton::LeftShoulder, 7},
        {PadButton::RightShoulder, 8},
        {PadButton::Back, 9},
        {PadButton::LeftStick, 10},
        {PadButton::RightStick, 11},
        {PadButton::Start, 12},
        {PadButton::DpadUp, 13},
        {PadButton::DpadRight, 14},
        {PadButton::DpadDown, 15},
        {PadButton::DpadLeft, 16},
        {PadButton::Guide, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_TRUE(sdl_test::virtual_pad_button(device_, c.button, true));
        settle();
        for (int n = 1; n <= 17; ++n) {
            EXPECT_EQ(joy_button(n), n == c.number) << "button " << n;
        }
        ASSERT_TRUE(sdl_test::virtual_pad_button(device_, c.button, false));
        settle();
        if (c.button == PadButton::Guide) {
            platform_sleep_ms(300); // SDL holds the guide button's release back a moment
            settle();
        }
        EXPECT_FALSE(joy_button(c.number));
    }
}

TEST_F(SdlPad, TriggersArePedalsPastHalfAndTheStickSteers) {
    struct Case {
        PadAxis axis;
        int value;
        int button; // expected down, 0 none
        int steer;  // joy_axis_x
    };
    const Case cases[] = {
        {PadAxis::RightTrigger, 32767, 3, 0}, {PadAxis::RightTrigger, 12000, 0, 0},
        {PadAxis::LeftTrigger, 20000, 4, 0},  {PadAxis::LeftTrigger, 0, 0, 0},
        {PadAxis::LeftX, -30000, 0, -1},      {PadAxis::LeftX, -12000, 0, 0},
        {PadAxis::LeftX, 20000, 0, 1},        {PadAxis::LeftX, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.axis) << " at " << c.value);
        ASSERT_TRUE(sdl_test::virtual_pad_axis(device_, c.axis, c.value));
        settle();
        EXPECT_EQ(joy_button(3), c.button == 3);
        EXPECT_EQ(joy_button(4), c.button == 4);
        EXPECT_EQ(joy_axis_x(), c.steer);
    }
}

TEST_F(SdlPad, PulledOutAndPluggedInAgainWhileRunning) {
    ASSERT_TRUE(sdl_test::virtual_pad_button(device_, PadButton::A, true));
    settle();
    EXPECT_TRUE(joy_button(5));
    sdl_test::virtual_pad_detach(device_);
    device_ = -1;
    settle();
    EXPECT_FALSE(joy_present());
    EXPECT_FALSE(joy_button(5)); // nothing stays held from the pad that left
    device_ = sdl_test::virtual_pad_attach();
    ASSERT_GE(device_, 0);
    settle();
    EXPECT_TRUE(joy_present());
    ASSERT_TRUE(sdl_test::virtual_pad_button(device_, PadButton::Start, true));
    settle();
    EXPECT_TRUE(joy_button(12));
}

} // namespace
} // namespace brisko
