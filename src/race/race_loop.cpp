#include "race/race_loop.h"

#include "content/race_assets.h"
#include "content/track_data.h"
#include "platform/gfx.h"
#include "platform/system.h"

#include "music/race_music.h"
#include "race/car_physics.h"
#include "race/collision.h"
#include "race/hud.h"
#include "race/in_race_menu.h"
#include "race/laps.h"
#include "race/race_cameras.h"
#include "race/race_setup.h"
#include "race/race_sounds.h"
#include "render/minimap.h"
#include "render/scene.h"
#include "render/view.h"
#include "state/camera.h"
#include "state/race_state.h"
#include "state/settings.h"
#include "state/system_state.h"
#include <algorithm>

namespace brisko {

namespace {

constexpr i16 FADE_STEP = 5;
constexpr i16 FADE_BLACK = 255;
constexpr int DARKEN_OPACITY = 80;
constexpr u32 SECOND_MS = 1000;

void fatal_no_drawing() {
    screen_close();
    message_box("", "Fehler bei Start3d()", MessageIcon::None);
    platform_exit(0);
}

void draw_full_screen(i16 quad, int opacity) {
    const auto w = static_cast<f32>(screenInfo.width);
    const auto h = static_cast<f32>(screenInfo.height);
    if (!quad_begin()) {
        return;
    }
    quad_set_corners(quad, 0.0f, 0.0f, w, 0.0f, w, h, 0.0f, h);
    quad_draw(quad, 0, 0, opacity);
    quad_end();
}

void frame_counters() {
    RaceState& r = raceState;
    const u32 now = tick_count();
    if (now - r.secondStart >= SECOND_MS) {
        r.framesPerSecond = r.frameCount;
        r.frameCount = 0;
        r.secondStart = now;
    } else {
        ++r.frameCount;
    }
}

// The scene of this frame, or only its projection while a pause shows the screenshot.
void scene_step(const RaceFrameOptions& o) {
    const RaceState& r = raceState;
    if (r.paused != 0 && systemState.pauseShotValid != 0) {
        sectors_update_visibility();
        scene_project_vertices();
        return;
    }
    if (!scene_render_frame(race_scene_calls(), o.drawScene)) {
        fatal_no_drawing();
    }
    // Only while the race runs: paused frames skip the wall search, so the candidates would
    // be stale, and the crash would sound while the sounds are muted.
    if (r.paused == 0 && carState.autopilot == 0) {
        car_wall_collision();
    }
}

void pause_overlay() {
    RaceState& r = raceState;
    if (r.paused == 0 && r.preRace == 0) {
        return;
    }
    const bool pauseTitle = r.paused != 0 && r.preRace == 0;
    if (quad_begin()) {
        const auto w = static_cast<f32>(screenInfo.width);
        const auto h = static_cast<f32>(screenInfo.height);
        quad_set_corners(raceAssets.pauseBackground, 0.0f, 0.0f, w, 0.0f, w, h, 0.0f, h);
        quad_draw(raceAssets.pauseBackground, 0, 0, DARKEN_OPACITY);
        if (pauseTitle) {
            quad_draw(raceAssets.pause, 0, 0, 255);
        }
        quad_end();
    }
    if (pauseTitle && systemState.pauseShotValid == 0) {
        sprite_grab(systemState.pauseShot, 0, 0, screenInfo.width, screenInfo.height);
        systemState.pauseShotValid = 1;
    }
}

void pending_actions() {
    RaceState& r = raceState;
    if (r.startPending != 0) {
        race_begin();
    } else if (r.restartPending != 0) {
        systemState.fadeLevel = 0;
        r.restartPending = 0;
        race_keep_records();
        race_reset();
    } else if (r.quitGamePending != 0) {
        r.quitGamePending = 0;
        race_leave(true);
    } else if (r.toMenuPending != 0) {
        r.toMenuPending = 0;
        systemState.fadeOut = 0;
        systemState.fadeLevel = 0;
        race_leave(false);
    }
}

void fades() {
    SystemState& s = systemState;
    if (s.fadeOut != 0 || s.fadeIn != 0) {
        draw_full_screen(raceAssets.fadePicture, s.fadeLevel);
    }
    if (s.fadeOut != 0) {
        s.fadeLevel = std::min<i16>(static_cast<i16>(s.fadeLevel + FADE_STEP), FADE_BLACK);
        if (s.fadeLevel >= FADE_BLACK) {
            pending_actions();
        }
    } else if (s.fadeIn != 0) {
        s.fadeLevel = static_cast<i16>(s.fadeLevel - FADE_STEP);
        if (s.fadeLevel <= 0) {
            s.fadeLevel = 0;
            s.fadeIn = 0;
            if (raceState.showStartMenu != 0) {
                raceState.showStartMenu = 0;
                in_race_menu_open(InRaceMenuId::PreRace);
            }
        }
    }
}

void draw_cursor() {
    const MouseState& m = systemState.mouse;
    sprite_draw_keyed(raceAssets.cursorTop, m.x, m.y);
}

} // namespace

void race_sounds_set_muted(bool muted) {
    race_sounds_mute(muted ? 1 : 0);
}

void race_keep_records() {
    laps_save_records();
}

void race_leave(bool quit) {
    race_keep_records();
    raceState.leaveRace = 1;
    if (quit) {
        quitRequested = 1;
    }
}

void race_begin() {
    RaceState& r = raceState;
    SystemState& s = systemState;
    r.startPending = 0;
    r.showStartMenu = 0;
    s.fadeOut = 0;
    s.fadeIn = 1;
    race_sounds_set_muted(false);
    r.preRace = 0;
    r.paused = 0;
    in_race_menu_close();
    camera_select(carState.chaseCamA);
    r.cameraChoice = 1;
}

void race_drive_line() {
    const auto count = static_cast<int>(profilePoints.size());
    if (count == 0) {
        return;
    }
    int nearest = 0;
    f32 best = 0.0f;
    for (int k = 0; k < count; ++k) {
        const ProfilePoint& p = profilePoints[static_cast<std::size_t>(k)];
        const f32 dx = p.x - carState.x;
        const f32 dy = p.y - carState.y;
        const f32 d = dx * dx + dy * dy;
        if (k == 0 || d < best) {
            best = d;
            nearest = k;
        }
    }
    autopilot_engage();
    // The autopilot's first step moves on by one point; it is to land on the nearest.
    const int step = raceState.reverse != 0 ? 1 : count - 1;
    carState.pathIndex = static_cast<i16>((nearest + step) % count);
    carState.prevPathIndex = carState.pathIndex;
}

void race_restart_now() {
    race_keep_records();
    race_reset();
    race_begin();
}

void race_frame(const RaceFrameOptions& o) {
    RaceState& r = raceState;
    frame_counters();
    race_music_frame(r.preRace != 0, r.paused != 0);
    if (o.present) {
        screen_flip();
    }
    if (r.paused != 0 && systemState.pauseShotValid != 0) {
        sprite_draw(systemState.pauseShot, 0, 0);
    }
    race_clocks();
    if (r.paused == 0) {
        car_bump_and_move();
    }
    camera_place();
    view_begin_frame();
    car_corners_update();
    scene_step(o);
    hud_draw();
    pause_overlay();
    in_race_menu_frame();
    fades();
    if (in_race_menu_wants_cursor()) {
        draw_cursor();
    }
    RaceInput input;
    o.readInput(input);
    race_input_apply(input);
    if (carState.autopilot != 0) {
        car_autopilot();
    }
    if (input.f12Released != 0) {
        screenshot_save();
    }
    if (r.paused == 0) {
        engine_sound_update();
        car_physics();
    }
    if (o.windowEvents) {
        window_poll();
        // In a window and in full screen alike; SIGTERM arrives the same way.
        if (window_close_requested()) {
            race_leave(true);
        }
    }
}

void race_run(int /*unused1*/, int /*unused2*/) {
    // Every per-frame constant of the race assumes 60 frames per second.
    screen_set_frame_rate(60);
    race_load();
    race_reset();
    const RaceFrameOptions options;
    while (raceState.leaveRace == 0) {
        race_frame(options);
    }
    race_unload();
}

} // namespace brisko
