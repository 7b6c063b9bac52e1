// End-to-end runs of the real start-up and frame loops on the headless platform: the
// display setup dialog is clicked like a player would, frames and written files are checked.

#include "common/cli.h"
#include "common/reset_all.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "shell/display_setup.h"
#include "shell/loading_screen.h"
#include "shell/startup.h"
#include "state/controls.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace brisko {
namespace {

using backend::Event;
using backend::EventKind;

// Control centres of the 260 x 100 dialog.
constexpr int FULLSCREEN_X = 50, BUTTONS_Y = 75, WINDOWED_X = 140, EXIT_X = 220;
constexpr int CHECKBOX_X = 16, CHECKBOX_Y = 44, LIST_X = 170, LIST_Y = 20;

class Startup : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               (std::string("brisko-startup-") + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "Data");
        // The menu loads its pictures from the built game data: links to its archives.
        std::error_code error;
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::path(tools::program_dir()) / "Data", error)) {
            if (entry.path().extension() == ".zeb") {
                std::filesystem::create_symlink(std::filesystem::absolute(entry.path()),
                                                dir_ / "Data" / entry.path().filename(), error);
            }
        }
        headless_reset();
        headless_set_program_dir(dir_.string());
        path_set_base(dir_.string());
        headless_set_display_modes(
            {{640, 480, 32, 60}, {800, 600, 32, 60}, {1280, 1024, 32, 60}, {1024, 768, 32, 75}});
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // Released when the dialog shows its first frame: input polled during start-up before
    // the dialog opens must not swallow the clicks.
    static void click(int x, int y) {
        headless_script(1, headless_mouse_event(EventKind::MouseDown, x, y, 1));
        headless_script(1, headless_mouse_event(EventKind::MouseUp, x, y, 1));
    }
    static bool logged(const std::string& prefix) {
        const auto& log = headless_call_log();
        return std::any_of(log.begin(), log.end(),
                           [&](const std::string& s) { return s.rfind(prefix, 0) == 0; });
    }
    std::filesystem::path dir_;
};

TEST_F(Startup, WindowedRunShowsLoadingScreenAndMenuAndWritesSettingsOnClose) {
    click(WINDOWED_X, BUTTONS_Y);
    // Dialog (1 present per wait) + loading screen; the menu then runs until the window is
    // closed a few frames later.
    headless_script(40, Event{EventKind::Quit, 0, 0, 0, 0});
    EXPECT_EQ(program_run(), 0);
    EXPECT_TRUE(logged("window_open 260x100"));
    EXPECT_TRUE(logged("window_open 640x480 windowed"));
    EXPECT_FALSE(logged("message_box"));
    EXPECT_TRUE(std::filesystem::exists(dir_ / "brisko.cfg"));
    EXPECT_GE(headless_present_count(), 40);
    // The dialog was confirmed without touching the list or the box: no "config.dat".
    EXPECT_FALSE(std::filesystem::exists(dir_ / "config.dat"));
}

TEST_F(Startup, DialogChangesAreRememberedInConfigDat) {
    click(CHECKBOX_X, CHECKBOX_Y); // first start: the box starts ticked, this clears it
    click(LIST_X, LIST_Y);         // open the list
    click(LIST_X, LIST_Y + 34);    // second entry: 800 x 600
    click(FULLSCREEN_X, BUTTONS_Y);
    headless_script(60, Event{EventKind::Quit, 0, 0, 0, 0});
    EXPECT_EQ(program_run(), 0);
    std::vector<u8> choice;
    ASSERT_TRUE(file_read_all("config.dat", choice));
    ASSERT_EQ(choice.size(), 2u);
    EXPECT_EQ(choice[0], 0);
    EXPECT_EQ(choice[1], 1);
    EXPECT_TRUE(logged("window_open 800x600 fullscreen"));
    EXPECT_EQ(screenInfo.width, 800);
    EXPECT_FLOAT_EQ(screenInfo.ui_scale, 1.25f);
}

TEST_F(Startup, DamagedConfigDatGivesUsableChoices) {
    struct Case {
        std::vector<u8> bytes;
        int width; // the mode the dialog starts on
        bool force60;
    };
    const Case cases[] = {
        {{}, 640, true},            // empty: first mode, box ticked
        {{0}, 640, true},           // too short to hold both bytes
        {{1, 9}, 640, true},        // index beyond the list: first entry
        {{0, 1, 7, 7}, 800, false}, // longer than two bytes: the first two count
        {{200, 255}, 640, true},    // any non-zero box byte ticks it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        headless_reset();
        headless_set_program_dir(dir_.string());
        headless_set_display_modes({{640, 480, 32, 60}, {800, 600, 32, 60}});
        ASSERT_TRUE(file_write_all("config.dat", c.bytes.data(), c.bytes.size()));
        click(FULLSCREEN_X, BUTTONS_Y);
        headless_script(30, Event{EventKind::Quit, 0, 0, 0, 0});
        EXPECT_EQ(program_run(), 0);
        // The forced refresh shows as a vsync request for the full screen.
        const std::string opened = "window_open " + std::to_string(c.width) + "x" +
                                   std::to_string(c.width * 3 / 4) + " fullscreen" +
                                   (c.force60 ? " vsync" : "") + " BRISKO ";
        EXPECT_TRUE(logged(opened)) << opened;
    }
}

