// Scripted races on every track, run by racesim through the game's race code, against the
// frames stored when they were approved: every 120th frame and the last one, each the whole
// state racesim reports (position, speed, gears, drift, laps, times, records). A change to the
// physics, the lap timing or the content shows as a changed replay; after reviewing it,
// approve it with BRISKO_UPDATE_REPLAYS=1, which rewrites tests/race/replays/.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace brisko {
namespace {

constexpr int KEPT_EVERY = 120;

struct Replay {
    const char* name;
    const char* options; // racesim options besides the track and car
    const char* script;  // held keys; nullptr: the recorded lap of the track
};

// A lap was recorded from the bot's keys (racesim --driver bot --write-input) and is kept as a
// plain script, so that it replays the same keys whatever the bot does later.
const Replay REPLAYS[] = {
    {"standing_start", "", "A\nrepeat 299\n"},
    {"wall", "", "A\nrepeat 180\nAR\nrepeat 60\nB\nrepeat 120\n"},
    {"drift", "", "A\nrepeat 200\n\nrepeat 3\nL\nrepeat 3\nAL\nrepeat 90\nA\nrepeat 60\n"},
    {"reverse", "--reverse", "A\nrepeat 299\n"},
    {"manual", "--manual",
     "A\nrepeat 60\nAU\nA\nrepeat 60\nAU\nA\nrepeat 60\nAU\nA\nrepeat 60\nD\nB\nrepeat 60\n"},
    {"wrong_way", "", "A\nrepeat 15\nAL\nrepeat 340\nA\nrepeat 600\n"},
    {"lap", "", nullptr},
};

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The kept frames of racesim's output.
std::string kept_frames(const std::string& output) {
    std::istringstream in(output);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::string kept;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        if (k % KEPT_EVERY == 0 || k + 1 == lines.size()) {
            kept += lines[k] + "\n";
        }
    }
    return kept;
}

class ReplayTest : public ::testing::TestWithParam<std::tuple<int, int>> {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(std::filesystem::path(RACESIM_PATH).parent_path() /
                                     "Data/trackdata_1.zeb")) {
            GTEST_SKIP() << "no game data beside racesim; build the content target";
        }
        dir_ = std::filesystem::temp_directory_path() /
               ("brisko-replay-" + std::to_string(::getpid()) + "-" +
                std::to_string(std::get<0>(GetParam())) + "-" +
                std::to_string(std::get<1>(GetParam())));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        if (!dir_.empty()) {
            std::filesystem::remove_all(dir_);
        }
    }
    // racesim's standard output; fails the test on a status other than 0.
    std::string run(const std::string& arguments) {
        const std::string command = "cd '" + dir_.string() + "' && '" RACESIM_PATH "' " +
                                    arguments + " >out.json 2>err.txt";
        const int raw = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << read_file(dir_ / "err.txt");
        return read_file(dir_ / "out.json");
    }

    std::filesystem::path dir_;
};

TEST_P(ReplayTest, MatchesTheApprovedFrames) {
    const int track = std::get<0>(GetParam());
    const Replay& replay = REPLAYS[std::get<1>(GetParam())];
    const std::string base = std::string("track") + std::to_string(track) + "_" + replay.name;
    const std::filesystem::path replays = BRISKO_REPLAY_DIR;
    const std::filesystem::path script =
        replay.script != nullptr ? dir_ / "script.txt"
                                 : replays / ("track" + std::to_string(track) + "_lap.txt");
    if (replay.script != nullptr) {
        std::ofstream(script, std::ios::binary) << replay.script;
    }
    ASSERT_TRUE(std::filesystem::exists(script)) << script;
    const std::string kept =
        kept_frames(run("--track " + std::to_string(track) + " --car 1 " + replay.options +
                        " --input '" + script.string() + "'"));
    ASSERT_FALSE(kept.empty());
    const std::filesystem::path expected = replays / (base + ".expected");
    const char* update = std::getenv("BRISKO_UPDATE_REPLAYS");
    if (update != nullptr && std::string(update) == "1") {
        std::ofstream(expected, std::ios::binary) << kept;
        GTEST_SKIP() << "replay approved: " << expected;
    }
    ASSERT_TRUE(std::filesystem::exists(expected)) << expected;
    EXPECT_EQ(kept, read_file(expected)) << base;
}

INSTANTIATE_TEST_SUITE_P(EveryTrack, ReplayTest,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3),
                                            ::testing::Range(0,
                                                             static_cast<int>(std::size(REPLAYS)))),
                         [](const auto& param) {
                             return "track" + std::to_string(std::get<0>(param.param)) + "_" +
                                    REPLAYS[std::get<1>(param.param)].name;
                         });

// The bot finishes a three-lap race on every track: the finish comes, with three laps listed.
class BotRaceTest : public ReplayTest {};

TEST_P(BotRaceTest, FinishesThreeLaps) {
    const int track = std::get<0>(GetParam());
    const std::string out = run("--track " + std::to_string(track) + " --car 1 --driver bot");
    const std::size_t last = out.rfind('{');
    ASSERT_NE(last, std::string::npos);
    const std::string final = out.substr(last);
    EXPECT_NE(final.find("\"finished\":1"), std::string::npos) << final;
    const std::size_t laps = final.find("\"laps\":[[");
    ASSERT_NE(laps, std::string::npos) << final;
    const std::string list = final.substr(laps, final.find("]]", laps) - laps);
    EXPECT_EQ(std::count(list.begin(), list.end(), '['), 4) << list; // the list and 3 laps
}

INSTANTIATE_TEST_SUITE_P(EveryTrack, BotRaceTest,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3), ::testing::Values(0)),
                         [](const auto& param) {
                             return "track" + std::to_string(std::get<0>(param.param));
                         });

} // namespace
} // namespace brisko
