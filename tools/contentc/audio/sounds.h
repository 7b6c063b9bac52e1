#pragma once

// The game's sound effects, all 16-bit mono WAVE files made from oscillators, noise and
// filters. The loops (engines, wheel spin, helicopter) are built on a circular buffer so their
// end runs straight into their start.

#include "platform/types.h"

#include <string>
#include <utility>
#include <vector>

namespace brisko::tools {

constexpr int SOUND_RATE = 22050; // Hz, the rate written into every file

// Engines are pitched by the race from 10000 Hz (idle) up to about 35000 Hz; these are the
// firing periods in samples, so at idle they fire 10000 / period times a second.
constexpr int ENGINE_AUTOX_PERIOD = 200;
constexpr int ENGINE_DG1_PERIOD = 160;

using SoundMember = std::pair<std::string, std::vector<u8>>;

// Every member of "sounds.zeb", in a fixed order.
std::vector<SoundMember> sounds_build();

std::vector<SoundMember> sounds_build_one_shots();
std::vector<SoundMember> sounds_build_loops();

} // namespace brisko::tools
