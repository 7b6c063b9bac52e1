#pragma once

// The menu's side of the music player: screens 5, 6 and 7 and the per-frame music update.
// The music player fills these in; until then its items lead between its screens and
// otherwise show the locked message.

namespace brisko {

// Called at the end of every menu definition (list totals, spectrum particles).
void music_menu_define();
// Entry to and exit from the menu loop (menu music, music_stop).
void music_menu_enter();
void music_menu_leave();
// Once per frame after the background (player update and spectrum analyser).
void music_menu_frame();
// Content of screens 5, 6 and 7, before their items.
void music_screen_draw(int screen);

enum class MusicAction : unsigned char { NotHandled, Confirmed, Refused };
// Items 14 to 28.
MusicAction music_item_action(int id);
// F4: stops the music.
void music_menu_stop();
// The fade-out lowers the music with the screen.
void music_menu_fade_volume(int fadeLevel);

} // namespace brisko
