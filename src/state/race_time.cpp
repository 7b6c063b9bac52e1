/*
 * Keeps the lap state, the clocks and the lap list, and turns a clock time into whole
 * milliseconds.
 */
#include "state/race_time.h"

#include <cmath>

namespace brisko {

LapState lapState;
RaceTime lapTime;
RaceTime totalTime;
RaceTime bestTotal{9, 0, 0.0f};
std::vector<LapEntry> lapList;

i32 time_total_ms(u8 minutes, u8 seconds, f32 milliseconds) {
    // The sum is formed in f64 to keep the fraction: 1 min 2 s 3.5 ms gives 62003.5, which rounds
    // to 62004.
    const f64 total = static_cast<f64>((minutes * 60 + seconds) * 1000) + milliseconds;
    return static_cast<i32>(std::nearbyint(total));
}

void lap_state_reset() {
    lapState = {};
}

void race_time_reset() {
    lapTime = {};
    totalTime = {};
    // An empty value would mean a best total of zero, so the 9 minutes are repeated here.
    bestTotal = {9, 0, 0.0f};
    lapList.clear();
}

} // namespace brisko
