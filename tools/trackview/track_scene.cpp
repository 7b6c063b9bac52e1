/*
 * Builds a race scene without a window, puts the car and camera into it, and draws frames that can
 * be saved as pictures. Loading comes first: it resets the shared state, passes the options on
 * through the settings, runs the race's loading steps with a clock and leaves the car on a start
 * position. Placing and camera choice then change the car, race and camera state that the next
 * frame reads. An inspection camera is worked out anew for each frame from g_inspection, which
 * every load clears.
 */
#include "trackview/track_scene.h"

#include "common/reset_all.h"

#include "archive/archive.h"
#include "archive/media.h"
#include "common/cli.h"
#include "content/catalogue.h"
#include "content/model.h"
#include "content/race_assets.h"
#include "content/track_data.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "race/race_cameras.h"
#include "race/race_setup.h"
#include "records/records.h"
#include "render/minimap.h"
#include "render/scene.h"
#include "render/sectors.h"
#include "render/view.h"
#include "state/camera.h"
#include "state/controls.h"
#include "state/race_state.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace brisko::tools {

TrackSceneLoadTimes trackSceneLoadTimes;

namespace {

// Runs step and adds its wall-clock milliseconds to into.
template <typename Step> void timed(double& into, Step step) {
    const auto t0 = std::chrono::steady_clock::now();
    step();
    // Assigned, so the times of a new load replace those of the one before.
    into = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// What inspection_place needs for each frame. An object of -1 means the car, so active, not
// object, tells whether an inspection was asked for.
struct Inspection {
    int object = -1;
    f32 dx = 0.0f, dy = 0.0f, dz = 0.0f, aimHeight = 0.0f;
    i16 camera = -1;
    bool active = false;
};
Inspection g_inspection;

// Moves the car together with the state that depends on its place: the ground origin follows it
// and the horizon is marked for renewal. Heading 0 faces +y and a quarter turn faces +x, as
// atan2(dx, dy) gives it.
void place(f32 x, f32 y, f32 z, f32 heading) {
    carState.x = x;
    carState.y = y;
    carState.z = z;
    carState.heading = heading;
    raceState.groundOrigin = {x, y, z};
    raceState.horizonDirty = 1;
}

} // namespace

void track_scene_load(const TrackSceneOptions& o, const std::string& programDir) {
    reset_all();
    path_set_base(scratch_dir_with_data(programDir));
    // A viewer neither reads nor writes the player's records.
    records_set_file("");
    screen_open(o.width, o.height, 32, "trackview", false);
    screen_info_set(o.width, o.height, 32);
    // The loading steps below take no track or car argument, so the choices have to be in the
    // settings before they run.
    settings.selectedTrack = static_cast<u8>(o.track);
    settings.selectedCar = static_cast<u8>(o.car);
    settings.reverseMode = o.reverse ? 1 : 0;
    settings.show3dObjects = static_cast<u8>(o.objects);
    settings.viewDistance = static_cast<u8>(o.viewDistance);

    catalogue_build_tracks();
    catalogue_build_cars();
    race_load_prepare();
    TrackSceneLoadTimes& t = trackSceneLoadTimes;
    // Entry k receives the time of step k, so the order must match RACE_LOAD_STEPS. The assertion
    // checks only the number of entries, so a swap would go unnoticed and mislabel the times.
    double* const into[] = {&t.trackFile, &t.profile, &t.assets,
                            &t.minimap,   &t.sectors, &t.normals};
    static_assert(std::size(into) == RACE_LOAD_STEPS.size());
    for (std::size_t k = 0; k < RACE_LOAD_STEPS.size(); ++k) {
        timed(*into[k], [k] { race_load_step(RACE_LOAD_STEPS[k]); });
    }
    race_reset();
    // The viewer shows the race under way, as after its start menu: the reset leaves it in
    // the paused pre-race phase, where rotors, lamps and wheels stand still.
    raceState.preRace = 0;
    raceState.paused = 0;
    track_scene_place_at_start(o.reverse ? 11 : 0);
    g_inspection = Inspection{};
}

void track_scene_place_at_start(int startIndex) {
    if (startPositions.empty()) {
        return;
    }
    // Numbers past the end wrap around: with 12 positions, 127 gives position 7.
    const auto k = static_cast<std::size_t>(startIndex) % startPositions.size();
    const StartPosition& s = startPositions[k];
    // The records have y running opposite to the car's and headings half a turn away: y 50 with
    // heading PI puts the car at y -50 with heading 0.
    place(s.x, -s.y, s.z, s.heading - PI);
}

int track_scene_path_length() {
    return static_cast<int>(profilePoints.size());
}

void track_scene_place_on_path(int pathIndex) {
    const int n = track_scene_path_length();
    // The heading needs two different points, so with fewer the car stays where it is.
    if (n < 2) {
        return;
    }
    // Wraps at both ends, as % keeps the sign of a negative index: with 100 points, 250 gives 50
    // and -1 gives 99.
    const int p = ((pathIndex % n) + n) % n;
    // The neighbour in driving direction. With 100 points and p = 0 it is point 1, or point 99 in
    // reverse.
    const int q = settings.reverseMode != 0 ? (p + n - 1) % n : (p + 1) % n;
    const ProfilePoint& a = profilePoints[static_cast<std::size_t>(p)];
    const ProfilePoint& b = profilePoints[static_cast<std::size_t>(q)];
    // Height from the nearest corner of a road face, so the car sits on the road (not on a
    // gantry or a roof over it).
    f32 z = 0.0f;
    f32 best = 1e30f;
    for (const TrackFace& face : trackFaces) {
        if (!face_type_is_road(face.type)) {
            continue;
        }
        for (const i16 corner : {face.q0, face.q1, face.q2, face.q3}) {
            const TrackVertex& v = trackVertices[static_cast<std::size_t>(corner)];
            // Squared distance in the ground plane, enough for comparing without a root. Height is
            // left out because it is what is being looked for; without any road face it stays 0.
            const f32 d = (v.x - a.x) * (v.x - a.x) + (v.y - a.y) * (v.y - a.y);
            if (d < best) {
                best = d;
                z = v.z;
            }
        }
    }
    place(a.x, a.y, z, std::atan2(b.x - a.x, b.y - a.y));
}

bool track_scene_select_camera(const std::string& name) {
    // The table is built on each call because the camera numbers belong to the race loaded at the
    // time.
    const CarState& c = carState;
    const struct {
        const char* name;
        i16 camera;
    } cameras[] = {{"orbit", c.orbitCam}, {"A", c.chaseCamA},    {"B", c.chaseCamB},
                   {"C", c.chaseCamC},    {"backA", c.backCamA}, {"backB", c.backCamB},
                   {"backC", c.backCamC}, {"extra", c.extraCam}};
    for (const auto& entry : cameras) {
        if (name == entry.name) {
            camera_select(entry.camera);
            // The back cameras are the ones shown while the backview is held.
            carState.backview = name.rfind("back", 0) == 0 ? 1 : 0;
            raceState.horizonDirty = 1;
            return true;
        }
    }
    return false;
}

bool track_scene_look_at_object(int object, f32 dx, f32 dy, f32 dz, f32 aimHeight) {
    if (object < -1 || object >= static_cast<int>(placedObjects.size())) {
        return false;
    }
    g_inspection = Inspection{object, dx, dy, dz, aimHeight, -1, true};
    // The zero position is only a start; inspection_place sets the real one before each frame is
    // drawn.
    g_inspection.camera = camera_add(0.0f, 0.0f, 0.0f, 0.0f, CameraMode::Free);
    camera_set_focal_length(750.0f * screenInfo.ui_scale);
    camera_select(g_inspection.camera);
    if (object < 0) {
        return true;
    }
    const PlacedObject& o = placedObjects[static_cast<std::size_t>(object)];
    const TrackVertex& v = trackVertices[static_cast<std::size_t>(o.anchor)];
    std::printf("object %d: type %d at (%.1f, %.1f, %.1f), rotation (%.3f, %.3f, %.3f), "
                "scale (%.2f, %.2f, %.2f)\n",
                object, o.type, static_cast<double>(v.x), static_cast<double>(v.y),
                static_cast<double>(v.z), static_cast<double>(o.rotationX),
                static_cast<double>(o.rotationY), static_cast<double>(o.rotationZ),
                static_cast<double>(o.scaleX), static_cast<double>(o.scaleY),
                static_cast<double>(o.scaleZ));
    return true;
}

namespace {

// Puts the eye at the anchor plus the offset and aims it back at the anchor. For an object the car
// is moved as well; for -1 it is left alone, so the view follows it.
void inspection_place() {
    const Inspection& in = g_inspection;
    TrackVertex v{carState.x, carState.y, carState.z};
    if (in.object >= 0) {
        const PlacedObject& o = placedObjects[static_cast<std::size_t>(in.object)];
        v = trackVertices[static_cast<std::size_t>(o.anchor)];
    }
    const f32 ex = v.x + in.dx, ey = v.y + in.dy, ez = v.z + in.dz;
    if (in.object >= 0) {
        const f32 horizontal = std::sqrt(in.dx * in.dx + in.dy * in.dy);
        // Lengthens the horizontal offset by 12 units beyond the eye. For dx 3 and dy 4 the length
        // is 5 and back is 2.4, which puts the car another (7.2, 9.6) out, facing the object. An
        // eye straight above gives 0 and avoids a division by zero.
        const f32 back = horizontal > 0.0f ? 12.0f / horizontal : 0.0f;
        place(ex + in.dx * back, ey + in.dy * back, v.z, std::atan2(-in.dx, -in.dy));
    }
    Camera* c = camera_get();
    // The camera holds x and y negated but z as it is: an eye at (10, 20, 5) is stored as (-10,
    // -20, 5).
    c->x = -ex;
    c->y = -ey;
    c->z = ez;
    camera_aim(-v.x, v.y, v.z + in.aimHeight);
}

} // namespace

void track_scene_clear() {
    screen_clear(0, 0, 0);
}

void track_scene_draw() {
    camera_place();
    // Runs after camera_place so that its position is the one that counts, and before the view is
    // set up from it. Choosing another camera later leaves the inspection active but without
    // effect, hence the second test.
    if (g_inspection.active && camera_current() == g_inspection.camera) {
        inspection_place();
    }
    view_begin_frame();
    // A still view has no lap logic, no wall search and no wrong-way detection.
    scene_render_frame(race_scene_calls());
}

void track_scene_frame() {
    track_scene_clear();
    track_scene_draw();
}

bool track_scene_save(const std::string& path) {
    const i16 slot = media_new_graphics_id(false, false);
    if (!sprite_grab(slot, 0, 0, screenInfo.width, screenInfo.height)) {
        return false;
    }
    // The result is kept so that the temporary sprite is freed whether or not the file could be
    // written.
    const bool saved = sprite_save_bmp(slot, path.c_str());
    sprite_free(slot);
    return saved;
}

} // namespace brisko::tools
