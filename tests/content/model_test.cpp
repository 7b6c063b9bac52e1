/*
 * Checks the operations that turn, scale, move and configure a model, the limit on attachment
 * points, and the layout of the sort buffer. The model tests share one registered model whose
 * buffers are vectors of the fixture. An operation names a source and a target buffer, and the
 * tests read the outcome directly from those vectors.
 */
#include "content/model.h"
#include "platform/headless/headless.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>
#include <string>
#include <vector>

namespace brisko {
namespace {

// A model over buffers of its own: one vertex and room for four attachment points.
class ModelOps : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        model_list_reset();
        Model m;
        m.vertexCount = 1;
        // The listed model holds plain pointers into the fixture's vectors, so these must not be
        // resized while it is registered.
        m.loadedVertices = loaded_.data();
        m.viewVertices = view_.data();
        m.loadedPoints = points_.data();
        m.viewPoints = viewPoints_.data();
        // A single vertex with id 5 at (0, 1, 0), the start point for the rotation cases.
        loaded_[0] = ModelVertex{5, 0.0f, 1.0f, 0.0f};
        index_ = model_list_add(m);
    }
    // Empties the list before the vectors are destroyed, so that no listed model keeps pointers to
    // freed memory.
    void TearDown() override { model_list_reset(); }

    Model& model() { return *model_find(index_); }

    std::vector<ModelVertex> loaded_ = std::vector<ModelVertex>(1);
    std::vector<ModelVertex> view_ = std::vector<ModelVertex>(1);
    std::vector<ModelAttachment> points_ = std::vector<ModelAttachment>(4);
    std::vector<ModelAttachment> viewPoints_ = std::vector<ModelAttachment>(4);
    i16 index_ = 0;
};

TEST_F(ModelOps, RotatesAboutXThenYThenZ) {
    const f32 half = std::numbers::pi_v<f32> / 2.0f;
    struct Case {
        f32 ax, ay, az;
        f32 x, y, z; // where (0, 1, 0) goes
    };
    // With {half, half, 0} the x turn takes (0, 1, 0) to (0, 0, 1) and the y turn takes that to
    // (1, 0, 0). With y before x the result would stay at (0, 0, 1), so the cases tell the orders
    // apart.
    const Case cases[] = {{half, 0, 0, 0, 0, 1},
                          {0, 0, half, -1, 0, 0},
                          {half, half, 0, 1, 0, 0},
                          {0, half, half, -1, 0, 0},
                          {half, 0, half, 0, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ax << " " << c.ay << " " << c.az);
        model_rotate(index_, c.ax, c.ay, c.az, ModelBuffer::Loaded, ModelBuffer::View);
        // The sine and cosine of a rounded quarter turn are not exactly 1 and 0, hence the
        // tolerance.
        EXPECT_NEAR(+view_[0].x, c.x, 1e-6f);
        EXPECT_NEAR(+view_[0].y, c.y, 1e-6f);
        EXPECT_NEAR(+view_[0].z, c.z, 1e-6f);
        EXPECT_EQ(+view_[0].id, 5);
        EXPECT_EQ(+loaded_[0].y, 1.0f); // the source stays
    }
}

TEST_F(ModelOps, ScaleAndMoveTreatVerticesThenAttachmentPoints) {
    model_attach(index_, 3, 1.0f, 2.0f, 3.0f, 0.5f, 0.0f, 0.0f);
    // Scales in place, so the move that follows starts from the scaled values. The point (1, 2, 3)
    // becomes (2, 6, -3) and then (2, 3.5, -3.25); the vertex's y goes from 1 to 3 to 0.5. The
    // child and its angle pass through unchanged.
    model_scale(index_, 2.0f, 3.0f, -1.0f, ModelBuffer::Loaded, ModelBuffer::Loaded);
    model_translate(index_, 0.0f, -2.5f, -0.25f, ModelBuffer::Loaded, ModelBuffer::View, false);
    EXPECT_EQ(+view_[0].y, 0.5f);
    EXPECT_EQ(+viewPoints_[0].x, 2.0f);
    EXPECT_EQ(+viewPoints_[0].y, 3.5f);
    EXPECT_EQ(+viewPoints_[0].z, -3.25f);
    EXPECT_EQ(+viewPoints_[0].child, 3);
    EXPECT_EQ(+viewPoints_[0].e1, 0.5f);
    // With the camera the view code's offset follows the move.
    model_set_camera_offset([](f32& x, f32& y, f32& z) {
        x += 10.0f;
        y -= 1.0f;
        z -= 2.0f;
    });
    // Reads the loaded buffer again, not the earlier view result: x is 0 + 1 + 10 = 11 and z is 0
    // - 2 = -2.
    model_translate(index_, 1.0f, 0.0f, 0.0f, ModelBuffer::Loaded, ModelBuffer::View, true);
    EXPECT_EQ(+view_[0].x, 11.0f);
    EXPECT_EQ(+view_[0].z, -2.0f);
    // The hook is global and would otherwise still be in place for later tests.
    model_set_camera_offset(nullptr);
}

