#include "race/race_input.h"

#include "music/player.h"
#include "platform/system.h"
#include "race/in_race_menu.h"
#include "race/race_loop.h"
#include "render/mouse_state.h"
#include "state/camera.h"
#include "state/race_state.h"
#include "state/system_state.h"

namespace brisko {

RaceInputLatches raceInputLatches;

namespace {

// First frame of a hold: the latch is set while held and cleared once released.
bool pressed(u8 held, u8& latch) {
    if (held == 0) {
        latch = 0;
        return false;
    }
    if (latch != 0) {
        return false;
    }
    latch = 1;
    return true;
}

bool fade_running() {
    return systemState.fadeIn != 0 || systemState.fadeOut != 0;
}

void camera_cycle() {
    CarState& c = carState;
    const i16 current = camera_current();
    if (current == c.chaseCamC || current == c.backCamC) {
        camera_select(c.chaseCamA);
        raceState.cameraChoice = 1;
    } else if (current == c.chaseCamB || current == c.backCamB) {
        camera_select(c.chaseCamC);
        raceState.cameraChoice = 3;
    } else {
        camera_select(c.chaseCamB);
        raceState.cameraChoice = 2;
    }
}

void backview(bool held) {
    CarState& c = carState;
    const i16 current = camera_current();
    const struct {
        i16 chase, back;
    } pairs[] = {{c.chaseCamA, c.backCamA}, {c.chaseCamB, c.backCamB}, {c.chaseCamC, c.backCamC}};
    for (const auto& pair : pairs) {
        if (held && current == pair.chase) {
            camera_select(pair.back);
        } else if (!held && current == pair.back) {
            camera_select(pair.chase);
        }
    }
    c.backview = held ? 1 : 0;
}

} // namespace

void race_input_latches_reset() {
    raceInputLatches = RaceInputLatches{};
}

void race_input_from_devices(RaceInput& input) {
    mouse_update();
    key_poll();
    input = RaceInput{};
    const bool pad = systemState.joystickPresent != 0 && joy_present();
    if (pad) {
        joy_poll();
    }
    for (int a = 0; a < ACTION_COUNT; ++a) {
        const ControlEntry& entry = controls.actions[static_cast<std::size_t>(a)];
        const bool down = key_down(entry.key) || (pad && joy_button(entry.joyButton));
        input.held[static_cast<std::size_t>(a)] = down ? 1 : 0;
    }
    if (pad && joy_axis_x() == -1) {
        input.held[static_cast<std::size_t>(Action::SteerLeft)] = 1;
    }
    if (pad && joy_axis_x() == 1) {
        input.held[static_cast<std::size_t>(Action::SteerRight)] = 1;
    }
    input.escape = key_down(KEY_ESCAPE) ? 1 : 0;
    input.f5Released = key_released(KEY_F5) ? 1 : 0;
    input.f12Released = key_released(KEY_F12) ? 1 : 0;
    input.focusLost = window_focus_lost() ? 1 : 0;
    input.padRemoved = systemState.joystickPresent != 0 && joy_removed() ? 1 : 0;
}

void race_pause_toggle() {
    raceState.paused = raceState.paused != 0 ? 0 : 1;
    if (raceState.paused != 0) {
        systemState.pauseShotValid = 0;
        in_race_menu_open(InRaceMenuId::Pause);
    } else {
        in_race_menu_close();
    }
    race_sounds_set_muted(raceState.paused != 0);
}

void race_input_apply(const RaceInput& in) {
    RaceState& r = raceState;
    // F5 ends the song; the next frame that is not paused starts another one.
    if (in.f5Released != 0 && systemState.musicAvailable != 0) {
        music_stop(true);
    }
    const bool escapePressed = pressed(in.escape, raceInputLatches.escape);
    if (r.preRace != 0) {
        return;
    }
    if (in.escape != 0 && r.finished != 0) {
        race_leave(true);
        return;
    }
    const auto held = [&in](Action a) { return in.held[static_cast<std::size_t>(a)] != 0; };
    ControlEntry& accelerate = controls[Action::Accelerate];
    ControlEntry& brake = controls[Action::Brake];
    const bool driving = carState.autopilot == 0;
    accelerate.state = held(Action::Accelerate) && driving ? 1 : 0;
    brake.state = held(Action::Brake) && driving ? 1 : 0;
    controls[Action::SteerLeft].state = held(Action::SteerLeft) && driving ? 1 : 0;
    controls[Action::SteerRight].state = held(Action::SteerRight) && driving ? 1 : 0;
    for (Action a : {Action::ShiftUp, Action::ShiftDown}) {
        ControlEntry& shift = controls[a];
        shift.state = pressed(held(a) ? 1 : 0, shift.latch) && driving ? 1 : 0;
    }

    ControlEntry& camera = controls[Action::SwitchCamera];
    const bool cameraPressed = pressed(held(Action::SwitchCamera) ? 1 : 0, camera.latch);
    if (r.finished == 0 && held(Action::SwitchCamera)) {
        r.horizonDirty = 1;
        if (cameraPressed && r.paused == 0) {
            camera_cycle();
        }
    }

    ControlEntry& pause = controls[Action::Pause];
    const bool pausePressed = pressed(held(Action::Pause) ? 1 : 0, pause.latch);
    const bool lost = in.focusLost != 0 || in.padRemoved != 0;
    if (!fade_running() && r.finished == 0 && (escapePressed || pausePressed)) {
        race_pause_toggle();
    } else if (lost && r.paused == 0 && r.finished == 0) {
        // Nobody is at the wheel any more: stop before the car drives into a wall.
        race_pause_toggle();
    }

    if (r.paused == 0 && r.finished == 0) {
        backview(held(Action::Backview));
    }

    ControlEntry& restart = controls[Action::Restart];
    // Not while a fade-out leads to a menu choice that must not be overtaken.
    if (pressed(held(Action::Restart) ? 1 : 0, restart.latch) && systemState.fadeOut == 0) {
        race_restart_now();
    }
}

} // namespace brisko
