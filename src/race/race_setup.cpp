#include "race/race_setup.h"

#include "archive/archive.h"
#include "archive/media.h"
#include "content/car_data.h"
#include "content/catalogue.h"
#include "content/model.h"
#include "content/model_file.h"
#include "content/race_assets.h"
#include "content/track_data.h"
#include "music/race_music.h"
#include "platform/gfx.h"
#include "race/bot_driver.h"
#include "race/car_physics.h"
#include "race/collision.h"
#include "race/hud.h"
#include "race/in_race_menu.h"
#include "race/laps.h"
#include "race/race_cameras.h"
#include "race/race_input.h"
#include "race/race_sounds.h"
#include "records/records.h"
#include "render/minimap.h"
#include "render/sectors.h"
#include "state/controls.h"
#include "state/race_state.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <algorithm>
#include <cmath>

namespace brisko {

namespace {
constexpr int MINIMAP_SIZE = 256;
// The reverse grid starts on this start record.
constexpr std::size_t REVERSE_START = 11;
// What the track tables shrink to between races.
constexpr std::size_t TRACK_TABLE_MINIMUM = 3;

const TrackEntry& selected_track() {
    return trackList.at(settings.selectedTrack);
}

const CarEntry& selected_car() {
    return carList.at(settings.selectedCar);
}

// Puts the car on its start record, looking ahead. `car_reset` (run just before) has put
// everything that moves it at rest: a car screen's preview may have left the steering turned,
// which would jerk the car in the first frame.
void car_to_start() {
    CarState& c = carState;
    c.backview = 0;
    // A profile with fewer start records than the reverse grid needs uses its last one.
    if (!startPositions.empty()) {
        const std::size_t wanted = raceState.reverse != 0 ? REVERSE_START : 0;
        const StartPosition& s = startPositions[std::min(wanted, startPositions.size() - 1)];
        c.x = s.x;
        c.y = s.y;
        c.z = s.z;
        c.heading = s.heading;
    }
    const auto points = static_cast<i16>(profilePoints.size());
    c.pathIndex = raceState.reverse != 0 ? points : 0;
    c.prevPathIndex = c.pathIndex;
    c.trackPosition = 0;
}

} // namespace

void race_load_prepare() {
    raceState.lapLimit = settings.freeRun != 0 ? 0 : 3;
    raceState.reverse = settings.reverseMode != 0 ? 1 : 0;
    raceState.lapRows = raceState.lapLimit == 3 ? 3 : 5;
    archive_set_root("Data");
}

void race_load_step(RaceLoadStep step) {
    switch (step) {
    case RaceLoadStep::TrackFile:
        track_load_file(selected_track().trackFile);
        break;
    case RaceLoadStep::Profile:
        track_load_profile(selected_track().baseName);
        break;
    case RaceLoadStep::Assets:
        model_sort_buffer_allocate();
        race_load_assets();
        hud_prepare();
        break;
    case RaceLoadStep::Minimap:
        minimap_build(media_new_graphics_id(false, false), MINIMAP_SIZE);
        break;
    case RaceLoadStep::Sectors:
        sectors_build();
        break;
    case RaceLoadStep::Normals:
        track_compute_normals();
        break;
    }
}

void race_load() {
    race_load_prepare();
    for (RaceLoadStep step : RACE_LOAD_STEPS) {
        race_load_step(step);
    }
}

SceneCalls race_scene_calls() {
    return {lap_face, wall_search, helicopter_fly, wrong_way_update};
}

void race_reset() {
    RaceState& r = raceState;
    race_music_reset();
    r.messageTimer = 0;
    r.messageText.clear();
    r.timing = 1;
    r.finished = 0;
    r.recordsChanged = 0;
    r.preRace = 1;
    r.paused = 1;
    r.showStartMenu = 1;
    r.startPending = 0;
    r.restartPending = 0;
    r.quitGamePending = 0;
    r.toMenuPending = 0;
    systemState.fadeLevel = 255;
    systemState.fadeIn = 1;
    systemState.fadeOut = 0;

    race_set_view_distances(settings.viewDistance);

    systemState.pauseShotValid = 0;
    systemState.perspectiveWeights = 1;
    in_race_menu_reset();
    race_input_latches_reset();
    carState.autopilot = 0;
    r.horizonDirty = 1;

    race_cameras_create(settings.selectedCar);
    r.cameraChoice = 1;

    records_load(static_cast<i8>(settings.selectedTrack), static_cast<i8>(r.reverse));

    car_reset();
    car_to_start();
    laps_reset();
    bot_reset();

    race_sounds_start();

    r.groundOrigin = {carState.x, carState.y, carState.z};
    car_collision_reset();

    archive_open("cardata.zeb");
    car_load_data(selected_car().carName);
    archive_delete_extracted();
    carState.gear = carData.gear;
    carState.automatic = carData.automatic;
    carState.wrongWay = 0;
    carState.wrongWayBlink = 0;

    // A key held while the race starts counts as a new press.
    for (ControlEntry& action : controls.actions) {
        action.state = 0;
        action.latch = 0;
    }
    // The loops run silently until the race starts.
    race_sounds_mute(1);
    quad_set_filter(settings.bilinear != 0);
}

void race_unload() {
    model_free_all();
    media_free_all();
    track_data_reset();
    trackFaces.resize(TRACK_TABLE_MINIMUM);
    trackVertices.resize(TRACK_TABLE_MINIMUM);
    projectedVertices.resize(TRACK_TABLE_MINIMUM);
    placedObjects.clear();
    raceState.hasHelicopter = 0;
    raceState.leaveRace = 0;
}

void helicopter_fly() {
    HelicopterState& h = helicopterState;
    h.bobPhase += 0.025f;
    if (h.bobPhase > TWO_PI) {
        h.bobPhase -= TWO_PI;
    }
    h.orbitAngle += 0.004f;
    if (h.orbitAngle > TWO_PI) {
        h.orbitAngle -= TWO_PI;
    }
    h.rotationZ = PI / 2.0f - h.orbitAngle;
    h.rotationX = 0.6f;
    TrackVertex& v = trackVertices[static_cast<std::size_t>(h.anchor)];
    v.x = h.centreX + 75.0f * std::sin(h.orbitAngle);
    v.y = h.centreY + 75.0f * std::cos(h.orbitAngle);
    v.z = h.centreZ + 0.6f * std::sin(h.bobPhase) - 3.5f;
    helicopter_sound_update();
}

} // namespace brisko
