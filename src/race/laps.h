#pragma once
// Laps and timing: the race clocks, lap counting over the checkpoint and finish-line faces,
// the lap list with its best lap and difference display, the finish, the unlock messages and
// the records they write, and the wrong-way detection.
#include "platform/types.h"

namespace brisko {

constexpr f32 RACE_FRAME_MILLISECONDS = 16.5f; // race clock per frame
constexpr i16 UNLOCK_MESSAGE_FRAMES = 450;

// Frame step 5: advances the total and lap clocks once the first passage of the finish line
// has started them, and sums the speed for the lap's average.
void race_clocks();
// For every face the scene's face pass visits: on a road face under the car, records the
// car's position and counts checkpoints, the finish line, laps and the finish.
void lap_face(i16 face);
// Once per frame after the face pass: driving against the race direction.
void wrong_way_update();

// Lap counting, difference display, position history and wrong-way flag as at a race reset.
void laps_reset();

// Saves the best lap of this track and direction when the records file does not hold it yet
// (a restart, every way of leaving). The flag stays set when the file cannot be written.
void laps_save_records();

// The source of the record identifiers; replays seed it so their written files agree.
void laps_seed_record_ids(u32 seed);

} // namespace brisko
