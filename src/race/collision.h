#pragma once
// The car's four corners against the track's walls: their world positions each frame, the
// nearest wall face per corner found during the scene's face pass, and the contact test after
// drawing that stops the car at the wall and starts the side push.
#include "platform/types.h"

#include <array>

namespace brisko {

struct CarCorner {
    f32 cx = 0.0f, cy = 0.0f, cz = 0.0f; // car space: +y forward
    f32 x = 0.0f, y = 0.0f, z = 0.0f;    // world position
    i16 contact = 0;                     // 1: touched the wall in the last collision test
    f32 depth = 0.0f;                    // plane value of the contact (negative inside)
    f32 screenX = 0.0f, screenY = 0.0f;
    i16 wallFace = -1;         // nearest wall candidate, -1 = none
    f32 wallDistance = 999.0f; // its summed distance, 999 = none
};

constexpr int CAR_CORNER_COUNT = 4;
// Front -x, front +x, rear -x, rear +x.
extern std::array<CarCorner, CAR_CORNER_COUNT> carCorners;

// World positions of the corners from the car's position, heading plus drift angle and body
// roll (none while chase camera A or its backview is current), in the projection step of every
// frame. Clears the contact flags and the wall candidates, so that the face pass after it
// searches afresh and the collision never tests a candidate of an earlier frame.
void car_corners_update();
// Called for each face of the face pass while not paused: a wall face near the car's height
// becomes the candidate of every corner it is nearer to than the present one.
void wall_search(i16 face);
// After drawing, while not paused and not on autopilot: each corner that has crossed its
// candidate's plane is marked in contact and the car is put back to the first tenth of its
// step that touches; any contact plays the crash sound once.
void car_wall_collision();
// Corners at rest: no contacts, no candidates.
void car_collision_reset();

} // namespace brisko
