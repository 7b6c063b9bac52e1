#pragma once

// The car data file (car name + ".cpd") as stored, with its reader and writer. No platform
// code here, so the tools and fuzzers compile this file alone.

#include "platform/types.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace brisko {

constexpr int CAR_GEAR_ENTRIES = 8; // gear numbers 0..7; gears 1..gearCount are driven

struct GearData {
    f32 bandRpm = 0.0f;   // knee engine speed: reached at bandSpeed
    f32 reserved = 0.0f;  // stored, not used
    f32 bandSpeed = 0.0f; // knee speed (km/h): rpm rises linearly from 0 to bandRpm up to it
    f32 topSpeed = 0.0f;  // km/h at which the engine reaches maxRpm
    u8 present = 1;       // 0 = the gear exists
};

// The car data file as stored.
struct CarDataFile {
    std::string ignored;
    std::string name;
    std::string secondName; // stored, not used
    f32 maxRpm = 0.0f;
    std::array<GearData, CAR_GEAR_ENTRIES> gears{};
    f32 acceleration = 0.0f;
    f32 brakeDecel = 0.0f;
    f32 coastDecel = 0.0f;
    f32 maxSteer = 0.0f; // cornering
    f32 steerRate = 0.0f;
    f32 steerReturn = 0.0f;
    f32 driftFactor = 0.0f;
    f32 maxBodyRoll = 0.0f;
    f32 bodyRollFactor = 0.0f;
    std::array<i16, 4> wheelReserved{};
    std::array<i16, 4> grip{};
};

// False when the data end before the last field.
bool car_data_read(const u8* data, std::size_t size, CarDataFile& file);
std::vector<u8> car_data_write(const CarDataFile& file);

} // namespace brisko
