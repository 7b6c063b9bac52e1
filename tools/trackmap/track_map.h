#pragma once

// A top view of the loaded track records: road faces by type, walls, kerbs, checkpoints and
// finish, start positions with their headings, the driving line coloured by target speed,
// scenery, billboards and objects. North (+y) is up, as on the minimap.

#include "common/image.h"

#include <string>

namespace brisko::tools {

// Loads track `index` of the catalogue from programDir + "/Data" through the game's loaders.
// False (with a message on stderr) when the index is not a track.
bool track_map_load(int index, const std::string& programDir);

// Draws the loaded track into a size x size picture.
Image track_map_draw(int size);

// Lap time (ms) at the driving line's target speeds for a car of the given top speed.
double track_map_lap_estimate(double topSpeed);

} // namespace brisko::tools
