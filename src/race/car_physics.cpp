/*
 * Turns the action states into the car's motion, one frame at a time. car_physics settles the
 * speed and steering and derives distancePerFrame, the step that a later car_bump_and_move, or
 * car_autopilot once engaged, adds to the position. The autopilot moves and turns the car itself
 * but sets its speed through the brake and accelerate actions, so it must run before car_physics
 * in a frame. The functions share carState, and the wall contacts come from carCorners.
 */
#include "race/car_physics.h"

#include "content/car_data.h"
#include "content/track_data.h"
#include "race/collision.h"
#include "race/race_sounds.h"
#include "state/controls.h"
#include "state/race_state.h"

#include <algorithm>
#include <cmath>

namespace brisko {

namespace {
constexpr f32 UNITS_PER_KMH = 70.0f; // km/h per world unit moved in a frame
constexpr f32 BUMP_PUSH = 0.15f;     // world units per frame right after a contact
constexpr f32 BUMP_DECAY = 0.005f;
constexpr f32 BUMP_TURN = 0.001f; // radians per frame while pushed

bool held(Action a) {
    return controls[a].state != 0;
}

const GearData& gear_of(int gear) {
    return gearData[static_cast<std::size_t>(std::clamp(gear, 0, CAR_GEAR_ENTRIES - 1))];
}

// The accelerating step of the current gear: gentler in the lowest gears' favour and in the
// highest gear, halved while steering from gear 3 on.
void accelerate(CarState& c) {
    const GearData& g = gear_of(c.gear);
    if (!held(Action::Accelerate) || c.shifting != 0 || c.driftState != 0 ||
        !(c.speed < g.topSpeed)) {
        return;
    }
    const f32 f = c.steer != 0.0f && c.gear >= 3 ? 0.5f : 1.0f;
    // The factors multiply: steering in the highest of five gears below the band speed gives 0.75
    // * 0.5 * 0.75, about 0.28 of carData.acceleration.
    f32 gearFactor = 1.0f;
    if (c.gear == 1) {
        gearFactor = 1.25f;
    } else if (c.gear == 2) {
        gearFactor = 1.125f;
    } else if (c.gear == carData.gearCount) {
        gearFactor = 0.75f;
    }
    if (c.speed >= g.bandSpeed) {
        c.speed += carData.acceleration * f * gearFactor;
    } else {
        c.speed += 0.75f * carData.acceleration * f * gearFactor;
    }
}

void change_gear(CarState& c) {
    if (c.automatic != 0) {
        // The engine speed is still last frame's. With a maximum of 6000 the automatic shifts down
        // at 2000 or less and up above 5000. Only an upshift starts the shifting phase.
        if (c.gear > 1 && c.rpm <= carData.maxRpm * (1.0f / 3.0f)) {
            --c.gear;
        }
        if (c.gear < carData.gearCount && c.rpm > carData.maxRpm * 0.8333333f) {
            ++c.gear;
            c.shifting = 1;
        }
        return;
    }
    if (controls[Action::ShiftUp].state != 0 && c.gear < carData.gearCount) {
        ++c.gear;
        c.shifting = 1;
    }
    if (controls[Action::ShiftDown].state != 0 && c.gear != 1) {
        --c.gear;
    }
}

void brake_and_coast(CarState& c) {
    if (held(Action::Brake)) {
        // Neither brake nor coasting acts during a gear change. The last step may take the speed
        // below zero; car_physics clamps it before engine_speed uses it.
        if (c.speed > 0.0f && c.shifting == 0) {
            c.speed -= carData.brakeDecel;
        }
        carData.brakeLight = static_cast<i16>(std::min(carData.brakeLight + 20, 255));
    } else {
        carData.brakeLight = static_cast<i16>(std::max(carData.brakeLight - 20, 0));
    }
    if (!held(Action::Accelerate) && !held(Action::Brake) && c.driftState != 1 && c.speed > 0.0f &&
        c.shifting == 0) {
        c.speed -= carData.coastDecel;
    }
    if (c.driftState == 1) {
        c.speed *= 0.999f;
    }
}

// The steering limit over speed: a cubic Bezier curve through the four grip values.
f32 steer_limit(f32 speed) {
    // Grip 0 sets the limit at a standstill, grip 3 at top speed. Grips of 400, 300, 200 and 100
    // give 250 at half speed, which is 0.01875 radians a frame. The top speed must not be zero.
    const f32 t = speed / car_top_speed();
    const f32 u = 1.0f - t;
    const auto p = [](int k) {
        return static_cast<f32>(carData.grip[static_cast<std::size_t>(k)]);
    };
    return (p(0) * (u * u * u) + 3.0f * p(1) * t * (u * u) + 3.0f * p(2) * (t * t) * u +
            p(3) * (t * t * t)) *
           0.000075f;
}

// Turns the car by the steering angle: a fifth of it while drifting, where the rest swings
// the body out by the drift angle.
void steer(CarState& c) {
    const f32 maxSteer = steer_limit(c.speed);
    carData.maxSteer = maxSteer;
    if (held(Action::SteerLeft)) {
        // Steering against the present angle unwinds it five times as fast: at a rate of 0.001,
        // 0.01 to the right falls to 0.005 in one frame.
        const f32 r = c.steer > 0.0f ? carData.steerRate * 5.0f : carData.steerRate;
        c.steer = std::max(c.steer - r, -maxSteer);
        if (c.driftState == 1) {
            // Kept apart from the heading because the car travels along the heading, while its
            // corners are placed by the sum of both angles.
            c.driftAngle += c.steer * carData.driftFactor;
            c.heading += c.steer / 5.0f;
        } else {
            c.heading += c.steer;
            c.driftAngle = 0.0f;
            if (c.heading < 0.0f) {
                c.heading += TWO_PI;
            }
        }
    } else if (held(Action::SteerRight)) {
        const f32 r = c.steer < 0.0f ? carData.steerRate * 5.0f : carData.steerRate;
        c.steer = std::min(c.steer + r, maxSteer);
        if (c.driftState == 1) {
            c.driftAngle += c.steer * carData.driftFactor;
            c.heading += c.steer / 5.0f;
        } else {
            c.heading += c.steer;
            if (c.heading > TWO_PI) {
                c.heading -= TWO_PI;
            }
        }
    } else {
        const f32 back = carData.steerRate * carData.steerReturn;
        c.steer = c.steer > 0.0f ? std::max(c.steer - back, 0.0f) : std::min(c.steer + back, 0.0f);
        c.heading += c.steer;
    }

    // Under a constant steering angle the gain here and the decay below balance at about ten times
    // that angle: 0.002 radians of steer gives a lag near 0.02.
    if (c.distancePerFrame > 0.0f && std::fabs(c.cameraLag) < CAMERA_LAG_LIMIT) {
        c.cameraLag =
            std::clamp(c.cameraLag + c.steer * 1.05f, -CAMERA_LAG_LIMIT, CAMERA_LAG_LIMIT);
    }
    if (c.cameraLag != 0.0f) {
        c.cameraLag -= c.cameraLag * 0.095f;
    }
    c.bodyRoll = std::clamp(c.distancePerFrame * carData.bodyRollFactor * c.steer,
                            -carData.maxBodyRoll, carData.maxBodyRoll);
}

// Outside a gear change the road speed sets both rpm and the frame's step. During one, rpm falls
// by 160 a frame until it passes the new gear's value, and distancePerFrame keeps its last value
// so the car rolls on. From 5100 to a target of 4000 takes seven frames.
void engine_speed(CarState& c) {
    if (c.shifting == 0) {
        if (c.gear >= 1 && c.gear <= carData.gearCount && c.speed > 0.0f) {
            c.rpm = car_gear_rpm(c.gear, c.speed);
            c.distancePerFrame = c.speed / UNITS_PER_KMH;
        } else {
            c.distancePerFrame = 0.0f;
        }
    } else {
        c.rpm -= 160.0f;
        const f32 target = car_gear_rpm(c.gear, c.speed);
        if (c.rpm < target) {
            c.rpm = target;
            c.shifting = 0;
        }
    }
    // Only a speed above the gear's top speed (a manual downshift) revs past the maximum;
    // once per frame, since nothing here lowers the engine speed.
    if (c.rpm > carData.maxRpm) {
        c.speed *= 0.995f;
    }
    if (c.heading > TWO_PI) {
        c.heading -= TWO_PI;
    } else if (c.heading < 0.0f) {
        c.heading += TWO_PI;
    }
}

// Let go of everything, tap a steering key, then accelerate while still steering.
void drift_gesture(CarState& c) {
    const bool a = held(Action::Accelerate);
    const bool b = held(Action::Brake);
    const bool l = held(Action::SteerLeft);
    const bool r = held(Action::SteerRight);
    // driftState goes from 0 to -1 with nothing held, to -2 with steering but no pedal, and to 1
    // for the drift. It advances one stage per call, so the gesture takes at least three frames.
    if (c.distancePerFrame <= 0.0f) {
        c.driftState = 0;
    } else if (c.driftState == 0) {
        if (!a && !b && !l && !r) {
            c.driftState = -1;
        }
    } else if (c.driftState == -1) {
        if (!a && !b && (l || r)) {
            c.driftState = -2;
        } else if (a || b) {
            c.driftState = 0;
        }
    } else if (c.driftState == -2) {
        if (a && !b && (l || r)) {
            c.driftState = 1;
            c.shifting = 0;
            car_drift_sound(true);
        } else if (!r && (!l || b)) {
            c.driftState = 0;
        }
    }
    // Moving driftAngle into the heading keeps their sum, so the body does not jump, but the car
    // now travels where its nose points: 1.0 and 0.3 become 1.3 and 0. Below 30 km/h an unfinished
    // gesture is dropped too.
    if (c.speed < 30.0f || c.driftState == 0 || (c.driftState == 1 && (!a || b))) {
        c.driftState = 0;
        c.heading += c.driftAngle;
        c.driftAngle = 0.0f;
        car_drift_sound(false);
    }
}

// Which way the car must turn to face path point p: the heading minus the bearing of p from
// the car, within -pi..pi.
f32 relative_angle(const CarState& c, const ProfilePoint& p) {
    // The angle is measured from the y axis, and the branches below place it in its quadrant;
    // equal positions would divide zero by zero. With heading 0 and a point 3 units along both +x
    // and +y the result is -pi/4: negative means the heading must grow.
    const f32 dx = std::fabs(p.x - c.x);
    const f32 dy = std::fabs(p.y - c.y);
    const f32 a = dx == 0.0f && dy == 0.0f ? 0.0f : std::atan(dx / dy);
    f32 turn = 0.0f;
    if (p.x < c.x) {
        turn = p.y <= c.y ? c.heading - a + PI : a + c.heading;
    } else {
        turn = c.y < p.y ? c.heading - a : a + c.heading - PI;
    }
    if (turn > PI) {
        turn -= TWO_PI;
    }
    if (turn < -PI) {
        turn += TWO_PI;
    }
    return turn;
}

} // namespace

// With a knee at 40 km/h and 3000 rpm, a top speed of 80 and a maximum of 6000, 20 km/h gives 1500
// and 60 gives 4500. The upper line is not capped: 90 gives 6750, which triggers the rev limit in
// engine_speed.
f32 car_gear_rpm(int gear, f32 speed) {
    const GearData& g = gear_of(gear);
    if (speed <= g.bandSpeed && g.bandSpeed > 0.0f) {
        return speed * g.bandRpm / g.bandSpeed;
    }
    if (!(g.topSpeed > g.bandSpeed)) {
        return carData.maxRpm;
    }
    return g.bandRpm +
           (carData.maxRpm - g.bandRpm) * (speed - g.bandSpeed) / (g.topSpeed - g.bandSpeed);
}

// Steering needs the speed after throttle and brake, engine_speed needs it clamped at zero, and
// drift_gesture needs the new distancePerFrame. An upshift begun in change_gear already blocks
// this frame's braking and coasting.
void car_physics() {
    if (raceState.paused != 0) {
        return;
    }
    CarState& c = carState;
    accelerate(c);
    change_gear(c);
    brake_and_coast(c);
    if (c.speed > 0.0f) {
        steer(c);
    }
    if (c.speed < 0.0f) {
        c.speed = 0.0f;
        c.rpm = 0.0f;
    }
    if (c.speed == 0.0f && c.steer != 0.0f) {
        c.steer = 0.0f;
    }
    engine_speed(c);
    drift_gesture(c);
}

// Both front corners at once leave 0.75 * 0.75 = 0.5625 of the speed. The front and rear corners
// of a side share one push field with opposite signs; the rear one comes later in the loop and
// wins.
void car_bump_and_move() {
    if (raceState.paused != 0) {
        return;
    }
    CarState& c = carState;
    // A front corner's contact costs a quarter of the speed; every contact starts a push.
    for (int i = 0; i < CAR_CORNER_COUNT; ++i) {
        if (carCorners[static_cast<std::size_t>(i)].contact == 0) {
            continue;
        }
        switch (i) {
        case 0:
            c.bumpMinusSide = BUMP_PUSH;
            c.speed *= 0.75f;
            break;
        case 1:
            c.bumpPlusSide = -BUMP_PUSH;
            c.speed *= 0.75f;
            break;
        case 2:
            c.bumpMinusSide = -BUMP_PUSH;
            break;
        default:
            c.bumpPlusSide = BUMP_PUSH;
            break;
        }
    }
    if (c.bumpPlusSide == 0.0f && c.bumpMinusSide == 0.0f) {
        if (c.autopilot == 0) {
            c.x += std::sin(c.heading) * c.distancePerFrame;
            c.y += std::cos(c.heading) * c.distancePerFrame;
        }
        return;
    }
    // The car's -x direction; each push moves the car away from the side that touched.
    const f32 sx = std::cos(c.heading);
    const f32 sy = -std::sin(c.heading);
    // The sign tells front from rear: a front contact swings the nose away from the wall, a rear
    // one the tail. The push decays before use, so the first shift is 0.145 units.
    if (c.bumpPlusSide > 0.0f) {
        c.heading -= BUMP_TURN;
        c.bumpPlusSide = std::max(c.bumpPlusSide - BUMP_DECAY, 0.0f);
        c.x += sx * c.bumpPlusSide;
        c.y += sy * c.bumpPlusSide;
    } else if (c.bumpPlusSide < 0.0f) {
        c.heading += BUMP_TURN;
        c.bumpPlusSide = std::min(c.bumpPlusSide + BUMP_DECAY, 0.0f);
        c.x -= sx * c.bumpPlusSide;
        c.y -= sy * c.bumpPlusSide;
    }
    if (c.bumpMinusSide < 0.0f) {
        c.heading += BUMP_TURN;
        c.bumpMinusSide = std::min(c.bumpMinusSide + BUMP_DECAY, 0.0f);
        c.x += sx * c.bumpMinusSide;
        c.y += sy * c.bumpMinusSide;
    } else if (c.bumpMinusSide > 0.0f) {
        c.heading -= BUMP_TURN;
        c.bumpMinusSide = std::max(c.bumpMinusSide - BUMP_DECAY, 0.0f);
        c.x -= sx * c.bumpMinusSide;
        c.y -= sy * c.bumpMinusSide;
    }
    c.x += std::sin(c.heading) * c.distancePerFrame;
    c.y += std::cos(c.heading) * c.distancePerFrame;
}

void autopilot_engage() {
    // A negative rest makes the next car_autopilot call start a segment from wherever the car is.
    carState.segRemaining = -1.0f;
    carState.autopilot = 1;
    carState.automatic = 1;
}

// Follows straight segments, spreading the turn over their length. A segment may end up to one
// step past its point, but the next is measured from the car's actual place and heading, so the
// error does not build up.
void car_autopilot() {
    CarState& c = carState;
    const auto count = static_cast<i16>(profilePoints.size());
    // Without a driving line there is nowhere to drive: the car coasts to a stop.
    if (c.autopilot == 0 || count == 0) {
        return;
    }
    // A reverse race starts one past the last point, which stands for point 0.
    const i16 at = c.pathIndex >= 0 && c.pathIndex < count ? c.pathIndex : 0;
    const ProfilePoint& p = profilePoints[static_cast<std::size_t>(at)];
    const f32 sdx = std::fabs(c.segStartX - p.x);
    const f32 sdy = std::fabs(c.segStartY - p.y);
    const f32 a = sdx == 0.0f && sdy == 0.0f ? 0.0f : -std::atan(sdx / sdy);

    if (p.targetSpeed != -1) {
        // A percentage of top speed: 80 with a top speed of 200 asks for 160, or 120 after the
        // finish.
        f32 target = std::nearbyint(static_cast<f32>(p.targetSpeed) * car_top_speed() / 100.0f);
        // After the finish the car cruises at three quarters of the line's speeds.
        if (raceState.finished != 0) {
            target = std::nearbyint(target * 0.75f);
        }
        if (target <= c.speed) {
            controls[Action::Brake].state = 1;
        } else {
            controls[Action::Accelerate].state = 1;
        }
    }

    if (raceState.paused == 0 && c.segRemaining >= 0.0f) {
        // From (0, 0) to (3, 4) a distance of 1 splits into 0.6 and 0.8. Both are unsigned, so
        // comparing start and end gives the direction.
        const f32 stepX = std::fabs(std::sin(a)) * c.distancePerFrame;
        const f32 stepY = std::cos(a) * c.distancePerFrame;
        c.x += c.segStartX < p.x ? stepX : -stepX;
        c.y += c.segStartY < p.y ? stepY : -stepY;
        c.segRemaining -= c.distancePerFrame;
        if (c.segLength > 0.0f) {
            // A turn of 0.5 over 10 units takes 0.1 off the heading for a step of 2.
            c.heading -= c.distancePerFrame * c.segTurn / c.segLength;
        }
    }

    if (c.segRemaining < 0.0f) {
        c.prevPathIndex = c.pathIndex;
        c.pathIndex = static_cast<i16>(c.pathIndex + (raceState.reverse != 0 ? -1 : 1));
        if (c.pathIndex < 0) {
            c.pathIndex = static_cast<i16>(count - 1);
        } else if (c.pathIndex >= count) {
            c.pathIndex = 0;
        }
        const ProfilePoint& next = profilePoints[static_cast<std::size_t>(c.pathIndex)];
        c.segStartX = c.x;
        c.segStartY = c.y;
        c.segTurn = relative_angle(c, next);
        const f32 dx = next.x - c.x;
        const f32 dy = next.y - c.y;
        c.segLength = std::sqrt(dx * dx + dy * dy);
        c.segRemaining = c.segLength;
    }
}

void car_drift_sound(bool on) {
    CarState& c = carState;
    // Lets drift_gesture ask for silence in frame after frame without stopping the loop again.
    if ((c.driftSound != 0) == on) {
        return;
    }
    c.driftSound = on ? 1 : 0;
    wheel_spin_sound(on);
}

void car_reset() {
    car_drift_sound(false);
    CarState& c = carState;
    c.speed = 0.0f;
    c.distancePerFrame = 0.0f;
    c.rpm = 0.0f;
    c.steer = 0.0f;
    c.shifting = 0;
    c.driftState = 0;
    c.driftAngle = 0.0f;
    c.cameraLag = 0.0f;
    c.bodyRoll = 0.0f;
    c.bumpPlusSide = 0.0f;
    c.bumpMinusSide = 0.0f;
    c.autopilot = 0;
    c.segStartX = 0.0f;
    c.segStartY = 0.0f;
    c.segRemaining = 0.0f;
    c.segLength = 0.0f;
    c.segTurn = 0.0f;
    c.speedSum = 0.0f;
    c.speedFrames = 0;
}

} // namespace brisko
