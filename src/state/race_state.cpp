/*
 * Keeps the shared race and car records, resets both together and copies one row of a distance
 * table into the race record.
 */
#include "state/race_state.h"

#include <algorithm>
#include <array>

namespace brisko {

RaceState raceState;
CarState carState;

namespace {

struct ViewDistances {
    f32 scenery, road, object, billboard;
};

constexpr std::array<ViewDistances, 4> VIEW_DISTANCES = {{
    {500.0f, 500.0f, 450.0f, 400.0f},
    {600.0f, 600.0f, 500.0f, 450.0f},
    {700.0f, 700.0f, 550.0f, 500.0f},
    {800.0f, 800.0f, 650.0f, 600.0f},
}};

} // namespace

void race_set_view_distances(int level) {
    // Level 7 reads row 3 and level -1 reads row 0, so the index stays inside the table.
    const ViewDistances& d = VIEW_DISTANCES[static_cast<std::size_t>(std::clamp(level, 0, 3))];
    raceState.sceneryDistance = d.scenery;
    raceState.roadDistance = d.road;
    raceState.objectDistance = d.object;
    raceState.billboardDistance = d.billboard;
}

// The view distances go back to 800, 800, 650 and 600, so a chosen level must be set again
// afterwards.
void race_state_reset() {
    raceState = {};
    carState = {};
}

} // namespace brisko
