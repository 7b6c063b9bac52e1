#pragma once

// A race on the built game data, headless, frame by frame in the race's order from the moment
// the start fade ends: clocks, bump and move, camera, projection, the scene's face pass (which
// drives the lap logic and the wall search), wrong way, wall collision, input, autopilot and
// physics. Nothing is drawn. Until the race runner exists, the bot and the calibration are
// measured with it.

#include "platform/types.h"
#include "state/race_time.h"

#include <string>
#include <vector>

namespace brisko::testing {

enum class Driver : u8 { Bot, Line };

struct DriveOptions {
    int track = 0;
    int car = 0;
    bool reverse = false;
    bool manual = false;
    Driver driver = Driver::Bot;
    int laps = 3; // 0: free run
    int maxFrames = 60000;
};

struct DriveResult {
    std::vector<LapEntry> laps;
    std::vector<int> wallFramesPerLap; // frames with a wall contact in each completed lap
    int frames = 0;
    bool finished = false;
    bool wrongWaySeen = false;
};

// False when the game data are not beside the test.
bool drive_data_available();
// Loads the track and car, resets the race (the records file is left out) and drives it.
DriveResult drive_race(const DriveOptions& options);

i32 lap_ms(const LapEntry& lap);

} // namespace brisko::testing
