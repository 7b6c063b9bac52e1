/*
 * Gives each music test a freshly reset game and an empty directory below the system's temporary
 * one, which also becomes the game's base path. The helpers take names relative to that directory
 * and create or read files there. A derived fixture has to call this SetUp before it uses the
 * directory, and this TearDown after its own cleanup.
 */
#pragma once

// A clean game with an empty base directory of its own for each music test.

#include "common/reset_all.h"
#include "platform/system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace brisko::test {

class MusicFixture : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id, suite and test name together keep tests that run at the same time in
        // separate directories.
        dir = std::filesystem::temp_directory_path() /
              ("brisko_music_" + std::to_string(process_id()) + "_" + info->test_suite_name() +
               "_" + info->name());
        // Clears what an interrupted run with the same name may have left.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path_set_base(dir.string());
    }
    void TearDown() override {
        reset_all();
        path_set_base("");
        std::filesystem::remove_all(dir);
    }

    std::string path(const std::string& name) const { return (dir / name).string(); }
    std::string write(const std::string& name, const std::vector<u8>& bytes) const {
        const std::string full = path(name);
        std::filesystem::create_directories(std::filesystem::path(full).parent_path());
        EXPECT_TRUE(file_write_all(full.c_str(), bytes.data(), bytes.size()));
        return full;
    }
    std::string write_text(const std::string& name, const std::string& text) const {
        return write(name, std::vector<u8>(text.begin(), text.end()));
    }
    std::string read_text(const std::string& name) const {
        std::vector<u8> bytes;
        EXPECT_TRUE(file_read_all(path(name).c_str(), bytes));
        return std::string(bytes.begin(), bytes.end());
    }

    std::filesystem::path dir;
};

} // namespace brisko::test
