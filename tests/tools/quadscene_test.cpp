#include "platform/bytes.h"
#include "quadbench/quadscene.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

using namespace brisko;

namespace {

// A 4x3 screen, one keyed 2x1 texture, one frame of one draw.
std::vector<u8> small_scene() {
    std::vector<u8> out = {'Q', 'S', 'C', 'N'};
    put_u32(out, 1);
    put_u32(out, 4);
    put_u32(out, 3);
    put_u32(out, 1);
    put_u32(out, 1);
    out.insert(out.end(), {10, 20, 30, 0});
    put_u32(out, 0);
    out.insert(out.end(), {2, 0, 1, 0, 1, 0xFF, 0, 0xFF}); // 2 x 1, keyed, key magenta
    out.resize(out.size() + 24, 0);                        // name
    out.insert(out.end(), {0xFF, 0, 0xFF, 1, 2, 3});       // key texel, then (1, 2, 3)
    put_u32(out, 1);
    put_u32(out, 0);
    out.insert(out.end(), {0, 0, 200, 12, 1, 1, 4, 0}); // texture 0, opacity 200, (12, 1), kind 4
    const f32 corners[8] = {0, 0, 4, 0, 4, 3, 0, 3};
    for (const f32 c : corners) {
        put_f32(out, c);
    }
    for (int k = 0; k < 4; ++k) {
        put_f32(out, 0.5f);
    }
    return out;
}

} // namespace

TEST(QuadsceneParse, ReadsEveryField) {
    QuadScene scene;
    std::string error;
    ASSERT_TRUE(quadscene_parse(small_scene(), scene, error)) << error;
    EXPECT_EQ(scene.width, 4);
    EXPECT_EQ(scene.height, 3);
    EXPECT_EQ(scene.clearXrgb, 0x0A141Eu);
    ASSERT_EQ(scene.textures.size(), 1u);
    EXPECT_TRUE(scene.textures[0].keyed);
    EXPECT_EQ(scene.textures[0].origin()[0] >> 24, 0u); // the key texel is transparent
    EXPECT_EQ(scene.textures[0].origin()[1], 0xFF010203u);
    ASSERT_EQ(scene.frames.size(), 1u);
    ASSERT_EQ(scene.frames[0].size(), 1u);
    const raster::QuadCall& call = scene.frames[0][0];
    EXPECT_EQ(call.texture, &scene.textures[0]);
    EXPECT_EQ(call.opacity, 200);
    EXPECT_EQ(call.blendSrc, 12);
    EXPECT_EQ(call.blendDst, 1);
    EXPECT_TRUE(call.bilinear);
    EXPECT_EQ(scene.kinds[0][0], 4);
    EXPECT_EQ(call.x[2], 4.0f);
    EXPECT_EQ(call.y[2], 3.0f);
    EXPECT_EQ(call.w[3], 0.5f);
}

// Every proper prefix of a valid file is truncated and must be refused, as must a file with
// bytes after its last frame or a draw of a texture that does not exist.
TEST(QuadsceneParse, RefusesDamagedFiles) {
    const std::vector<u8> whole = small_scene();
    for (std::size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        QuadScene scene;
        std::string error;
        EXPECT_FALSE(quadscene_parse(
            std::vector<u8>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)), scene,
            error));
        EXPECT_FALSE(error.empty());
    }
    std::vector<u8> longer = whole;
    longer.push_back(0);
    std::vector<u8> badTexture = whole;
    badTexture[whole.size() - 56] = 1; // texture index 1 of 1
    std::vector<u8> lyingCount = whole;
    lyingCount[16] = 0xFF; // texture count 255
    for (const auto* bytes : {&longer, &badTexture, &lyingCount}) {
        QuadScene scene;
        std::string error;
        EXPECT_FALSE(quadscene_parse(*bytes, scene, error));
        EXPECT_FALSE(error.empty());
    }
}
