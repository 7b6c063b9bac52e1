#pragma once
// The track cut into 150 x 150 cells on the ground plane, so that the renderer can decide
// per cell whether anything in it needs transforming.
#include "platform/types.h"

#include <vector>

namespace brisko {

constexpr f32 SECTOR_SIZE = 150.0f; // track units

struct Sector {
    f32 x0 = 0.0f, y0 = 0.0f; // lower corner; the cell is [x0, x0 + 150) x [y0, y0 + 150)
    u8 visible = 0;           // rewritten every frame
    i16 vertexCount = 0;
    i16 faceCount = 0;
    i16 verticesId = 0; // memory blocks of the two index lists
    i16 facesId = 0;
    const i16* vertices = nullptr; // ascending vertex indices
    const i16* faces = nullptr;    // ascending indices of faces wholly inside the cell
};

extern std::vector<Sector> sectors;
// Faces whose corners do not all lie in one sector, ascending.
extern std::vector<i16> spanningFaces;

// Builds the sectors, each vertex's sector and the spanning faces from the loaded track.
void sectors_build();
void sectors_reset();

} // namespace brisko
