// Driving parameters of the four cars. They rank in speed (top speed, acceleration) from
// car 0 to car 3; car 0 steers gently and returns quickly to straight, car 1 reacts fast,
// holds its lock and drifts the most, cars 2 and 3 keep more grip at speed.

#include "contentc/cars/car_content.h"

#include <cmath>

namespace brisko::tools {
namespace {

struct Tuning {
    const char* name;
    f32 maxRpm;
    int gears;
    f32 topSpeed;     // km/h in the highest gear
    f32 firstGear;    // top speed of gear 1 as a share of the car's top speed
    f32 acceleration; // km/h per frame
    f32 brakeDecel;
    f32 coastDecel;
    f32 cornering;
    f32 steerRate;
    f32 steerReturn;
    f32 driftFactor;
    f32 maxBodyRoll;
    f32 bodyRollFactor;
    std::array<i16, 4> grip; // steering limit over speed: 0, 1/3, 2/3, top speed
};

const Tuning TUNINGS[4] = {
    {"Brisko Car",
     6500.0f,
     5,
     200.0f,
     0.30f,
     0.40f,
     1.40f,
     0.10f,
     0.016f,
     0.0025f,
     2.6f,
     1.2f,
     0.075f,
     0.9f,
     {560, 430, 320, 260}},
    {"Dream Car",
     7200.0f,
     5,
     220.0f,
     0.29f,
     0.48f,
     1.50f,
     0.08f,
     0.008f,
     0.0045f,
     1.2f,
     2.6f,
     0.085f,
     1.1f,
     {620, 400, 270, 210}},
    {"Delta G-1",
     8000.0f,
     6,
     250.0f,
     0.26f,
     0.56f,
     1.70f,
     0.07f,
     0.024f,
     0.0032f,
     2.0f,
     1.6f,
     0.055f,
     0.7f,
     {600, 480, 360, 290}},
    {"AM-1",
     8800.0f,
     7,
     270.0f,
     0.24f,
     0.64f,
     1.90f,
     0.06f,
     0.032f,
     0.0036f,
     2.2f,
     2.0f,
     0.045f,
     0.6f,
     {640, 520, 390, 320}},
};

} // namespace

CarDataFile car_data_file(std::size_t car) {
    const Tuning& t = TUNINGS[car % 4];
    CarDataFile f;
    f.ignored = "BRISKO CAR DATA";
    f.name = t.name;
    f.secondName = "";
    f.maxRpm = t.maxRpm;
    for (int g = 1; g <= t.gears; ++g) {
        // Gear top speeds from firstGear * top up to top, closer together in the high gears.
        const double share = t.gears == 1 ? 1.0 : static_cast<double>(g - 1) / (t.gears - 1);
        const double top = t.topSpeed * (t.firstGear + (1.0 - t.firstGear) * std::pow(share, 0.8));
        GearData& gear = f.gears[static_cast<std::size_t>(g)];
        gear.topSpeed = static_cast<f32>(std::round(top));
        gear.bandSpeed = static_cast<f32>(std::round(top * 0.5));
        gear.bandRpm = std::round(t.maxRpm * 0.62f);
        gear.present = 0;
    }
    f.acceleration = t.acceleration;
    f.brakeDecel = t.brakeDecel;
    f.coastDecel = t.coastDecel;
    f.maxSteer = t.cornering;
    f.steerRate = t.steerRate;
    f.steerReturn = t.steerReturn;
    f.driftFactor = t.driftFactor;
    f.maxBodyRoll = t.maxBodyRoll;
    f.bodyRollFactor = t.bodyRollFactor;
    f.grip = t.grip;
    return f;
}

} // namespace brisko::tools
