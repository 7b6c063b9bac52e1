/*
 * Checks how the car moves, mostly one simulated frame at a time: engine speed, gears, steering,
 * drifting, bumps and the autopilot. A test sets up the shared carState, holds some actions, calls
 * car_physics or car_bump_and_move and compares the state with values worked out by hand. Tests
 * that loop over cases call SetUp again so that no case inherits the car of the one before. The
 * autopilot tests run move, autopilot and physics in that order for each frame, over a small
 * square of driving line points.
 */
#include "race/bot_driver.h"
#include "race/race_fixture.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace brisko {
namespace {

using testing::RaceTest;

class CarPhysics : public RaceTest {};

TEST_F(CarPhysics, GearCurveRisesToTheKneeThenToTheMaximum) {
    // Gear 1 tops out at 40 with its knee at 20: 180 rpm per unit of speed up to 3600, then 120
    // per unit up to 6000. Gear 3 at 75 is three quarters of its top speed of 100 and gives 4800,
    // just as gear 1 does at 30.
    const struct {
        int gear;
        f32 speed;
        f32 rpm;
    } cases[] = {
        {1, 0.0f, 0.0f},     {1, 10.0f, 1800.0f}, {1, 20.0f, 3600.0f},
        {1, 30.0f, 4800.0f}, {1, 40.0f, 6000.0f}, {3, 75.0f, 4800.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("gear " + std::to_string(c.gear) + " at " + std::to_string(c.speed));
        EXPECT_FLOAT_EQ(car_gear_rpm(c.gear, c.speed), c.rpm);
    }
}

TEST_F(CarPhysics, AccelerationDependsOnGearKneeAndSteering) {
    const struct {
        const char* name;
        int gear;
        f32 speed;
        f32 steer;
        // The speed added by a single frame. The base of 0.4 is scaled by gear, and by 0.75 below
        // the knee, so gear 1 at speed 10 gains 0.75 x 0.4 x 1.25 = 0.375. Steering halves the
        // gain in gear 3 but not in gear 2.
        f32 gain;
    } cases[] = {
        {"gear 1 above the knee", 1, 25.0f, 0.0f, 0.4f * 1.25f},
        {"gear 1 below the knee", 1, 10.0f, 0.0f, 0.75f * 0.4f * 1.25f},
        {"gear 2", 2, 40.0f, 0.0f, 0.4f * 1.125f},
        {"gear 3", 3, 55.0f, 0.0f, 0.4f},
        {"gear 3 steering", 3, 55.0f, 0.001f, 0.4f * 0.5f},
        {"gear 2 steering", 2, 40.0f, 0.001f, 0.4f * 1.125f},
        {"highest gear", 5, 100.0f, 0.0f, 0.4f * 0.75f},
        {"at the gear's top speed", 3, 100.0f, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The automatic gearbox could change gear during the call and spoil the expected gain.
        carState.automatic = 0;
        cruise(c.gear, c.speed);
        carState.steer = c.steer;
        // Without steering the list names Accelerate twice, which comes to the same as holding it
        // once.
        hold({Action::Accelerate, c.steer != 0.0f ? Action::SteerRight : Action::Accelerate});
        car_physics();
        // Steering in this frame does not change the speed.
        EXPECT_EQ(carState.speed, c.speed + c.gain);
    }
}

TEST_F(CarPhysics, AutomaticUpshiftLetsTheRpmFallWhileThrottleAndBrakeWait) {
    cruise(1, 33.0f);
    carState.rpm = 5100.0f; // above five sixths of 6000
    hold({Action::Accelerate});
    car_physics();
    ASSERT_EQ(carState.gear, 2);
    ASSERT_EQ(carState.shifting, 1);
    const f32 speed = carState.speed; // the throttle acted before the shift
    EXPECT_FLOAT_EQ(speed, 33.5f);
    EXPECT_FLOAT_EQ(carState.rpm, 4940.0f);
    const f32 target = car_gear_rpm(2, speed);
    // The frame that started the shift already took the first 160 rpm, so it counts as frame 1.
    int frames = 1;
    for (; carState.shifting != 0 && frames < 100; ++frames) {
        const f32 before = carState.rpm;
        // Throttle and brake take turns to show that neither acts during the shift. The speed
        // therefore stays at 33.5, and so does the target rpm for gear 2.
        hold({frames % 2 == 0 ? Action::Accelerate : Action::Brake});
        car_physics();
        EXPECT_EQ(carState.speed, speed) << "frame " << frames;
        if (carState.shifting != 0) {
            EXPECT_FLOAT_EQ(carState.rpm, before - 160.0f);
        }
    }
    // The last step stops at the target instead of passing it: ten steps reach 3500, and the
    // eleventh needs only the small rest.
    EXPECT_EQ(carState.rpm, target);
    EXPECT_EQ(frames, 11); // (5100 - 3445.7) / 160 frames, rounded up
}

TEST_F(CarPhysics, AutomaticDownshiftAtOneThirdOfTheMaximum) {
    cruise(3, 25.0f); // 1800 rpm in gear 3
    car_physics();
    EXPECT_EQ(carState.gear, 2);
    // A downshift takes effect at once, without the waiting phase of an upshift.
    EXPECT_EQ(carState.shifting, 0);
    cruise(2, 30.0f);
    // Just above 2000, a third of the maximum of 6000, so the gear has to stay.
    carState.rpm = 2000.5f;
    hold({Action::Accelerate});
    car_physics();
    EXPECT_EQ(carState.gear, 2);
}

TEST_F(CarPhysics, ManualGearboxFollowsTheShiftPresses) {
    const struct {
        const char* name;
        int gear;
        Action press;
        int after;
        u8 shifting;
    } cases[] = {
        {"up", 2, Action::ShiftUp, 3, 1},
        {"up in the highest gear", 5, Action::ShiftUp, 5, 0},
        {"down", 3, Action::ShiftDown, 2, 0},
        {"down in gear 1", 1, Action::ShiftDown, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The presses are tested with the automatic gearbox off. Going up starts a shifting phase,
        // going down does not, and a press beyond the first or last gear changes nothing.
        carState.automatic = 0;
        cruise(c.gear, 30.0f);
        hold({c.press});
        car_physics();
        EXPECT_EQ(carState.gear, c.after);
        EXPECT_EQ(carState.shifting, c.shifting);
    }
}

TEST_F(CarPhysics, RevLimitTakesHalfAPercentOncePerFrame) {
    carState.automatic = 0;
    cruise(5, 100.0f);
    carState.gear = 1; // a manual downshift far above gear 1's top speed
    hold({});
    car_physics();
    EXPECT_EQ(carState.gear, 1);
    EXPECT_GT(carState.rpm, carData.maxRpm);
    // Coasting takes 0.1 first and the limiter then scales the rest: 99.9 x 0.995 = 99.4005. The
    // other order would give 99.4.
    EXPECT_FLOAT_EQ(carState.speed, (100.0f - 0.1f) * 0.995f);
}

TEST_F(CarPhysics, CarWithOneGearAcceleratesToItsTopSpeed) {
    testing::load_test_car(1);
    carState.automatic = 1;
    hold({Action::Accelerate});
    for (int frame = 0; frame < 2000; ++frame) {
        car_physics();
        // The automatic gearbox passes its upshift point here without a gear to go to, and must
        // neither leave gear 1 nor start a shift.
        ASSERT_EQ(carState.gear, 1);
        ASSERT_LE(carState.rpm, carData.maxRpm * 1.01f);
    }
    // At the top the rev limit and the throttle take turns.
    EXPECT_GT(carState.speed, 159.0f);
    // One frame in gear 1 adds up to 0.5, so the car may overshoot 160 by that much before the
    // limiter acts.
    EXPECT_LT(carState.speed, 160.0f + 0.4f * 1.25f);
    EXPECT_EQ(carState.shifting, 0);
}

TEST_F(CarPhysics, StandingCarCannotBeTurned) {
    carState.steer = 0.3f; // as the car screen's preview may leave it
    carState.heading = 1.0f;
    hold({Action::SteerLeft});
    car_physics();
    // The leftover steering is set to zero, not merely ignored; otherwise it would turn the car
    // once it moves.
    EXPECT_EQ(carState.steer, 0.0f);
    EXPECT_EQ(carState.heading, 1.0f);
}

TEST_F(CarPhysics, SteeringLimitFollowsTheGripCurveAndLeftWins) {
    cruise(2, 40.0f);
    carState.heading = 1.0f;
    hold({Action::SteerLeft, Action::SteerRight, Action::Accelerate});
    for (int i = 0; i < 200; ++i) {
        car_physics();
    }
    const f32 t = carState.speed / 160.0f;
    const f32 u = 1.0f - t;
    // A cubic Bezier curve over the share of top speed, with the control values 600, 400, 300 and
    // 200. After scaling, the limit falls from 0.045 at rest to 0.015 at full speed.
    const f32 limit = (600.0f * u * u * u + 3 * 400.0f * t * u * u + 3 * 300.0f * t * t * u +
                       200.0f * t * t * t) *
                      0.000075f;
    EXPECT_NEAR(carData.maxSteer, limit, 1e-6f);
    EXPECT_FLOAT_EQ(carState.steer, -carData.maxSteer);
    // Released, the wheel returns by steerRate x steerReturn a frame.
    hold({Action::Accelerate});
    const f32 before = carState.steer;
    car_physics();
    EXPECT_FLOAT_EQ(carState.steer, before + 0.005f);
    // The long left turn starts at heading 1.0 and passes below zero on the way, so the heading
    // must have been wrapped into 0 to 2 pi.
    EXPECT_GE(carState.heading, 0.0f);
    EXPECT_LT(carState.heading, 2.0f * std::numbers::pi_v<f32>);
}

TEST_F(CarPhysics, CameraLagAndBodyRollFollowTheSteering) {
    cruise(3, 80.0f);
    hold({Action::SteerRight, Action::Accelerate});
    for (int i = 0; i < 100; ++i) {
        car_physics();
        ASSERT_LE(std::fabs(carState.cameraLag), CAMERA_LAG_LIMIT);
        ASSERT_LE(std::fabs(carState.bodyRoll), carData.maxBodyRoll);
    }
    EXPECT_GT(carState.cameraLag, 0.0f);
    EXPECT_GT(carState.bodyRoll, 0.0f);
    hold({Action::Accelerate});
    for (int i = 0; i < 100; ++i) {
        car_physics();
    }
    // The camera lag only fades towards zero and needs a tolerance, while the body roll reaches
    // zero exactly.
    EXPECT_NEAR(carState.cameraLag, 0.0f, 1e-4f);
    EXPECT_EQ(carState.bodyRoll, 0.0f);
}

TEST_F(CarPhysics, DriftGesture) {
    using A = Action;
    // The actions held during one frame and the drift state expected after it: -1 once the
    // throttle is released, -2 once steering follows, 1 while drifting and 0 otherwise.
    struct Frame {
        std::vector<Action> held;
        i8 state;
    };
    const struct {
        const char* name;
        f32 speed;
        std::vector<Frame> frames;
    } cases[] = {
        {"release, tap, accelerate while steering",
         80.0f,
         {{{}, -1}, {{A::SteerLeft}, -2}, {{A::Accelerate, A::SteerLeft}, 1}}},
        {"throttle while armed cancels", 80.0f, {{{}, -1}, {{A::Accelerate}, 0}}},
        {"letting go of the steering cancels", 80.0f, {{{}, -1}, {{A::SteerRight}, -2}, {{}, 0}}},
        {"brake with steering cancels",
         80.0f,
         {{{}, -1}, {{A::SteerLeft}, -2}, {{A::Brake, A::SteerLeft}, 0}}},
        {"too slow", 29.0f, {{{}, 0}, {{A::SteerLeft}, 0}, {{A::Accelerate, A::SteerLeft}, 0}}},
        {"releasing the throttle ends the drift",
         80.0f,
         {{{}, -1},
          {{A::SteerRight}, -2},
          {{A::Accelerate, A::SteerRight}, 1},
          {{A::Accelerate, A::SteerRight}, 1},
          {{A::SteerRight}, 0}}},
        {"braking ends the drift",
         80.0f,
         {{{}, -1},
          {{A::SteerRight}, -2},
          {{A::Accelerate, A::SteerRight}, 1},
          {{A::Accelerate, A::Brake, A::SteerRight}, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        cruise(3, c.speed);
        carState.heading = 1.0f;
        for (std::size_t i = 0; i < c.frames.size(); ++i) {
            // Every action is cleared first, so that only those listed for this frame are held.
            for (ControlEntry& e : controls.actions) {
                e.state = 0;
            }
            for (Action a : c.frames[i].held) {
                controls[a].state = 1;
            }
            const f32 heading = carState.heading, angle = carState.driftAngle;
            const f32 steer = carState.steer;
            car_physics();
            ASSERT_EQ(carState.driftState, c.frames[i].state) << "frame " << i;
            EXPECT_EQ(carState.driftSound, carState.driftState == 1 ? 1 : 0);
            // Checked from the second drifting frame on; the frame that enters the drift is left
            // out.
            if (carState.driftState == 1 && i > 0 && c.frames[i - 1].state == 1) {
                // Drifting turns the car by a fifth and swings the body out.
                EXPECT_NEAR(carState.heading - heading, carState.steer / 5.0f, 1e-6f);
                EXPECT_NEAR(carState.driftAngle - angle, carState.steer * 1.2f, 1e-6f);
            }
            if (carState.driftState == 0 && angle != 0.0f) {
                // The drift angle is folded into the heading at once.
                EXPECT_EQ(carState.driftAngle, 0.0f);
                EXPECT_NEAR(carState.heading, heading + steer + angle, 0.01f);
            }
        }
    }
}

TEST_F(CarPhysics, FrontContactSlowsAndPushesForThirtyFrames) {
    carState.x = 10.0f;
    carState.y = 20.0f;
    carState.heading = 0.0f;
    carState.speed = 40.0f;
    carCorners[0].contact = 1;
    car_bump_and_move();
    EXPECT_FLOAT_EQ(carState.speed, 30.0f);
    EXPECT_FLOAT_EQ(carState.heading, -0.001f);
    // Pushed towards -x in the world, away from the corner's side.
    EXPECT_FLOAT_EQ(carState.x, 10.0f - 0.145f);
    carCorners[0].contact = 0;
    // Stops the car's own motion, so that x changes through the push alone.
    carState.distancePerFrame = 0.0f;
    int frames = 1;
    f32 push = 0.145f;
    while (carState.bumpMinusSide != 0.0f && frames < 100) {
        const f32 x = carState.x;
        car_bump_and_move();
        EXPECT_NEAR(x - carState.x, std::max(push - 0.005f, 0.0f), 1e-5f) << "frame " << frames;
        push = x - carState.x;
        ++frames;
    }
    // 0.145 + 0.14 + ... + 0.005, and a rounding remainder of the push in a last frame.
    EXPECT_GE(frames, 30);
    EXPECT_LE(frames, 31);
    // The push shrinks by 0.005 a frame, which gives 29 steps averaging 0.075, or 2.175 in total.
    EXPECT_NEAR(10.0f - carState.x, 2.175f, 1e-3f);
    EXPECT_FLOAT_EQ(carState.speed, 30.0f);
}

TEST_F(CarPhysics, RearContactTurnsTheTailAway) {
    carState.heading = 1.0f;
    carCorners[3].contact = 1;
    car_bump_and_move();
    // A standing car is still turned by the contact, and its speed stays at zero.
    EXPECT_EQ(carState.speed, 0.0f);
    EXPECT_FLOAT_EQ(carState.heading, 0.999f);
    EXPECT_GT(carState.bumpPlusSide, 0.0f);
}

// The input step of the race while the autopilot drives: the player's actions are cleared.
void autopilot_frame() {
    controls[Action::Accelerate].state = 0;
    controls[Action::Brake].state = 0;
    // Moving comes first, so the autopilot decides from the new position and the physics then
    // applies its decision.
    car_bump_and_move();
    car_autopilot();
    car_physics();
}

TEST_F(CarPhysics, BotWithoutDrivingLineHoldsNothing) {
    cruise(3, 60.0f);
    bot_reset();
    const DriverInput in = bot_drive();
    EXPECT_FALSE(in.accelerate || in.brake || in.left || in.right || in.shiftUp || in.shiftDown);
}

TEST_F(CarPhysics, AutopilotWithoutDrivingLineLeavesTheCarStanding) {
    cruise(3, 60.0f);
    carState.x = 5.0f;
    carState.y = 7.0f;
    autopilot_engage();
    for (int i = 0; i < 1000; ++i) {
        autopilot_frame();
    }
    EXPECT_EQ(carState.x, 5.0f);
    EXPECT_EQ(carState.y, 7.0f);
    EXPECT_EQ(carState.speed, 0.0f);
}

class Autopilot : public RaceTest {
protected:
    void SetUp() override {
        RaceTest::SetUp();
        for (auto [x, y] :
             {std::pair{0.0f, 0.0f}, {0.0f, 200.0f}, {200.0f, 200.0f}, {200.0f, 0.0f}}) {
            // The 50 asks for half of the top speed of 160, which is the 80 expected below.
            profilePoints.push_back({x, y, 0.0f, 50});
        }
    }
    // Frames until the car comes within 3 units of each point in turn.
    std::vector<int> visits(const std::vector<int>& order, int frames) {
        std::vector<int> at;
        std::size_t next = 0;
        for (int f = 0; f < frames && next < order.size(); ++f) {
            autopilot_frame();
            const ProfilePoint& p = profilePoints[static_cast<std::size_t>(order[next])];
            if (std::hypot(carState.x - p.x, carState.y - p.y) < 3.0f) {
                at.push_back(f);
                ++next;
            }
        }
        return at;
    }
};

TEST_F(Autopilot, FollowsTheLineAtItsTargetSpeed) {
    carState.x = 0.0f;
    carState.y = -20.0f;
    autopilot_engage();
    EXPECT_EQ(carState.automatic, 1);
    // The order ends with point 1 again, so the car must close the lap and carry on past point 0.
    EXPECT_EQ(visits({1, 2, 3, 0, 1}, 5000).size(), 5u);
    // Half of the top speed of 160 km/h, give or take a frame's acceleration.
    EXPECT_NEAR(carState.speed, 80.0f, 1.5f);
}

TEST_F(Autopilot, AfterTheFinishDrivesAtThreeQuarters) {
    raceState.finished = 1;
    autopilot_engage();
    for (int i = 0; i < 3000; ++i) {
        autopilot_frame();
    }
    // Three quarters of the line's target speed: 0.75 x 80 = 60.
    EXPECT_NEAR(carState.speed, 60.0f, 1.5f);
}

TEST_F(Autopilot, ReverseStartsFromPointZeroAndDrivesBackwards) {
    raceState.reverse = 1;
    carState.pathIndex = 4; // one past the end, as the reverse start sets it
    carState.x = 20.0f;
    carState.y = -20.0f;
    autopilot_engage();
    autopilot_frame();
    // The first frame steps from 4 down to 3, so the previous index still holds 4, which none of
    // the four points has.
    EXPECT_EQ(carState.prevPathIndex, 4);
    EXPECT_EQ(carState.pathIndex, 3);
    EXPECT_EQ(visits({3, 2, 1, 0}, 5000).size(), 4u);
}

} // namespace
} // namespace brisko
