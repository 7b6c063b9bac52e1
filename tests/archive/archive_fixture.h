/*
 * Gives each test its own temporary directory and resets the process-wide state, so that tests do
 * not see each other's files or settings. SetUp creates the directory and makes it the program's
 * base path before the resets; TearDown closes the pack and removes the directory. The file
 * helpers take names relative to that directory. The free functions build byte patterns, a small
 * sound file and the regular expressions that exit tests match against.
 */
#pragma once

// A clean temporary program directory for each test, with helpers to write fixtures.

#include "archive/archive.h"
#include "archive/media.h"
#include "archive/pack.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "state/controls.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace brisko::testing {

inline std::vector<u8> bytes_of(const std::string& text) {
    return std::vector<u8>(text.begin(), text.end());
}

// A short 8-bit mono PCM WAV file.
inline std::vector<u8> wav_bytes() {
    const u32 samples = 400;
    std::vector<u8> out = bytes_of("RIFF");
    auto u32le = [&out](u32 v) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<u8>(v >> (8 * i)));
        }
    };
    auto u16le = [&out](u16 v) {
        out.push_back(static_cast<u8>(v));
        out.push_back(static_cast<u8>(v >> 8));
    };
    // The RIFF size leaves out its own 8-byte header: 444 bytes in total minus 8 is 436, or 36 +
    // 400.
    u32le(36 + samples);
    for (u8 b : bytes_of("WAVEfmt ")) {
        out.push_back(b);
    }
    u32le(16);
    u16le(1);
    u16le(1);
    u32le(22050);
    // Bytes per second equal the sample rate, because one mono 8-bit frame is one byte.
    u32le(22050);
    u16le(1);
    u16le(8);
    for (u8 b : bytes_of("data")) {
        out.push_back(b);
    }
    u32le(samples);
    for (u32 i = 0; i < samples; ++i) {
        // Unsigned 8-bit samples centre on 128, so this is a square wave between 168 and 88 with a
        // period of 20 samples.
        out.push_back(static_cast<u8>(128 + (i % 20 < 10 ? 40 : -40)));
    }
    return out;
}

// Bytes with some structure, so that they compress but not to nothing.
inline std::vector<u8> sample_bytes(std::size_t size, u32 seed = 1) {
    std::vector<u8> bytes(size);
    u32 state = seed;
    for (std::size_t i = 0; i < size; ++i) {
        // The generator steps for each index, although just every third byte uses it. The other
        // bytes change once in 17 positions, which gives the packer something to compress. The
        // same size and seed give the same bytes.
        state = state * 1103515245u + 12345u;
        bytes[i] = (i % 3 == 0) ? static_cast<u8>(state >> 24) : static_cast<u8>(i / 17);
    }
    return bytes;
}

// A text as a regular expression matching it literally (for EXPECT_EXIT).
inline std::string literal(const std::string& text) {
    std::string out;
    for (char c : text) {
        // "a.b" becomes "a\.b"; without the backslash the dot would match any character.
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) {
            out.push_back('\\');
        }
        out.push_back(c);
    }
    return out;
}

inline std::string zeb_warning(const std::string& text) {
    return literal("ZEB-Warnung: " + text);
}

class ProgramDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "brisko_test_XXXXXX").string();
        // mkdtemp writes the chosen name over the X characters, so it needs the string's own
        // mutable buffer, and dir_ is set from it afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        headless_reset();
        path_set_base(dir_.string());
        system_state_reset();
        settings_reset();
        controls_reset();
        pack_close();
        archive_reset();
        media_reset();
        gfx_reset();
        memory_reset();
    }

    void TearDown() override {
        pack_close();
        // With an error code remove_all reports a failure instead of throwing, so a failed
        // clean-up does not fail the test.
        std::error_code error;
        std::filesystem::remove_all(dir_, error);
    }

    std::filesystem::path path(const std::string& name) const { return dir_ / name; }

    void write(const std::string& name, const std::vector<u8>& bytes) const {
        // Creates missing parents, so a test can write "Data/title/music.mod" in one call. An
        // existing file is replaced.
        std::filesystem::create_directories(path(name).parent_path());
        std::ofstream out(path(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        ASSERT_TRUE(out.good()) << name;
    }

    // A missing file gives an empty vector, the same as an empty file; use exists() to tell them
    // apart.
    std::vector<u8> read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return std::vector<u8>((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    }

    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    std::filesystem::path dir_;
};

} // namespace brisko::testing
