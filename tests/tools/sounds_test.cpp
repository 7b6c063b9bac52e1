// The sound effects as the game reads them: 16-bit mono PCM that its WAVE parser accepts, loops
// that join without a step, no clicks, and engines whose firing rate suits the race's pitching.

#include "contentc/audio/sounds.h"
#include "platform/bytes.h"
#include "platform/wav.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace brisko::tools {
namespace {

struct SoundCase {
    const char* member;
    bool loop;
    f64 minSeconds;
    f64 maxSeconds;
};

const SoundCase SOUNDS[] = {
    {"menu_ok_2b.wav", false, 0.1, 0.6},     {"menu_error_2b.wav", false, 0.1, 0.6},
    {"menu_soundtest.wav", false, 0.4, 2.0}, {"crash.wav", false, 0.4, 2.0},
    {"autox_1_plus5db.wav", true, 0.3, 3.0}, {"engine_dg-1.wav", true, 0.3, 3.0},
    {"wheel_spin2.wav", true, 0.3, 3.0},     {"heli_002.wav", true, 0.5, 4.0},
};

class SoundsBuild : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        for (auto& [name, bytes] : sounds_build()) {
            members_[name] = bytes;
        }
    }
    // The samples scaled to -1..1, through the game's own parser.
    static std::vector<f64> samples(const char* member) {
        WavSound sound;
        const std::vector<u8>& bytes = members_.at(member);
        EXPECT_TRUE(wav_parse(bytes.data(), bytes.size(), sound));
        return {sound.samples.begin(), sound.samples.end()};
    }
    static f64 mean_step(const std::vector<f64>& s) {
        f64 sum = 0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            sum += std::fabs(s[i] - s[i - 1]);
        }
        return sum / static_cast<f64>(s.size() - 1);
    }
    static std::map<std::string, std::vector<u8>> members_;
};

std::map<std::string, std::vector<u8>> SoundsBuild::members_;

TEST_F(SoundsBuild, MakesEveryMemberAs16BitMonoPcm) {
    EXPECT_EQ(members_.size(), std::size(SOUNDS));
    for (const SoundCase& c : SOUNDS) {
        SCOPED_TRACE(c.member);
        ASSERT_EQ(members_.count(c.member), 1u);
        const std::vector<u8>& b = members_.at(c.member);
        ASSERT_GE(b.size(), 44u);
        EXPECT_EQ(get_u16(&b[20]), 1u);  // PCM
        EXPECT_EQ(get_u16(&b[34]), 16u); // bits
        WavSound sound;
        ASSERT_TRUE(wav_parse(b.data(), b.size(), sound));
        EXPECT_EQ(sound.channels, 1);
        EXPECT_EQ(static_cast<u32>(sound.sampleRate), get_u32(&b[24]));
        EXPECT_EQ(get_u32(&b[40]), b.size() - 44);
        const f64 seconds = static_cast<f64>(sound.frames()) / sound.sampleRate;
        EXPECT_GE(seconds, c.minSeconds);
        EXPECT_LE(seconds, c.maxSeconds);
    }
}

TEST_F(SoundsBuild, LevelsLeaveHeadroomWithoutOffset) {
    for (const SoundCase& c : SOUNDS) {
        SCOPED_TRACE(c.member);
        const std::vector<f64> s = samples(c.member);
        f64 peak = 0;
        f64 sum = 0;
        for (const f64 v : s) {
            peak = std::max(peak, std::fabs(v));
            sum += v;
        }
        EXPECT_GE(peak, 0.4);
        EXPECT_LE(peak, 0.9);
        EXPECT_LT(std::fabs(sum / static_cast<f64>(s.size())), 0.003);
    }
}

f64 decibels(f64 rms) {
    return 20.0 * std::log10(rms);
}

f64 rms_of(const std::vector<f64>& s, std::size_t from, std::size_t count) {
    f64 sum = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        sum += s[i] * s[i];
    }
    return std::sqrt(sum / static_cast<f64>(count));
}

// The menu's confirm, refuse and volume-test sounds are equally loud: in their loudest tenth
// of a second, and (for the two short ones) over the whole sound.
TEST_F(SoundsBuild, MenuSoundsAreEquallyLoud) {
    const char* const menu[] = {"menu_ok_2b.wav", "menu_error_2b.wav", "menu_soundtest.wav"};
    f64 loudest[3] = {};
    f64 whole[3] = {};
    for (int k = 0; k < 3; ++k) {
        const std::vector<f64> s = samples(menu[k]);
        const auto window = static_cast<std::size_t>(SOUND_RATE / 10);
        ASSERT_GT(s.size(), window);
        f64 best = 0;
        for (std::size_t at = 0; at + window <= s.size(); at += 110) {
            best = std::max(best, rms_of(s, at, window));
        }
        loudest[k] = decibels(best);
        whole[k] = decibels(rms_of(s, 0, s.size()));
    }
    for (int k = 1; k < 3; ++k) {
        EXPECT_NEAR(loudest[k], loudest[0], 1.5) << menu[k];
    }
    EXPECT_NEAR(whole[1], whole[0], 1.5);
}

