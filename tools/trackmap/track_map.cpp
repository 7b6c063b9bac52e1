/*
 * Loads one track into the game's global track data and paints it from above into a square image.
 * Loading must come first, since the drawing and the lap estimate take no track argument and read
 * those globals. The drawing fits the bounds of the vertices into a MapView, through which world
 * positions become pixels, and then paints in layers, later ones covering earlier ones. The shapes
 * come down to scanline polygons, discs and single pixels, which are clipped to the image.
 */
#include "trackmap/track_map.h"

#include "archive/archive.h"
#include "common/canvas.h"
#include "common/cli.h"
#include "common/font.h"
#include "content/catalogue.h"
#include "content/track_data.h"
#include "platform/headless/headless.h"
#include "platform/system.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace brisko::tools {

namespace {

// The legend text in track_map_draw names several of these colours in words, so a change here
// needs a matching change there.
constexpr u32 BACKGROUND = rgb(34, 44, 34);
constexpr u32 ROAD = rgb(120, 120, 124);
constexpr u32 TUNNEL_ROAD = rgb(150, 120, 40);
constexpr u32 FINISH = rgb(255, 255, 255);
constexpr u32 CHECKPOINT_A = rgb(40, 120, 255);
constexpr u32 CHECKPOINT_B = rgb(255, 140, 0);
constexpr u32 WALL = rgb(200, 60, 50);
constexpr u32 TUNNEL_WALL = rgb(255, 220, 0);
constexpr u32 KERB_LIGHT = rgb(240, 240, 240);
constexpr u32 KERB_DARK = rgb(220, 30, 30);
constexpr u32 FORWARD_GRID = rgb(60, 255, 90);
constexpr u32 REVERSE_GRID = rgb(255, 70, 200);
constexpr u32 TEXT = rgb(250, 250, 250);

// World (x, y) to picture pixels; y is flipped so that north is up.
struct MapView {
    // x0 is the smallest world x and y1 the largest world y; they land on the pixel (left, top).
    // With scale 2, x0 10, y1 50, left 40 and top 60, the world point (15, 45) falls on (50, 70).
    double scale = 1, x0 = 0, y1 = 0, left = 0, top = 0;
    Vec2 at(f32 x, f32 y) const {
        return {left + (static_cast<double>(x) - x0) * scale,
                top + (y1 - static_cast<double>(y)) * scale};
    }
};

// Must equal the number of lines passed to draw_text, because the map is placed below the height
// computed from it.
constexpr int HEADER_LINES = 5;
// Text grows with the picture but stays at 10 pixels or more: size 1024 gives 14, size 512 gives
// 10.
int text_size(int size) {
    return std::max(10, size / 70);
}

// Drops pixels outside the image, so callers can draw shapes that hang over its edge.
void put(Image& image, int x, int y, u32 colour) {
    if (image.contains(x, y)) {
        image.at(x, y) = colour;
    }
}

// Scanline fill of a convex or concave polygon (even-odd), sampled at pixel centres.
void fill_polygon(Image& image, const std::vector<Vec2>& poly, u32 colour) {
    double top = 1e30, bottom = -1e30;
    for (const Vec2& p : poly) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    // Rows are cut to the image here and columns further down, which is why the inner loop can
    // write without a check.
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int y1 = std::min(image.height - 1, static_cast<int>(std::ceil(bottom)));
    std::vector<double> xs;
    for (int y = y0; y <= y1; ++y) {
        const double sy = y + 0.5;
        xs.clear();
        for (std::size_t i = 0; i < poly.size(); ++i) {
            const Vec2 a = poly[i];
            const Vec2 b = poly[(i + 1) % poly.size()];
            // One end of an edge counts and the other does not, so a corner lying exactly on the
            // sample row is not counted twice where the outline passes through it, and crossings
            // come in pairs. A level edge never matches, so b.y - a.y is not zero in the division.
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy)) {
                xs.push_back(a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x));
            }
        }
        std::sort(xs.begin(), xs.end());
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            // Keeps the pixels whose centres lie between the two crossings: 2.2 and 5.7 give
            // pixels 2 to 5, with centres from 2.5 to 5.5.
            const int xa = std::max(0, static_cast<int>(std::ceil(xs[k] - 0.5)));
            const int xb = std::min(image.width - 1, static_cast<int>(std::floor(xs[k + 1] - 0.5)));
            for (int x = xa; x <= xb; ++x) {
                image.at(x, y) = colour;
            }
        }
    }
}

