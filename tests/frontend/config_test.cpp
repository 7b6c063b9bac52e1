/*
 * Checks how the settings file is read and written, byte by byte, against a real file in a scratch
 * directory. The fixture points the base path at that directory, and default_file() builds the
 * expected image that the tests compare with or damage at fixed offsets before calling
 * config_load(). The settings, controls and systemState globals are shared by the tests and the
 * loader, so tests reset them or plant other values first; otherwise a leftover could pass for a
 * loaded value.
 */
#include "common/reset_all.h"
#include "frontend/config.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "state/controls.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace brisko {
namespace {

class ConfigFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel runs apart and the test name keeps the tests of one run
        // apart.
        dir_ = std::filesystem::temp_directory_path() /
               ("brisko-config-" + std::to_string(::getpid()) + "-" + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A killed run never reaches TearDown, and a process id can be reused, so old contents are
        // removed first.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        reset_all();
        path_set_base(dir_.string());
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::vector<u8> read_file() {
        std::vector<u8> bytes;
        // ASSERT_TRUE needs a function returning void, so a failed read is only recorded here and
        // the test goes on with whatever bytes holds.
        EXPECT_TRUE(file_read_all(CONFIG_FILE, bytes));
        return bytes;
    }
    void write_file(const std::vector<u8>& bytes) {
        ASSERT_TRUE(file_write_all(CONFIG_FILE, bytes.data(), bytes.size()));
    }

    std::filesystem::path dir_;
};

// The byte layout written for the default settings, field by field.
std::vector<u8> default_file() {
    std::vector<u8> b;
    for (char c : std::string("Brisko Configuration\r\n")) {
        b.push_back(static_cast<u8>(c));
    }
    // Appends 16 bits, low byte first: 75 becomes 4B 00, and 500 (0x01F4) would become F4 01.
    auto word = [&b](int v) {
        b.push_back(static_cast<u8>(v & 0xFF));
        b.push_back(static_cast<u8>((v >> 8) & 0xFF));
    };
    // The header line takes 22 bytes, so these two sit at offsets 22 and 23, the volumes at 24 and
    // 26, and the keys start at 28.
    b.push_back(0);
    b.push_back(0);
    word(75);
    word(75);
    // File order: accelerate, brake, left, right, pause, shift up, shift down, camera, back.
    for (int key : {0xC8, 0xD0, 0xCB, 0xCD, 0x19, 0x11, 0x1F, 0x1C, 0x39}) {
        word(key);
    }
    // Same action order as the keys, at offsets 46 to 63; Pause, fifth in the list, has button 12.
    for (int button : {3, 4, 16, 14, 12, 8, 7, 1, 6}) {
        word(button);
    }
    for (int v : {0, 1, 0}) {
        b.push_back(static_cast<u8>(v));
    }
    b.push_back('\r');
    b.push_back('\n');
    // Offsets 69 to 75. The last four are view distance, reverse, free run and manual gearbox.
    for (int v : {1, 1, 1, 3, 0, 1, 0}) {
        b.push_back(static_cast<u8>(v));
    }
    // The instant-restart key and button, after the original fields.
    word(0x0E);
    word(0);
    return b;
}

// A file as written before the restart action existed: the defaults without its two words.
std::vector<u8> file_without_restart() {
    std::vector<u8> b = default_file();
    // Two words of two bytes: 80 bytes become 76, and manual gearbox is then the last byte.
    b.resize(b.size() - 4);
    return b;
}

TEST_F(ConfigFile, MissingFileGivesDefaultsAndCreatesTheFile) {
    // Differs from the default, so the 1 expected below must come from config_load(). A return of
    // 0 means that no file was found, 1 that one was read.
    settings.freeRun = 0;
    EXPECT_EQ(config_load(), 0);
    EXPECT_EQ(settings.freeRun, 1);
    EXPECT_EQ(settings.manualGearbox, 0);
    EXPECT_EQ(settings.bilinear, 1);
    EXPECT_EQ(settings.viewDistance, 3);
    EXPECT_EQ(controls[Action::ShiftUp].key, 0x11);
    EXPECT_EQ(controls[Action::Pause].joyButton, 12);
    EXPECT_EQ(read_file(), default_file());
}

TEST_F(ConfigFile, SaveWritesTheFileOrderOfActionsAndLoadReadsItBack) {
    config_set_defaults();
    controls[Action::ShiftDown].key = 0x2C;
    controls[Action::Pause].joyButton = 9;
    settings.musicVolume = 40;
    settings.browserLocation = "/home/player/music";
    settings.reverseMode = 1;
    systemState.screenModeIndex = 2;
    config_save();
    const std::vector<u8> bytes = read_file();
    // Shift down is the seventh key of the file (offset 22 + 2 + 4 + 6 * 2).
    EXPECT_EQ(bytes[22 + 6 + 12], 0x2C);
    // Pause is the fifth joystick button.
    EXPECT_EQ(bytes[22 + 6 + 18 + 8], 9);
    EXPECT_FALSE(file_exists("brisko.cfg.tmp"));

    // The three resets wipe what was just set, so the values checked after loading can only come
    // from the file.
    system_state_reset();

    settings_reset();

    controls_reset();
    EXPECT_EQ(config_load(), 1);
    EXPECT_EQ(controls[Action::ShiftDown].key, 0x2C);
    EXPECT_EQ(controls[Action::Pause].joyButton, 9);
    EXPECT_EQ(settings.musicVolume, 40);
    EXPECT_EQ(settings.browserLocation, "/home/player/music");
    EXPECT_EQ(settings.reverseMode, 1);
    EXPECT_EQ(systemState.screenModeIndex, 2);
}

TEST_F(ConfigFile, AnyHeaderLineIsAccepted) {
    std::vector<u8> bytes = default_file();
    // Only text inside the header line changes. Its closing CR LF at offsets 20 and 21 stays, so
    // the fields keep their places.
    bytes[0] = 'X';
    bytes[5] = 0xFF;
    write_file(bytes);
    EXPECT_EQ(config_load(), 1);
    EXPECT_EQ(settings.soundVolume, 75);
}

TEST_F(ConfigFile, ShortFileKeepsDefaultsPastItsEnd) {
    std::vector<u8> bytes = default_file();
    bytes[24] = 20; // music volume
    // Cuts right after the music volume word (offsets 24 and 25); the sound volume is the first
    // field missing.
    bytes.resize(26);
    write_file(bytes);
    settings.viewDistance = 0;
    EXPECT_EQ(config_load(), 1);
    EXPECT_EQ(settings.musicVolume, 20);
    EXPECT_EQ(settings.soundVolume, 75);
    EXPECT_EQ(controls[Action::Accelerate].key, 0xC8);
    EXPECT_EQ(settings.viewDistance, 3);
    EXPECT_EQ(settings.freeRun, 1);
}

TEST_F(ConfigFile, TheRestartBindingFollowsTheOriginalFieldsAndMayBeAbsent) {
    std::vector<u8> bytes = file_without_restart();
    bytes[bytes.size() - 1] = 1; // manual gearbox
    write_file(bytes);
    // A planted binding that must not survive: an absent restart word gives the default 0x0E, not
    // the value in memory.
    controls[Action::Restart].key = 0x30;
    EXPECT_EQ(config_load(), 1);
    EXPECT_EQ(settings.manualGearbox, 1);
    EXPECT_EQ(controls[Action::Restart].key, 0x0E);

    controls[Action::Restart].key = 0x13;
    controls[Action::Restart].joyButton = 11;
    config_save();
    controls_reset();
    EXPECT_EQ(config_load(), 1);
    EXPECT_EQ(controls[Action::Restart].key, 0x13);
    EXPECT_EQ(controls[Action::Restart].joyButton, 11);
    EXPECT_EQ(read_file().size(), default_file().size());
}

TEST_F(ConfigFile, OutOfRangeValuesTakeTheirDefaults) {
    std::vector<u8> bytes = default_file();
    bytes[23] = 7;    // force 60 Hz
    bytes[24] = 0xF4; // music volume 500
    bytes[25] = 0x01;
    bytes[26] = 0xFF; // sound volume -1
    bytes[27] = 0xFF;
    bytes[28] = 0x3B; // acceleration key: F1, which has no name
    bytes[29] = 0x00;
    bytes[30] = 0xC8; // brake key: arrow up as well (two actions on one key stay)
    bytes[31] = 0x00;
    bytes[46] = 0x00; // acceleration button 0
    bytes[48] = 0x40; // brake button 64
    // The byte fields before the restart words.
    const std::size_t tail = bytes.size() - 4 - 7;
    bytes[tail + 3] = 9; // view distance
    bytes[tail + 4] = 2; // reverse
    bytes[tail + 5] = 1; // free run 1 stays
    write_file(bytes);
    // Neither the file's 500 nor the default 75, so a loader that merely skipped the bad value
    // would leave 10 and fail.
    settings.musicVolume = 10;
    config_load();
    EXPECT_EQ(systemState.force60Hz, 0);
    EXPECT_EQ(settings.musicVolume, 75);
    EXPECT_EQ(settings.soundVolume, 75);
    EXPECT_EQ(settings.viewDistance, 3);
    EXPECT_EQ(settings.reverseMode, 0);
    EXPECT_EQ(settings.freeRun, 1);
    EXPECT_EQ(controls[Action::Accelerate].key, 0xC8);
    EXPECT_EQ(controls[Action::Brake].key, 0xC8);
    EXPECT_EQ(controls[Action::Accelerate].joyButton, 3);
    EXPECT_EQ(controls[Action::Brake].joyButton, 4);
}

TEST_F(ConfigFile, RandomBytesOfAnyLengthLoadWithinRange) {
    // The fixed seed repeats the same bytes on each run, so a failure can be reproduced.
    std::mt19937 rng(1234);
    // Measured against the default layout, 21 stops inside the header, 63 splits the last button
    // word, 64 ends just after it, and 200 runs past the 80 bytes.
    for (std::size_t length : {0u, 1u, 2u, 21u, 23u, 30u, 63u, 64u, 65u, 70u, 200u}) {
        SCOPED_TRACE(length);
        std::vector<u8> bytes(length);
        for (u8& b : bytes) {
            b = static_cast<u8>(rng());
        }
        write_file(bytes);
        // Resetting in each round keeps values loaded at one length from hiding a failure at the
        // next.
        system_state_reset();
        settings_reset();
        controls_reset();
        config_load();
        EXPECT_GE(settings.musicVolume, 0);
        EXPECT_LE(settings.musicVolume, 100);
        EXPECT_LE(settings.viewDistance, 3);
        EXPECT_LE(settings.freeRun, 1);
        EXPECT_LE(settings.manualGearbox, 1);
    }
}

} // namespace
} // namespace brisko