// A click is a jump far beyond the sound's usual movement, or a one-shot that starts or stops
// away from silence.
TEST_F(SoundsBuild, HasNoClicks) {
    for (const SoundCase& c : SOUNDS) {
        SCOPED_TRACE(c.member);
        const std::vector<f64> s = samples(c.member);
        f64 largest = 0;
        for (std::size_t i = 1; i < s.size(); ++i) {
            largest = std::max(largest, std::fabs(s[i] - s[i - 1]));
        }
        EXPECT_LT(largest, 0.5);
        EXPECT_LT(largest, 25.0 * mean_step(s));
        if (!c.loop) {
            EXPECT_LT(std::fabs(s.front()), 0.01);
            EXPECT_LT(std::fabs(s.back()), 0.01);
        }
    }
}

// Played round, the step from the last sample to the first and the change of slope there look
// like any other place in the sound.
TEST_F(SoundsBuild, LoopsJoinWithoutAStep) {
    for (const SoundCase& c : SOUNDS) {
        if (!c.loop) {
            continue;
        }
        SCOPED_TRACE(c.member);
        const std::vector<f64> s = samples(c.member);
        const std::size_t n = s.size();
        const f64 step = mean_step(s);
        f64 bend = 0;
        for (std::size_t i = 2; i < n; ++i) {
            bend += std::fabs(s[i] - 2 * s[i - 1] + s[i - 2]);
        }
        bend /= static_cast<f64>(n - 2);
        EXPECT_LE(std::fabs(s[0] - s[n - 1]), 1.5 * step);
        EXPECT_LE(std::fabs((s[1] - s[0]) - (s[n - 1] - s[n - 2])), 3.0 * bend);
        EXPECT_LE(std::fabs(s[0]), 2.0 * step); // starts at a zero crossing
    }
}

// The lag of the strongest repetition within `maxLag` samples; the first lag that comes close
// to the best, so a burble repeating every few firings still reports a single firing.
int firing_period(const std::vector<f64>& s, int minLag, int maxLag) {
    const std::size_t n = s.size();
    std::vector<f64> score(static_cast<std::size_t>(maxLag + 1), 0.0);
    f64 best = 0;
    for (int lag = minLag; lag <= maxLag; ++lag) {
        f64 sum = 0;
        for (std::size_t i = 0; i < n; ++i) {
            sum += s[i] * s[(i + static_cast<std::size_t>(lag)) % n];
        }
        score[static_cast<std::size_t>(lag)] = sum;
        best = std::max(best, sum);
    }
    for (int lag = minLag + 1; lag < maxLag; ++lag) {
        const f64 v = score[static_cast<std::size_t>(lag)];
        if (v >= 0.8 * best && v >= score[static_cast<std::size_t>(lag - 1)] &&
            v >= score[static_cast<std::size_t>(lag + 1)]) {
            return lag;
        }
    }
    return maxLag;
}

// The race plays an engine at 10000 Hz at idle and up to about 35000 Hz at the red line: the
// firing rate must be an idle's at the one end and a revving engine's at the other.
TEST_F(SoundsBuild, EnginesFireAtIdleRateWhenPlayedAt10000Hz) {
    const std::pair<const char*, int> engines[] = {{"autox_1_plus5db.wav", ENGINE_AUTOX_PERIOD},
                                                   {"engine_dg-1.wav", ENGINE_DG1_PERIOD}};
    for (const auto& [member, designed] : engines) {
        SCOPED_TRACE(member);
        const std::vector<f64> s = samples(member);
        const int period = firing_period(s, 60, 1000);
        EXPECT_NEAR(period, designed, 2);
        const f64 idle = 10000.0 / period;
        EXPECT_GE(idle, 30.0);
        EXPECT_LE(idle, 80.0);
        EXPECT_LE(35000.0 / period, 250.0);
        // Whole firings in the loop, so the pitch does not stumble at the wrap.
        EXPECT_EQ(s.size() % static_cast<std::size_t>(designed), 0u);
    }
}

TEST(SoundsBuildTwice, GivesIdenticalBytes) {
    EXPECT_EQ(sounds_build(), sounds_build());
}

} // namespace
} // namespace brisko::tools
