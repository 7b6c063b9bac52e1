#pragma once

// Builds a closed one-level circuit from a loop of waypoints: road faces of about 6 units
// in driving order from the finish line, checkpoints, walls, kerbs in bends, tunnels, the
// start grids and the driving line with target speeds. Scenery is added by each track
// through the helpers below, which keep it clear of the road.

#include "content/track_data.h"
#include "contentc/tracks/track_pictures.h"
#include "contentc/tracks/track_writer.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace brisko::tools {

constexpr f32 ROAD_FACE_LENGTH = 6.0f;
constexpr f32 WALL_HEIGHT = 2.0f;
constexpr f32 TUNNEL_HEIGHT = 7.0f;
constexpr f32 RACE_FRAME_MS = 16.5f;
// Separate parts of the road keep their centre lines this far apart.
constexpr f32 MIN_ROAD_SEPARATION = 77.0f;

struct Point2 {
    f32 x = 0, y = 0;
};

// The driving line is set for the fastest car unlocked from the start (the Dream Car): its
// top speed and the steering-curve values P0..P3 of its car data, whose steering limit over
// speed decides how fast a bend of a given radius can be taken.
constexpr f32 REFERENCE_TOP_SPEED = 220.0f;                    // km/h
constexpr f32 REFERENCE_STEER_CURVE[4] = {620, 400, 270, 210}; // P0..P3
// Share of the full steering lock a bend may need at its target speed.
constexpr f32 STEER_MARGIN = 0.85f;

// Steering limit (radians per frame) of the reference car at `speed` km/h.
f32 reference_steer_limit(f32 speed);
// Highest speed (km/h) at which the reference car follows a bend of curvature k (1 / units)
// with STEER_MARGIN of its lock; the top speed on the straight.
f32 reference_corner_speed(f32 k);

// A corner of a layout: where two straight legs meet and the radius of the arc between them.
struct Corner {
    f32 x = 0, y = 0;
    f32 radius = 0;
};
// Waypoints of a closed loop of straight legs joined by arcs, starting at `start`, which lies
// on the leg from the last corner to the first.
std::vector<Point2> layout_rounded(Point2 start, const std::vector<Corner>& corners);

struct CircuitSpec {
    std::string baseName;
    std::string title;
    u8 scenerySet = 0;
    u8 groundSet = 0;
    std::vector<Point2> waypoints; // closed loop; 0 -> 1 is the finish straight
    // Or a layout of corners (see layout_rounded): the fit to the lap time then moves the
    // corners apart or together but keeps their radii, so bends keep their speed.
    Point2 start;
    std::vector<Corner> corners;
    f32 roadWidth = 12.0f;
    f32 topSpeed = REFERENCE_TOP_SPEED; // km/h, the target speeds are percent of it
    f32 targetLapMs = 0.0f; // the waypoints are scaled until a clean lap takes this long
    // What stands on the walls, the track's own style at road level: pictures taken in turn
    // along the lap (none: bare walls), this tall.
    std::vector<i16> wallTop;
    f32 wallTopHeight = 0.0f;
    // Stretches of the lap (fractions 0..1 of the road faces) under a tunnel.
    std::vector<std::pair<f32, f32>> tunnels;
};

// Part of the room a piece of scenery takes: an upright cylinder, z from its foot. A billboard
// always faces the camera, so it sweeps a cylinder as wide as it is.
struct SceneryRoom {
    Point2 centre;
    f32 radius = 0;
    f32 z0 = 0, z1 = 0;
};
// The room of a placed object of the given type at scale 1 around its anchor (a turbine's
// tower and the disc its rotor sweeps); none for the helicopter, which flies.
std::vector<SceneryRoom> object_room(TrackObjectType type);
// What must lie between billboards and objects and anything else.
constexpr f32 SCENERY_CLEARANCE = 0.5f;

// One cross-section of the road at the start of road face i.
struct Station {
    Point2 centre;
    Point2 forward;    // unit vector along the driving direction
    Point2 left;       // unit vector to the left of it
    f32 curvature = 0; // 1 / radius, positive in left bends
    f32 speed = 0;     // km/h on the driving line
    bool tunnel = false;
};

