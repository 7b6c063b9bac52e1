/*
 * Composes the picture in a temporary sprite as large as the screen, shows it and blocks for 500
 * ms before freeing the slot, so screenInfo must already match the open screen.
 */
#include "shell/loading_screen.h"

#include "platform/gfx.h"
#include "platform/system.h"
#include "state/system_state.h"

namespace brisko {

void loading_screen() {
    const auto slot = static_cast<i16>(LOADING_SCREEN_SLOT);
    const int w = screenInfo.width;
    const int h = screenInfo.height;
    const int hw = screenInfo.halfWidth;
    const int hh = screenInfo.halfHeight;
    sprite_create(slot, w, h, SpriteMode::Plain);
    screen_clear(0, 0, 0);
    draw_begin(slot);
    draw_mode(true, false);
    draw_colour(255, 255, 0);
    draw_text(hw - w / 4, hh - 20, " Brisko Demo");
    draw_colour(255, 255, 255);
    draw_text(hw - text_width("Loading ...") / 2, hh, "Loading ...");
    draw_colour(255, 0, 0);
    // At 640 x 480 the lines run from x 160 to 480, at y 238 and 258.
    draw_line(hw - w / 4, hh - 2, hw + w / 4, hh - 2);
    draw_line(hw - w / 4, hh + 18, hw + w / 4, hh + 18);
    draw_end();
    sprite_draw(slot, 0, 0);
    screen_flip();
    platform_sleep_ms(500);
    sprite_free(slot);
}

} // namespace brisko
