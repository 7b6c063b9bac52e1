#pragma once
// A race of the built game data, loaded as race_run loads it, on a headless 640 x 480 screen,
// with its records in a file of the test's own.
#include "common/cli.h"
#include "common/reset_all.h"
#include "content/catalogue.h"
#include "frontend/config.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "race/in_race_menu.h"
#include "race/race_loop.h"
#include "race/race_setup.h"
#include "records/records.h"
#include "state/race_state.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace brisko::testing {

class RaceDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string programDir = tools::program_dir();
        if (!std::filesystem::exists(programDir + "/Data/trackdata_1.zeb")) {
            GTEST_SKIP() << "no game data beside the test; build the content target";
        }
        dir_ = std::filesystem::temp_directory_path() /
               ("brisko-race-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        reset_all();
        path_set_base(programDir);
        records_set_file(records_path());
        screen_open(640, 480, 32, "race", false);
        screen_info_set(640, 480, 32);
        catalogue_build_tracks();
        catalogue_build_cars();
        controls_set_defaults();
    }
    void TearDown() override {
        if (!dir_.empty()) {
            std::filesystem::remove_all(dir_);
        }
    }

    // Loads and resets a race on `track` with `car`, as race_run does before its first frame.
    void load(int track, int car, bool threeLaps = false, bool reverse = false) {
        settings.selectedTrack = static_cast<u8>(track);
        settings.selectedCar = static_cast<u8>(car);
        settings.freeRun = threeLaps ? 0 : 1;
        settings.reverseMode = reverse ? 1 : 0;
        race_load();
        race_reset();
    }

    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            race_frame(options_);
        }
    }
    void key(int scanCode, bool down) { headless_queue_event(headless_key_event(scanCode, down)); }
    // Down for one frame, then up for one.
    void tap(int scanCode) {
        key(scanCode, true);
        frames(1);
        key(scanCode, false);
        frames(1);
    }
    // Runs frames until the condition holds; false after `limit` frames.
    template <typename Condition> bool run_until(Condition condition, int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            if (condition()) {
                return true;
            }
            race_frame(options_);
        }
        return condition();
    }
    // Through the fade-in and the pre-race menu's Start race, to the first racing frame.
    void start_race() {
        ASSERT_TRUE(run_until([] {
            return inRaceMenu.menuId == InRaceMenuId::PreRace && inRaceMenu.panelAlpha == 128;
        }));
        tap(KEY_RETURN);
        ASSERT_TRUE(run_until([] { return raceState.preRace == 0; }));
    }

    std::string records_path() const { return (dir_ / "laps.rec").string(); }

    RaceFrameOptions options_;
    std::filesystem::path dir_;
};

} // namespace brisko::testing
