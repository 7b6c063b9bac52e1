/*
 * Fills the shared carData and gearData from a car's extracted archive member. The bytes are
 * decoded into a local record first and copied over only when that record is complete. The gearbox
 * choice, start gear and brake light are set by each load, even when the member cannot be opened.
 * The top speed is found in gearData through the gear count, so the two must change together.
 */
#include "content/car_data.h"

#include "archive/archive.h"
#include "platform/system.h"
#include "state/settings.h"

namespace brisko {

CarData carData;
std::array<GearData, CAR_GEAR_ENTRIES> gearData{};

// Seven gears give index 7; before any load the count is 0 and entry 0 yields 0 km/h.
f32 car_top_speed() {
    return gearData[carData.gearCount % CAR_GEAR_ENTRIES].topSpeed;
}

void car_load_data(const std::string& carName) {
    carData.automatic = settings.manualGearbox != 0 ? 0 : 1;
    const std::string member = carName + ".cpd";
    archive_extract(member);
    std::vector<u8> bytes;
    // A member that cannot be opened keeps the previous car's values, its gear count too.
    if (file_read_all(archive_extracted_name(), bytes)) {
        CarDataFile file;
        if (!car_data_read(bytes.data(), bytes.size(), file)) {
            const std::string text = "Autodaten <" + member +
                                     "> sind besch\xe4"
                                     "digt (sie enden vorzeitig)!";
            message_box("Fehler", text.c_str(), MessageIcon::Error);
            platform_exit(EXIT_AFTER_ERROR);
        }
        carData.name = file.name;
        carData.maxRpm = file.maxRpm;
        gearData = file.gears;
        carData.gearCount = 0;
        // Entry 0 is not a driven gear and is left out. With 0 in entries 1 to 5 and 1 in entries
        // 6 and 7, the count becomes 5.
        for (int g = 1; g < CAR_GEAR_ENTRIES; ++g) {
            if (gearData[static_cast<std::size_t>(g)].present == 0) {
                ++carData.gearCount;
            }
        }
        carData.acceleration = file.acceleration;
        carData.brakeDecel = file.brakeDecel;
        carData.coastDecel = file.coastDecel;
        carData.maxSteer = file.maxSteer;
        carData.steerRate = file.steerRate;
        carData.steerReturn = file.steerReturn;
        carData.driftFactor = file.driftFactor;
        carData.maxBodyRoll = file.maxBodyRoll;
        carData.bodyRollFactor = file.bodyRollFactor;
        carData.grip = file.grip;
    }
    carData.brakeLight = 0;
    carData.gear = 1;
    archive_delete_extracted();
}

void car_data_reset() {
    carData = CarData{};
    gearData = {};
}

} // namespace brisko
