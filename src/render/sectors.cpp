/*
 * Divides the track's x-y plane into square cells and makes a sector of each cell that holds a
 * vertex, so that the scene can skip whole areas at once. Vertices are assigned first, because a
 * face is then placed by the sectors of its corners: in a sector's own list if all four agree,
 * otherwise in spanningFaces. The track vertices and faces must be loaded before the build.
 */
#include "render/sectors.h"

#include "archive/media.h"
#include "content/track_data.h"
#include "platform/system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace brisko {

std::vector<Sector> sectors;
std::vector<i16> spanningFaces;

namespace {

// The lower edges belong to the cell and the upper ones do not, so a vertex on a shared edge is
// not claimed by both neighbours.
bool in_cell(const TrackVertex& v, f32 x0, f32 y0) {
    return v.x >= x0 && v.x < x0 + SECTOR_SIZE && v.y >= y0 && v.y < y0 + SECTOR_SIZE;
}

// An index list in a memory block of the registry, so it is freed with the race's media.
const i16* index_block(const std::vector<i16>& indices, i16& id) {
    if (indices.empty()) {
        id = 0;
        return nullptr;
    }
    id = media_new_memory_id();
    u8* block = memory_alloc(id, indices.size() * sizeof(i16));
    std::memcpy(block, indices.data(), indices.size() * sizeof(i16));
    return reinterpret_cast<const i16*>(block);
}

} // namespace

void sectors_build() {
    sectors_reset();
    // Starting from 0 keeps the origin inside the bounds, so the minimum is never positive and the
    // maximum never negative. That is why the magnitudes add up to the width: -100 to 350 gives
    // 450.
    f32 minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    for (const TrackVertex& v : trackVertices) {
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    const int nx = static_cast<int>(std::ceil((std::fabs(minX) + std::fabs(maxX)) / SECTOR_SIZE));
    const int ny = static_cast<int>(std::ceil((std::fabs(minY) + std::fabs(maxY)) / SECTOR_SIZE));

    for (TrackVertex& v : trackVertices) {
        // Vertices that fall into no cell keep -1, which the face pass below and the scene's
        // visibility test rely on.
        v.sector = -1;
    }
    // Each vertex is tested only against the cells around the one its position points to;
    // the exact test below still decides, so rounding at a cell edge is as a full scan has it.
    const auto cells =
        static_cast<std::size_t>(std::max(nx, 0)) * static_cast<std::size_t>(std::max(ny, 0));
    std::vector<std::vector<i16>> members(cells);
    for (std::size_t k = 0; k < trackVertices.size(); ++k) {
        const TrackVertex& v = trackVertices[k];
        // Converting a position that is not finite to int would be undefined.
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
            continue;
        }
        const int ci = static_cast<int>(std::floor((v.x - minX) / SECTOR_SIZE));
        const int cj = static_cast<int>(std::floor((v.y - minY) / SECTOR_SIZE));
        for (int i = std::max(ci - 1, 0); i <= std::min(ci + 1, nx - 1); ++i) {
            for (int j = std::max(cj - 1, 0); j <= std::min(cj + 1, ny - 1); ++j) {
                const f32 x0 = minX + SECTOR_SIZE * static_cast<f32>(i);
                const f32 y0 = minY + SECTOR_SIZE * static_cast<f32>(j);
                if (in_cell(v, x0, y0)) {
                    members[static_cast<std::size_t>(i * ny + j)].push_back(static_cast<i16>(k));
                }
            }
        }
    }
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            const std::vector<i16>& cell = members[static_cast<std::size_t>(i * ny + j)];
            if (cell.empty()) {
                continue;
            }
            // Empty cells get no sector, so the number is the position the new sector takes in the
            // vector and not the cell number.
            const auto index = static_cast<i16>(sectors.size());
            for (i16 k : cell) {
                trackVertices[static_cast<std::size_t>(k)].sector = index;
            }
            Sector s;
            s.x0 = minX + SECTOR_SIZE * static_cast<f32>(i);
            s.y0 = minY + SECTOR_SIZE * static_cast<f32>(j);
            s.vertexCount = static_cast<i16>(cell.size());
            s.vertices = index_block(cell, s.verticesId);
            sectors.push_back(s);
        }
    }

    std::vector<std::vector<i16>> faceLists(sectors.size());
    for (std::size_t f = 0; f < trackFaces.size(); ++f) {
        const TrackFace& face = trackFaces[f];
        const i16 s = trackVertices[static_cast<std::size_t>(face.q0)].sector;
        // A first corner without a sector also sends the face to spanningFaces. Each face lands in
        // exactly one list and is visited at most once per frame.
        bool same = s >= 0;
        for (int k = 1; k < 4 && same; ++k) {
            same = trackVertices[static_cast<std::size_t>(face.corner(k))].sector == s;
        }
        if (same) {
            faceLists[static_cast<std::size_t>(s)].push_back(static_cast<i16>(f));
        } else {
            spanningFaces.push_back(static_cast<i16>(f));
        }
    }
    for (std::size_t s = 0; s < sectors.size(); ++s) {
        sectors[s].faceCount = static_cast<i16>(faceLists[s].size());
        sectors[s].faces = index_block(faceLists[s], sectors[s].facesId);
    }
    trackInfo.spanningFaceCount = static_cast<i16>(spanningFaces.size());
}

// Drops only the tables. The index blocks belong to the media registry and are not freed here.
void sectors_reset() {
    sectors.clear();
    spanningFaces.clear();
}

} // namespace brisko
