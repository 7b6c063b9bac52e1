/*
 * Builds the ground grid and loads the ground textures and horizon pictures into the shared
 * variables below. playfield_build loads three textures and passes their IDs to
 * playfield_build_grid, which makes the points of the fine ring first, because the medium ring
 * reuses some of them and the coarse ring reuses some of the medium ring's. Quads follow from the
 * finished index tables, and the junction search comes last since it needs all points and quads.
 * panorama_load works independently of the grid.
 */
#include "content/playfield.h"

#include "archive/archive.h"
#include "archive/media.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "state/system_state.h"

#include <cmath>

namespace brisko {

std::vector<PlayfieldPoint> playfieldPoints;
std::vector<PlayfieldProjectedPoint> playfieldProjectedPoints;
std::vector<PlayfieldQuad> playfieldQuads;
std::vector<PlayfieldJunction> playfieldJunctions;
// The two counts repeat the vector sizes as i16 and are set by playfield_build_grid, so code that
// changes the vectors must update them too.
i16 playfieldPointCount = 0;
i16 playfieldQuadCount = 0;
std::array<i16, 3> playfieldTextures{};

std::array<i16, PANORAMA_PICTURE_COUNT> panoramaPictures{};
i16 panoramaWidth = 0;
i16 panoramaHeight = 0;
i16 panoramaFullWidth = 0;

namespace {

constexpr int FINE = 10;   // points per side of the fine ring
constexpr int MEDIUM = 10; // of the medium ring
constexpr int COARSE = 14; // of the coarse ring

// Point numbers of a ring's grid lines, [i][j] by line.
template <int N> using IndexTable = i16[N][N];

// Returns the index of the new point, which the ring tables store. All ground points have z = 0.
i16 playfield_add_point(f32 x, f32 y) {
    playfieldPoints.push_back({x, y, 0.0f});
    return static_cast<i16>(playfieldPoints.size() - 1);
}

// Makes one quad per grid cell except those whose i and j both lie in holeFirst..holeLast, both
// ends included. The hole leaves room for the finer ring.
template <int N>
void playfield_add_quads(const IndexTable<N>& table, i16 texture, int holeFirst, int holeLast) {
    for (int i = 0; i < N - 1; ++i) {
        for (int j = 0; j < N - 1; ++j) {
            if (i >= holeFirst && i <= holeLast && j >= holeFirst && j <= holeLast) {
                continue;
            }
            playfieldQuads.push_back(
                {texture, {table[i][j], table[i + 1][j], table[i + 1][j + 1], table[i][j + 1]}});
        }
    }
}

// Every point strictly inside a quad edge. The grid's coordinates are whole numbers, so the
// collinearity test is exact.
void playfield_find_junctions() {
    playfieldJunctions.clear();
    for (const PlayfieldQuad& q : playfieldQuads) {
        for (std::size_t k = 0; k < 4; ++k) {
            const i16 from = q.points[k];
            const i16 to = q.points[(k + 1) % 4];
            const PlayfieldPoint& a = playfieldPoints[static_cast<std::size_t>(from)];
            const PlayfieldPoint& b = playfieldPoints[static_cast<std::size_t>(to)];
            // Trying every point against every edge is about 473000 tests for 378 points and 313
            // quads, done once per build.
            for (std::size_t r = 0; r < playfieldPoints.size(); ++r) {
                const PlayfieldPoint& p = playfieldPoints[r];
                const f32 cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
                const f32 along = (b.x - a.x) * (p.x - a.x) + (b.y - a.y) * (p.y - a.y);
                const f32 length = (b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y);
                // cross is 0 on the edge's line, and along lies between 0 and the squared length
                // inside its ends. For the medium edge (-45, -45) to (-45, -15), the fine point
                // (-45, -35) gives along 300 of 900 and counts. Points at an end give 0 or 900 and
                // do not, which also excludes separate points at the same place.
                if (cross == 0.0f && along > 0.0f && along < length) {
                    playfieldJunctions.push_back({static_cast<i16>(r), from, to});
                }
            }
        }
    }
}

} // namespace

// Spacings of 10, 30 and 90 make the rings reach 45, 135 and 585 units from the origin. The rings
// add 100, 91 and 187 new points, 378 in all.
void playfield_build_grid(i16 fineTexture, i16 mediumTexture, i16 coarseTexture) {
    playfieldPoints.clear();
    playfieldQuads.clear();
    playfieldTextures = {fineTexture, mediumTexture, coarseTexture};

    IndexTable<FINE> f{};
    IndexTable<MEDIUM> m{};
    IndexTable<COARSE> g{};
    for (int i = 0; i < FINE; ++i) {
        for (int j = 0; j < FINE; ++j) {
            f[i][j] =
                playfield_add_point(static_cast<f32>(10 * i - 45), static_cast<f32>(10 * j - 45));
        }
    }
    // The inner grid lines of each coarser ring lie on the finer ring's lines 0, 3, 6; only
    // positions on the inner ring's edge are used by quads.
    for (int i = 0; i < MEDIUM; ++i) {
        for (int j = 0; j < MEDIUM; ++j) {
            if (i >= 3 && i <= 5 && j >= 3 && j <= 5) {
                m[i][j] = f[3 * (i - 3)][3 * (j - 3)];
            } else {
                m[i][j] = playfield_add_point(static_cast<f32>(30 * i - 135),
                                              static_cast<f32>(30 * j - 135));
            }
        }
    }
    for (int i = 0; i < COARSE; ++i) {
        for (int j = 0; j < COARSE; ++j) {
            if (i >= 5 && i <= 7 && j >= 5 && j <= 7) {
                g[i][j] = m[3 * (i - 5)][3 * (j - 5)];
            } else {
                g[i][j] = playfield_add_point(static_cast<f32>(90 * i - 585),
                                              static_cast<f32>(90 * j - 585));
            }
        }
    }
    // One projected point per grid point, under the same index.
    playfieldProjectedPoints.assign(playfieldPoints.size(), PlayfieldProjectedPoint{});
    playfieldPointCount = static_cast<i16>(playfieldPoints.size());

    // Cell numbers end at 8, so a hole at FINE, which is 10, removes nothing. The rings give 81,
    // 72 and 160 quads.
    playfield_add_quads(f, fineTexture, FINE, FINE);
    playfield_add_quads(m, mediumTexture, 3, 5);
    playfield_add_quads(g, coarseTexture, 5, 7);
    playfieldQuadCount = static_cast<i16>(playfieldQuads.size());
    playfield_find_junctions();
}

void playfield_build(const std::string& set) {
    archive_open(PLAYFIELD_ARCHIVE);
    std::array<i16, 3> ids{};
    // The order decides which ring gets which picture: fine, medium, coarse.
    const char* rings[3] = {"_x1.jpg", "_x3.jpg", "_x9.jpg"};
    for (std::size_t r = 0; r < 3; ++r) {
        ids[r] = media_new_graphics_id(false, true);
        media_load("bmp", ids[r], "_pf_" + set + rings[r], SpriteMode::Texture);
    }
    playfield_build_grid(ids[0], ids[1], ids[2]);
}

void panorama_load(const std::string& set) {
    archive_open(PLAYFIELD_ARCHIVE);
    const f32 s = screenInfo.ui_scale;
    for (int n = 1; n <= PANORAMA_PICTURE_COUNT; ++n) {
        archive_extract(set + "_part" + std::to_string(n) + ".jpg");
        image_load(archive_extracted_name());
        const int w = static_cast<int>(std::nearbyint(static_cast<f32>(image_width()) * s));
        const int h = static_cast<int>(std::nearbyint(static_cast<f32>(image_height()) * s));
        // Each picture is scaled, written back under the extracted name and loaded from there as a
        // sprite, so these steps cannot change places.
        image_scale(w, h);
        image_save_bmp(archive_extracted_name());
        const i16 id = media_new_graphics_id(true, false);
        panoramaPictures[static_cast<std::size_t>(n - 1)] = id;
        sprite_load(id, archive_extracted_name(), SpriteMode::Plain);
    }
    int w = 0;
    int h = 0;
    // The first picture's size stands for the whole row, so the 16 pictures must be equally large.
    sprite_size(panoramaPictures[0], w, h);
    panoramaWidth = static_cast<i16>(w);
    panoramaHeight = static_cast<i16>(h);
    panoramaFullWidth = static_cast<i16>(PANORAMA_PICTURE_COUNT * w);
    archive_delete_extracted();
}

// Clears the variables of this file; it releases no pictures itself.
void playfield_reset() {
    playfieldPoints.clear();
    playfieldProjectedPoints.clear();
    playfieldQuads.clear();
    playfieldJunctions.clear();
    playfieldPointCount = 0;
    playfieldQuadCount = 0;
    playfieldTextures = {};
    panoramaPictures = {};
    panoramaWidth = 0;
    panoramaHeight = 0;
    panoramaFullWidth = 0;
}

} // namespace brisko
