#include "frontend/menu.h"

#include "platform/gfx.h"
#include "platform/system.h"
#include "state/system_state.h"

namespace brisko {

// Stand-in until the menu screens exist: a plain title screen that the player leaves by
// closing the window (or Escape), which ends the program.
void menu_run() {
    for (;;) {
        screen_clear(16, 24, 48);
        draw_begin(-1);
        draw_mode(true, false);
        draw_colour(255, 255, 255);
        const char* title = "Brisko";
        draw_text(screenInfo.halfWidth - text_width(title) / 2, screenInfo.halfHeight - 8, title);
        draw_end();
        screen_flip();
        key_poll();
        if (window_close_requested() || key_released(0x01)) {
            quitRequested = 1;
            return;
        }
    }
}

} // namespace brisko
