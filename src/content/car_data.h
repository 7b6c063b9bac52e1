#pragma once

// The driving parameters of the car loaded last (car name + ".cpd"), read by the physics and
// the car-selection screen.

#include "content/car_file.h"
#include "platform/types.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace brisko {

struct CarData {
    f32 acceleration = 0.0f; // km/h added per frame when accelerating
    u8 gearCount = 0;        // forward gears (1..7)
    // Cornering: from the file (the "Handling" bar); during a race the physics replaces it
    // with the current steering limit (radians per frame) in every frame the car moves.
    f32 maxSteer = 0.0f;
    f32 steerRate = 0.0f;      // steering step: change of the steering angle per frame
    f32 steerReturn = 0.0f;    // factor on steerRate for the return to straight
    f32 brakeDecel = 0.0f;     // km/h taken per frame when braking
    f32 maxBodyRoll = 0.0f;    // bound of the body's lean (radians)
    f32 bodyRollFactor = 0.0f; // lean per unit of speed and steering
    f32 coastDecel = 0.0f;     // rolling loss: km/h lost per frame without throttle or brake
    // Grip of the four wheels: the steering-curve values P0..P3 of the physics, whose
    // steering limit is Bezier(P0..P3) * 0.000075 over speed / top speed.
    std::array<i16, 4> grip{};
    f32 maxRpm = 0.0f;      // engine speed at each gear's top speed
    f32 driftFactor = 0.0f; // drift
    std::string name;
    i16 bodyModel = 0;
    i16 frontWheelModel = 0;
    i16 rearWheelModel = 0;
    i16 brakeLight = 0;   // 0..255, brightness of the brake-light overlay
    f32 wheelTurn = 0.0f; // radians, wheel rotation kept by the race and the preview
    // Written by car_load_data for the car state: 1 = automatic gearbox, and the gear to
    // start in. The race copies them into its car state at reset.
    u8 automatic = 1;
    u8 gear = 1;
};

extern CarData carData;
extern std::array<GearData, CAR_GEAR_ENTRIES> gearData;

// Top speed of the gear numbered gearCount (km/h).
f32 car_top_speed();

// Loads car name + ".cpd" from the open archive into carData and gearData. A member that
// cannot be opened after extraction leaves the previous values; a damaged one is fatal.
void car_load_data(const std::string& carName);

// Back to the values at program start; for tests.
void car_data_reset();

} // namespace brisko
