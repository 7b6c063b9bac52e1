/*
 * Builds WAV files in memory and checks first the parser, then the mixer, by comparing output
 * samples as numbers. make_wav turns a header description and raw sample values into bytes; the
 * parser tests read these directly, while the mixer tests load them into a sound slot, start it
 * and pull frames from the headless audio device. Slots and device are global, so sound_init has
 * to come before loading and sound_shutdown ends each mixer test. Pulling moves playback on, so
 * the order and length of the pulls are part of each test.
 */
#include "platform/bytes.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "platform/wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace brisko {
namespace {

// The defaults describe a valid 16-bit mono file. A test changes single fields to get another
// format or one false statement; dataSize is signed and wider than the 32-bit field so that -1 can
// mean "use the real size".
struct WavHeader {
    int format = 1;
    int channels = 1;
    u32 rate = 22050;
    int bits = 16;
    int blockAlign = -1; // -1: consistent with channels and bits
    u32 fmtSize = 16;
    i64 dataSize = -1; // -1: the real size
};

// Samples are raw file values: 0..255 with silence at 128 for 8 bits, signed for 16 bits, and
// left, right in turn for stereo.
std::vector<u8> make_wav(const WavHeader& h, const std::vector<int>& samples) {
    std::vector<u8> pcm;
    for (int s : samples) {
        if (h.bits == 8) {
            pcm.push_back(static_cast<u8>(s));
        } else {
            put_u16(pcm, static_cast<u16>(s));
        }
    }
    std::vector<u8> out = {'R', 'I', 'F', 'F'};
    // 36 is the rest of the header: 4 bytes for "WAVE", 8 + 16 for the format chunk and 8 for the
    // data chunk's head. Three 16-bit samples give 42. This size stays true even when the header
    // lies elsewhere.
    put_u32(out, static_cast<u32>(36 + pcm.size()));
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    // Changes the stated size alone; the format body written below is 16 bytes whatever is
    // claimed.
    put_u32(out, h.fmtSize);
    put_u16(out, static_cast<u16>(h.format));
    put_u16(out, static_cast<u16>(h.channels));
    put_u32(out, h.rate);
    // Bytes per frame: 16-bit stereo gives 4, and at 48000 Hz a byte rate of 192000.
    const int align = h.blockAlign >= 0 ? h.blockAlign : h.channels * h.bits / 8;
    put_u32(out, h.rate * static_cast<u32>(align));
    put_u16(out, static_cast<u16>(align));
    put_u16(out, static_cast<u16>(h.bits));
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put_u32(out, h.dataSize >= 0 ? static_cast<u32>(h.dataSize) : static_cast<u32>(pcm.size()));
    out.insert(out.end(), pcm.begin(), pcm.end());
    return out;
}

TEST(WavParse, DecodesEightAndSixteenBitMonoAndStereo) {
    WavSound sound;
    WavHeader eight;
    eight.bits = 8;
    eight.rate = 11025;
    ASSERT_TRUE(wav_parse(make_wav(eight, {128, 255, 0}).data(),
                          make_wav(eight, {128, 255, 0}).size(), sound));
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(sound.sampleRate, 11025);
    ASSERT_EQ(sound.frames(), 3u);
    EXPECT_FLOAT_EQ(sound.samples[0], 0.0f);
    // Eight bits are unsigned around 128: (255 - 128) / 128 is just under 1, and 0 gives exactly
    // -1. Sixteen bits are divided by 32768, so 16384 below becomes 0.5.
    EXPECT_FLOAT_EQ(sound.samples[1], 127.0f / 128.0f);
    EXPECT_FLOAT_EQ(sound.samples[2], -1.0f);

    WavHeader stereo;
    stereo.channels = 2;
    stereo.rate = 48000;
    const std::vector<u8> bytes = make_wav(stereo, {16384, -32768, 0, 32767});
    ASSERT_TRUE(wav_parse(bytes.data(), bytes.size(), sound));
    EXPECT_EQ(sound.channels, 2);
    // A frame holds one sample per channel, so four stereo values are two frames.
    ASSERT_EQ(sound.frames(), 2u);
    EXPECT_FLOAT_EQ(sound.samples[0], 0.5f);
    EXPECT_FLOAT_EQ(sound.samples[1], -1.0f);
}

TEST(WavParse, CutsADataChunkThatClaimsMoreThanThere) {
    WavHeader h;
    h.dataSize = 1'000'000;
    const std::vector<u8> bytes = make_wav(h, {1, 2, 3});
    WavSound sound;
    ASSERT_TRUE(wav_parse(bytes.data(), bytes.size(), sound));
    // The header claims a million bytes but six are there, which makes three frames.
    EXPECT_EQ(sound.frames(), 3u);
}

TEST(WavParse, RejectsLyingOrUnsupportedHeaders) {
    struct Case {
        const char* name;
        WavHeader header;
        std::size_t keepBytes; // 0: all
    };
    WavHeader base;
    // Copies the valid base and changes one thing, so a refusal can have no other cause.
    auto with = [&](auto change) {
        WavHeader h = base;
        change(h);
        return h;
    };
    // The first 36 bytes are the RIFF head and the format chunk, so 40 ends right after the word
    // "data", before its size; 10 ends inside the 12-byte RIFF head.
    const Case cases[] = {
        {"compressed format", with([](WavHeader& h) { h.format = 2; }), 0},
        {"three channels", with([](WavHeader& h) { h.channels = 3; }), 0},
        {"no channels", with([](WavHeader& h) { h.channels = 0; }), 0},
        {"24 bits", with([](WavHeader& h) { h.bits = 24; }), 0},
        {"rate zero", with([](WavHeader& h) { h.rate = 0; }), 0},
        {"block align lies", with([](WavHeader& h) { h.blockAlign = 1; }), 0},
        {"fmt size runs past the end", with([](WavHeader& h) { h.fmtSize = 100000; }), 0},
        {"fmt size too small", with([](WavHeader& h) { h.fmtSize = 8; }), 0},
        {"empty data", with([](WavHeader& h) { h.dataSize = 0; }), 0},
        {"truncated before data", base, 40},
        {"truncated riff header", base, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<u8> bytes = make_wav(c.header, {100, 200, 300, 400});
        if (c.keepBytes > 0) {
            bytes.resize(c.keepBytes);
        }
        WavSound sound;
        // A marker value: a failed parse must leave the caller's sound as it was.
        sound.sampleRate = 7;
        EXPECT_FALSE(wav_parse(bytes.data(), bytes.size(), sound));
        EXPECT_EQ(sound.sampleRate, 7);
    }
    WavSound sound;
    EXPECT_FALSE(wav_parse(nullptr, 0, sound));
}

constexpr i16 SLOT = 600;

class Mixer : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        ASSERT_TRUE(sound_init());
    }
    void TearDown() override { sound_shutdown(); }