TEST_F(Startup, ExitButtonEndsTheProgram) {
    click(EXIT_X, BUTTONS_Y);
    EXPECT_EXIT(program_run(), ::testing::ExitedWithCode(0), "");
}

TEST_F(Startup, WindowAsWideAsTheDesktopEndsWithTheWarning) {
    headless_set_desktop_size(800, 600);
    const u8 choice[2] = {0, 1}; // 800 x 600
    ASSERT_TRUE(file_write_all("config.dat", choice, 2));
    click(WINDOWED_X, BUTTONS_Y);
    EXPECT_EXIT(program_run(), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                "Kann kein Fenster mit den gleichen \\(oder höheren\\) Proportionen öffnen!");
}

TEST_F(Startup, NoDisplayEndsWithAMessageAndAFailureStatusInsteadOfWaiting) {
    headless_set_display_available(false);
    EXPECT_EXIT(program_run(), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                "Could not open a window!");
}

TEST_F(Startup, About60HzShowsItsSixLinesOnSeparateLines) {
    click(205, 44); // "About 60Hz"
    click(EXIT_X, BUTTONS_Y);
    // Each carriage return of the text is a line break in the box; the blank line stays.
    EXPECT_EXIT(program_run(), ::testing::ExitedWithCode(0),
                "About 60Hz: If you choose the <Force 60Hz>-Mode, then the game will try to "
                "switch the monitor's\nfrequency to 60Hz\\. [^\n]*, this is\nthe ideal setting "
                "to allow the game to run smooth\\.\n\nIf you don't like 60Hz, [^\n]* 60 "
                "FPS,\nbut the scrolling [^\n]* can drop\nsometimes \\(in this case try a lower "
                "resolution\\)\\.\n\n");
}

TEST(ScreenModesCollect, KeepsOnly43ModesAt60HzUpTo1024Wide) {
    screen_modes_collect({{640, 480, 32, 60},
                          {1280, 1024, 32, 60},
                          {1024, 768, 16, 60},
                          {800, 600, 32, 75},
                          {800, 600, 8, 60},
                          {1280, 960, 32, 60},
                          {720, 480, 32, 60}});
    ASSERT_EQ(screenModes.size(), 2u);
    EXPECT_EQ(screen_mode_label(screenModes[0]), "640*480 Pixel | 32 Bpp");
    EXPECT_EQ(screen_mode_label(screenModes[1]), "1024*768 Pixel | 16 Bpp");
}

TEST(ScreenModesCollect, NoUsableModeGivesTheFourFallbacks) {
    screen_modes_collect({{1920, 1080, 32, 60}, {1024, 768, 32, 75}});
    ASSERT_EQ(screenModes.size(), 4u);
    const char* expected[] = {"640*480 Pixel | 16 Bpp", "800*600 Pixel | 16 Bpp",
                              "640*480 Pixel | 32 Bpp", "800*600 Pixel | 32 Bpp"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(screen_mode_label(screenModes[static_cast<std::size_t>(i)]), expected[i]);
        EXPECT_EQ(screenModes[static_cast<std::size_t>(i)].refreshRate, 60);
    }
}

TEST(LoadingScreen, DrawsTitleTextAndTwoRedLinesForHalfASecond) {
    reset_all();
    platform_init();
    screen_info_set(640, 480, 32);
    ASSERT_TRUE(screen_open_windowed(640, 480, "BRISKO "));
    const u32 before = tick_count();
    loading_screen();
    EXPECT_GE(tick_count() - before, 500u);
    const std::vector<u32>& frame = headless_last_frame();
    ASSERT_EQ(frame.size(), 640u * 480u);
    auto px = [&](int x, int y) {
        return frame[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)] & 0xFFFFFF;
    };
    // Lines from x = 160 to 480 at y = 238 and y = 258.
    for (int x : {160, 300, 480}) {
        EXPECT_EQ(px(x, 238), 0xFF0000u) << x;
        EXPECT_EQ(px(x, 258), 0xFF0000u) << x;
    }
    EXPECT_EQ(px(159, 238), 0u);
    EXPECT_EQ(px(481, 258), 0u);
    int yellow = 0;
    int white = 0;
    for (int y = 220; y < 238; ++y) {
        for (int x = 160; x < 320; ++x) {
            const u32 c = px(x, y);
            yellow += (c >> 16) > 128 && ((c >> 8) & 0xFF) > 128 && (c & 0xFF) < 32 ? 1 : 0;
        }
    }
    for (int y = 240; y < 258; ++y) {
        for (int x = 260; x < 380; ++x) {
            const u32 c = px(x, y);
            white += (c >> 16) > 128 && (c >> 16) == ((c >> 8) & 0xFF) && (c >> 16) == (c & 0xFF)
                         ? 1
                         : 0;
        }
    }
    EXPECT_GT(yellow, 20);
    EXPECT_GT(white, 20);
    screen_close();
}

} // namespace
} // namespace brisko
