#pragma once

// SDL scancodes to the game's keyboard scan codes (the PC set-1 codes, extended keys as
// 0x80 | code).

#include <SDL2/SDL_scancode.h>

namespace brisko {

// 0 for keys the game has no code for.
int sdl_key_code(SDL_Scancode scancode);

} // namespace brisko