    // The default rate equals the output rate, so one sample becomes one output frame and tests
    // can count frames directly.
    void load(const std::vector<int>& samples, u32 rate = 44100, int channels = 1) {
        WavHeader h;
        h.rate = rate;
        h.channels = channels;
        const std::vector<u8> bytes = make_wav(h, samples);
        ASSERT_TRUE(sound_load_memory(SLOT, bytes.data(), bytes.size()));
    }
    // Returns left and right in turn: frame i is at 2 * i and 2 * i + 1. EXPECT is used because
    // ASSERT cannot leave a function that returns a value.
    std::vector<i16> pull(int frames) {
        std::vector<i16> out(static_cast<std::size_t>(frames) * 2);
        EXPECT_TRUE(headless_audio_pull(out.data(), frames));
        return out;
    }
};

std::vector<int> constant(int value, int count) {
    return std::vector<int>(static_cast<std::size_t>(count), value);
}

// Callers choose a count that holds whole cycles, such as 441 for 0.01 and 44100, so a loop joins
// without a jump.
std::vector<int> sine(double cyclesPerSample, int count, double amplitude) {
    std::vector<int> samples;
    for (int i = 0; i < count; ++i) {
        samples.push_back(static_cast<int>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * cyclesPerSample * i))));
    }
    return samples;
}

