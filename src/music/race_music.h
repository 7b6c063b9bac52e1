#pragma once

// Music in a race: songs drawn at random from the active songs of the playlist, the next one
// decoded ahead, and the now-playing caption that the head-up display draws.

#include "platform/types.h"

#include <string>
#include <vector>

namespace brisko {

constexpr int NOW_PLAYING_FRAMES = 600; // the caption shows for this many frames and one
constexpr int NOW_PLAYING_GROW_FRAMES = 40;

// Playlist positions of the active songs, in playlist order, taken at the race's reset.
extern std::vector<i16> racePlaylist;

// At the race's reset: releases the music, rebuilds the race playlist, hides the caption.
void race_music_reset();
// Once per race frame, before the picture is shown.
void race_music_frame(bool preRace, bool paused);

// The caption: "Now playing: ", a carriage return (a new line for the bitmap text) and the
// playing song's title; empty while hidden.
std::string race_music_caption();
// 0..1: how far the caption's strip has grown.
f32 race_music_caption_scale();

void race_music_reset_state();

} // namespace brisko
