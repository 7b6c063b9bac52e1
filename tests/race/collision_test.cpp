#include "race/race_fixture.h"

#include <cmath>

namespace brisko {
namespace {

using testing::RaceTest;

// A wall across the road at y = wallY from x = x0 to x1, facing cars that come from lower y,
// 2 units high at height z; and a second one `above` units higher.
class WallCollision : public RaceTest {
protected:
    i16 add_wall(f32 wallY, f32 x0, f32 x1, f32 z, i16 type = 505) {
        const auto v = static_cast<i16>(trackVertices.size());
        trackVertices.push_back({x1, wallY, z + 2.0f});
        trackVertices.push_back({x1, wallY, z});
        trackVertices.push_back({x0, wallY, z});
        trackVertices.push_back({x0, wallY, z + 2.0f});
        TrackFace f;
        f.type = type;
        f.q0 = v;
        f.q1 = static_cast<i16>(v + 1);
        f.q2 = static_cast<i16>(v + 2);
        f.q3 = static_cast<i16>(v + 3);
        trackFaces.push_back(f);
        return static_cast<i16>(trackFaces.size() - 1);
    }

    // The collision part of a race frame: movement, corners, the face pass's wall search,
    // the test after drawing, then the physics.
    void frame() {
        car_bump_and_move();
        car_corners_update();
        for (std::size_t i = 0; i < trackFaces.size(); ++i) {
            wall_search(static_cast<i16>(i));
        }
        car_wall_collision();
        car_physics();
    }

