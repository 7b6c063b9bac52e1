#include "frontend/menu_text.h"

#include "frontend/menu_assets.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "state/system_state.h"

#include <algorithm>
#include <cmath>

namespace brisko {

namespace {

constexpr int SPACE_ADVANCE = 5;
constexpr int GLYPH_GAP = 2;
constexpr int LINE_GAP = 2;
constexpr int DOUBLE_CLICK_MS = 350;

int glyph_width(i16 id) {
    int w = 0;
    int h = 0;
    sprite_size(id, w, h);
    return w;
}

// Zeros in front up to `digits` characters (a plain concatenation trips a false GCC 12
// overlap warning).
std::string padded(int v, std::size_t digits) {
    const std::string number = std::to_string(v);
    std::string out(number.size() < digits ? digits - number.size() : 0, '0');
    out += number;
    return out;
}

} // namespace

i16 menu_text(int x, int y, const std::string& text, int maxWidth, bool draw, int align) {
    if (align == 0) {
        x -= menu_text(0, 0, text, maxWidth, false, 1) >> 1;
    } else if (align == -1) {
        x -= menu_text(0, 0, text, maxWidth, false, 1);
    }
    int dx = 0;
    int dy = 0;
    for (const char ch : text) {
        int code = static_cast<unsigned char>(ch);
        if (code == 32) {
            dx += SPACE_ADVANCE;
            continue;
        }
        if (code == 13) {
            dx = 0;
            dy += menuAssets.fontHeight + LINE_GAP;
            continue;
        }
        if (code < 32 || code >= MENU_FONT_GLYPHS) {
            code = 0;
        }
        const i16 glyph = menuAssets.font[static_cast<std::size_t>(code)];
        const int w = glyph_width(glyph);
        if (maxWidth != -1 && dx + w > maxWidth) {
            return -1;
        }
        if (draw) {
            sprite_draw_keyed(glyph, x + dx, y + dy);
        }
        dx += w + GLYPH_GAP;
    }
    return static_cast<i16>(dx);
}

void menu_number(int x, int y, int value, int minDigits) {
    const std::string s =
        padded(value < 0 ? 0 : value, static_cast<std::size_t>(std::max(minDigits, 0)));
    int dx = 0;
    for (const char c : s) {
        const i16 id = menuAssets.digits[static_cast<std::size_t>(c - '0')];
        sprite_draw_keyed(id, x + dx, y);
        dx += glyph_width(id) + 1;
    }
}

std::string menu_time_format(u8 minutes, u8 seconds, f32 milliseconds) {
    const int k = std::isfinite(milliseconds) ? static_cast<int>(std::floor(milliseconds)) : 0;
    // Negative values are written as they are.
    const std::string ms = k >= 0 ? padded(k, 3) : std::to_string(k);
    return padded(minutes, 2) + "'" + padded(seconds, 2) + "''" + ms;
}

void menu_sound(i16 id) {
    if (systemState.soundAvailable != 0 && id >= 0) {
        sound_play(id, false);
    }
}

void menu_sound_loop(i16 id) {
    if (systemState.soundAvailable != 0 && id >= 0) {
        sound_play(id, true);
    }
}

void menu_sound_stop(i16 id) {
    if (systemState.soundAvailable != 0 && id >= 0) {
        sound_stop(id);
    }
}

void menu_mouse_update() {
    MouseState& m = systemState.mouse;
    m.doubleClick = 0;
    mouse_poll();
    m.x = static_cast<i16>(mouse_x());
    m.y = static_cast<i16>(mouse_y());
    const auto button = [](bool down, u8& click, u8& held) {
        if (down) {
            if (held != 0) {
                click = 0;
            } else if (click == 0) {
                click = 1;
                held = 1;
            }
        } else {
            click = 0;
            held = 0;
        }
    };
    button(mouse_button(1), m.leftClick, m.leftHeld);
    button(mouse_button(2), m.rightClick, m.rightHeld);
    if (m.leftClick != 0) {
        const auto t = static_cast<i32>(tick_count() & 0x7FFFFFFFu);
        m.doubleClick = t - m.lastClickTime <= DOUBLE_CLICK_MS ? 1 : 0;
        m.lastClickTime = t;
    }
}

} // namespace brisko