// Fills the pixels whose centres lie within r of c. It goes through put, so a disc may overlap the
// border.
void disc(Image& image, Vec2 c, double r, u32 colour) {
    const int x0 = static_cast<int>(std::floor(c.x - r)), x1 = static_cast<int>(std::ceil(c.x + r));
    const int y0 = static_cast<int>(std::floor(c.y - r)), y1 = static_cast<int>(std::ceil(c.y + r));
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double dx = x + 0.5 - c.x, dy = y + 0.5 - c.y;
            if (dx * dx + dy * dy <= r * r) {
                put(image, x, y, colour);
            }
        }
    }
}

// A line of the given width; at least one pixel wide so thin features never vanish.
void line(Image& image, Vec2 a, Vec2 b, double width, u32 colour) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = std::sqrt(dx * dx + dy * dy);
    if (width <= 1.5) {
        const int steps = std::max(1, static_cast<int>(std::ceil(len * 2.0)));
        for (int i = 0; i <= steps; ++i) {
            const double t = static_cast<double>(i) / steps;
            put(image, static_cast<int>(std::floor(a.x + dx * t)),
                static_cast<int>(std::floor(a.y + dy * t)), colour);
        }
        return;
    }
    // Without a length there is no direction to build the sides from, so the line becomes a dot of
    // its width.
    if (len < 1e-6) {
        disc(image, a, width / 2, colour);
        return;
    }
    // Half the width, at right angles to the line. A level line of width 4 gets an offset of (0,
    // 2) and becomes a rectangle reaching 2 pixels to either side.
    const double nx = -dy / len * width / 2, ny = dx / len * width / 2;
    fill_polygon(
        image,
        {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}},
        colour);
}

// Red at 40 % of top speed and below, through yellow, to green at full speed.
u32 speed_colour(int percent) {
    // 55 percent gives t = 0.25 and the orange (255, 128, 0); 70 percent gives t = 0.5 and full
    // yellow, where both branches meet.
    const double t = std::clamp((percent - 40) / 60.0, 0.0, 1.0);
    if (t < 0.5) {
        return rgb(255, static_cast<u8>(std::lround(255 * t * 2)), 0);
    }
    return rgb(static_cast<u8>(std::lround(255 * (1 - t) * 2)), 255, 0);
}

// Scenery by its picture: a stable muted colour per texture.
u32 scenery_colour(i16 type) {
    // Multiplying by a large odd number spreads neighbouring types over the upper bits. The
    // remainders keep red and green within 70 to 159 and blue within 60 to 129, darker than most
    // of the markings.
    const u32 h = static_cast<u32>(type) * 2654435761u;
    return rgb(static_cast<u8>(70 + (h >> 8) % 90), static_cast<u8>(70 + (h >> 16) % 90),
               static_cast<u8>(60 + (h >> 24) % 70));
}

// The index is used unchecked, so it has to be a valid position in trackVertices.
Vec2 vertex_at(const MapView& view, i16 index) {
    const TrackVertex& v = trackVertices[static_cast<std::size_t>(index)];
    return view.at(v.x, v.y);
}

void draw_face(Image& image, const MapView& view, const TrackFace& face, u32 colour) {
    std::vector<Vec2> poly;
    for (int k = 0; k < 4; ++k) {
        poly.push_back(vertex_at(view, face.corner(k)));
    }
    // The cross products add up to twice the signed area in pixels, so the limit of 2.0 below
    // means one square pixel. A face smaller than that could miss all pixel centres in the fill
    // and is drawn as lines instead.
    double area = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const Vec2 a = poly[i], b = poly[(i + 1) % 4];
        area += a.x * b.y - b.x * a.y;
    }
    if (std::fabs(area) > 2.0) {
        fill_polygon(image, poly, colour);
        return;
    }
    // An upright seen from above is its bottom edge.
    line(image, poly[2], poly[3], 1.0, colour);
    line(image, poly[0], poly[1], 1.0, colour);
}

