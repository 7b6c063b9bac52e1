#pragma once

namespace brisko {

// Runs one race with the track and car selected in the menu; returns when the player leaves.
void race_run(int unused1, int unused2);

} // namespace brisko
