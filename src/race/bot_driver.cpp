#include "race/bot_driver.h"

#include "content/car_data.h"
#include "content/track_data.h"
#include "race/car_physics.h"
#include "state/race_state.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brisko {

namespace {

constexpr f32 UNITS_PER_KMH = 70.0f;
// The point the driver steers for lies this many frames of travel ahead, and no nearer than
// the minimum (world units).
constexpr f32 LOOK_AHEAD_FRAMES = 9.0f;
constexpr f32 LOOK_AHEAD_MIN = 7.0f;
// Away from the line the driver merges gently: each unit off it adds this to the look-ahead, so
// the tail does not swing into the wall beside a grid slot.
constexpr f32 LOOK_AHEAD_PER_OFFSET = 3.0f;
// Share of the brakes the driver plans with when slowing for a bend ahead.
constexpr f32 BRAKING_SHARE = 0.85f;
// Steering wanted below this share of one steering step counts as straight on.
constexpr f32 STRAIGHT_SHARE = 0.5f;
// Speeds within this band above the target are held without braking (km/h).
constexpr f32 SPEED_BAND = 1.0f;
// Manual gearbox: shift up near the maximum revs, down when the lower gear would stay under
// the shift-up point.
constexpr f32 SHIFT_UP_SHARE = 0.93f;
constexpr f32 SHIFT_DOWN_SHARE = 0.8f;

int g_index = -1;       // nearest driving-line point of the last frame
bool g_shifted = false; // a shift key was pressed last frame

// The driver takes the line's speeds this much faster where the car's steering allows.
constexpr f32 LINE_SPEED_SHARE = 1.15f;
// Share of the steering lock a bend may take at the speed the driver picks for it.
constexpr f32 STEER_MARGIN = 0.95f;
// Per line point, the fastest speed (km/h) at which this car's steering follows the bend there.
std::vector<f32> g_bendSpeed;
f32 g_bendTop = 0.0f; // the car's top speed they were worked out for

int line_count() {
    return static_cast<int>(profilePoints.size());
}

int step() {
    return raceState.reverse != 0 ? -1 : 1;
}

int wrap(int i) {
    const int n = line_count();
    return ((i % n) + n) % n;
}

const ProfilePoint& point(int i) {
    return profilePoints[static_cast<std::size_t>(wrap(i))];
}

f32 distance_to(const ProfilePoint& p) {
    return std::hypot(p.x - carState.x, p.y - carState.y);
}

// The line point nearest the car, followed from the last frame's in the race direction; a
// full search the first time and whenever the car has strayed far from where it was.
int nearest_point() {
    const int n = line_count();
    if (g_index < 0 || distance_to(point(g_index)) > 40.0f) {
        int best = 0;
        f32 bestDistance = distance_to(point(0));
        for (int i = 1; i < n; ++i) {
            const f32 d = distance_to(point(i));
            if (d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        g_index = best;
    }
    for (int k = 0; k < n && distance_to(point(g_index + step())) <= distance_to(point(g_index));
         ++k) {
        g_index = wrap(g_index + step());
    }
    return g_index;
}

// The steering limit of the car at a speed, as the physics computes it.
f32 steer_limit(f32 speed) {
    const f32 t = std::min(speed / car_top_speed(), 1.0f);
    const f32 u = 1.0f - t;
    const auto p = [](int k) {
        return static_cast<f32>(carData.grip[static_cast<std::size_t>(k)]);
    };
    return (p(0) * u * u * u + 3.0f * p(1) * t * u * u + 3.0f * p(2) * t * t * u +
            p(3) * t * t * t) *
           0.000075f;
}

// How sharply the line bends at point i: the turn between its two segments over their mean
// length (1 / world units).
f32 bend(int i) {
    const ProfilePoint& a = point(i - 2);
    const ProfilePoint& b = point(i);
    const ProfilePoint& c = point(i + 2);
    const f32 turn = std::fabs(std::remainder(
        std::atan2(c.x - b.x, c.y - b.y) - std::atan2(b.x - a.x, b.y - a.y), 2.0f * PI));
    const f32 length = (std::hypot(b.x - a.x, b.y - a.y) + std::hypot(c.x - b.x, c.y - b.y)) / 2.0f;
    return length > 0.0f ? turn / length : 0.0f;
}

// The bend speeds of the loaded line for the loaded car: each point's bend taken over a few
// points either side, and the speed whose turn per frame stays within the steering margin.
void bend_speeds() {
    const int n = line_count();
    g_bendSpeed.assign(static_cast<std::size_t>(n), car_top_speed());
    for (int i = 0; i < n; ++i) {
        const f32 k = bend(i);
        f32 v = car_top_speed();
        while (v > 20.0f && v / UNITS_PER_KMH * k > STEER_MARGIN * steer_limit(v)) {
            v -= 1.0f;
        }
        g_bendSpeed[static_cast<std::size_t>(i)] = v;
    }
}

// The speed the driver aims for at point i (km/h): the line's, a little faster, within what
// the steering takes there. A point without a speed takes the one before it.
f32 line_speed(int i) {
    const f32 top = car_top_speed();
    f32 v = top;
    for (int k = 0; k < line_count(); ++k) {
        const i16 percent = point(i - k * step()).targetSpeed;
        if (percent > 0) {
            v = static_cast<f32>(percent) * top / 100.0f * LINE_SPEED_SHARE;
            break;
        }
    }
    return std::min(v, g_bendSpeed[static_cast<std::size_t>(wrap(i))]);
}

// How far the car is off the line: its distance to the nearer of the two segments at point i.
f32 line_offset(int i) {
    f32 best = distance_to(point(i));
    for (int side : {-1, 1}) {
        const ProfilePoint& a = point(i);
        const ProfilePoint& b = point(i + side);
        const f32 ex = b.x - a.x, ey = b.y - a.y;
        const f32 length2 = ex * ex + ey * ey;
        if (length2 <= 0.0f) {
            continue;
        }
        const f32 t =
            std::clamp(((carState.x - a.x) * ex + (carState.y - a.y) * ey) / length2, 0.0f, 1.0f);
        best = std::min(best, std::hypot(a.x + ex * t - carState.x, a.y + ey * t - carState.y));
    }
    return best;
}

// The point `ahead` world units further along the line from point `from`.
void along_line(int from, f32 ahead, f32& x, f32& y) {
    int i = from;
    f32 left = ahead;
    for (int k = 0; k < line_count(); ++k) {
        const ProfilePoint& a = point(i);
        const ProfilePoint& b = point(i + step());
        const f32 length = std::hypot(b.x - a.x, b.y - a.y);
        if (length >= left && length > 0.0f) {
            x = a.x + (b.x - a.x) * left / length;
            y = a.y + (b.y - a.y) * left / length;
            return;
        }
        left -= length;
        i += step();
    }
    x = point(i).x;
    y = point(i).y;
}

// Keeps an aim point this far from the road's edges (world units): the car is 3 wide, and its
// tail swings towards the inside of a bend.
constexpr f32 EDGE_CLEARANCE = 3.5f;

// The road faces with their extent and centre, gathered once per track.
struct RoadBox {
    i16 face;
    f32 minX, maxX, minY, maxY, cx, cy;
};
std::vector<RoadBox> g_roads;

void road_boxes() {
    for (std::size_t i = 0; i < trackFaces.size(); ++i) {
        const TrackFace& f = trackFaces[i];
        if (!face_type_is_road(f.type)) {
            continue;
        }
        RoadBox r{static_cast<i16>(i), 1e30f, -1e30f, 1e30f, -1e30f, 0.0f, 0.0f};
        for (int k = 0; k < 4; ++k) {
            const TrackVertex& v = trackVertices[static_cast<std::size_t>(f.corner(k))];
            r.minX = std::min(r.minX, v.x);
            r.maxX = std::max(r.maxX, v.x);
            r.minY = std::min(r.minY, v.y);
            r.maxY = std::max(r.maxY, v.y);
            r.cx += v.x / 4.0f;
            r.cy += v.y / 4.0f;
        }
        g_roads.push_back(r);
    }
}

// Pulls the aim point (x, y) towards the middle of the road face under it, so that it keeps
// clear of the edges, where the walls stand. Off the road it stays where it is.
void keep_off_the_edges(f32& x, f32& y) {
    if (g_roads.empty()) {
        road_boxes();
    }

    const TrackFace* under = nullptr;
    f32 cx = 0.0f, cy = 0.0f, nearest = 0.0f;
    for (const RoadBox& r : g_roads) {
        if (x < r.minX || x > r.maxX || y < r.minY || y > r.maxY) {
            continue;
        }
        const f32 d = std::hypot(x - r.cx, y - r.cy);
        if (under == nullptr || d < nearest) {
            under = &trackFaces[static_cast<std::size_t>(r.face)];
            cx = r.cx;
            cy = r.cy;
            nearest = d;
        }
    }
    if (under == nullptr) {
        return;
    }
    const TrackVertex& a = trackVertices[static_cast<std::size_t>(under->q0)];
    const TrackVertex& b = trackVertices[static_cast<std::size_t>(under->q1)];
    const f32 width = std::hypot(b.x - a.x, b.y - a.y);
    if (width <= 0.0f) {
        return;
    }
    const f32 ux = (b.x - a.x) / width, uy = (b.y - a.y) / width;
    const f32 across = (x - cx) * ux + (y - cy) * uy;
    const f32 room = std::max(width / 2.0f - EDGE_CLEARANCE, 0.0f);
    const f32 excess = across - std::clamp(across, -room, room);
    x -= ux * excess;
    y -= uy * excess;
}

// The fastest speed from which the car can still slow to every speed of the line ahead.
f32 safe_speed(int from) {
    const f32 braking = 2.0f * UNITS_PER_KMH * carData.brakeDecel * BRAKING_SHARE;
    const f32 reach = carState.speed * carState.speed / braking + 30.0f;
    f32 safe = line_speed(from);
    f32 travelled = 0.0f;
    for (int k = 0; k < line_count() && travelled < reach; ++k) {
        const ProfilePoint& a = point(from + k * step());
        const ProfilePoint& b = point(from + (k + 1) * step());
        travelled += std::hypot(b.x - a.x, b.y - a.y);
        const f32 v = line_speed(from + (k + 1) * step());
        safe = std::min(safe, std::sqrt(v * v + braking * travelled));
    }
    return safe;
}

f32 wrap_angle(f32 a) {
    while (a > PI) {
        a -= 2.0f * PI;
    }
    while (a < -PI) {
        a += 2.0f * PI;
    }
    return a;
}

// The steering angle each key choice gives in the next frame, as the physics moves it.
void choose_steering(f32 wanted, DriverInput& in) {
    const CarState& c = carState;
    const f32 limit = carData.maxSteer > 0.0f ? carData.maxSteer : 1.0f;
    const f32 rate = carData.steerRate;
    const f32 right = std::min(c.steer + (c.steer < 0.0f ? rate * 5.0f : rate), limit);
    const f32 left = std::max(c.steer - (c.steer > 0.0f ? rate * 5.0f : rate), -limit);
    const f32 back = rate * carData.steerReturn;
    const f32 none =
        c.steer > 0.0f ? std::max(c.steer - back, 0.0f) : std::min(c.steer + back, 0.0f);
    const f32 dRight = std::fabs(right - wanted);
    const f32 dLeft = std::fabs(left - wanted);
    const f32 dNone = std::fabs(none - wanted);
    if (dRight < dNone && dRight <= dLeft) {
        in.right = true;
    } else if (dLeft < dNone) {
        in.left = true;
    }
}

void choose_gear(DriverInput& in) {
    const CarState& c = carState;
    if (c.automatic != 0 || c.shifting != 0 || g_shifted) {
        g_shifted = false;
        return;
    }
    if (c.gear < carData.gearCount && c.rpm > carData.maxRpm * SHIFT_UP_SHARE) {
        in.shiftUp = true;
    } else if (c.gear > 1 &&
               car_gear_rpm(c.gear - 1, c.speed) < carData.maxRpm * SHIFT_DOWN_SHARE) {
        in.shiftDown = true;
    }
    g_shifted = in.shiftUp || in.shiftDown;
}

} // namespace

void bot_reset() {
    g_index = -1;
    g_shifted = false;
    g_bendSpeed.clear();
    g_bendTop = 0.0f;
    g_roads.clear();
}

DriverInput bot_drive() {
    DriverInput in;
    if (line_count() < 2) {
        return in;
    }
    // A new track or car without a reset in between is noticed by its sizes.
    if (g_bendSpeed.size() != profilePoints.size() || g_bendTop != car_top_speed()) {
        bend_speeds();
        g_bendTop = car_top_speed();
        g_roads.clear();
    }
    const CarState& c = carState;
    const int at = nearest_point();

    const f32 travel = std::max(c.distancePerFrame, c.speed / UNITS_PER_KMH);
    const f32 lookAhead = std::max(LOOK_AHEAD_MIN, travel * LOOK_AHEAD_FRAMES) +
                          LOOK_AHEAD_PER_OFFSET * line_offset(at);
    f32 tx = 0.0f, ty = 0.0f;
    along_line(at, lookAhead, tx, ty);
    keep_off_the_edges(tx, ty);
    const f32 dx = tx - c.x, dy = ty - c.y;
    const f32 reach = std::max(std::hypot(dx, dy), 1.0f);
    const f32 alpha = wrap_angle(std::atan2(dx, dy) - c.heading);
    // Pursuit of the point: the arc through it, turned into radians per frame at this speed.
    f32 wanted = 2.0f * std::sin(alpha) / reach * travel;
    // Straight on, the wheel is left to settle at straight: any steering halves the throttle
    // from gear 3 on.
    if (std::fabs(wanted) < carData.steerRate * STRAIGHT_SHARE) {
        wanted = 0.0f;
    }
    if (c.speed > 0.0f) {
        choose_steering(wanted, in);
    }

    const f32 target = std::min(line_speed(at), safe_speed(at));
    if (c.speed > target + SPEED_BAND) {
        in.brake = true;
    } else if (c.speed < target || (!in.left && !in.right)) {
        // Never let go of every key while rolling: that arms the drift gesture.
        in.accelerate = true;
    }
    choose_gear(in);
    return in;
}

} // namespace brisko
