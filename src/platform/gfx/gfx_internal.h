#pragma once

// State shared by the units of the graphics services (screen, sprites, quads, 2D drawing).
// Game code uses platform/gfx.h only.

#include "platform/gfx.h"
#include "platform/types.h"

#include <vector>

namespace brisko::gfx {

constexpr int SLOT_COUNT = 32768;

// A pixel buffer drawn into: the screen or a sprite. Rows are `width` pixels apart.
struct Surface {
    u32* pixels = nullptr;
    int width = 0;
    int height = 0;
};

struct Sprite {
    int width = 0;
    int height = 0;
    std::vector<u32> pixels; // XRGB8888, top byte zero
    u32 keyXrgb = 0;
    SpriteMode mode = SpriteMode::Plain;
};

constexpr u32 xrgb(u8 r, u8 g, u8 b) {
    return (static_cast<u32>(r) << 16) | (static_cast<u32>(g) << 8) | b;
}

constexpr bool slot_valid(i16 slot) {
    return slot >= 0;
}

// The screen as a surface; pixels is nullptr when no screen is open.
Surface screen_surface();
// False while screen_set_drawing turned sprite and quad drawing off.
bool screen_drawing();
void screen_reset_drawing();
Sprite* sprite_get(i16 slot);

// Draws the quads recorded since the last flush, so that drawing which follows lands on
// top of them. Every operation that touches the screen calls it first.
void quad_flush();
// Drops recorded quads without drawing (the screen went away).
void quad_discard();
void quad_reset();
void draw_reset();
void screen_reset_pacing();
void screen_reset_frame_rate();

} // namespace brisko::gfx
