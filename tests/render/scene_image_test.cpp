// Every track from chase camera B on start position 0, compared with the approved picture
// of the same renderer. A renderer change shows as a changed picture; after reviewing it,
// approve it with BRISKO_UPDATE_REFERENCES=1, which rewrites the references in the source.
#include "common/cli.h"
#include "platform/gfx.h"
#include "trackview/track_scene.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace brisko {
namespace {

class SceneImageTest : public ::testing::TestWithParam<int> {};

TEST_P(SceneImageTest, ChaseCameraBAtTheStartMatchesTheApprovedPicture) {
    const std::string programDir = tools::program_dir();
    if (!std::filesystem::exists(programDir + "/Data/trackdata_1.zeb")) {
        GTEST_SKIP() << "no game data beside the test; build the content target";
    }
    tools::TrackSceneOptions options;
    options.track = GetParam();
    options.width = 320;
    options.height = 240;
    tools::track_scene_load(options, programDir);
    ASSERT_TRUE(tools::track_scene_select_camera("B"));
    tools::track_scene_frame(); // measures the horizon
    tools::track_scene_frame();

    const std::string reference =
        std::string(BRISKO_REFERENCE_DIR) + "/track" + std::to_string(GetParam()) + "_B.bmp";
    const char* update = std::getenv("BRISKO_UPDATE_REFERENCES");
    if (update != nullptr && std::string(update) == "1") {
        ASSERT_TRUE(tools::track_scene_save(reference));
        GTEST_SKIP() << "reference written: " << reference;
    }
    constexpr i16 SLOT = 30000;
    ASSERT_TRUE(sprite_load(SLOT, reference.c_str(), SpriteMode::Plain)) << reference;
    int w = 0, h = 0;
    ASSERT_TRUE(sprite_size(SLOT, w, h));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 240);
    const u32* expected = sprite_pixels(SLOT);
    const u32* actual = screen_pixels();
    int differing = 0;
    for (int i = 0; i < w * h; ++i) {
        differing += (expected[i] & 0xFFFFFF) != (actual[i] & 0xFFFFFF) ? 1 : 0;
    }
    EXPECT_EQ(differing, 0) << "pixels differ from " << reference;
}

INSTANTIATE_TEST_SUITE_P(EveryTrack, SceneImageTest, ::testing::Values(0, 1, 2, 3));

} // namespace
} // namespace brisko
