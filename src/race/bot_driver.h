#pragma once
// A driver for headless races: each frame it chooses the keys a player would hold, from what
// a player sees — where the car is on the road, the driving line ahead of it and the speeds
// the line asks for — and drives with the same controls as the player.
#include "platform/types.h"

namespace brisko {

// The keys held in one frame. The shift keys count once per press: hold one for a single
// frame and release it before the next press.
struct DriverInput {
    bool accelerate = false;
    bool brake = false;
    bool left = false;
    bool right = false;
    bool shiftUp = false;
    bool shiftDown = false;
};

// Forgets where on the line the driver was; at every race reset.
void bot_reset();
// The keys for this frame, from the car as the physics left it in the last frame and the
// track's driving line in the race direction. Holds nothing without a driving line.
DriverInput bot_drive();

} // namespace brisko
