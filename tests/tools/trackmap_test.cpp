// Runs the built trackmap on the four tracks written by our own track writer.

#include "archive/archive_writer.h"
#include "common/image.h"
#include "contentc/tracks/track_writer.h"
#include "contentc/tracks/tracks.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace brisko {
namespace {

class TrackmapTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, and dir_
        // can take the name only after the call.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "brisko_trackmap_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        std::vector<ArchiveMemberData> members;
        for (const tools::TrackBuilder& t : tools::tracks_build()) {
            members.push_back(
                {t.spec().baseName + ".rtc", tools::track_file_write(t.track_file())});
            members.push_back(
                {t.spec().baseName + ".tpd", tools::track_profile_write(t.track_profile())});
        }
        std::filesystem::create_directories(dir_ / "Data");
        ASSERT_TRUE(
            archive_write((dir_ / "Data/trackdata_1.zeb").string(), "tracks", true, 1, members));
    }
    static void TearDownTestSuite() {
        // Given an error_code, remove_all reports a failure there instead of throwing, so a failed
        // clean-up does not upset the test run.
        std::error_code error;
        std::filesystem::remove_all(dir_, error);
    }

    // Exit status of trackmap; -1 when it did not exit normally (a crash).
    static int run(const std::string& arguments) {
        // The cd makes relative names such as map0.bmp land in dir_, where picture() looks for
        // them. TRACKMAP_PATH is joined to the string literals around it, so it has to be a
        // literal itself.
        const std::string command = "cd '" + dir_.string() + "' && '" TRACKMAP_PATH "' --data '" +
                                    dir_.string() + "' " + arguments + " >tm.out 2>tm.err";
        const int raw = std::system(command.c_str());
        // std::system returns a wait status, so the exit code must be taken out of it before a
        // test can compare it with 0, 1 or 2.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    static tools::Image picture(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        const std::vector<u8> bytes{std::istreambuf_iterator<char>(in), {}};
        tools::Image image;
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value; the caller goes on to check the size of the picture.
        EXPECT_TRUE(tools::image_decode(bytes.data(), bytes.size(), image)) << name;
        return image;
    }

    // Static because SetUpTestSuite fills it before a fixture object exists.
    static std::filesystem::path dir_;
};

std::filesystem::path TrackmapTest::dir_;

TEST_F(TrackmapTest, DrawsEveryTrackWithRoadLineAndGrid) {
    for (int track = 0; track < 4; ++track) {
        SCOPED_TRACE(track);
        const std::string name = "map" + std::to_string(track) + ".bmp";
        ASSERT_EQ(run("--size 1024 " + std::to_string(track) + " " + name), 0);
        const tools::Image image = picture(name);
        ASSERT_EQ(image.width, 1024);
        ASSERT_EQ(image.height, 1024);
        int road = 0, finish = 0, forwardGrid = 0, reverseGrid = 0;
        // Only exact colours count: a pixel blended with its neighbours is in none of the four
        // sums.
        for (const u32 p : image.pixels) {
            road += p == tools::rgb(120, 120, 124) ? 1 : 0;
            finish += p == tools::rgb(255, 255, 255) ? 1 : 0;
            forwardGrid += p == tools::rgb(60, 255, 90) ? 1 : 0;
            reverseGrid += p == tools::rgb(255, 70, 200) ? 1 : 0;
        }
        // On the largest track the road is a few pixels wide and the driving line covers
        // most of it, so only a few hundred road pixels show.
        EXPECT_GT(road, 200);
        EXPECT_GT(finish, 0);
        EXPECT_GT(forwardGrid, 0);
        EXPECT_GT(reverseGrid, 0);
    }
}

TEST_F(TrackmapTest, RefusesBadArguments) {
    // Track 4 is a proper number past the last track, 3, and gives 1. A word for a number, a
    // missing picture name and a size of 10 count as wrong usage and give 2.
    EXPECT_EQ(run("4 bad.bmp"), 1);
    EXPECT_EQ(run("x bad.bmp"), 2);
    EXPECT_EQ(run("0"), 2);
    EXPECT_EQ(run("--size 10 0 bad.bmp"), 2);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "bad.bmp"));
}

TEST_F(TrackmapTest, HelpPrintsTheUsageAndSucceeds) {
    ASSERT_EQ(run("--help"), 0);
    std::ifstream in(dir_ / "tm.out");
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    // rfind from position 0 can match only at the very start, so this is a starts-with test.
    EXPECT_EQ(text.rfind("usage: trackmap", 0), 0u) << text;
}

} // namespace
} // namespace brisko
