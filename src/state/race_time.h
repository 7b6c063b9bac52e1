#pragma once
// The race clocks and the lap list. The lap timing sets them, the head-up display and the
// results read them, and loading a record resets them.
#include "platform/types.h"

#include <vector>

namespace brisko {

struct RaceTime {
    u8 minutes = 0;
    u8 seconds = 0;          // 0..59
    f32 milliseconds = 0.0f; // 0 <= value < 1000 once normalised
};

// One completed lap, in driving order.
struct LapEntry {
    u8 minutes = 0;
    u8 seconds = 0;
    f32 milliseconds = 0.0f;
    f32 averageSpeed = 0.0f; // km/h
};

extern RaceTime lapTime;   // the lap being driven
extern RaceTime totalTime; // since the race clock started
extern RaceTime bestTotal; // best finished total of this race
extern std::vector<LapEntry> lapList;

// Clocks at 0:00.000, the best total at 9:00.000, no laps listed.
void race_time_reset();

} // namespace brisko
