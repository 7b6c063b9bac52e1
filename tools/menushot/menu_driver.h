#pragma once

// Runs the game's menu headless, frame by frame, with scripted mouse and key input: for the
// screenshot tool, the menu tests and the menu benchmark.

#include "platform/types.h"

#include <string>

namespace brisko::tools {

// Fresh platform and game state, a screen of width x height, the playlist read from
// programDir and the catalogue built; the game data comes from programDir + "/Data". With
// `music` the sound device and the music library start, and every frame pulls a frame's
// worth of audio from the headless device. Then menu_enter.
void menu_driver_start(int width, int height, const std::string& programDir, bool music = false);
// Runs frames; false when the menu loop ended.
bool menu_driver_frames(int count);
// Waits for item `id` of the current screen to be grown in, then clicks its centre.
bool menu_driver_click_item(int id);
// Moves the mouse and clicks (button 1 left, 2 right) at screen pixels.
void menu_driver_click_at(int x, int y, int button = 1);
void menu_driver_move(int x, int y);
// Presses and releases a key, one frame each.
void menu_driver_key(int scanCode);
void menu_driver_key_down(int scanCode, bool down);
// Writes the last presented frame as a BMP.
bool menu_driver_save(const std::string& fileName);
void menu_driver_stop();

} // namespace brisko::tools