// Arrow at p pointing along heading h (world), length in pixels.
void arrow(Image& image, Vec2 p, f32 heading, double length, u32 colour) {
    // Heading 0 points up in the picture, and a quarter turn of pi/2 points right. The two rear
    // corners lie 0.45 of the length to either side and 0.3 of it behind p.
    const double fx = std::sin(heading), fy = -std::cos(heading); // y flipped
    const Vec2 tip{p.x + fx * length, p.y + fy * length};
    const double w = length * 0.45;
    fill_polygon(image,
                 {tip,
                  {p.x - fy * w - fx * length * 0.3, p.y + fx * w - fy * length * 0.3},
                  {p.x + fy * w - fx * length * 0.3, p.y - fx * w - fy * length * 0.3}},
                 colour);
}

void draw_objects(Image& image, const MapView& view, double unit) {
    for (const Billboard& b : trackBillboards) {
        const Vec2 p = vertex_at(view, b.anchor);
        // The disc follows the billboard's width at map scale but keeps a radius of at least 1.5
        // pixels, and the dark dot marks the exact anchor.
        disc(image, p, std::max(1.5, b.width * 0.3 * unit), scenery_colour(b.picture));
        disc(image, p, 1.0, rgb(20, 20, 20));
    }
    for (const TrackObject& o : trackObjects) {
        const Vec2 p = vertex_at(view, o.anchor);
        // The side a model shows at rotation 0 looks towards -y; the rotation turns it.
        const double fx = std::sin(o.rotationZ), fy = std::cos(o.rotationZ);
        const double r = std::max(4.0, 3.0 * unit);
        u32 colour = rgb(210, 230, 255);
        if (o.type == static_cast<i16>(TrackObjectType::TrafficLight)) {
            colour = rgb(255, 40, 40);
        } else if (o.type == static_cast<i16>(TrackObjectType::Helicopter)) {
            colour = rgb(190, 90, 255);
            // The race flies it in a circle of 75 units around where it stands.
            const double orbit = 75.0 * unit;
            // One dot every 3 degrees, 120 in all, so the orbit reads as a dotted ring and hides
            // little of the map.
            for (int k = 0; k < 360; k += 3) {
                const double a = k * TOOL_PI / 180.0;
                put(image, static_cast<int>(p.x + orbit * std::cos(a)),
                    static_cast<int>(p.y + orbit * std::sin(a)), colour);
            }
        }
        // The larger black disc leaves a rim of 1.5 pixels around the coloured one. The pointer
        // ends three radii from the centre, well outside both.
        disc(image, p, r + 1.5, rgb(0, 0, 0));
        disc(image, p, r, colour);
        line(image, p, {p.x + fx * r * 3.0, p.y + fy * r * 3.0}, 2.0, colour);
    }
}

void draw_text(Image& image, const std::vector<std::string>& lines, int pixelSize) {
    const Font font = font_open();
    // Without a font the map is still produced, just with no header text.
    if (!font) {
        return;
    }
    // All lines go into one mask before anything is painted, so the black outline, made by
    // widening and shifting that mask, lies under the text and cannot cover a neighbouring line.
    Mask mask(image.width, image.height);
    int baseline = pixelSize + 4;
    for (const std::string& text : lines) {
        font_text_mask(mask, font, text, pixelSize, 8, baseline);
        baseline += pixelSize + 4;
    }
    canvas_paint(image, mask_shift(mask_dilate(mask, 1), 1, 1), rgb(0, 0, 0));
    canvas_paint(image, mask, TEXT);
}

} // namespace

// Resets the platform state, then builds the catalogue, which must exist before the index can be
// checked or turned into file names. An index out of range prints its own message and returns
// false, before any track data is reset.
bool track_map_load(int index, const std::string& programDir) {
    headless_reset();
    // The catalogue writes a fresh records file when there is none: never beside the game.
    path_set_base(scratch_dir_with_data(programDir));
    archive_reset();
    catalogue_build_tracks();
    if (index < 0 || static_cast<std::size_t>(index) >= trackList.size()) {
        std::fprintf(stderr, "trackmap: there is no track %d\n", index);
        return false;
    }
    archive_set_root("Data");
    track_data_reset();
    const TrackEntry& entry = trackList[static_cast<std::size_t>(index)];
    track_load_file(entry.trackFile);
    track_load_profile(entry.baseName);
    return true;
}

