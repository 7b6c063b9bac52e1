/*
 * Turns the track's road faces into a small top-view picture and takes numbered screenshots. The
 * build measures the road, scales it to fit the picture, then paints a square per road face in
 * five passes while filling minimapPoints, which shares its index with trackFaces. The track
 * tables therefore have to be loaded first, and the map built again when they change.
 */
#include "render/minimap.h"

#include "archive/media.h"
#include "content/track_data.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "state/system_state.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace brisko {

std::vector<MinimapPoint> minimapPoints;
i32 roadFaceCount = 0;
i16 minimapId = -1;

namespace {

enum class RoadClass : u8 { None, Plain, Tunnel, Check };

// Faces of class None are left out of the bounding box, the count and the picture.
RoadClass road_class(i16 t) {
    switch (t) {
    case 500:
    case 501:
    case 520:
    case 521:
        return RoadClass::Plain;
    case 502:
    case 522:
    case 523:
        return RoadClass::Tunnel;
    case 497:
    case 498:
    case 499:
        return RoadClass::Check;
    default:
        return RoadClass::None;
    }
}

f32 nearest(f32 v) {
    return std::nearbyint(v);
}

// The centre is moved back by half the edge: an 8-pixel square at (100, 50) starts at (96, 46).
void square(int cx, int cy, int edge) {
    draw_box(cx - edge / 2, cy - edge / 2, edge, edge);
}

} // namespace

int minimap_build(i16 id, int size) {
    minimapId = id;
    sprite_create(id, size, size, SpriteMode::Texture);
    media_register("gfx", id);
    media_register("3d", id);
    draw_begin(id);
    // This has to be the same colour as the key colour set after drawing, or the background would
    // show.
    draw_colour(255, 0, 255);
    draw_box(0, 0, size, size);

    // Starting from 0 keeps the origin inside the box, so min <= 0 <= max. The width and height
    // below rely on it: adding absolute values for a range of 100 to 300 would give 400, not 200.
    f32 minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    roadFaceCount = 0;
    for (const TrackFace& face : trackFaces) {
        if (road_class(face.type) == RoadClass::None) {
            continue;
        }
        ++roadFaceCount;
        for (int k = 0; k < 4; ++k) {
            const TrackVertex& v = trackVertices[static_cast<std::size_t>(face.corner(k))];
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
    }
    // Track y grows upwards and picture y downwards, so the limits swap places and change sign.
    const f32 flippedMinY = -maxY;
    const f32 flippedMaxY = -minY;
    const f32 w = std::fabs(minX) + std::fabs(maxX);
    const f32 h = std::fabs(flippedMinY) + std::fabs(flippedMaxY);
    draw_box(0, 0, size, size);

    minimapPoints.assign(trackFaces.size() + 1, MinimapPoint{});
    const f32 extent = std::max(w, h);
    // Without road there is no scale; the picture stays empty.
    if (extent > 0.0f) {
        // The larger side sets one scale for both axes, which keeps the proportions, and 0.92
        // leaves a margin. With size 200 and extent 1000 the scale is 0.184, so a point 500 right
        // of the middle lands at 92 + 100 = 192.
        const f32 s = 0.92f * static_cast<f32>(size) / extent;
        const int half = size / 2;
        std::vector<std::array<int, 2>> points(trackFaces.size());
        for (std::size_t f = 0; f < trackFaces.size(); ++f) {
            // One corner stands for the whole face, although the box was measured over all four.
            const TrackVertex& v = trackVertices[static_cast<std::size_t>(trackFaces[f].q0)];
            const f32 cx = v.x - (minX + w / 2.0f);
            const f32 cy = v.y + (flippedMinY + h / 2.0f);
            points[f] = {static_cast<int>(nearest(cx * s)) + half,
                         static_cast<int>(nearest(-nearest(cy) * s)) + half};
        }
        struct Pass {
            u8 r, g, b;
            int edge;
            RoadClass only; // None: every road face
        };
        // Wide squares come first and narrow ones last, leaving a black edge, a grey band and a
        // centre line coloured by class. Each pass covers the whole road before the next starts,
        // so a neighbour's edge cannot paint over a finished centre line.
        const Pass passes[5] = {{0, 0, 0, 8, RoadClass::None},
                                {155, 155, 155, 4, RoadClass::None},
                                {255, 255, 255, 2, RoadClass::Plain},
                                {255, 255, 0, 2, RoadClass::Tunnel},
                                {0, 0, 255, 2, RoadClass::Check}};
        for (int pass = 0; pass < 5; ++pass) {
            const Pass& p = passes[pass];
            draw_colour(p.r, p.g, p.b);
            for (std::size_t f = 0; f < trackFaces.size(); ++f) {
                const RoadClass c = road_class(trackFaces[f].type);
                if (c == RoadClass::None || (p.only != RoadClass::None && c != p.only)) {
                    continue;
                }
                square(points[f][0], points[f][1], p.edge);
                // The first pass visits every road face, so storing the positions once is enough.
                if (pass == 0) {
                    minimapPoints[f].x = static_cast<i16>(points[f][0]);
                    minimapPoints[f].y = static_cast<i16>(points[f][1]);
                }
                if (c == RoadClass::Tunnel && pass == 3) {
                    minimapPoints[f].marked = 1;
                }
            }
        }
    }
    draw_end();
    sprite_set_key_colour(id, 255, 0, 255);
    quad_create(id, id);
    int sw = 0, sh = 0;
    sprite_size(id, sw, sh);
    const auto ws = static_cast<f32>(screenInfo.width);
    // The corners run clockwise from the top left. On a screen 800 wide, a 200-pixel map spans x
    // from 600 to 800.
    quad_set_corners(id, ws - static_cast<f32>(sw), 0.0f, ws, 0.0f, ws, static_cast<f32>(sh),
                     ws - static_cast<f32>(sw), static_cast<f32>(sh));
    return 1;
}

bool minimap_face_marked(i16 face) {
    // Negative faces are refused before the cast, which would make them huge. After minimap_reset
    // the table is empty and every face gives false.
    return face >= 0 && static_cast<std::size_t>(face) < minimapPoints.size() &&
           minimapPoints[static_cast<std::size_t>(face)].marked != 0;
}

std::string screenshot_name(int n) {
    char digits[16];
    // Three digits are a minimum: 7 gives screenshot007.bmp and 1000 gives screenshot1000.bmp.
    std::snprintf(digits, sizeof digits, "%03d", n);
    return std::string("screenshot") + digits + ".bmp";
}

namespace {

constexpr int SCREENSHOT_LIMIT = 100000;

} // namespace

void screenshot_save() {
    const i16 slot = media_new_graphics_id(false, false);
    // The screen is grabbed once, so all the names tried below are for the same picture.
    sprite_grab(slot, 0, 0, screenInfo.width, screenInfo.height);
    // Each number is taken by creating its file exclusively, so an existing picture is never
    // overwritten, even by a second copy of the game saving at the same moment.
    for (int n = 0; n < SCREENSHOT_LIMIT; ++n) {
        const SaveResult result = sprite_save_bmp_new(slot, screenshot_name(n).c_str());
        // Only a taken name moves on to the next number. Success and other failures both end the
        // loop, so an unwritable folder is not tried 100000 times.
        if (result != SaveResult::Exists) {
            break;
        }
    }
    sprite_free(slot);
}

// Clears the tables and the id; the sprite and quad in the slot are not freed here.
void minimap_reset() {
    minimapPoints.clear();
    roadFaceCount = 0;
    minimapId = -1;
}

} // namespace brisko
