/*
 * Checks the minimap image built from the track faces, and the numbering of screenshot files. The
 * minimap tests fill the global track tables, build the map into a sprite, and then compare the
 * point table, single pixels and the quad that a draw sends to the rasterizer. The screenshot
 * tests give each test its own directory as the program's base path, put placeholder files there
 * and look at which new file a save adds.
 */
#include "archive/media.h"
#include "common/reset_all.h"
#include "content/track_data.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/raster/raster.h"
#include "platform/system.h"
#include "render/minimap.h"
#include "state/controls.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace brisko {
namespace {

constexpr u32 BLACK = 0x000000, GREY = 0x9B9B9B, WHITE = 0xFFFFFF, YELLOW = 0xFFFF00,
              BLUE = 0x0000FF, MAGENTA = 0xFF00FF;

std::vector<raster::QuadCall> g_calls;
// A plain function with no object to write to, hence the vector at file scope.
void record(const raster::QuadCall& call) {
    g_calls.push_back(call);
}

class MinimapTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all();
        screen_open(640, 480, 32, "test", false);
        screen_info_set(640, 480, 32);
    }
    // The observer is global and would otherwise go on recording in later tests.
    void TearDown() override { quad_set_observer(nullptr); }

    // A face whose four corners are one vertex at (x, y).
    static void face(int type, f32 x, f32 y) {
        const auto v = static_cast<i16>(trackVertices.size());
        trackVertices.push_back({x, y, 0.0f});
        TrackFace f;
        f.type = static_cast<i16>(type);
        // All corners share one vertex, so the face's position on the map is exactly (x, y),
        // whichever corners the build uses.
        f.q0 = f.q1 = f.q2 = f.q3 = v;
        trackFaces.push_back(f);
    }
};

// The middle of the bounds, (150, 50), lands on pixel 128, and y runs upwards on the map. With a
// scale of about 0.785, x = 100 gives 128 - 39.3, so 89, and y = 0 gives 128 + 39.3, so 167.
// Without the origin, W would be 200 and the scale larger. The faces at 900 and -900 are no road
// and must not widen the bounds.
TEST_F(MinimapTest, RoadFacesGetDotsByClassAndTheBoundsIncludeTheOrigin) {
    // Road at x 100..300, y 0..100: with the origin W = 300 and H = 100, scale 0.92*256/300.
    const struct {
        int type;
        f32 x, y;
        int px, py; // 0, 0: no point
        u32 dot;
        i16 marked;
    } faces[] = {
        {500, 100, 0, 89, 167, WHITE, 0},    {503, 900, 900, 0, 0, 0, 0},
        {502, 300, 100, 246, 89, YELLOW, 1}, {498, 200, 50, 167, 128, BLUE, 0},
        {520, 150, 0, 128, 167, WHITE, 0},   {600, -900, -900, 0, 0, 0, 0},
        {523, 300, 0, 246, 167, YELLOW, 1},  {497, 200, 100, 167, 89, BLUE, 0},
    };
    for (const auto& f : faces) {
        face(f.type, f.x, f.y);
    }
    constexpr i16 ID = 40;
    ASSERT_EQ(minimap_build(ID, 256), 1);
    EXPECT_EQ(roadFaceCount, 6);
    // One entry per face, road or not, so that a face index is also a point index, plus a zero
    // entry at the end.
    ASSERT_EQ(minimapPoints.size(), std::size(faces) + 1);
    const u32* pixels = sprite_pixels(ID);
    ASSERT_NE(pixels, nullptr);
    // Rows are 256 pixels wide, the size passed to the build; the top byte is masked off because
    // only the colour is compared.
    const auto at = [pixels](int x, int y) { return pixels[y * 256 + x] & 0xFFFFFFu; };
    for (std::size_t i = 0; i < std::size(faces); ++i) {
        const auto& f = faces[i];
        SCOPED_TRACE(f.type);
        EXPECT_EQ(minimapPoints[i].x, f.px);
        EXPECT_EQ(minimapPoints[i].y, f.py);
        EXPECT_EQ(minimapPoints[i].marked, f.marked);
        EXPECT_EQ(minimap_face_marked(static_cast<i16>(i)), f.marked != 0);
        if (f.px != 0) {
            // Edges 2, 4 and 8 centred on the point: dot, grey band, black border.
            EXPECT_EQ(at(f.px, f.py), f.dot);
            // 2 and 4 to the left are the outermost columns of the squares with edges 4 and 8. The
            // points lie at least 39 pixels apart, so no neighbour paints over them.
            EXPECT_EQ(at(f.px - 2, f.py), GREY);
            EXPECT_EQ(at(f.px - 4, f.py), BLACK);
        }
    }
    const MinimapPoint extra = minimapPoints.back();
    EXPECT_EQ(extra.x + extra.y + extra.marked, 0);
    EXPECT_EQ(at(0, 0), MAGENTA);
    EXPECT_TRUE(media_is_loaded("gfx", ID));

    // The quad covers the top right corner, clockwise on screen, magenta cut out.
    g_calls.clear();
    quad_set_observer(record);
    quad_begin();
    quad_draw(ID, 0, 0, 255);
    quad_end();
    ASSERT_EQ(g_calls.size(), 1u);
    // 640 - 256 = 384, so the map's right edge touches the screen's.
    const f32 xs[4] = {384, 640, 640, 384};
    const f32 ys[4] = {0, 0, 256, 256};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(g_calls[0].x[k], xs[k]);
        EXPECT_EQ(g_calls[0].y[k], ys[k]);
    }
    EXPECT_EQ(g_calls[0].texture->origin()[0] >> 24, 0u);
}