// Adds up the frames needed for each stretch between profile points, from the last back to the
// first, at the target speed of the stretch's first point. Speed changes take no time, so this is
// an estimate. At 100 percent of 220 km/h a frame covers 220 / 70 = 3.14 units; 22 units take 7
// frames, or 115.5 ms. Without points the result is 0.
double track_map_lap_estimate(double topSpeed) {
    const std::size_t n = profilePoints.size();
    double frames = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const ProfilePoint& a = profilePoints[i];
        const ProfilePoint& b = profilePoints[(i + 1) % n];
        // A target of 0 is raised to 1 percent, which keeps the division below from dividing by
        // zero.
        const double speed = std::max<int>(a.targetSpeed, 1) * topSpeed / 100.0; // km/h
        frames += std::hypot(b.x - a.x, b.y - a.y) / (speed / 70.0);
    }
    return frames * 16.5;
}

Image track_map_draw(int size) {
    Image image(size, size, BACKGROUND);
    f32 x0 = 1e30f, x1 = -1e30f, y0 = 1e30f, y1 = -1e30f;
    const auto grow = [&](f32 x, f32 y) {
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    };
    for (const TrackVertex& v : trackVertices) {
        grow(v.x, v.y);
    }
    // With no vertices the bounds are still at their starting extremes and give no usable scale,
    // so the plain background is returned.
    if (trackVertices.empty()) {
        return image;
    }
    // The map fills the picture below the header, centred, so no line of text lies on it.
    MapView view;
    const double margin = size * 0.04;
    // For size 1024 the text is 14 pixels, so the header takes 5 * 18 + 8 = 98 and the map gets
    // about 942 by 885 pixels.
    const double header = HEADER_LINES * (text_size(size) + 4) + 8;
    const double width = size - 2 * margin;
    const double height = size - header - margin;
    // A span of at least 1 avoids a division by zero when the vertices share one x or y.
    const double spanX = std::max(static_cast<double>(x1 - x0), 1.0);
    const double spanY = std::max(static_cast<double>(y1 - y0), 1.0);
    // The smaller ratio serves both axes, which keeps the track's proportions; the space left over
    // on the other axis is split evenly below.
    view.scale = std::min(width / spanX, height / spanY);
    view.x0 = x0;
    view.y1 = y1;
    view.left = margin + (width - spanX * view.scale) / 2;
    view.top = header + (height - spanY * view.scale) / 2;
    const double unit = view.scale; // pixels per track unit

    int roadFaces = 0;
    // Scenery first, then road, kerbs and walls over it.
    for (const TrackFace& f : trackFaces) {
        if (f.type >= FIELD_TEXTURE_FIRST || f.type == static_cast<i16>(FaceType::TunnelCeiling)) {
            // Tunnel ceilings are left out, since from above they would hide the road beneath
            // them.
            if (f.type != static_cast<i16>(FaceType::TunnelCeiling)) {
                draw_face(image, view, f, scenery_colour(f.type));
            }
        }
    }
    for (const TrackFace& f : trackFaces) {
        u32 colour = 0;
        switch (static_cast<FaceType>(f.type)) {
        case FaceType::Road:
        case FaceType::RoadFinish:
            colour = ROAD;
            break;
        case FaceType::TunnelRoad:
            colour = TUNNEL_ROAD;
            break;
        case FaceType::FinishLine:
            colour = FINISH;
            break;
        case FaceType::CheckpointA:
            colour = CHECKPOINT_A;
            break;
        case FaceType::CheckpointB:
            colour = CHECKPOINT_B;
            break;
        case FaceType::Stripes:
            colour = KERB_LIGHT;
            break;
        case FaceType::StripesDark:
            colour = KERB_DARK;
            break;
        default:
            // Scenery was painted by the loop above and walls follow below, so types not listed
            // here are skipped and not counted.
            continue;
        }
        roadFaces += face_type_is_road(f.type) ? 1 : 0;
        draw_face(image, view, f, colour);
    }
    const double wallWidth = std::clamp(unit * 0.8, 1.0, 3.0);
    for (const TrackFace& f : trackFaces) {
        // Walls are drawn as their q2 to q3 edge alone, with a width between 1 and 3 pixels at any
        // scale.
        if (face_type_is_wall(f.type) || f.type == static_cast<i16>(FaceType::WallBack)) {
            line(image, vertex_at(view, f.q2), vertex_at(view, f.q3), wallWidth,
                 f.type == static_cast<i16>(FaceType::TunnelWall) ? TUNNEL_WALL : WALL);
        }
    }
    const std::size_t n = profilePoints.size();
    const double lineWidth = std::clamp(unit * 1.2, 1.5, 4.0);
    for (std::size_t i = 0; i < n; ++i) {
        const ProfilePoint& a = profilePoints[i];
        const ProfilePoint& b = profilePoints[(i + 1) % n];
        line(image, view.at(a.x, a.y), view.at(b.x, b.y), lineWidth, speed_colour(a.targetSpeed));
    }
    for (std::size_t k = 0; k < startPositions.size(); ++k) {
        const StartPosition& s = startPositions[k];
        // The position in the list decides the colour: 0 to 5 forwards, 6 to 11 reverse, anything
        // later grey. The legend states the same ranges.
        const u32 colour = k < 6 ? FORWARD_GRID : k < 12 ? REVERSE_GRID : rgb(180, 180, 180);
        const Vec2 p = view.at(s.x, s.y);
        disc(image, p, std::max(2.0, unit * 1.2) + 1.0, rgb(0, 0, 0));
        arrow(image, p, s.heading, std::max(8.0, unit * 5.0), colour);
    }
    // The finish and the checkpoints as bars across the road, over the line, wide enough to
    // be seen on a long circuit.
    for (const TrackFace& f : trackFaces) {
        const auto type = static_cast<FaceType>(f.type);
        if (type != FaceType::FinishLine && type != FaceType::CheckpointA &&
            type != FaceType::CheckpointB) {
            continue;
        }
        const Vec2 a = vertex_at(view, f.q0), b = vertex_at(view, f.q1);
        const Vec2 c{(a.x + b.x) / 2, (a.y + b.y) / 2};
        // Stretches the q0 to q1 edge to 1.6 times its length around its middle: ends at 10 and 20
        // move to 7 and 23, so the bar sticks out on both sides.
        const Vec2 ends[2] = {{c.x + (a.x - c.x) * 1.6, c.y + (a.y - c.y) * 1.6},
                              {c.x + (b.x - c.x) * 1.6, c.y + (b.y - c.y) * 1.6}};
        const u32 colour = type == FaceType::FinishLine    ? FINISH
                           : type == FaceType::CheckpointA ? CHECKPOINT_A
                                                           : CHECKPOINT_B;
        line(image, ends[0], ends[1], std::max(3.0, unit * 2.0), colour);
    }
    // Drawn after the road, line and bars so that the markers stay visible; only the header text
    // comes later.
    draw_objects(image, view, unit);

    char line1[160];
    // snprintf cuts the line to fit the buffer, so a long track name shortens the text and cannot
    // overrun it. The length shown counts 2 m per road face.
    std::snprintf(line1, sizeof line1, "%s: %d road faces (%d m), driving line %d points",
                  trackInfo.name.c_str(), roadFaces, roadFaces * 2, static_cast<int>(n));
    char line2[160];
    std::snprintf(line2, sizeof line2, "lap at target speeds, 220 km/h: %.1f s; 100 units = %d px",
                  track_map_lap_estimate(220.0) / 1000.0, static_cast<int>(100 * unit));
    draw_text(image,
              {line1, line2, "line: red slow .. green flat out; finish white, A blue, B orange",
               "grid: green forwards (0-5), pink reverse (6-11); walls red, tunnel yellow",
               "objects: white turbine, red traffic light, purple helicopter (its orbit)"},
              text_size(size));
    return image;
}

} // namespace brisko::tools
