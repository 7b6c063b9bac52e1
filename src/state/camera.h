#pragma once
// The camera list: cameras of which one is current, and the operations on them.
#include "platform/types.h"

#include <vector>

namespace brisko {

enum class CameraMode : u8 { Chase = 0, Free = 1 };

// Positions are stored signed: x negated for every camera, y negated only for a free
// camera; z is the world height. The view transform undoes this.
struct Camera {
    f32 x = 0.0f, y = 0.0f, z = 0.0f;
    f32 tilt = 0.0f; // radians; pi/2 looks level
    f32 tiltBase = 0.0f;
    f32 bank = 0.0f;
    f32 heading = 0.0f;
    f32 height = 0.0f;      // chase cameras: world units below the car (negative = above)
    f32 distance = 0.0f;    // world units from the car
    f32 focalLength = 0.0f; // screen units
    CameraMode mode = CameraMode::Chase;
};

std::vector<Camera>& camera_list();
// Appends a camera with all angles 0 and distance 0, makes it current, returns its index.
i16 camera_add(f32 x, f32 y, f32 z, f32 height, CameraMode mode);
// Setters act on the current camera.
void camera_set_tilt(f32 angle);
void camera_set_bank(f32 angle);
void camera_set_heading(f32 angle);
void camera_set_focal_length(f32 focal);
void camera_set_distance(f32 distance);
// Makes a camera current and copies its tilt into its tiltBase.
void camera_select(i16 index);
// -1 when the list is empty.
i16 camera_current();
// nullptr when the list is empty.
Camera* camera_get();
// A free camera turns towards (-world x, world y, world z); a chase camera takes the three
// values as tilt, bank and heading.
void camera_aim(f32 px, f32 py, f32 pz);
void camera_reset();

// True while the current camera is one of the four whose bank follows the car's body roll.
bool camera_follows_body_roll();

} // namespace brisko
