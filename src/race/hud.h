#pragma once
// The head-up display drawn over the race scene: the minimap with the player's arrow, the
// car's rev counter, gear and speed, the wrong-way sign, the time panel with the lap list and
// the lap difference, the unlock message, the now-playing caption and the frame rate.
// Pictures keep their own pixel size and stand at fixed distances from the screen edges.
#include "platform/types.h"

#include <string_view>

namespace brisko {

// The caption of a race song, from the music player.
struct HudNowPlaying {
    i16 timer = -1; // frames since the song started; -1 hides the caption
    std::string_view title;
};

enum class RevCounterStyle : u8 { Dial = 0, Leds = 1, Bar = 2 };

// Once the race's pictures are loaded: readies the rev counter's pictures for drawing.
void hud_prepare();

// By the selected car's name: "dg-1" the LED row, "am-1" the segment bar, others the dial.
RevCounterStyle hud_rev_counter_style();

// Draws the display for this frame and advances what counts per frame with it: the wrong-way
// and lap-difference blinking (not while paused), the unlock message's time and the fading
// bar of the "am-1" rev counter.
void hud_draw(const HudNowPlaying& nowPlaying);
// The same with the caption of the song the music player plays in the race.
void hud_draw();
// The music player's caption: its timer and the playing song's title (hidden when no song
// of the playlist plays).
HudNowPlaying hud_now_playing();

} // namespace brisko
