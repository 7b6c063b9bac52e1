#pragma once

// Track and car selection: the track screen with its turning minimap and race options, the
// car screen with its 3D preview, attribute bars and gearbox option.

#include "platform/types.h"

namespace brisko {

struct SelectionState {
    i8 trackReload = -1; // -1: load the track before the next drawing
    i8 carReload = -1;
    i16 dotIndex = 0; // minimap point of the running dot
    f32 lockPhase = 0.0f;
    f32 wheelSpin = 0.05f; // radians per frame
};

extern SelectionState selectionState;

// Both screens load their track or car when next drawn.
void selection_define();
void selection_track_screen();
void selection_car_screen();
// Actions of items 32 to 39; true when the action succeeded (the OK sound plays).
bool selection_item_action(int id);
void selection_reset();

} // namespace brisko
