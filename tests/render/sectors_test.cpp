/*
 * Lays out a few vertices and quads by hand and checks how sectors_build() spreads them over a
 * grid of cells 150 units wide. A face whose corners share one sector is listed there; others go
 * to spanningFaces. The track globals are reset before each test, so indices start at 0.
 */
#include "archive/media.h"
#include "content/track_data.h"
#include "platform/system.h"
#include "render/sectors.h"

#include <gtest/gtest.h>

namespace brisko {
namespace {

class SectorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        track_data_reset();
        media_reset();
        memory_reset();
    }
    static void quad(i16 a, i16 b, i16 c, i16 d) {
        TrackFace f;
        f.type = 500;
        f.q0 = a;
        f.q1 = b;
        f.q2 = c;
        f.q3 = d;
        trackFaces.push_back(f);
    }
};

TEST_F(SectorsTest, BoxStretchedToTheOriginGivesDenseSectorsAndSpanningFaces) {
    // The lowest coordinate is 10, yet the grid starts at 0. Vertices 0 to 3 fall into the first
    // cell, 4 and 5 with x = 290 into the second.
    trackVertices = {{10, 10, 0},  {140, 10, 0}, {140, 140, 0},
                     {10, 140, 0}, {290, 10, 0}, {290, 140, 0}};
    quad(0, 1, 2, 3); // inside the first cell
    quad(1, 4, 5, 2); // across both cells
    sectors_build();
    ASSERT_EQ(sectors.size(), 2u); // nx = ceil(290 / 150) = 2, ny = 1
    EXPECT_EQ(sectors[0].x0, 0.0f);
    EXPECT_EQ(sectors[1].x0, 150.0f);
    EXPECT_EQ(sectors[0].vertexCount, 4);
    EXPECT_EQ(sectors[1].vertexCount, 2);
    ASSERT_EQ(sectors[0].faceCount, 1);
    EXPECT_EQ(sectors[0].faces[0], 0);
    EXPECT_EQ(sectors[1].faceCount, 0);
    ASSERT_EQ(spanningFaces.size(), 1u);
    EXPECT_EQ(spanningFaces[0], 1);
    EXPECT_EQ(trackInfo.spanningFaceCount, 1);
    EXPECT_EQ(trackVertices[4].sector, 1);
}

TEST_F(SectorsTest, VertexOnTheFarEdgeLiesInNoSectorAndItsFacesSpan) {
    // The box side is exactly 300: x = 300 is outside the last cell [150, 300).
    trackVertices = {{10, 10, 0}, {300, 10, 0}, {300, 20, 0}, {10, 20, 0}};
    quad(0, 1, 2, 3);
    sectors_build();
    ASSERT_EQ(sectors.size(), 1u); // the empty cell [150, 300) is no sector
    // -1 marks a vertex without a sector. Two corners of the face have it, so the face cannot
    // belong to sector 0.
    EXPECT_EQ(trackVertices[1].sector, -1);
    EXPECT_EQ(trackVertices[2].sector, -1);
    EXPECT_EQ(trackVertices[0].sector, 0);
    EXPECT_EQ(sectors[0].faceCount, 0);
    ASSERT_EQ(spanningFaces.size(), 1u);
}

} // namespace
} // namespace brisko
