#pragma once
// The cameras a race creates and how the current one follows the car each frame.

namespace brisko {

// Empties the list and creates the race cameras for the car of catalogue position carIndex,
// recording their positions in carState; the orbit camera is left current.
void race_cameras_create(int carIndex);
// Puts the current camera where it belongs relative to the car this frame.
void camera_place();

} // namespace brisko
