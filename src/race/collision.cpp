/*
 * Keeps the car out of the walls by testing four body corners against one candidate face each.
 * car_corners_update must come first in a frame, because it clears the candidates that wall_search
 * then fills face by face and car_wall_collision finally tests. The results stay in carCorners,
 * where car_bump_and_move reads the contact flags.
 */
#include "race/collision.h"

#include "archive/effect_sound.h"
#include "content/track_data.h"
#include "race/race_sounds.h"
#include "state/camera.h"
#include "state/race_state.h"

#include <cmath>

namespace brisko {

std::array<CarCorner, CAR_CORNER_COUNT> carCorners;

namespace {

// The body is 3 units wide and 6.75 long, with the car's position 0.75 behind its front edge.
// car_bump_and_move and crash_sound rely on this order.
constexpr std::array<std::array<f32, 3>, CAR_CORNER_COUNT> CORNER_OFFSETS = {{
    {-1.5f, 0.75f, 0.0f},
    {1.5f, 0.75f, 0.0f},
    {-1.5f, -6.0f, 0.0f},
    {1.5f, -6.0f, 0.0f},
}};
// Walls whose foot lies within this height of the car are searched.
constexpr f32 WALL_HEIGHT_RANGE = 3.0f;
constexpr f32 NO_WALL_DISTANCE = 999.0f;
// The step back and forward in tenths is bounded: far from the origin a tenth of a creeping
// car's step rounds away and the car would never touch again.
constexpr int WALL_RETRY_STEPS = 10;

void corners_place() {
    const CarState& c = carState;
    const f32 h = c.heading + c.driftAngle;
    const i16 cam = camera_current();
    const f32 r = cam == c.chaseCamA || cam == c.backCamA ? 0.0f : -c.bodyRoll;
    const f32 ch = std::cos(h), sh = std::sin(h);
    const f32 cr = std::cos(r), sr = std::sin(r);
    for (CarCorner& k : carCorners) {
        const f32 a = k.cx * ch - k.cy * sh;
        k.x = -(a * cr + k.cz * sr) + c.x;
        k.y = k.cy * ch + k.cx * sh + c.y;
        k.z = -(k.cz * cr - a * sr) + c.z;
    }
}

f32 horizontal_distance(f32 x, f32 y, const TrackVertex& v) {
    const f32 dx = x - v.x;
    const f32 dy = y - v.y;
    return std::sqrt(dx * dx + dy * dy);
}

// The corner's side of the face's plane through corners 0, 1, 2: negative beyond the wall.
f32 plane_value(const CarCorner& k, const TrackFace& f) {
    // The normal is not scaled to length 1, so the value grows with the face's size and only its
    // sign is a measure: with edges of 1 and 2 units at right angles, a corner 3 units beyond
    // gives -6.
    const TrackVertex& p0 = trackVertices[static_cast<std::size_t>(f.q0)];
    const TrackVertex& p1 = trackVertices[static_cast<std::size_t>(f.q1)];
    const TrackVertex& p2 = trackVertices[static_cast<std::size_t>(f.q2)];
    const f32 ax = p0.x - p1.x, ay = p0.y - p1.y, az = p0.z - p1.z;
    const f32 bx = p2.x - p1.x, by = p2.y - p1.y, bz = p2.z - p1.z;
    const f32 nx = ay * bz - az * by;
    const f32 ny = az * bx - ax * bz;
    const f32 nz = ax * by - ay * bx;
    return nx * (k.x - p1.x) + ny * (k.y - p1.y) + nz * (k.z - p1.z);
}

// Panned to the side of the front corner that touched; a rear contact keeps the last pan.
void crash_sound() {
    int pan = EFFECT_KEEP;
    if (carCorners[0].contact != 0) {
        pan = 100;
    } else if (carCorners[1].contact != 0) {
        pan = -100;
    }
    crash_sound_play(pan);
}

} // namespace

void car_corners_update() {
    for (std::size_t i = 0; i < carCorners.size(); ++i) {
        CarCorner& k = carCorners[i];
        k.cx = CORNER_OFFSETS[i][0];
        k.cy = CORNER_OFFSETS[i][1];
        k.cz = CORNER_OFFSETS[i][2];
        // Clearing this before car_bump_and_move has read it would lose the push.
        k.contact = 0;
        k.wallFace = -1;
        k.wallDistance = NO_WALL_DISTANCE;
    }
    corners_place();
}

void wall_search(i16 index) {
    const TrackFace& f = trackFaces[static_cast<std::size_t>(index)];
    if (!face_type_is_wall(f.type)) {
        return;
    }
    const TrackVertex& v2 = trackVertices[static_cast<std::size_t>(f.q2)];
    if (!(std::fabs(v2.z - carState.z) < WALL_HEIGHT_RANGE)) {
        return;
    }
    const TrackVertex& v3 = trackVertices[static_cast<std::size_t>(f.q3)];
    for (CarCorner& k : carCorners) {
        // The sum favours the wall whose foot the corner is alongside: on a foot 10 units long it
        // is 10 anywhere, and one unit off the middle about 10.2.
        const f32 d = horizontal_distance(k.x, k.y, v2) + horizontal_distance(k.x, k.y, v3);
        if (d < k.wallDistance) {
            k.wallFace = index;
            k.wallDistance = d;
        }
    }
}

void car_wall_collision() {
    CarState& c = carState;
    if (raceState.paused != 0 || c.autopilot != 0) {
        return;
    }
    bool crashed = false;
    for (CarCorner& k : carCorners) {
        if (k.wallFace < 0 || static_cast<std::size_t>(k.wallFace) >= trackFaces.size()) {
            continue;
        }
        const TrackFace& face = trackFaces[static_cast<std::size_t>(k.wallFace)];
        const f32 depth = plane_value(k, face);
        if (!(depth < 0.0f)) {
            continue;
        }
        k.contact = 1;
        k.depth = depth;
        crashed = true;

        // Takes back the whole step, then advances by tenths until this corner touches again. With
        // a step of 2 and the wall 1.3 along it, the car stops at 1.4. The tenth try restores the
        // saved position exactly, free of rounding.
        const f32 fromX = c.x, fromY = c.y;
        const f32 sx = std::sin(c.heading), sy = std::cos(c.heading);
        c.x -= sx * c.distancePerFrame;
        c.y -= sy * c.distancePerFrame;
        const f32 tenth = c.distancePerFrame / 10.0f;
        for (int step = 1; step <= WALL_RETRY_STEPS; ++step) {
            if (step == WALL_RETRY_STEPS) {
                c.x = fromX;
                c.y = fromY;
            } else {
                c.x += sx * tenth;
                c.y += sy * tenth;
            }
            // Moves all four corners, so those later in the loop are tested at the corrected
            // place.
            corners_place();
            if (plane_value(k, face) < 0.0f) {
                break;
            }
        }
        // The sum of both angles is unchanged, so the corners just placed stay valid.
        c.heading += c.driftAngle;
        c.driftAngle = 0.0f;
        c.driftState = 0;
        c.shifting = 0;
    }
    if (crashed) {
        crash_sound();
    }
}

void car_collision_reset() {
    carCorners = {};
    // Places the corners from carState, so the car's position must be set before the reset.
    car_corners_update();
}

} // namespace brisko
