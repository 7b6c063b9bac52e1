/*
 * Passes the menu's text, number, sound and mouse calls on to the shared routines, turning the
 * numeric align into a TextAlign and always using the "wav" group for sounds.
 */
#include "frontend/menu_text.h"

#include "archive/effect_sound.h"
#include "render/mouse_state.h"
#include "render/text.h"

namespace brisko {

i16 menu_text(int x, int y, const std::string& text, int maxWidth, bool draw, int align) {
    // Only the sign counts: any negative align ends the text at x, any positive one starts it
    // there.
    const TextAlign a =
        align == 0 ? TextAlign::Centre : (align < 0 ? TextAlign::End : TextAlign::Start);
    return static_cast<i16>(bitmap_text(x, y, text, maxWidth, draw, a));
}

void menu_number(int x, int y, int value, int minDigits) {
    number_draw(x, y, value, minDigits);
}

std::string menu_time_format(u8 minutes, u8 seconds, f32 milliseconds) {
    return time_format(minutes, seconds, milliseconds);
}

void menu_sound(i16 id) {
    effect_play("wav", id, EffectMode::Once);
}

void menu_sound_loop(i16 id) {
    effect_play("wav", id, EffectMode::Looped);
}

void menu_sound_stop(i16 id) {
    effect_stop("wav", id);
}

void menu_mouse_update() {
    mouse_update();
}

} // namespace brisko
