#pragma once
// Records the quad calls of drawn frames and writes them as a quad-scene file (.qscn), so
// real race frames can be replayed by quadbench and other rasterizers.
#include "platform/raster/raster.h"

#include <string>
#include <vector>

namespace brisko::tools {

// Starts seeing every quad call (through the graphics observer).
void quad_recorder_start();
void quad_recorder_stop();
// Closes the current frame: the calls seen since the last one.
void quad_recorder_end_frame();
// The calls of the frames recorded so far.
const std::vector<std::vector<raster::QuadCall>>& quad_recorder_frames();
void quad_recorder_clear();
bool quad_recorder_write(const std::string& path, int width, int height);

} // namespace brisko::tools
