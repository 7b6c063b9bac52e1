#pragma once

// What the parts of the SDL backend share.

#include "platform/backend.h"

#include <SDL2/SDL.h>

#include <string>

namespace brisko::sdl {

// Draws the last presented frame again (after an expose or a resize).
void window_redraw();
// The window's logical size in pixels; 0 x 0 without a window.
void window_logical_size(int& width, int& height);
SDL_Window* window_handle();
bool video_ready();

void controllers_open();
void controllers_close();
// Game events left over from an SDL event that meant several.
bool event_take_pending(backend::Event& out);
// False for SDL events the game does not see.
bool event_translate(const SDL_Event& in, backend::Event& out);

// The game's text is Latin-1; SDL wants UTF-8.
std::string latin1_to_utf8(const char* text);
std::string message_to_utf8(const char* text);

void text_shutdown();

} // namespace brisko::sdl
