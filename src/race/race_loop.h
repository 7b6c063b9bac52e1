#pragma once
// One race: set-up, the frame loop in its fixed order, the fades and the pending actions of
// the in-race menus, and every way of leaving (each keeps a new lap record first).
#include "race/race_input.h"

namespace brisko {

struct RaceFrameOptions {
    RaceInputRead readInput = race_input_from_devices;
    bool drawScene = true;    // rasterise the scene; its face pass runs either way
    bool present = true;      // show the previous frame (screen_flip) at the frame's start
    bool windowEvents = true; // a close request leaves the race and ends the program
};

// Runs a race with the track and car selected in the menu; returns when the player leaves.
void race_run(int unused1, int unused2);
// One pass of the race loop.
void race_frame(const RaceFrameOptions& options);

// The start: what the start fade-out completing does (the race sounds on, the chase camera
// A, a fade-in, the clocks free to start).
void race_begin();
// The instant restart: the race afresh without loading anything, straight past the
// pre-race menu.
void race_restart_now();
// The autopilot drives from the driving line's point nearest the car, at the line's own
// target speeds (before the finish it does not slow to three quarters); for calibration.
void race_drive_line();
// Leaves after this frame (and ends the program with quit), keeping a new record first.
void race_leave(bool quit);
// Writes the records of this track and direction when a lap set a record they lack.
void race_keep_records();
// The race sounds silent (before the start and while paused) or at the sound volume.
void race_sounds_set_muted(bool muted);

} // namespace brisko
