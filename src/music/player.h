#pragma once

// The music player: plays playlist songs through the music library with four repeat modes,
// a volume, the race's pause, seeking in streams and the elapsed time; the title tune outside
// the player screens; the next song decoded ahead so that songs follow without a gap. The
// player screens draw from musicState and call the item actions below.

#include "platform/music_library.h"
#include "platform/types.h"

#include <array>
#include <string>

namespace brisko {

enum class RepeatMode : u8 { Off = 0, Single = 1, All = 2, Shuffle = 3 };
enum class SpectrumMode : u8 { Off = 0, Circle = 1, Line = 2, SineWave = 3 };

constexpr int SPECTRUM_FIRST_BIN = 20;
constexpr int SPECTRUM_LAST_BIN = 115;
constexpr int SPECTRUM_POINTS = 96; // one dot per bin
// A song is never judged to have ended in its first frames (a stream's clock reads 0 then).
constexpr int MUSIC_GUARD_FRAMES = 127;
// Shuffle draws at most this often before it takes the next active song in order.
constexpr int SHUFFLE_MAX_DRAWS = 64;

struct SpectrumDot {
    f32 x = 0.0f; // screen pixels
    f32 y = 0.0f;
    f32 dx = 0.0f; // pixels per frame while drifting
    f32 dy = 0.0f;
};

struct MusicState {
    std::string songPath;
    MusicSong handle = MUSIC_NONE;
    u8 kind = 0;       // 1 module, 2 stream
    i8 playState = -1; // 1 playing, 0 ended or stopped, -1 nothing to play
    u8 fftActive = 0;
    i16 spectrumAlpha = 0; // 0..255
    i16 selected_song = -1;
    i16 playing_song = -1;
    u8 framesPlaying = 0;     // frames since the song started, up to MUSIC_GUARD_FRAMES
    i16 nowPlayingTimer = -1; // frames since a race song started, -1 = caption hidden
    f32 angleStep = 0.0f;     // radians between circle dots
    f32 driftSpeed = 0.25f;   // pixels per frame, least speed of a drifting dot
    // Spectrum read this frame (nullptr when none) and the mean of its bins in use.
    const f32* spectrum = nullptr;
    f32 spectrumAverage = 0.0f;
    std::array<SpectrumDot, SPECTRUM_POINTS> dots{};

    // The song that follows, loaded and armed in the library to start where this one ends.
    MusicSong nextHandle = MUSIC_NONE;
    i16 nextPosition = -1;     // playlist position it plays as (-1: the title tune)
    u32 nextRevision = 0;      // playlistRevision when it was chosen
    u8 nextRepeatMode = 0;     // repeat mode when it was chosen
    u8 nextOnPlayerScreen = 0; // whether a player screen showed then
    u8 nextForRace = 0;
};

extern MusicState musicState;

// Start-up: opens the music library and records the result in musicAvailable.
bool music_start();
void music_close();
bool music_available();

// Plays the playlist song at `position` (nothing for a negative one or without music).
void music_play(int position);
void music_restart();
// Stops the loaded song; with `release` it is freed whatever its state.
void music_stop(bool release);
void music_set_volume(int percent);
void music_pause(bool pause);
// Once per menu frame; `onPlayerScreen`: one of the player, hidden player or playlist editor.
void music_update(bool onPlayerScreen);
// "mm:ss" of the playing playlist song, else "-- : --".
std::string music_elapsed_text();
// True (and play_state 0) once the loaded song has ended; a song that failed to load counts
// as ended. Only after the guard frames.
bool music_song_has_ended();

// Loads the song at `position` (-1: the title tune) and arms it to start where the loaded one
// ends; music_next_drop frees it again.
void music_next_arm(int position, bool forRace, bool onPlayerScreen);
void music_next_drop();

// Entering the menus (at start and after a race): whatever the race left loaded (or paused)
// is released, so the title tune starts in the next frame. Leaving them releases it too.
void music_enter_menus();
void music_leave_menus();

// Player items; each returns true when it was carried out (the OK sound), false for the
// error sound.
bool music_item_play();
bool music_item_stop();
bool music_item_previous();
bool music_item_next();
bool music_item_repeat();
bool music_item_spectrum();
bool music_item_delete();
// A row of the song list: a click selects; a double click selects and plays.
void music_row_click(int position, bool doubleClick);

// The song position bar: total and visible rows of its scroll bar and its percent.
struct PositionBar {
    int total = 1;
    int visible = 1;
    f32 percent = 0.0f;
};
// While the player drags the bar (`dragging`, at `percent`), a stream is muted and seeked;
// modules and streams of unknown length do not seek. Otherwise the volume is back and the
// bar shows the stream's position.
PositionBar music_position_bar(bool dragging, f32 percent);

// Spectrum data for this frame (read while a song plays and a player screen shows).
void music_spectrum_frame(bool onPlayerScreen);
// Places the dots of the analyser for this frame; `angle` is the menu background's angle
// (radians). Without data they drift.
void spectrum_dots_update(SpectrumMode mode, f32 angle, int width, int height, f32 uiScale);
// The dots' start places (the menus define them).
void spectrum_dots_reset(int width, int height, f32 uiScale);

// For tests: the random draws of shuffle and the drifting dots.
void music_random_seed(u32 seed);
u32 music_random(u32 bound); // 0..bound-1

void music_reset();

} // namespace brisko
