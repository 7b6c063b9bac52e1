// Frames along every track from the chase cameras: no pixel may stay uncovered between the
// ground, road and scenery quads. Each frame starts on a screen cleared to the key colour,
// which no visible texel has, so a crack shows as a key-coloured pixel with covered pixels
// on both sides of it (the viewer's black would be confused with black texels).
#include "common/cli.h"
#include "platform/gfx.h"
#include "trackview/track_scene.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace brisko {
namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;
constexpr int PLACES_PER_LAP = 24;

constexpr u32 CLEAR = 0xFF00FFu;

bool uncovered(u32 pixel) {
    return (pixel & 0xFFFFFFu) == CLEAR;
}

void frame() {
    screen_clear(255, 0, 255);
    tools::track_scene_draw();
}

// Uncovered pixels whose left and right, or upper and lower, neighbours are both covered.
int count_cracks(const u32* pixels, int& firstX, int& firstY) {
    int cracks = 0;
    for (int y = 1; y + 1 < HEIGHT; ++y) {
        for (int x = 1; x + 1 < WIDTH; ++x) {
            const u32* p = pixels + y * WIDTH + x;
            if (!uncovered(*p)) {
                continue;
            }
            const bool across = !uncovered(p[-1]) && !uncovered(p[1]);
            const bool down = !uncovered(p[-WIDTH]) && !uncovered(p[WIDTH]);
            if (across || down) {
                if (cracks == 0) {
                    firstX = x;
                    firstY = y;
                }
                ++cracks;
            }
        }
    }
    return cracks;
}

class SceneCracksTest : public ::testing::TestWithParam<int> {};

TEST_P(SceneCracksTest, NoPixelStaysUncoveredAlongTheLap) {
    const std::string programDir = tools::program_dir();
    if (!std::filesystem::exists(programDir + "/Data/trackdata_1.zeb")) {
        GTEST_SKIP() << "no game data beside the test; build the content target";
    }
    tools::TrackSceneOptions options;
    options.track = GetParam();
    options.width = WIDTH;
    options.height = HEIGHT;
    tools::track_scene_load(options, programDir);
    const int length = tools::track_scene_path_length();
    ASSERT_GT(length, PLACES_PER_LAP);
    for (const char* camera : {"B", "C", "backC", "orbit"}) {
        ASSERT_TRUE(tools::track_scene_select_camera(camera));
        for (int k = 0; k < PLACES_PER_LAP; ++k) {
            const int path = k * length / PLACES_PER_LAP;
            tools::track_scene_place_on_path(path);
            frame(); // measures the horizon
            frame();
            int x = 0, y = 0;
            const int cracks = count_cracks(screen_pixels(), x, y);
            EXPECT_EQ(cracks, 0) << "camera " << camera << " at path " << path << ", the first at ("
                                 << x << ", " << y << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(EveryTrack, SceneCracksTest, ::testing::Values(0, 1, 2, 3));

} // namespace
} // namespace brisko
