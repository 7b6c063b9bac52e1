#pragma once

// The ground around the track, a fixed grid of textured quads in three rings of growing
// coarseness centred on the origin, and the 16 panorama pictures of the horizon.

#include "platform/types.h"

#include <array>
#include <string>
#include <vector>

namespace brisko {

struct PlayfieldPoint {
    f32 x = 0, y = 0, z = 0; // track units around the grid's centre
};

struct PlayfieldProjectedPoint {
    f32 x = 0, y = 0, z = 0; // written by the renderer every frame
};

struct PlayfieldQuad {
    i16 texture = 0;             // one of the three ground textures
    std::array<i16, 4> points{}; // (i, j), (i + 1, j), (i + 1, j + 1), (i, j + 1)
};

// A point of a finer ring that lies inside an edge of a coarser ring's quad (where the rings
// meet, three fine edges run along one coarse edge). Rounded to pixels independently, such a
// point leaves slivers of uncovered pixels beside the coarse edge; the renderer moves it onto
// the edge instead.
struct PlayfieldJunction {
    i16 point = 0;
    i16 edgeFrom = 0; // the coarser quad's edge, in the quad's point order
    i16 edgeTo = 0;
};

constexpr int PLAYFIELD_POINT_COUNT = 378;
constexpr int PLAYFIELD_QUAD_COUNT = 313;
constexpr int PANORAMA_PICTURE_COUNT = 16;
constexpr const char* PLAYFIELD_ARCHIVE = "trackdata_2.zeb";

extern std::vector<PlayfieldPoint> playfieldPoints;
extern std::vector<PlayfieldProjectedPoint> playfieldProjectedPoints;
extern std::vector<PlayfieldQuad> playfieldQuads;
extern std::vector<PlayfieldJunction> playfieldJunctions;
extern i16 playfieldPointCount;
extern i16 playfieldQuadCount;
extern std::array<i16, 3> playfieldTextures; // fine, medium, coarse

extern std::array<i16, PANORAMA_PICTURE_COUNT> panoramaPictures;
extern i16 panoramaWidth; // pixels of one picture after scaling
extern i16 panoramaHeight;
extern i16 panoramaFullWidth; // 16 x panoramaWidth

// Loads set + "_part1.jpg" .. "_part16.jpg", scaled by the screen's ui_scale.
void panorama_load(const std::string& set);
// Loads the three ground textures of `set` and rebuilds the grid.
void playfield_build(const std::string& set);
// The grid alone, with the given ground texture IDs; playfield_build uses it.
void playfield_build_grid(i16 fineTexture, i16 mediumTexture, i16 coarseTexture);

void playfield_reset();

} // namespace brisko
