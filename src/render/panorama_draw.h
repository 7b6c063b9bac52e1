#pragma once
// The horizon panorama behind the race scene.
#include "platform/types.h"

namespace brisko {

// Draws the 16 panorama pictures for a view heading (radians), standing on the horizon row
// the ground pass measured.
void panorama_draw(f32 angle);

} // namespace brisko
