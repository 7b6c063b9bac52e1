#pragma once
// The player's car: engine speed and gears, acceleration, braking and coasting, steering with
// a speed-dependent limit, the drift gesture, the side push after a wall contact, and the
// autopilot that follows the driving line after the finish. A kinematic model counted per
// frame at 60 frames per second, in single precision throughout.
#include "platform/types.h"

namespace brisko {

// Bound of the free chase camera's lag angle (pi / 64).
constexpr f32 CAMERA_LAG_LIMIT = 0.04908738f;

// The engine speed of a gear at a road speed (km/h): linear to the gear's knee, then linear
// to the maximum engine speed at the gear's top speed.
f32 car_gear_rpm(int gear, f32 speed);

// Frame step 17, skipped while paused: throttle, gears, brake, coasting, steering, camera lag,
// body roll, engine speed, rev limit and the drift gesture, from the action states.
void car_physics();
// Frame step 6, skipped while paused: the side push of last frame's wall contacts and the
// forward move (which the autopilot makes itself).
void car_bump_and_move();
// Frame step 15: drives along the driving line while the autopilot is on.
void car_autopilot();
// At the finish: the autopilot takes over with the automatic gearbox.
void autopilot_engage();

// Zeroes the car's motion, steering, drift (stopping its wheel-spin loop), gearbox shift,
// camera lag, body roll, bump pushes and the autopilot; the place, gear and gearbox come from
// the race reset.
void car_reset();
// Starts or stops the wheel-spin loop of a drift; does nothing when it already is so.
void car_drift_sound(bool on);

} // namespace brisko
