/*
 * Checks the order and blending in which a model's faces and its attached models reach the
 * rasterizer. The fixture builds models from squares at chosen depths, draw() records the quads of
 * one model_draw call in g_calls, and the tests identify a quad by its texture or by its width on
 * screen. Texture ids tell parent from child, and a nearer square comes out wider. The sort buffer
 * must be allocated before a depth-sorted model is drawn.
 */
#include "archive/media.h"
#include "common/reset_all.h"
#include "content/model.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/raster/raster.h"
#include "render/model_draw.h"
#include "render/view.h"
#include "state/system_state.h"

#include <gtest/gtest.h>

#include <deque>
#include <tuple>
#include <vector>

namespace brisko {
namespace {

std::vector<raster::QuadCall> g_calls;
void record(const raster::QuadCall& call) {
    g_calls.push_back(call);
}

// Models over buffers of the fixture, seen by a level camera at the origin looking along -z.
class ModelDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all();
        screen_open(640, 480, 32, "test", false);
        screen_info_set(640, 480, 32);
        view_set(0, 0, 0, false, 0, 0, 0, 500.0f, 320.0f, 240.0f);
        model_sort_buffer_allocate();
        g_calls.clear();
    }
    void TearDown() override {
        quad_set_observer(nullptr);
        // The listed models point into buffers_, which is destroyed with the fixture, so the list
        // is emptied while those buffers still exist.
        model_list_reset();
    }

    struct Buffers {
        std::vector<ModelVertex> loaded, view;
        std::vector<ModelFace> faces;
        std::vector<ModelAttachment> points = std::vector<ModelAttachment>(4),
                                     viewPoints = std::vector<ModelAttachment>(4);
    };

    // A model whose faces are unit squares at the given heights z (negative: in front).
    i16 model(const std::vector<f32>& zs, i16 texture, u8 sorted) {
        Buffers& b = buffers_.emplace_back();
        for (f32 z : zs) {
            const auto v = static_cast<i32>(b.loaded.size());
            for (const auto& c : {std::array<f32, 2>{-1, 1}, {1, 1}, {1, -1}, {-1, -1}}) {
                b.loaded.push_back({0, c[0], c[1], z});
            }
            ModelFace f{};
            for (int k = 0; k < 4; ++k) {
                // Corners are byte offsets into the vertex buffer, not indices: the second face
                // starts at 4 * MODEL_VERTEX_BYTES.
                f.corners[k] = (v + k) * MODEL_VERTEX_BYTES;
            }
            f.texture = texture;
            b.faces.push_back(f);
        }
        // Gives the view buffer its full size before its address is taken; resizing any of these
        // vectors later would leave the model with dangling pointers.
        b.view = b.loaded;
        Model m;
        m.vertexCount = static_cast<i16>(b.loaded.size());
        m.faceCount = static_cast<i16>(b.faces.size());
        m.loadedVertices = b.loaded.data();
        m.viewVertices = b.view.data();
        m.faces = b.faces.data();
        m.loadedPoints = b.points.data();
        m.viewPoints = b.viewPoints.data();
        m.depthSorted = sorted;
        m.drawAttachments = 1;
        m.alpha = 255;
        sprite_create(texture, 8, 8, SpriteMode::Texture);
        // One number names both the sprite and the quad, so the texture id also serves to look up
        // the expected texture in texture_of.
        quad_create(texture, texture);
        return model_list_add(m);
    }
    static const raster::Texture* texture_of(i16 quad) {
        std::vector<raster::QuadCall> saved;
        // The quad is drawn alone to learn its texture, and that draw is recorded as well. The
        // model's calls are set aside meanwhile and swapped back afterwards, so a test can call
        // this between its checks.
        saved.swap(g_calls);
        quad_set_observer(record);
        quad_begin();
        quad_draw(quad, 0, 0, 255);
        quad_end();
        const raster::Texture* t = g_calls.empty() ? nullptr : g_calls.back().texture;
        g_calls.swap(saved);
        return t;
    }
    static void draw(i16 m) {
        quad_set_observer(record);
        quad_begin();
        model_draw(m, 500.0f, 320, 240, 0, 0, 0, 0, 0, 0, 0, 0, -1);
        quad_end();
        quad_set_observer(nullptr);
    }
    // A deque keeps existing elements in place when it grows, so adding a child model does not
    // disturb the buffers its parent points to.
    std::deque<Buffers> buffers_;
};