TEST_F(MinimapTest, RebuildStartsFromAnEmptyTable) {
    face(502, 10, 10);
    minimap_build(40, 64);
    // Turns the only road face into one that is not road, so a count or mark left over from the
    // first build would show; it also covers a track without any road.
    trackFaces[0].type = 503;
    minimap_build(40, 64);
    EXPECT_EQ(roadFaceCount, 0);
    EXPECT_EQ(minimapPoints[0].marked, 0);
}

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all();
        // Named by the process: another run of the suite may be taking shots beside this one.
        dir_ = std::filesystem::temp_directory_path() /
               ("brisko_shots_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Process ids are reused, so an earlier run may have left a directory of this name.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        path_set_base(dir_.string());
        screen_open(64, 48, 32, "test", false);
        screen_info_set(64, 48, 32);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    // One byte long, which is how real_shots tells these placeholders from a saved image.
    void touch(int n) { std::ofstream(dir_ / screenshot_name(n)) << "x"; }
    std::vector<std::string> real_shots() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) {
            // The link test has to come first: file_size follows a link and throws when its target
            // does not exist. The listing has no fixed order, which does not matter while one name
            // is expected.
            if (!e.is_symlink() && e.file_size() > 1) {
                names.push_back(e.path().filename().string());
            }
        }
        return names;
    }
    std::filesystem::path dir_;
};

TEST_F(ScreenshotTest, TakesTheFirstFreeNumber) {
    const struct {
        const char* name;
        std::vector<int> present;
        const char* expected;
    } cases[] = {
        {"none yet", {}, "screenshot000.bmp"},
        {"two taken", {0, 1}, "screenshot002.bmp"},
        {"a gap is reused", {0, 2}, "screenshot001.bmp"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one directory, so the shots of the previous case must go.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        for (int n : c.present) {
            touch(n);
        }
        screenshot_save();
        EXPECT_EQ(real_shots(), std::vector<std::string>{c.expected});
    }
}

TEST_F(ScreenshotTest, ALinkPlantedUnderTheNextNameIsSkippedNeverFollowed) {
    // The target does not exist, so an existence check that follows the link would report the name
    // as free.
    std::filesystem::create_symlink(dir_ / "victim.bmp", dir_ / screenshot_name(0));
    screenshot_save();
    EXPECT_FALSE(std::filesystem::exists(dir_ / "victim.bmp"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir_ / screenshot_name(0)));
    EXPECT_EQ(real_shots(), std::vector<std::string>{"screenshot001.bmp"});
}

TEST_F(ScreenshotTest, AfterNineHundredNinetyNineComesAFourDigitNumber) {
    for (int n = 0; n <= 999; ++n) {
        touch(n);
    }
    screenshot_save();
    EXPECT_EQ(real_shots(), std::vector<std::string>{"screenshot1000.bmp"});
    // Loading it back shows that the file with the longer name is a complete image of the screen's
    // 64 by 48 pixels.
    ASSERT_TRUE(sprite_load(7, (dir_ / "screenshot1000.bmp").c_str(), SpriteMode::Plain));
    int w = 0, h = 0;
    sprite_size(7, w, h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
}

} // namespace
} // namespace brisko
