#pragma once

namespace brisko {

// The top-level loop: catalogue, loading screen, menu, settings, race; until the player
// quits.
void game_main();

} // namespace brisko
