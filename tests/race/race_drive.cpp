/*
 * Drives a whole race without drawing and reports its laps, wall contacts and wrong-way driving.
 * drive_race sets up the global race state through start_race, then calls frame until the race
 * finishes, a free run has three laps or the frame limit is reached. Within a frame the scene pass
 * moves the lap logic on, the collision step settles the wall contacts, and only then are the
 * controls set for the physics. The laps are read back from the shared lapList.
 */
#include "race/race_drive.h"

#include "common/cli.h"
#include "common/reset_all.h"
#include "content/catalogue.h"
#include "content/track_data.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "race/bot_driver.h"
#include "race/car_physics.h"
#include "race/collision.h"
#include "race/laps.h"
#include "race/race_cameras.h"
#include "race/race_setup.h"
#include "records/records.h"
#include "render/scene.h"
#include "render/view.h"
#include "state/camera.h"
#include "state/controls.h"
#include "state/race_state.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <cmath>
#include <filesystem>

namespace brisko::testing {

namespace {

// The settings must be in place before race_load and race_reset, which prepare the race from them.
void start_race(const DriveOptions& o) {
    reset_all();
    path_set_base(tools::program_dir());
    screen_open(320, 240, 32, "drive", false);
    screen_info_set(320, 240, 32);
    records_set_file("");
    settings.selectedTrack = static_cast<u8>(o.track);
    settings.selectedCar = static_cast<u8>(o.car);
    settings.reverseMode = o.reverse ? 1 : 0;
    settings.freeRun = o.laps == 0 ? 1 : 0;
    settings.manualGearbox = o.manual ? 1 : 0;
    catalogue_build_tracks();
    catalogue_build_cars();
    race_load();
    race_reset();
    if (o.laps > 0) {
        // freeRun only tells a free run from a limited race, so the exact number goes in after the
        // reset. It is stored in a byte, so laps must lie between 1 and 255.
        raceState.lapLimit = static_cast<u8>(o.laps);
    }
    // As when the start fade completes.
    raceState.preRace = 0;
    raceState.paused = 0;
    camera_select(carState.chaseCamA);
    // The autopilot needs a place on the path to start from, so the profile point nearest the car
    // is found before it is engaged. At equal distance the earlier point wins.
    if (o.driver == Driver::Line && !profilePoints.empty()) {
        int nearest = 0;
        f32 best = 1e30f;
        for (std::size_t i = 0; i < profilePoints.size(); ++i) {
            const f32 d =
                std::hypot(profilePoints[i].x - carState.x, profilePoints[i].y - carState.y);
            if (d < best) {
                best = d;
                nearest = static_cast<int>(i);
            }
        }
        carState.pathIndex = static_cast<i16>(nearest);
        autopilot_engage();
    }
}

void set_state(Action a, bool held) {
    // While the autopilot drives, the action is cleared whatever is asked for, so the driver's
    // input cannot mix with what car_autopilot does next.
    controls[a].state = held && carState.autopilot == 0 ? 1 : 0;
}

bool frame(const DriveOptions& o, const SceneCalls& calls) {
    race_clocks();
    car_bump_and_move();
    camera_place();
    view_begin_frame();
    sectors_update_visibility();
    scene_project_vertices();
    car_corners_update();
    // Visits the faces through the given calls, which advance the laps and look for walls, so the
    // collision step has to come after it.
    draw_list_build(calls);
    wrong_way_update();
    car_wall_collision();
    bool contact = false;
    // Read after the collision step; one touching corner is enough to make it a contact frame.
    for (const CarCorner& k : carCorners) {
        contact = contact || k.contact != 0;
    }
    // The bot decides on the state this frame has just produced. The Line driver gives no input,
    // as the autopilot steers for it.
    const DriverInput in = o.driver == Driver::Bot ? bot_drive() : DriverInput{};
    set_state(Action::Accelerate, in.accelerate);
    set_state(Action::Brake, in.brake);
    set_state(Action::SteerLeft, in.left);
    set_state(Action::SteerRight, in.right);
    set_state(Action::ShiftUp, in.shiftUp);
    set_state(Action::ShiftDown, in.shiftDown);
    car_autopilot();
    car_physics();
    return contact;
}

} // namespace

bool drive_data_available() {
    return std::filesystem::exists(tools::program_dir() + "/Data/trackdata_1.zeb");
}

i32 lap_ms(const LapEntry& lap) {
    return time_total_ms(lap.minutes, lap.seconds, lap.milliseconds);
}

DriveResult drive_race(const DriveOptions& o) {
    start_race(o);
    const SceneCalls calls = race_scene_calls();
    DriveResult r;
    int wallFrames = 0;
    for (r.frames = 0; r.frames < o.maxFrames && raceState.finished == 0; ++r.frames) {
        // Both are noted before the frame, since a start or a finished lap shows only as a change
        // across it.
        const std::size_t laps = lapList.size();
        const i32 counter = lapState.lapCounter;
        const bool hit = frame(o, calls);
        wallFrames += hit ? 1 : 0;
        if (counter == 0 && lapState.lapCounter == 1) {
            wallFrames = 0; // the run-up to the line is no lap
        }
        r.wrongWaySeen = r.wrongWaySeen || carState.wrongWay != 0;
        if (lapList.size() != laps) {
            // The contact of the finishing frame is already added, so it counts for the lap that
            // ends here.
            r.wallFramesPerLap.push_back(wallFrames);
            wallFrames = 0;
        }
        // A free run has no finish, so three completed laps end the drive.
        if (o.laps == 0 && static_cast<int>(lapList.size()) >= 3) {
            break;
        }
    }
    r.laps = lapList;
    r.finished = raceState.finished != 0;
    screen_close();
    return r;
}

} // namespace brisko::testing