    f32 front_beyond(f32 wallY) const { return std::max(carCorners[0].y, carCorners[1].y) - wallY; }
};

TEST_F(WallCollision, SearchTakesTheNearestWallAtTheCarsHeight) {
    const i16 far = add_wall(40.0f, -10.0f, 10.0f, 0.0f);
    const i16 near = add_wall(10.0f, -10.0f, 10.0f, 0.0f);
    add_wall(5.0f, -10.0f, 10.0f, 3.0f);      // its foot is 3 units up: not searched
    add_wall(6.0f, -10.0f, 10.0f, -2.9f);     // 2.9 down: searched
    add_wall(7.0f, -10.0f, 10.0f, 0.0f, 500); // road, not a wall
    const i16 tunnel = add_wall(8.0f, -10.0f, 10.0f, 0.0f, 503);
    car_corners_update();
    for (i16 i = 0; i < 2; ++i) {
        wall_search(i);
    }
    EXPECT_EQ(carCorners[0].wallFace, near);
    for (i16 i = 2; i < static_cast<i16>(trackFaces.size()); ++i) {
        wall_search(i);
    }
    EXPECT_EQ(carCorners[0].wallFace, 3);
    car_corners_update(); // the next frame searches afresh
    wall_search(tunnel);
    wall_search(far);
    for (const CarCorner& k : carCorners) {
        EXPECT_EQ(k.wallFace, tunnel);
        EXPECT_LT(k.wallDistance, 999.0f);
    }
    car_collision_reset();
    for (const CarCorner& k : carCorners) {
        EXPECT_EQ(k.wallFace, -1);
        EXPECT_EQ(k.wallDistance, 999.0f);
        EXPECT_EQ(k.contact, 0);
    }
}

TEST_F(WallCollision, CarStopsAtTheFirstTenthOfItsStepThatTouches) {
    const struct {
        const char* name;
        f32 x;
        f32 heading;
        f32 speed;
    } cases[] = {
        {"head-on", 0.0f, 0.0f, 120.0f},
        {"glancing", 0.0f, 0.35f, 90.0f},
        {"glancing the other way", 0.0f, 2.0f * 3.14159265f - 0.35f, 90.0f},
        {"far from the origin", 1000.0f, 0.0f, 30.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        const f32 wallY = 1000.0f;
        add_wall(wallY, c.x - 200.0f, c.x + 200.0f, 0.0f);
        carState.automatic = 0;
        cruise(3, c.speed);
        carState.x = c.x;
        carState.y = wallY - 30.0f;
        carState.heading = c.heading;
        hold({Action::Accelerate});
        bool touched = false;
        for (int f = 0; f < 20000 && !touched; ++f) {
            const f32 step = carState.distancePerFrame;
            frame();
            if (carCorners[0].contact != 0 || carCorners[1].contact != 0) {
                touched = true;
                // At most a tenth of the step (and float rounding) beyond the wall.
                EXPECT_GT(front_beyond(wallY), 0.0f);
                EXPECT_LE(front_beyond(wallY), step / 10.0f + 1e-3f);
            }
        }
        ASSERT_TRUE(touched);
        const f32 speed = carState.speed;
        frame();
        // The contact costs a quarter of the speed and pushes the car away.
        EXPECT_LE(carState.speed, speed * 0.75f + 0.5f);
        EXPECT_GT(std::fabs(carState.bumpPlusSide) + std::fabs(carState.bumpMinusSide), 0.0f);
        for (int f = 0; f < 100; ++f) {
            frame();
            ASSERT_LT(front_beyond(wallY), 1.0f) << "frame " << f;
        }
    }
}

TEST_F(WallCollision, CreepingIntoAWallFarFromTheOriginEnds) {
    // A tenth of this step is below half a unit in the last place of y: adding it changes
    // nothing, so only the bound ends the search for contact.
    const f32 wallY = 1000.5f;
    add_wall(wallY, 960.0f, 1040.0f, 0.0f);
    carState.x = 1000.0f;
    carState.y = wallY - 0.75f + 0.0001f; // front corners just beyond the wall
    carState.speed = 0.01f;
    carState.distancePerFrame = carState.speed / 70.0f;
    ASSERT_EQ(carState.y + carState.distancePerFrame / 10.0f, carState.y);
    car_corners_update();
    wall_search(0);
    const f32 x = carState.x, y = carState.y;
    car_wall_collision();
    EXPECT_EQ(carCorners[0].contact, 1);
    EXPECT_EQ(carCorners[1].contact, 1);
    EXPECT_EQ(carState.x, x);
    EXPECT_EQ(carState.y, y);
}

TEST_F(WallCollision, CarPushedSidewaysIntoAWallStaysPut) {
    // A wall along the car's right side, which the car has been pushed through.
    const auto v = static_cast<i16>(trackVertices.size());
    trackVertices.push_back({1.4f, -20.0f, 2.0f});
    trackVertices.push_back({1.4f, -20.0f, 0.0f});
    trackVertices.push_back({1.4f, 20.0f, 0.0f});
    trackVertices.push_back({1.4f, 20.0f, 2.0f});
    TrackFace f;
    f.type = 505;
    f.q0 = v;
    f.q1 = static_cast<i16>(v + 1);
    f.q2 = static_cast<i16>(v + 2);
    f.q3 = static_cast<i16>(v + 3);
    trackFaces.push_back(f);
    carState.driftState = 1;
    carState.driftAngle = 0.2f;
    carState.heading = 0.1f;
    car_corners_update();
    wall_search(0);
    car_wall_collision();
    EXPECT_EQ(carCorners[0].contact, 1);
    EXPECT_EQ(carState.x, 0.0f);
    EXPECT_EQ(carState.y, 0.0f);
    // The contact ends the drift, swinging the heading by its angle.
    EXPECT_EQ(carState.driftState, 0);
    EXPECT_FLOAT_EQ(carState.heading, 0.3f);
    EXPECT_EQ(carState.driftAngle, 0.0f);
}

TEST_F(WallCollision, NoTestWhilePausedOrOnAutopilot) {
    add_wall(0.5f, -10.0f, 10.0f, 0.0f);
    for (int variant = 0; variant < 2; ++variant) {
        SCOPED_TRACE(variant == 0 ? "paused" : "autopilot");
        raceState.paused = variant == 0 ? 1 : 0;
        carState.autopilot = variant == 0 ? 0 : 1;
        car_corners_update();
        wall_search(0);
        car_wall_collision();
        EXPECT_EQ(carCorners[0].contact, 0);
    }
}

} // namespace
} // namespace brisko
