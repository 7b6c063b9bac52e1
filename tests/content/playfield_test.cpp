#include "content/playfield.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brisko {
namespace {

TEST(PlayfieldBuildGrid, ThreeRingsOf378PointsAnd313Quads) {
    playfield_reset();
    playfield_build_grid(11, 12, 13);
    ASSERT_EQ(playfieldPointCount, 378);
    ASSERT_EQ(playfieldQuadCount, 313);
    EXPECT_EQ(playfieldPoints.size(), 378u);
    EXPECT_EQ(playfieldProjectedPoints.size(), 378u);
    int perTexture[3] = {};
    for (const PlayfieldQuad& q : playfieldQuads) {
        ASSERT_GE(q.texture, 11);
        ASSERT_LE(q.texture, 13);
        ++perTexture[q.texture - 11];
        for (i16 p : q.points) {
            ASSERT_GE(p, 0);
            ASSERT_LT(p, 378);
        }
    }
    EXPECT_EQ(perTexture[0], 81);
    EXPECT_EQ(perTexture[1], 72);
    EXPECT_EQ(perTexture[2], 160);
    // A second build replaces the first.
    playfield_build_grid(11, 12, 13);
    EXPECT_EQ(playfieldQuads.size(), 313u);
}

TEST(PlayfieldBuildGrid, RingsMeetOnSharedGridLines) {
    playfield_build_grid(1, 2, 3);
    const auto corner = [](int quad, int k) {
        const PlayfieldPoint& p = playfieldPoints[static_cast<std::size_t>(
            playfieldQuads[static_cast<std::size_t>(quad)].points[static_cast<std::size_t>(k)])];
        return std::pair<f32, f32>(p.x, p.y);
    };
    using P = std::pair<f32, f32>;
    EXPECT_EQ(corner(0, 0), P(-45, -45));
    EXPECT_EQ(corner(0, 1), P(-35, -45));
    EXPECT_EQ(corner(0, 2), P(-35, -35));
    EXPECT_EQ(corner(0, 3), P(-45, -35));
    // Medium quad (2, 3) is the 3rd row's first quad after two full rows of 9.
    const int medium = 81 + 2 * 9 + 3;
    EXPECT_EQ(corner(medium, 0), P(-75, -45));
    EXPECT_EQ(corner(medium, 1), P(-45, -45));
    EXPECT_EQ(corner(medium, 2), P(-45, -15));
    EXPECT_EQ(corner(medium, 3), P(-75, -15));
    // Its middle corners are the fine points F(0, 0) and F(0, 3).
    EXPECT_EQ(playfieldQuads[medium].points[1], 0);
    EXPECT_EQ(playfieldQuads[medium].points[2], 3);
    f32 lo = 0, hi = 0;
    for (const PlayfieldPoint& p : playfieldPoints) {
        lo = std::min(lo, p.x);
        hi = std::max(hi, p.y);
        EXPECT_EQ(p.z, 0.0f);
    }
    EXPECT_EQ(lo, -585.0f);
    EXPECT_EQ(hi, 585.0f);
}

TEST(PlayfieldBuildGrid, ListsEveryPointInsideACoarserEdge) {
    playfield_build_grid(1, 2, 3);
    // Where two rings meet, each coarse edge holds two finer points: 4 sides x 3 edges x 2.
    ASSERT_EQ(playfieldJunctions.size(), 48u);
    const auto at = [](i16 k) { return playfieldPoints[static_cast<std::size_t>(k)]; };
    for (const PlayfieldJunction& j : playfieldJunctions) {
        const PlayfieldPoint p = at(j.point), a = at(j.edgeFrom), b = at(j.edgeTo);
        EXPECT_EQ((b.x - a.x) * (p.y - a.y), (b.y - a.y) * (p.x - a.x));
        EXPECT_GT(std::fabs(b.x - a.x) + std::fabs(b.y - a.y), 20.0f);
    }
    // F(0, 1) lies inside the edge F(0, 0) to F(0, 3) of medium quad (2, 3).
    bool found = false;
    for (const PlayfieldJunction& j : playfieldJunctions) {
        found = found || (j.point == 1 && j.edgeFrom == 0 && j.edgeTo == 3);
    }
    EXPECT_TRUE(found);
}

} // namespace
} // namespace brisko