TEST_F(Mixer, VolumeAndPanScaleEachSide) {
    struct Case {
        int volume;
        int pan;
        int left;
        int right;
    };
    // Pan lowers the opposite side and leaves the near one alone. Volume 50 with pan -50 gives
    // 16000 * 0.5 = 8000 on the left and half of that, 4000, on the right.
    const Case cases[] = {{100, 0, 16000, 16000}, {50, 0, 8000, 8000},  {0, 0, 0, 0},
                          {100, -100, 16000, 0},  {100, 100, 0, 16000}, {100, 50, 8000, 16000},
                          {50, -50, 8000, 4000}};
    load(constant(16000, 4000));
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "volume " << c.volume << " pan " << c.pan);
        sound_volume(SLOT, c.volume);
        sound_pan(SLOT, c.pan);
        sound_play(SLOT, true);
        const std::vector<i16> out = pull(512);
        EXPECT_NEAR(out[100], c.left, 1);
        EXPECT_NEAR(out[101], c.right, 1);
    }
}

TEST_F(Mixer, AtTheSampleRateSamplesPassUnchanged) {
    const std::vector<int> samples = {0, 1000, -2000, 3000, 32767, -32768, 5, 7, 0, 0};
    load(samples);
    sound_play(SLOT, false);
    const std::vector<i16> out = pull(12);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[2 * i], samples[i]);
        EXPECT_EQ(out[2 * i + 1], samples[i]);
    }
}

// Counts the steps from negative to zero or above on the left channel, one per cycle. A wave that
// starts at zero has no step there, hence the tolerance of 1 in the caller.
int rising_zero_crossings(const std::vector<i16>& out) {
    int count = 0;
    for (std::size_t i = 2; i < out.size(); i += 2) {
        if (out[i - 2] < 0 && out[i] >= 0) {
            ++count;
        }
    }
    return count;
}

TEST_F(Mixer, DoublingTheFrequencyHalvesThePeriod) {
    // 441 Hz at 44100 Hz: a period of 100 frames.
    load(sine(0.01, 44100, 20000));
    sound_play(SLOT, true);
    const int normal = rising_zero_crossings(pull(44100));
    sound_frequency(SLOT, 88200);
    pull(512); // past the glide
    const int doubled = rising_zero_crossings(pull(44100));
    EXPECT_NEAR(normal, 441, 1);
    EXPECT_NEAR(doubled, 882, 1);
}

TEST_F(Mixer, PitchSweepHasNoDiscontinuity) {
    // An engine-like sweep: the frequency changes every game frame (735 output frames).
    load(sine(1000.0 / 22050.0, 22050, 20000), 22050);
    sound_frequency(SLOT, 10000);
    sound_play(SLOT, true);
    std::vector<i16> all;
    for (int frame = 0; frame < 240; ++frame) {
        // Rises to 120 at the middle and falls again, which takes the frequency from 10000 to
        // 35000 and back.
        const int rising = frame < 120 ? frame : 240 - frame;
        sound_frequency(SLOT, 10000 + rising * 25000 / 120);
        const std::vector<i16> block = pull(735);
        all.insert(all.end(), block.begin(), block.end());
    }
    // The steepest slope of a 20000 sine played up to 35000 Hz from 1000 Hz at 22050 Hz.
    const double highest = 1000.0 * 35000.0 / 22050.0;
    // A sine changes fastest at its zero crossing. Here the top is about 1587 Hz, which gives some
    // 4523 per frame, and 4975 with the ten percent margin; a click between blocks would exceed
    // it.
    const double bound = 1.1 * 20000 * 2 * std::numbers::pi * highest / 44100.0;
    int worst = 0;
    for (std::size_t i = 2; i < all.size(); i += 2) {
        worst = std::max(worst, std::abs(all[i] - all[i - 2]));
    }
    EXPECT_LT(worst, bound);
    EXPECT_GT(worst, bound / 4); // the sound did play
}

