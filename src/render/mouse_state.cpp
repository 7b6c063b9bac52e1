#include "render/mouse_state.h"

#include "platform/system.h"
#include "state/system_state.h"

namespace brisko {

namespace {

// A click only in the first frame of a hold; held until the button goes up. A press that
// came and went between two frames (a touchpad tap) is a click without a hold.
void button_update(bool down, bool pressed, u8& click, u8& held) {
    if (pressed) {
        click = 1;
        held = down ? 1 : 0;
    } else if (!down) {
        click = 0;
        held = 0;
    } else if (held == 1) {
        click = 0;
    } else if (click == 0) {
        click = 1;
        held = 1;
    }
}

} // namespace

void mouse_update() {
    MouseState& m = systemState.mouse;
    m.doubleClick = 0;
    // The platform reports positions in the window's own pixels, also in windowed mode, so
    // no window frame is taken off.
    mouse_poll();
    m.x = static_cast<i16>(mouse_x());
    m.y = static_cast<i16>(mouse_y());
    button_update(mouse_button(1), mouse_take_press(1), m.leftClick, m.leftHeld);
    button_update(mouse_button(2), mouse_take_press(2), m.rightClick, m.rightHeld);
    if (m.leftClick == 1) {
        // Elapsed time in wrapping unsigned arithmetic: "t <= last + 350" overflows near the
        // end of the tick counter's range and would then take every click for a double click
        // or none.
        const u32 t = tick_count();
        const u32 elapsed = t - static_cast<u32>(m.lastClickTime);
        m.doubleClick = elapsed <= DOUBLE_CLICK_MS ? 1 : 0;
        m.lastClickTime = static_cast<i32>(t);
    }
}

} // namespace brisko