// Finding no visible face of its own must not end the parent's drawing early. The one recorded
// call is the child's.
TEST_F(ModelDrawTest, AttachmentsAreSortedInAndDrawnWhenEveryOwnFaceIsBehind) {
    const i16 parent = model({5.0f, 2.0f}, 60, 1); // both faces behind the camera
    const i16 child = model({0.0f}, 61, 0);
    model_attach(parent, child, 0, 0, -10, 0, 0, 0); // the child 10 units ahead
    draw(parent);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].texture, texture_of(61));
}

// The child's face at 0 is attached at -20 and so falls between the parent's faces at -30 and -10.
// Drawing the parent completely before or after its child would break the expected 60, 61, 60.
TEST_F(ModelDrawTest, SortedFacesAndAttachmentsGoFarToNear) {
    const i16 parent = model({-30.0f, -10.0f}, 60, 1);
    const i16 child = model({0.0f}, 61, 0);
    model_attach(parent, child, 0, 0, -20, 0, 0, 0);
    draw(parent);
    ASSERT_EQ(g_calls.size(), 3u);
    const raster::Texture* expected[3] = {texture_of(60), texture_of(61), texture_of(60)};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(g_calls[static_cast<std::size_t>(k)].texture, expected[k]) << k;
    }
    // The far face first: its square is the smaller one on screen.
    EXPECT_LT(g_calls[0].x[1] - g_calls[0].x[0], g_calls[2].x[1] - g_calls[2].x[0]);
}

// The ground face is neither first in the buffer nor farthest away, so neither buffer order nor
// depth order would put it in front; only its negative id does. It is also drawn with blend pair
// 5, 6 and less than half the model's opacity, while the other faces keep the model's own 5, 1 and
// 200.
TEST_F(ModelDrawTest, GroundFacesGoFirstTranslucentInEitherPath) {
    for (const u8 sorted : {u8{1}, u8{0}}) {
        SCOPED_TRACE(+sorted);
        g_calls.clear();
        // Far, near, and a ground face (negative id) between them, last in the buffer.
        const i16 m = model({-30.0f, -10.0f, -20.0f}, static_cast<i16>(60 + sorted), sorted);
        // Changes go through model_find, to the entry in the list that the draw will use.
        model_find(m)->faces[2].id = -3;
        model_find(m)->blendSrc = 5;
        model_find(m)->blendDst = 1;
        model_set_alpha(m, 200, 0);
        draw(m);
        ASSERT_EQ(g_calls.size(), 3u);
        const raster::QuadCall& ground = g_calls[0];
        EXPECT_EQ(std::make_tuple(ground.blendSrc, ground.blendDst), std::make_tuple(5, 6));
        EXPECT_LT(ground.opacity, 200 / 2);
        EXPECT_GT(ground.opacity, 0);
        const f32 groundWidth = ground.x[1] - ground.x[0];
        for (std::size_t k = 1; k < 3; ++k) {
            // The unary plus turns the byte-sized opacity into an int, so the tuples compare as
            // numbers and a failure prints a number, not a character.
            EXPECT_EQ(
                std::make_tuple(g_calls[k].blendSrc, g_calls[k].blendDst, +g_calls[k].opacity),
                std::make_tuple(5, 1, 200));
            // The ground face (20 away) is neither of the other two (30 and 10 away).
            EXPECT_NE(g_calls[k].x[1] - g_calls[k].x[0], groundWidth);
        }
    }
}

// The parent has 306 faces and one attachment, 307 candidates for 301 rows. The faces take the
// rows first, so the attachment is dropped along with the last five faces and no call carries the
// child's texture, although the child is nearer.
TEST_F(ModelDrawTest, SortColumnHoldsThe301FirstRowsAndDropsTheRest) {
    std::vector<f32> zs(MODEL_SORT_ROWS + 5, -40.0f);
    const i16 parent = model(zs, 60, 1);
    const i16 child = model({0.0f}, 61, 0);
    model_attach(parent, child, 0, 0, -20, 0, 0, 0);
    // A marker in the next column must survive the parent filling its own.
    model_sort_column(1)[0] = {123.0f, 77};
    draw(parent);
    EXPECT_EQ(g_calls.size(), static_cast<std::size_t>(MODEL_SORT_ROWS));
    for (const raster::QuadCall& c : g_calls) {
        EXPECT_EQ(c.texture, texture_of(60));
    }
    EXPECT_EQ(model_sort_column(1)[0].reference, 77);
}

} // namespace
} // namespace brisko
