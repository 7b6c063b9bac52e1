// The title tune and our S3M writer, played through libopenmpt: the module loads without a
// complaint, lasts long enough, uses enough channels and sounds over its whole length.

#include "contentc/audio/tune.h"

#include <gtest/gtest.h>
#include <libopenmpt/libopenmpt.hpp>

#include <cmath>
#include <sstream>

namespace brisko::tools {
namespace {

constexpr int RENDER_RATE = 48000;

// Mono render of the whole module (until it ends) at RENDER_RATE.
std::vector<f32> render(openmpt::module& module, f64 maxSeconds) {
    std::vector<f32> out;
    std::vector<f32> block(4096);
    while (out.size() < static_cast<std::size_t>(maxSeconds * RENDER_RATE)) {
        const std::size_t n = module.read(RENDER_RATE, block.size(), block.data());
        if (n == 0) {
            break;
        }
        out.insert(out.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return out;
}

TEST(TuneBuild, WritesAScreamTracker3Module) {
    const std::vector<u8> bytes = tune_build();
    ASSERT_GE(bytes.size(), 0x60u);
    EXPECT_EQ(std::string(bytes.begin() + 0x2C, bytes.begin() + 0x30), "SCRM");
    EXPECT_EQ(bytes[0x1C], 0x1A);
    EXPECT_EQ(bytes[0x1D], 16);
    const S3mSong song = tune_song();
    int channels = 0;
    for (int c = 0; c < S3M_MAX_CHANNELS; ++c) {
        channels += bytes[0x40 + static_cast<std::size_t>(c)] < 16 ? 1 : 0;
    }
    EXPECT_GE(channels, 8);
    EXPECT_EQ(channels, song.channels);
}

TEST(TuneBuild, PlaysInLibopenmptForOverNinetySecondsWithoutSilence) {
    const std::vector<u8> bytes = tune_build();
    std::ostringstream log;
    openmpt::module module(bytes, log);
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(module.get_metadata("type"), "s3m");
    EXPECT_EQ(module.get_metadata("warnings"), "");
    EXPECT_GE(module.get_num_channels(), 8);
    const f64 duration = module.get_duration_seconds();
    EXPECT_GE(duration, 90.0);
    EXPECT_LE(duration, 240.0);

    const std::vector<f32> audio = render(module, 300.0);
    EXPECT_NEAR(static_cast<f64>(audio.size()) / RENDER_RATE, duration, 0.5);
    const std::size_t window = 5 * RENDER_RATE;
    f64 peak = 0;
    for (std::size_t start = 0; start + window <= audio.size(); start += window) {
        f64 sum = 0;
        for (std::size_t i = start; i < start + window; ++i) {
            sum += static_cast<f64>(audio[i]) * audio[i];
            peak = std::max(peak, std::fabs(static_cast<f64>(audio[i])));
        }
        SCOPED_TRACE(start / RENDER_RATE);
        EXPECT_GT(std::sqrt(sum / static_cast<f64>(window)), 0.02);
    }
    EXPECT_LT(peak, 1.0); // never clips
}

TEST(TuneBuildTwice, GivesIdenticalBytes) {
    EXPECT_EQ(tune_build(), tune_build());
}

// Looped instruments sustain without a seam: the sample after the loop end would be the loop
// begin, and it continues the waveform as a neighbour inside the loop does.
TEST(TuneInstruments, LoopsJoinWithoutAStep) {
    for (const S3mSample& s : tune_instruments()) {
        SCOPED_TRACE(s.name);
        ASSERT_LE(s.loopEnd, s.data.size());
        if (!s.loop) {
            EXPECT_LT(std::abs(s.data.back()), 300);
            continue;
        }
        ASSERT_LT(s.loopBegin + 2, s.loopEnd);
        f64 step = 0;
        for (u32 i = s.loopBegin + 1; i < s.loopEnd; ++i) {
            step = std::max(step, std::fabs(static_cast<f64>(s.data[i]) - s.data[i - 1]));
        }
        const f64 wrap = std::fabs(static_cast<f64>(s.data[s.loopBegin]) - s.data[s.loopEnd - 1]);
        EXPECT_LE(wrap, step);
        // The waveform just before the loop begin matches the end of the loop.
        EXPECT_NEAR(s.data[s.loopBegin - 1], s.data[s.loopEnd - 1], 2);
    }
}

// A sine of one 84-sample cycle at C2Spd 21977 Hz sounds C4; the note A4 must come out at
// 440 Hz and keep sounding through its loop.
TEST(S3mWrite, NotesPlayAtTheirPitchAndLoopsSustain) {
    S3mSong song;
    song.channels = 8;
    song.pannings.assign(8, 7);
    S3mSample sine;
    sine.name = "Sine";
    for (int i = 0; i < 84 * 10; ++i) {
        sine.data.push_back(static_cast<i16>(std::lround(20000.0 * std::sin(i * 2.0 * M_PI / 84))));
    }
    sine.loop = true;
    sine.loopBegin = 0;
    sine.loopEnd = static_cast<u32>(sine.data.size());
    sine.c2spd = 21977;
    song.samples.push_back(sine);
    S3mPattern pattern;
    pattern.rows[0][3].note = s3m_note(4, 9);
    pattern.rows[0][3].instrument = 1;
    pattern.rows[0][3].volume = 64;
    song.patterns.push_back(pattern);
    song.orders = {0};
    std::ostringstream log;
    openmpt::module module(s3m_write(song), log);
    EXPECT_EQ(log.str(), "");
    EXPECT_EQ(module.get_num_channels(), 8);
    const std::vector<f32> audio = render(module, 10.0);
    ASSERT_GT(audio.size(), static_cast<std::size_t>(2 * RENDER_RATE));
    // Upward zero crossings over the second second, long after the 840-sample sample ended.
    int crossings = 0;
    for (std::size_t i = RENDER_RATE + 1; i <= 2 * RENDER_RATE; ++i) {
        crossings += audio[i - 1] < 0 && audio[i] >= 0 ? 1 : 0;
    }
    EXPECT_NEAR(crossings, 440, 3);
}

} // namespace
} // namespace brisko::tools
