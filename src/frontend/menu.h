#pragma once

namespace brisko {

// The menu loop; returns when the player starts a race or quits (quitRequested = 1).
void menu_run();

} // namespace brisko
