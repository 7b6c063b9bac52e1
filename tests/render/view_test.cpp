/*
 * Checks how a world point becomes a screen point, and how a quad model is turned and culled. The
 * camera tests call view_set first, because view_transform and view_project work from the camera
 * it stores. The model tests register a one-face model in the shared model list, pass its index to
 * the function under test and read the result from buffers the test owns.
 */
#include "content/model.h"
#include "render/view.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace brisko {
namespace {

TEST(ViewProject, LevelCameraAtTheOriginLandsThePointWhereTheLensPutsIt) {
    view_set(0, 0, 0, false, 0, 0, 0, 500.0f, 320.0f, 240.0f);
    const ViewPoint p = view_transform(1, 2, -10);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_FLOAT_EQ(p.y, 2.0f);
    EXPECT_FLOAT_EQ(p.z, -10.0f);
    // At z = -10 the point is 10 in front: x = 320 + 1 * 500 / 10 = 370 and y = 240 - 2 * 500 / 10
    // = 140, since view y grows upwards and screen y downwards.
    const ScreenPoint s = view_project(p, 950.0f);
    EXPECT_FLOAT_EQ(s.x, 370.0f);
    EXPECT_FLOAT_EQ(s.y, 140.0f);
    EXPECT_FLOAT_EQ(s.z, -10.0f);
}

TEST(ViewProject, DepthZeroBehindOrAtTheLimitUsesTheFallbackDepth) {
    view_set(0, 0, 0, false, 0, 0, 0, 500.0f, 320.0f, 240.0f);
    const struct {
        const char* name;
        f32 z;
    } cases[] = {{"at the camera", 0.0f}, {"behind", 5.0f}, {"at the limit", -950.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the divisor is replaced; z comes back as it went in.
        const ScreenPoint s = view_project({1.0f, 0.0f, c.z}, 950.0f);
        EXPECT_FLOAT_EQ(s.x, 1.0f * 500.0f / VIEW_FALLBACK_DEPTH + 320.0f);
        EXPECT_FLOAT_EQ(s.z, c.z);
    }
}

TEST(ViewTransform, ChaseCameraLooksAlongItsHeadingWithUpOnScreenUp) {
    // A chase camera as the race sets it: bank pi, heading pi, tilt about level. The camera
    // stores the negated world x; the eye is at (5, -10, 1) looking along +y.
    view_set(-5, -10, 1, false, 1.5707964f, 3.1415927f, 3.1415927f, 500, 320, 240);
    const ViewPoint ahead = view_transform(5, 0, 1);
    EXPECT_NEAR(ahead.z, -10.0f, 1e-4f);
    const ViewPoint up = view_transform(5, 0, 3);
    EXPECT_GT(up.y, 0.0f);
    const ViewPoint right = view_transform(7, 0, 1);
    EXPECT_GT(right.x, 0.0f);
    EXPECT_FLOAT_EQ(view_eye().x, 5.0f);
    EXPECT_FLOAT_EQ(view_eye().y, -10.0f);
}

// A one-face model over buffers owned by the test.
struct QuadModel {
    std::vector<ModelVertex> vertices;
    std::vector<ModelVertex> view;
    std::vector<ModelFace> faces;
    std::array<ModelAttachment, 4> points{};
    std::array<ModelAttachment, 4> viewPoints{};
    i16 index = 0;

    // The model points into this object's vectors, so they are filled before data() is taken and
    // must not grow later. Resetting the list makes an earlier QuadModel's index stale, so finish
    // with one before building the next.
    explicit QuadModel(const std::array<std::array<f32, 3>, 4>& corners) {
        for (const auto& c : corners) {
            vertices.push_back({0, c[0], c[1], c[2]});
        }
        view = vertices;
        faces.push_back({0, {0, 14, 28, 42}, 600, 0});
        model_list_reset();
        Model m;
        m.vertexCount = 4;
        m.faceCount = 1;
        m.loadedVertices = vertices.data();
        m.viewVertices = view.data();
        m.faces = faces.data();
        m.loadedPoints = points.data();
        m.viewPoints = viewPoints.data();
        index = model_list_add(m);
    }
};

TEST(ModelMarkHidden, ClockwiseSeenFromTheEyeIsShownAndFromBehindHidden) {
    // In view space (y up) corners top-left, top-right, bottom-right, bottom-left run
    // clockwise on screen.
    const std::array<std::array<f32, 3>, 4> front = {
        {{-1, 1, -10}, {1, 1, -10}, {1, -1, -10}, {-1, -1, -10}}};
    const std::array<std::array<f32, 3>, 4> back = {
        {{-1, -1, -10}, {1, -1, -10}, {1, 1, -10}, {-1, 1, -10}}};
    QuadModel seen(front);
    model_mark_hidden(seen.index);
    EXPECT_EQ(seen.faces[0].hidden, 0);
    QuadModel turned(back);
    model_mark_hidden(turned.index);
    EXPECT_EQ(turned.faces[0].hidden, 1);
}

TEST(ModelMarkHidden, OneTriangleFacingTheEyeKeepsTheQuadShown) {
    // A bow-tie quad: triangle (1, 2, 3) faces away, (2, 3, 4) faces the eye.
    const std::array<std::array<f32, 3>, 4> folded = {
        {{-1, -1, -10}, {1, -1, -10}, {1, 1, -10}, {3, -3, -10}}};
    // With y up, the edges' cross product is 2 * 2 = 4 for the first triangle (counter-clockwise)
    // and -2 * 2 = -4 for the second (clockwise).
    QuadModel m(folded);
    model_mark_hidden(m.index);
    EXPECT_EQ(m.faces[0].hidden, 0);
}

TEST(ModelRotate, QuarterTurnAboutXLiftsYIntoZ) {
    QuadModel m({{{0, 1, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}});
    // The View copy starts at y = 1, z = 0, so the checks fail unless the result is written there.
    model_rotate(m.index, 1.5707964f, 0, 0, ModelBuffer::Loaded, ModelBuffer::View);
    EXPECT_NEAR(m.view[0].y, 0.0f, 1e-6f);
    EXPECT_NEAR(m.view[0].z, 1.0f, 1e-6f);
}

} // namespace
} // namespace brisko
