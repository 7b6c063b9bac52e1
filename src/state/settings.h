#pragma once

// The player's settings, stored in the configuration file.

#include "platform/types.h"

#include <string>

namespace brisko {

struct Settings {
    i16 musicVolume = 75; // 0..100
    i16 soundVolume = 75; // 0..100
    u8 repeatMode = 0;
    u8 spectrumMode = 1;
    u8 driveIndex = 0;
    std::string browserLocation;
    u8 bilinear = 1;
    u8 scenerySwitch1 = 1;
    u8 show3dObjects = 1; // "Display 3D-Objects"
    u8 viewDistance = 3;  // 0 Low .. 3 Very High
    u8 reverseMode = 0;
    u8 freeRun = 1; // 1 "Free Run", 0 "3 Laps"
    u8 manualGearbox = 0;
    u8 selectedTrack = 0; // catalogue index, chosen in the menu
    u8 selectedCar = 0;
};

extern Settings settings;

void settings_reset();

} // namespace brisko
