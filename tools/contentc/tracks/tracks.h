#pragma once

// The game's four circuits in catalogue order, built with their scenery. Used by the
// content compiler and by tests that check the layouts.

#include "contentc/tracks/track_builder.h"

#include <vector>

namespace brisko::tools {

std::vector<TrackBuilder> tracks_build();

} // namespace brisko::tools