class TrackBuilder {
public:
    explicit TrackBuilder(const CircuitSpec& spec);

    const CircuitSpec& spec() const { return spec_; }
    const std::vector<Station>& stations() const { return stations_; }
    int road_face_count() const { return static_cast<int>(stations_.size()); }
    f32 lap_estimate_ms() const { return lapMs_; }
    f32 lap_length() const { return length_; }
    f32 scale() const { return scale_; }
    // The road's centre line never comes closer to another part of itself than this.
    f32 min_separation() const;

    // Distance from (x, y) to the nearest point of the centre line.
    f32 road_distance(f32 x, f32 y) const;
    // True when the ground rectangle (centre, half sizes, direction of its x side) keeps
    // `margin` units clear of both road edges.
    bool area_clear(Point2 centre, f32 halfX, f32 halfY, Point2 axis, f32 margin) const;

    i16 add_vertex(f32 x, f32 y, f32 z);
    void add_face(i16 type, i16 q0, i16 q1, i16 q2, i16 q3);
    // Upright quad from a to b (a on the left as seen from the side that shows), z0..z1.
    void add_upright(i16 type, Point2 a, Point2 b, f32 z0, f32 z1);
    // Billboards and objects keep clear of the road, of every upright and box and of each
    // other: each of the scenery calls below leaves out what would break that (returning
    // false), whatever came first. Boxes and uprights may meet each other.
    //
    // A box standing on the ground, sides textured; footprint corners counter-clockwise.
    bool add_box(const Point2 (&corners)[4], f32 height, const i16 (&textures)[4]);
    // A thin upright seen from both sides (hedges, fences), each side only where the road
    // looks at it.
    bool add_screen(i16 type, Point2 a, Point2 b, f32 height);
    bool seen_from_road(Point2 a, Point2 b) const;
    // A flat patch on the ground, seen from above; billboards and objects may stand on it.
    void add_patch(i16 type, const Point2 (&corners)[4], f32 z);
    // width and height in world units.
    bool add_billboard(i16 picture, Point2 at, f32 width, f32 height);
    bool add_object(TrackObjectType type, Point2 at, f32 z, f32 rotationZ, f32 scale);
    // True when a billboard or object with these rooms could stand there.
    bool room_free(const std::vector<SceneryRoom>& rooms) const;

    // The finished members.
    TrackFile track_file() const;
    TrackProfile track_profile() const;

private:
    void build_centre_line();
    void build_speeds();
    void build_road();
    // Sideways offset of the driving line from the centre line at every station (left > 0).
    std::vector<f32> racing_line_offsets() const;
    void build_gantry_frame(Point2 gl, Point2 gr, Point2 forward, Point2 left);

    CircuitSpec spec_;
    f32 scale_ = 1.0f;
    f32 length_ = 0;
    f32 lapMs_ = 0;
    std::vector<Station> stations_;
    std::vector<Point2> dense_; // finely sampled centre line for distance queries
    // dense_ indices by ground cell, for distance queries near a point.
    std::unordered_map<u64, std::vector<u32>> denseCells_;
    TrackFile file_;
    std::vector<Point2> line_; // driving line points

    struct Upright {
        Point2 a, b;
        f32 z0, z1;
    };
    struct Box {
        Point2 corners[4];
        f32 height;
    };
    bool box_meets(const Box& box, const SceneryRoom& room) const;
    std::vector<Upright> uprights_;
    std::vector<Box> boxes_;
    std::vector<SceneryRoom> rooms_; // of the billboards and objects placed
};

// A fast deterministic random source for scenery placement.
struct SceneryRng {
    u32 state;
    explicit SceneryRng(u32 seed) : state(seed * 2654435761u + 1u) {}
    u32 next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    f32 uniform(f32 lo, f32 hi) {
        return lo + (hi - lo) * static_cast<f32>(next() % 10000u) / 10000.0f;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<u32>(n)); }
};

} // namespace brisko::tools
