// Runs the built racesim: bad input gives one line and status 2, and the frames it reports do
// not depend on whether the scene's pixels are drawn.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace brisko {
namespace {

class RacesimTest : public ::testing::Test {
protected:
    // Skipping here leaves dir_ empty, which TearDown relies on. The process id and test name keep
    // tests running at the same time in separate directories, and remove_all clears what an
    // earlier process with the same id may have left.
    void SetUp() override {
        if (!std::filesystem::exists(std::filesystem::path(RACESIM_PATH).parent_path() /
                                     "Data/trackdata_1.zeb")) {
            GTEST_SKIP() << "no game data beside racesim; build the content target";
        }
        dir_ = std::filesystem::temp_directory_path() /
               ("brisko-racesim-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override {
        // TearDown also runs after a skipped SetUp, when there is no directory to remove.
        if (!dir_.empty()) {
            std::filesystem::remove_all(dir_);
        }
    }
    void write(const std::string& name, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // racesim starts.
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    // A file that cannot be opened reads as an empty string.
    std::string read(const std::string& name) {
        std::ifstream in(dir_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Exit status; -1 when racesim did not exit normally.
    int run(const std::string& arguments, const std::string& out = "out.json") {
        // Changing into dir_ lets the arguments use bare file names. Both redirections truncate,
        // so err.txt holds the messages of the latest run only.
        const std::string command = "cd '" + dir_.string() + "' && '" RACESIM_PATH "' " +
                                    arguments + " >" + out + " 2>err.txt";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    std::filesystem::path dir_;
};

TEST_F(RacesimTest, BadInputGivesOneLineOnStandardErrorAndStatusTwo) {
    write("letters.txt", "A\nAX\n");
    write("repeat.txt", "A\nrepeat\n");
    write("first.txt", "repeat 3\n");
    const char* const cases[] = {
        "--track 0 --car 0 --input letters.txt", "--track 0 --car 0 --input repeat.txt",
        "--track 0 --car 0 --input first.txt",   "--car 0 --input letters.txt",
        "--track 0 --input letters.txt",         "--track 9 --car 0",
        "--track 0 --car 0 --driver wheel",      "--track 0 --car 0 --input missing.txt",
        "--track 0 --car 0 --size 10x10",        "--track 0 --car 0 --frames",
    };
    for (const char* arguments : cases) {
        SCOPED_TRACE(arguments);
        EXPECT_EQ(run(arguments), 2);
        const std::string error = read("err.txt");
        // Needed before the next line: for an empty string find gives npos, and size() - 1 wraps
        // round to that same value, so the comparison would pass.
        ASSERT_FALSE(error.empty());
        // The first newline must also be the last character, which means exactly one finished
        // line.
        EXPECT_EQ(error.find('\n'), error.size() - 1) << error;
        EXPECT_TRUE(read("out.json").empty());
    }
}

TEST_F(RacesimTest, DrawingTheSceneOrNotChangesNoFrame) {
    // Full throttle, a drift, a wall and braking: the face pass's lap logic and wall search
    // must see the same faces whether or not the pixels are drawn.
    write("drive.txt", "A\nrepeat 200\n\nrepeat 3\nL\nrepeat 3\nAL\nrepeat 90\nA\nrepeat 120\n"
                       "AR\nrepeat 60\nB\nrepeat 40\n");
    for (const char* track : {"0", "2"}) {
        SCOPED_TRACE(track);
        const std::string common = std::string("--track ") + track + " --car 1 --input drive.txt";
        ASSERT_EQ(run(common, "plain.json"), 0) << read("err.txt");
        ASSERT_EQ(run(common + " --pixels-every-frame", "drawn.json"), 0) << read("err.txt");
        ASSERT_EQ(run(common + " --shot 100 shot.bmp", "shot.json"), 0) << read("err.txt");
        const std::string plain = read("plain.json");
        // The script has 7 key lines, counting the empty one, and its repeats add up to 200 + 3 +
        // 3 + 90 + 120 + 60 + 40 = 516; 516 + 7 = 523 lines of output.
        EXPECT_EQ(std::count(plain.begin(), plain.end(), '\n'), 523);
        EXPECT_EQ(plain, read("drawn.json"));
        EXPECT_EQ(plain, read("shot.json"));
        // 640 * 480 * 3 = 921600 bytes is the pixel data alone at 24 bits; the BMP headers must
        // make the file larger.
        EXPECT_GT(std::filesystem::file_size(dir_ / "shot.bmp"), 640u * 480u * 3u);
    }
}

} // namespace
} // namespace brisko
