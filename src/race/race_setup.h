#pragma once
// What a race does before its first frame and after its last: loading the selected track and
// everything it needs, putting the race into its starting state, and releasing it all again.
// Also the helicopter's flight, which the scene drives once per drawn frame.
#include "platform/types.h"
#include "render/scene.h"

#include <array>

namespace brisko {

// The loading steps of a race, in the order race_load runs them.
enum class RaceLoadStep : u8 { TrackFile, Profile, Assets, Minimap, Sectors, Normals };
constexpr std::array<RaceLoadStep, 6> RACE_LOAD_STEPS = {
    RaceLoadStep::TrackFile, RaceLoadStep::Profile, RaceLoadStep::Assets,
    RaceLoadStep::Minimap,   RaceLoadStep::Sectors, RaceLoadStep::Normals};

// The race mode from the menu settings (lap limit, direction, lap rows) and the archive root.
void race_load_prepare();
// One loading step for the selected track and car.
void race_load_step(RaceLoadStep step);
// race_load_prepare and every loading step in order.
void race_load();
// Puts the race into its initial state; at the start and for Restart.
void race_reset();
// Releases the race's models and media and shrinks the track tables; clears leaveRace.
void race_unload();

// The scene's calls into the race: lap logic and wall search per face, helicopter, wrong way.
SceneCalls race_scene_calls();

// The helicopter's circle of 75 units around where it was placed, bobbing slightly.
void helicopter_fly();

} // namespace brisko
