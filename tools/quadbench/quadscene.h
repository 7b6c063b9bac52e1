#pragma once

// Reader of recorded quad scenes (.qscn): textures, then frames of textured-quad draw calls
// in painter's order, replayed through the rasterizer to time and check it.

#include "platform/raster/raster.h"

#include <string>
#include <vector>

namespace brisko {

struct QuadScene {
    int width = 0;  // pixels
    int height = 0; // pixels
    u32 clearXrgb = 0;
    std::vector<raster::Texture> textures;
    std::vector<u32> keyXrgb;                          // per texture, meaningful when it is keyed
    std::vector<std::vector<raster::QuadCall>> frames; // calls point into textures
    std::vector<std::vector<u8>> kinds; // per call of each frame: its informative kind label
};

// Reads a scene file; on failure returns false with a one-line reason in error.
bool quadscene_load(const char* path, QuadScene& scene, std::string& error);
// Same from bytes in memory.
bool quadscene_parse(const std::vector<u8>& bytes, QuadScene& scene, std::string& error);

} // namespace brisko
