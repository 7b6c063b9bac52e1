// Every file the game writes, under a full or failing disk: the old file stays byte for
// byte, no temporary is left behind, the game's state is untouched, and the next save
// without a fault succeeds.

#include "archive/archive.h"
#include "common/reset_all.h"
#include "frontend/config.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "records/records.h"
#include "render/minimap.h"
#include "shell/display_setup.h"
#include "state/settings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace brisko {
namespace {

namespace fs = std::filesystem;
using Snapshot = std::map<std::string, std::vector<u8>>;

// Gives each test an empty directory of its own, named after the process and the test so that
// parallel runs don't collide, and makes it the base for the game's relative paths. The small open
// screen gives the screenshot case something to capture.
class Saves : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               (std::string("brisko-saves-") + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        reset_all();
        headless_set_program_dir(dir_.string());
        path_set_base(dir_.string());
        screen_open(32, 24, 32, "test", false);
    }
    void TearDown() override {
        // The fault is global to the headless platform, so it is lifted here even when a test
        // stops early.
        headless_file_fault(FileFault::None);
        screen_close();
        fs::remove_all(dir_);
    }
    // Maps each file name to its bytes. Comparing two snapshots therefore catches changed
    // contents, a missing file and a stray temporary at once. It does not descend into
    // subdirectories.
    Snapshot snapshot() const {
        Snapshot files;
        for (const auto& e : fs::directory_iterator(dir_)) {
            std::ifstream in(e.path(), std::ios::binary);
            files[e.path().filename().string()] =
                std::vector<u8>(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    }
    fs::path dir_;
};

// One kind of save, as plain function pointers. The fault test calls `second` twice after one
// `first`, once with a fault and once without, so it must set the same state each time and not
// rely on the failed call.
struct SaveCase {
    const char* name;
    // Writes the file once, as the player's earlier session left it.
    void (*first)();
    // Changes the state and saves again; true when the game saw the save succeed.
    bool (*second)();
    // The state `second` set is still what the game holds after a failed save.
    bool (*stateKept)();
};

void draw_frame(u8 shade) {
    screen_clear(shade, shade, shade);
}

const SaveCase SAVES[] = {
    {"settings",
     [] {
         settings.musicVolume = 10;
         config_save();
     },
     [] {
         settings.musicVolume = 90;
         return config_save();
     },
     [] { return settings.musicVolume == 90; }},
    {"display choice", [] { display_choice_save(false, 0); },
     [] { return display_choice_save(true, 2); }, [] { return true; }},
    {"records",
     [] {
         records_load(0, 0);
         bestLap.minutes = 2;
         // Saved under other arguments than in `second`, and with a slower lap, so that a
         // successful second save has to change the file.
         records_save(0, 0);
     },
     [] {
         bestLap.minutes = 1;
         bestLap.seconds = 5;
         return records_save(1, 0);
     },
     [] { return bestLap.minutes == 1 && bestLap.seconds == 5; }},
    {"screenshot",
     [] {
         draw_frame(40);
         screenshot_save();
     },
     [] {
         draw_frame(200);
         // Success is judged by the new file and not by a return value. The check beforehand makes
         // sure that this call created it; the picture from `first` must have taken another name.
         const bool before = fs::exists(path_resolve("screenshot001.bmp"));
         screenshot_save();
         return !before && fs::exists(path_resolve("screenshot001.bmp"));
     },
     [] { return true; }},
};

struct Fault {
    const char* name;
    FileFault kind;
    std::size_t afterBytes; // for writes; SIZE_MAX: half the file the fault-free save wrote
};

// A marker, not a size: the test swaps it for a real count, because the length differs from save
// to save.
constexpr std::size_t HALF = static_cast<std::size_t>(-1);

const Fault FAULTS[] = {
    {"write fails at once", FileFault::Write, 0},
    {"write fails after one byte", FileFault::Write, 1},
    {"write fails half way", FileFault::Write, HALF},
    {"sync fails", FileFault::Fsync, 0},
    {"close fails", FileFault::Close, 0},
    {"rename fails", FileFault::Rename, 0},
};

TEST_F(Saves, AFaultOnTheWayKeepsTheOldFileAndTheNextSaveSucceeds) {
    for (const SaveCase& save : SAVES) {
        for (const Fault& fault : FAULTS) {
            SCOPED_TRACE(std::string(save.name) + ": " + fault.name);
            // Every pairing of save and fault starts from an empty directory, so no file carries
            // over. The game's variables are not reset in between; `first` sets the values it
            // depends on.
            fs::remove_all(dir_);
            fs::create_directories(dir_);
            save.first();
            const Snapshot before = snapshot();
            // Without a file from `first`, the comparison below would hold for two empty
            // directories and prove nothing.
            ASSERT_FALSE(before.empty());
            std::size_t half = 0;
            for (const auto& [name, bytes] : before) {
                // Half of the largest file, rounded down: 2 bytes give 1, so the write stops after
                // the first byte.
                half = std::max(half, bytes.size() / 2);
            }
            // Armed only now, so that the save in `first` and the snapshot are not disturbed.
            headless_file_fault(fault.kind, fault.afterBytes == HALF ? half : fault.afterBytes);
            EXPECT_FALSE(save.second());
            EXPECT_EQ(snapshot(), before);
            EXPECT_TRUE(save.stateKept());

            headless_file_fault(FileFault::None);
            EXPECT_TRUE(save.second());
            const Snapshot after = snapshot();
            EXPECT_NE(after, before);
            for (const auto& [name, bytes] : after) {
                EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
            }
        }
    }
}

// Tries file_write_all on a symbolic link and then on a directory of the same name. Both must be
// refused and left as they are, and the link's target must keep its text.
TEST_F(Saves, SomethingThatIsNotAPlainFileIsNeverReplaced) {
    const char* const names[] = {"brisko.cfg", "brisko.rec", "config.dat"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::create_directories(dir_ / "elsewhere");
        std::ofstream(dir_ / "elsewhere" / "victim") << "not the game's";
        fs::create_symlink(dir_ / "elsewhere" / "victim", dir_ / name);
        EXPECT_FALSE(file_write_all(name, reinterpret_cast<const u8*>("new"), 3));
        EXPECT_TRUE(fs::is_symlink(dir_ / name));
        // Removes the link itself, not the file it points to, which is still read at the end.
        fs::remove(dir_ / name);
        fs::create_directories(dir_ / name);
        EXPECT_FALSE(file_write_all(name, reinterpret_cast<const u8*>("new"), 3));
        EXPECT_TRUE(fs::is_directory(dir_ / name));
        std::ifstream in(dir_ / "elsewhere" / "victim");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not the game's");
    }
}

TEST_F(Saves, SettingsAndRecordsThatAreNotPlainFilesStartFromDefaults) {
    fs::create_directories(dir_ / "brisko.cfg");
    fs::create_directories(dir_ / "brisko.rec");
    // Set away from the default first, so that a load which changes nothing would be noticed.
    settings.musicVolume = 3;
    EXPECT_EQ(config_load(), 0);
    EXPECT_EQ(settings.musicVolume, Settings{}.musicVolume);
    bestLap.minutes = 1;
    records_load(0, 0);
    EXPECT_EQ(bestLap.minutes, RecordEntry{}.minutes);
    EXPECT_TRUE(fs::is_directory(dir_ / "brisko.cfg"));
    EXPECT_TRUE(fs::is_directory(dir_ / "brisko.rec"));
}

// Unlike file_write_all, this write succeeds when a link holds the name: the link gives way and
// its target is left alone.
TEST_F(Saves, ExtractedMembersNeverFollowALinkPlantedUnderTheirName) {
    std::ofstream(dir_ / "victim") << "keep";
    const std::string name = archive_extracted_name();
    fs::create_symlink(dir_ / "victim", dir_ / name);
    EXPECT_TRUE(archive_write_temporary(name, reinterpret_cast<const u8*>("member"), 6));
    EXPECT_FALSE(fs::is_symlink(dir_ / name));
    std::ifstream in(dir_ / "victim");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep");
}

} // namespace
} // namespace brisko
