/*
 * Drives whole races without a player and judges the lap times and wall contacts that come back.
 * Both suites fill a DriveOptions, hand it to drive_race and check the DriveResult, and both skip
 * when the game data is absent. One compares car 1 on the driving line and under the bot with a
 * fixed lap time for each track; the other sends every combination of track, car and direction
 * through three laps, with a few manual gearbox runs added. The track number links it all: it goes
 * into the options and indexes both tables.
 */
#include "race/race_drive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace brisko {
namespace {

using testing::drive_race;
using testing::DriveOptions;
using testing::Driver;
using testing::DriveResult;

// These also become part of the test names, where GoogleTest accepts only letters, digits and
// underscores.
const char* const TRACKS[4] = {"city_oval", "demo_track", "desert_speedway", "bonus_track"};
const i32 THRESHOLDS_MS[4] = {33000, 85000, 105000, 90000};

// The unlock thresholds with the fastest car a player has by then (car 1 on every track): the
// autopilot on the driving line at its full target speeds laps 3 to 8 % under each, and the
// bot beats each.
class Calibration : public ::testing::TestWithParam<int> {};

TEST_P(Calibration, LineLapsUnderTheUnlockThresholdAndTheBotBeatsIt) {
    if (!testing::drive_data_available()) {
        GTEST_SKIP() << "no game data beside the test; build the content target";
    }
    const int track = GetParam();
    const i32 threshold = THRESHOLDS_MS[track];
    i32 best[2] = {0, 0};
    for (int d = 0; d < 2; ++d) {
        DriveOptions o;
        o.track = track;
        o.car = 1;
        o.driver = d == 0 ? Driver::Line : Driver::Bot;
        const DriveResult r = drive_race(o);
        ASSERT_TRUE(r.finished);
        // Starts from the first lap, because the initial 0 would win every minimum. With no laps
        // at all, at() throws.
        best[d] = testing::lap_ms(r.laps.at(0));
        for (const LapEntry& lap : r.laps) {
            best[d] = std::min(best[d], testing::lap_ms(lap));
        }
    }
    // For track 1 with its 85000 ms, a margin of 3 to 8 % means a best lap between 78200 and 82450
    // ms. The bot only has to stay under the threshold.
    const double margin = 100.0 * (threshold - best[0]) / threshold;
    std::printf("%s car 1: line %d ms, bot %d ms, threshold %d ms, line margin %.2f %%, bot "
                "margin %.2f %%\n",
                TRACKS[track], best[0], best[1], threshold, margin,
                100.0 * (threshold - best[1]) / threshold);
    EXPECT_GE(margin, 3.0);
    EXPECT_LE(margin, 8.0);
    EXPECT_LT(best[1], threshold);
}

INSTANTIATE_TEST_SUITE_P(EveryTrack, Calibration, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::string(TRACKS[p.param]);
                         });

struct BotCase {
    int track;
    int car;
    bool reverse;
    bool manual;
};

class BotRace : public ::testing::TestWithParam<BotCase> {};

TEST_P(BotRace, FinishesThreeLapsMostlyClearOfTheWalls) {
    if (!testing::drive_data_available()) {
        GTEST_SKIP() << "no game data beside the test; build the content target";
    }
    const BotCase& c = GetParam();
    DriveOptions o;
    o.track = c.track;
    o.car = c.car;
    o.reverse = c.reverse;
    o.manual = c.manual;
    const DriveResult r = drive_race(o);
    ASSERT_TRUE(r.finished);
    // The loop below reads laps 0 to 2 by index, so any other count has to stop the test here.
    ASSERT_EQ(r.laps.size(), 3u);
    int clean = 0;
    std::string laps;
    for (std::size_t i = 0; i < 3; ++i) {
        // A lap is clean only with zero wall frames, and two clean laps are enough: counts of 0,
        // 12 and 0 pass.
        clean += r.wallFramesPerLap[i] == 0 ? 1 : 0;
        char lap[48];
        std::snprintf(lap, sizeof lap, " %d ms/%d", testing::lap_ms(r.laps[i]),
                      r.wallFramesPerLap[i]);
        laps += lap;
    }
    std::printf("%s car %d%s%s:%s\n", TRACKS[c.track], c.car, c.reverse ? " reverse" : "",
                c.manual ? " manual" : "", laps.c_str());
    EXPECT_GE(clean, 2) << laps;
    EXPECT_FALSE(r.wrongWaySeen);
}

std::vector<BotCase> bot_cases() {
    std::vector<BotCase> cases;
    for (int track = 0; track < 4; ++track) {
        for (int car = 0; car < 4; ++car) {
            for (bool reverse : {false, true}) {
                cases.push_back({track, car, reverse, false});
            }
        }
        // The manual gearbox is sampled, not crossed with everything: 4 cars in 2 directions plus
        // these 2 make 10 cases a track, 40 in all.
        cases.push_back({track, 1, false, true});
        cases.push_back({track, 3, true, true});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryTrackCarAndDirection, BotRace, ::testing::ValuesIn(bot_cases()),
                         [](const ::testing::TestParamInfo<BotCase>& p) {
                             // Names must be unique within the suite. The suffix keeps a manual
                             // run apart from the automatic one with the same track, car and
                             // direction, as in city_oval_car3_reverse_manual.
                             return std::string(TRACKS[p.param.track]) + "_car" +
                                    std::to_string(p.param.car) +
                                    (p.param.reverse ? "_reverse" : "") +
                                    (p.param.manual ? "_manual" : "");
                         });

} // namespace
} // namespace brisko
