/*
 * Keeps random songs going during a race. The reset takes a snapshot of the active playlist
 * positions, and the per-frame call draws from it, counts the caption timer and moves on to the
 * next song. A song drawn early is armed in the library while the current one plays; if that
 * fails, the end of the song makes a fresh draw. The caption functions only read the timer and the
 * playing position.
 */
#include "music/race_music.h"

#include "music/player.h"
#include "music/playlist.h"
#include "state/settings.h"

#include <algorithm>

namespace brisko {

std::vector<i16> racePlaylist;

namespace {

// Needs a non-empty race playlist; race_music_frame returns before any draw when it is empty.
int race_draw() {
    return racePlaylist[music_random(static_cast<u32>(racePlaylist.size()))];
}

// Arms a drawn song to follow the one playing, so that the race's songs follow without a
// gap; the draw is the one the end of the song would make.
void race_next_prepare() {
    // A song armed for the menus was not drawn from the race playlist, so it gives way.
    if (musicState.nextHandle != MUSIC_NONE && musicState.nextForRace == 0) {
        music_next_drop();
    }
    if (musicState.nextHandle != MUSIC_NONE || musicState.handle == MUSIC_NONE ||
        musicState.nextPosition == -2) {
        return;
    }
    music_next_arm(race_draw(), true, false);
    if (musicState.nextHandle == MUSIC_NONE) {
        musicState.nextPosition = -2; // tried once; the end draws again
    }
}

} // namespace

void race_music_reset() {
    if (music_available()) {
        music_stop(true);
        racePlaylist.clear();
        for (std::size_t i = 0; i < playlist.size(); ++i) {
            if (playlist[i].active != 0) {
                racePlaylist.push_back(static_cast<i16>(i));
            }
        }
    }
    musicState.nowPlayingTimer = -1;
}

void race_music_frame(bool preRace, bool paused) {
    if (!music_available() || racePlaylist.empty() || preRace || settings.musicVolume <= 0 ||
        paused) {
        return;
    }
    // Counts up to 600 and is hidden on the frame after; at -1 it stays there until something sets
    // it again.
    if (musicState.nowPlayingTimer >= 0 && musicState.nowPlayingTimer < NOW_PLAYING_FRAMES) {
        ++musicState.nowPlayingTimer;
    } else {
        musicState.nowPlayingTimer = -1;
    }
    if (musicState.playState == 1) {
        if (musicState.framesPlaying < MUSIC_GUARD_FRAMES) {
            ++musicState.framesPlaying;
            return;
        }
        // The library has already moved on to the armed song, so its position is played without
        // testing the old song for its end.
        if (musicState.nextHandle != MUSIC_NONE && musicState.nextForRace != 0 &&
            music_song_playing(musicState.nextHandle)) {
            music_play(musicState.nextPosition);
            return;
        }
        if (!music_song_has_ended()) {
            race_next_prepare();
            return;
        }
    }
    // Tested again because music_song_has_ended sets playState to 0, so a replacement starts in
    // the same frame.
    if (musicState.playState != 1) {
        music_play(race_draw());
    }
}

std::string race_music_caption() {
    const int playing = musicState.playing_song;
    if (musicState.nowPlayingTimer == -1 || playing < 0 ||
        playing >= static_cast<int>(playlist.size())) {
        return {};
    }
    return "Now playing: \r" + playlist[static_cast<std::size_t>(playing)].title;
}

f32 race_music_caption_scale() {
    const int timer = std::max<int>(musicState.nowPlayingTimer, 0);
    // Grows over 40 frames: timer 10 gives 20 / 80 = 0.25, and from 40 on it stays at 1.
    return static_cast<f32>(std::min(2 * timer, 2 * NOW_PLAYING_GROW_FRAMES)) /
           (2.0f * NOW_PLAYING_GROW_FRAMES);
}

void race_music_reset_state() {
    racePlaylist.clear();
}

} // namespace brisko
