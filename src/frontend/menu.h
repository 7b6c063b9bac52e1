#pragma once

namespace brisko {

// The menu loop; returns when the player starts a race (quitRequested = 0, with the track,
// car and race options chosen in the settings) or quits (quitRequested = 1).
void menu_run();

// menu_run in its three steps, for tests and benchmarks that drive single frames.
void menu_enter();
// One frame; false once the loop ends.
bool menu_frame();
void menu_leave();

} // namespace brisko
