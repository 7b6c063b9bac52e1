#pragma once

// A small car and a clean race state for the physics, collision and lap tests.

#include "common/reset_all.h"
#include "content/car_data.h"
#include "content/track_data.h"
#include "race/car_physics.h"
#include "race/collision.h"
#include "race/laps.h"
#include "state/camera.h"
#include "state/controls.h"
#include "state/race_state.h"
#include "state/race_time.h"

#include <gtest/gtest.h>

#include <initializer_list>

namespace brisko::testing {

// Five gears with top speeds 40, 70, 100, 130 and 160 km/h, each with its knee at half its
// top speed and 3600 rpm; 6000 rpm at every top speed.
inline void load_test_car(int gears = 5) {
    car_data_reset();
    carData.maxRpm = 6000.0f;
    carData.gearCount = static_cast<u8>(gears);
    const f32 tops[8] = {0, 40, 70, 100, 130, 160, 190, 220};
    for (int g = 1; g <= gears; ++g) {
        GearData& d = gearData[static_cast<std::size_t>(g)];
        d.topSpeed = gears == 1 ? 160.0f : tops[g];
        d.bandSpeed = d.topSpeed / 2.0f;
        d.bandRpm = 3600.0f;
        d.present = 0;
    }
    carData.acceleration = 0.4f;
    carData.brakeDecel = 1.4f;
    carData.coastDecel = 0.1f;
    carData.steerRate = 0.0025f;
    carData.steerReturn = 2.0f;
    carData.driftFactor = 1.2f;
    carData.maxBodyRoll = 0.075f;
    carData.bodyRollFactor = 0.9f;
    carData.grip = {600, 400, 300, 200};
}

class RaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all();
        load_test_car();
        car_reset();
        carState.gear = 1;
        carState.automatic = 1;
        raceState.paused = 0;
        raceState.preRace = 0;
    }
    void TearDown() override {
        track_data_reset();
        car_data_reset();
    }

    // Holds exactly these driving actions for the next frame.
    static void hold(std::initializer_list<Action> actions) {
        for (ControlEntry& e : controls.actions) {
            e.state = 0;
        }
        for (Action a : actions) {
            controls[a].state = 1;
        }
    }

    // The car moving steadily in `gear` at `speed`, as after a frame of the physics.
    static void cruise(int gear, f32 speed) {
        carState.gear = static_cast<u8>(gear);
        carState.speed = speed;
        carState.rpm = car_gear_rpm(gear, speed);
        carState.distancePerFrame = speed / 70.0f;
    }
};

} // namespace brisko::testing
