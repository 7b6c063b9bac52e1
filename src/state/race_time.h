#pragma once
// The race clocks and the lap list. The lap timing sets them, the head-up display and the
// results read them, and loading a record resets them.
#include "platform/types.h"

#include <array>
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

// Lap counting and the lap-difference display.
struct LapState {
    // Counted passages of the finish line: 1 starts the clocks, every further one completes
    // a lap. Wide enough for a free run of any length.
    i32 lapCounter = 0;
    // 2 armed (after the first checkpoint), 1 after the second checkpoint, 0 after the line.
    u8 lapStatus = 2;
    // Road faces the car stood on, newest first.
    std::array<i16, 20> positionHistory{};
    i8 diffSign = 0; // -1 faster than the best lap, +1 slower, 0 equal
    RaceTime diffTime;
    u8 diffFrame = 0;
    u8 diffBlinks = 99; // 99: nothing to show
};

extern LapState lapState;
extern RaceTime lapTime;   // the lap being driven
extern RaceTime totalTime; // since the race clock started
extern RaceTime bestTotal; // best finished total of this race
extern std::vector<LapEntry> lapList;

// Total milliseconds of a time, rounded to the nearest integer (ties to even): the one
// comparison of lap times, so the race and the catalogue agree on every unlock.
i32 time_total_ms(u8 minutes, u8 seconds, f32 milliseconds);
inline i32 time_total_ms(const RaceTime& t) {
    return time_total_ms(t.minutes, t.seconds, t.milliseconds);
}

// Lap state as at a race reset: nothing counted, armed, empty history, no difference shown.
void lap_state_reset();

// Clocks at 0:00.000, the best total at 9:00.000, no laps listed.
void race_time_reset();

} // namespace brisko