TEST_F(Mixer, VolumeChangesAreRampedNotStepped) {
    load(constant(16000, 44100));
    sound_play(SLOT, true);
    pull(512);
    sound_volume(SLOT, 0);
    const std::vector<i16> out = pull(512);
    int worst = 0;
    for (std::size_t i = 2; i < out.size(); i += 2) {
        worst = std::max(worst, std::abs(out[i] - out[i - 2]));
    }
    // Less than 160 per frame means the fall from 16000 takes over 100 frames; index 1000 is frame
    // 500, by which it must be finished.
    EXPECT_LT(worst, 16000 / 100);
    EXPECT_EQ(out[1000], 0);
}

TEST_F(Mixer, OneShotEndsAndLoopKeepsGoing) {
    load(constant(8000, 100));
    sound_play(SLOT, false);
    std::vector<i16> out = pull(200);
    EXPECT_EQ(out[2 * 50], 8000);
    EXPECT_EQ(out[2 * 150], 0);
    EXPECT_EQ(pull(10)[0], 0);

    sound_play(SLOT, true);
    out = pull(1000);
    // Frame 950 lies in the tenth pass through the 100 samples.
    EXPECT_EQ(out[2 * 950], 8000);
}

TEST_F(Mixer, StopFadesToSilenceAndPlayRestarts) {
    load(constant(8000, 44100));
    sound_play(SLOT, true);
    pull(100);
    sound_stop(SLOT);
    std::vector<i16> out = pull(512);
    // Index 2 is the second frame, so the fade begins at once; by frame 400 it has ended.
    EXPECT_LT(out[2], 8000);
    EXPECT_EQ(out[2 * 400], 0);
    EXPECT_EQ(pull(10)[0], 0);
    sound_play(SLOT, false);
    // A restart begins at full level on its first frame, with nothing left of the fade.
    EXPECT_EQ(pull(10)[0], 8000);
}

TEST_F(Mixer, SumsClipInsteadOfWrapping) {
    load(constant(30000, 1000));
    WavHeader h;
    h.rate = 44100;
    const std::vector<u8> second = make_wav(h, constant(30000, 1000));
    ASSERT_TRUE(sound_load_memory(SLOT + 1, second.data(), second.size()));
    sound_play(SLOT, false);
    sound_play(SLOT + 1, false);
    const std::vector<i16> out = pull(100);
    // The sum is 60000; cut to 16 bits without a limit it would wrap to -5536.
    EXPECT_EQ(out[20], 32767);
}

TEST_F(Mixer, FreedAndUnknownSlotsAreIgnored) {
    load(constant(8000, 1000));
    EXPECT_TRUE(sound_exists(SLOT));
    sound_play(SLOT, true);
    // Freed while it plays: the pull below must be silent although sound_stop was not called.
    sound_free(SLOT);
    EXPECT_FALSE(sound_exists(SLOT));
    sound_play(SLOT, true);
    sound_volume(-1, 50);
    sound_frequency(1234, 0);
    EXPECT_EQ(pull(10)[0], 0);
    EXPECT_FALSE(sound_load(SLOT, "missing.wav"));
}

TEST(SoundInit, WithoutADeviceEverythingIsANoOp) {
    headless_reset();
    // Must stand between the reset and sound_init, which asks for the device.
    headless_set_audio_available(false);
    EXPECT_FALSE(sound_init());
    EXPECT_FALSE(sound_available());
    const std::vector<u8> bytes = make_wav(WavHeader{}, constant(100, 100));
    EXPECT_FALSE(sound_load_memory(SLOT, bytes.data(), bytes.size()));
    EXPECT_FALSE(sound_exists(SLOT));
    sound_play(SLOT, true);
    sound_stop(SLOT);
    sound_free(SLOT);
    // Filled with ones so that the zero below proves the pull writes silence even when it reports
    // failure.
    i16 out[4] = {1, 1, 1, 1};
    EXPECT_FALSE(headless_audio_pull(out, 2));
    EXPECT_EQ(out[0], 0);
    sound_shutdown();
}

} // namespace
} // namespace brisko