TEST_F(ModelOps, FifthAttachmentWarnsAndIsRefused) {
    for (i16 child = 1; child <= 4; ++child) {
        model_attach(index_, child, child, 0, 0, 0, 0, 0);
    }
    // The first four attachments fill the room without any warning, so the message found below
    // must come from the fifth.
    EXPECT_TRUE(headless_call_log().empty());
    model_attach(index_, 9, 9, 9, 9, 0, 0, 0);
    // The refused point leaves both the count and the last stored child as they were.
    EXPECT_EQ(model().attachmentCount, 4);
    EXPECT_EQ(+points_[3].child, 4);
    const std::vector<std::string>& log = headless_call_log();
    EXPECT_NE(std::find(log.begin(), log.end(),
                        "message_box Warnung|Maximale Anzahl an Objektattachments wurde "
                        "\xfc"
                        "berschritten!"),
              log.end());
}

TEST_F(ModelOps, SettersChangeOnlyTheirFields) {
    model_setup(index_, 12, 1, 5, 2, 44, 45, 1, 0);
    model_set_blend(index_, 5, 2, 6, 1);
    model_set_alpha(index_, 215, 80);
    model_set_sorted(index_, 1);
    model_set_child_angles(index_, 0.5f, 1.0f, 1.5f);
    model_set_sort_scale(index_, 0.8f);
    model_set_attachments(index_, 0);
    const Model& m = model();
    EXPECT_EQ(std::make_tuple(m.blendSrc, m.blendDst, m.overlayBlendSrc, m.overlayBlendDst),
              std::make_tuple(5, 2, 6, 1));
    // 44 and 45 were passed to model_setup only, so finding them here shows that the later setters
    // left them alone.
    EXPECT_EQ(std::make_tuple(m.overlayKey, m.overlayTexture, m.alpha, m.overlayAlpha),
              std::make_tuple(44, 45, 215, 80));
    EXPECT_EQ(std::make_tuple(m.depthSorted, m.drawAttachments, m.backfaceTest),
              std::make_tuple(1, 0, 0));
    EXPECT_EQ(m.childAngles, (std::array<f32, 3>{0.5f, 1.0f, 1.5f}));
    EXPECT_EQ(m.sortScale, 0.8f);
    model_set_alpha(99, 1, 1); // no such model: nothing happens
}

TEST(ModelSortBuffer, HasThreeColumnsOf301Rows) {
    // There is no fixture or reset here: this check needs the buffer to be unallocated when the
    // test starts.
    EXPECT_EQ(model_sort_column(0), nullptr);
    model_sort_buffer_allocate();
    ModelSortEntry* first = model_sort_column(0);
    ASSERT_NE(first, nullptr);
    // The columns lie one after another in a single block, so column k starts k * MODEL_SORT_ROWS
    // entries after the first.
    EXPECT_EQ(model_sort_column(1) - first, MODEL_SORT_ROWS);
    EXPECT_EQ(model_sort_column(2) - first, 2 * MODEL_SORT_ROWS);
    EXPECT_EQ(model_sort_column(3), nullptr);
    model_sort_column(2)[MODEL_SORT_ROWS - 1].reference = 7; // the last row is inside
}

} // namespace
} // namespace brisko
