#pragma once

namespace brisko {

// Sprite slot the loading screen paints into; kept clear of the media registry's ranges.
constexpr int LOADING_SCREEN_SLOT = 32767;

// " Brisko Demo" and "Loading ..." between two red lines, shown for half a second.
void loading_screen();

} // namespace brisko
