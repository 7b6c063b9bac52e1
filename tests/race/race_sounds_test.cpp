/*
 * Checks the race's sound control by driving it through global state and reading the mixer slots
 * back. SetUp loads one small wav into the five race slots under ids 1 to 5. The tests then set
 * the car, race, helicopter or volume state, call one of the sound functions, and look at the
 * frequency, volume, pan or loop flag of the slots through slot(). Since the settings and the race
 * state are shared globals, the reset at the start of SetUp has to come before anything is filled
 * in.
 */
#include "archive/archive_fixture.h"
#include "archive/media.h"
#include "common/reset_all.h"
#include "content/race_assets.h"
#include "content/track_data.h"
#include "race/race_sounds.h"
#include "state/race_state.h"
#include "state/settings.h"

namespace brisko {
namespace {

// The race's sound slots hold a short sound each, all registered.
class RaceSoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        reset_all();
        race_sounds_reset();
        systemState.soundAvailable = sound_init() ? 1 : 0;
        ASSERT_EQ(systemState.soundAvailable, 1);
        const std::vector<u8> wav = testing::wav_bytes();
        i16 id = 1;
        for (i16* slot :
             {&raceAssets.engineSoundA, &raceAssets.engineSoundB, &raceAssets.crashSound,
              &raceAssets.wheelSpinSound, &raceAssets.helicopterSound}) {
            *slot = id++;
            ASSERT_TRUE(sound_load_memory(*slot, wav.data(), wav.size()));
            media_register("wav", *slot);
        }
        settings.soundVolume = 75;
    }
    void TearDown() override { sound_shutdown(); }

    // EXPECT rather than ASSERT, because a gtest ASSERT cannot be used in a function that returns
    // a value. On failure the test goes on with whatever the state holds.
    static SoundSlotState slot(i16 id) {
        SoundSlotState s;
        EXPECT_TRUE(sound_slot_state(id, s));
        return s;
    }
};

// The expected values fit 10000 + 2.5 * rpm with the fraction dropped: 3001 gives 17502.5 and so
// 17502. At the ends the result is held at the sound limits, as for -3960.5, where the formula
// gives 98.75.
TEST_F(RaceSoundsTest, EngineFrequencyFollowsTheRevsWithinTheSoundRange) {
    const struct {
        f32 rpm;
        i32 hertz;
    } cases[] = {
        {0.0f, 10000},
        {3001.0f, 17502},
        {1000.3f, 12500},
        {9107.0f, 32767},
        {9108.0f, 32770},
        {12000.0f, 40000}, // past the 16-bit range
        {76000.0f, 200000},
        {1e9f, SOUND_MAX_FREQUENCY},
        {-3960.5f, SOUND_MIN_FREQUENCY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rpm);
        EXPECT_EQ(engine_frequency(c.rpm), c.hertz);
    }
    // The update must pass the computed value on to the engine slot alone: 10000 + 2.5 * 9500 =
    // 33750, while the crash slot keeps its own rate.
    carState.rpm = 9500.0f;
    engine_sound_update();
    EXPECT_EQ(raceSoundState.engineFrequency, 33750);
    EXPECT_EQ(slot(raceAssets.engineSoundA).frequency, 33750);
    EXPECT_NE(slot(raceAssets.crashSound).frequency, 33750);
}

TEST_F(RaceSoundsTest, CrashPlaysOnceAtTheSoundVolumeTowardsTheCorner) {
    for (const int pan : {100, -100}) {
        SCOPED_TRACE(pan);
        // Silenced first, so the 75 read below can only have been set by crash_sound_play.
        sound_volume(raceAssets.crashSound, 0);
        crash_sound_play(pan);
        const SoundSlotState s = slot(raceAssets.crashSound);
        EXPECT_TRUE(s.playing);
        EXPECT_FALSE(s.looped);
        EXPECT_EQ(s.volume, 75);
        EXPECT_EQ(s.pan, pan);
    }
}

TEST_F(RaceSoundsTest, StartMuteAndUnmute) {
    raceState.hasHelicopter = 1;
    race_sounds_start();
    for (const i16 id : mediaLists.sounds) {
        EXPECT_EQ(slot(id).volume, 75);
    }
    EXPECT_TRUE(slot(raceAssets.engineSoundA).looped);
    EXPECT_TRUE(slot(raceAssets.helicopterSound).playing);
    EXPECT_FALSE(slot(raceAssets.crashSound).playing);

    race_sounds_mute(1);
    for (const i16 id : mediaLists.sounds) {
        EXPECT_EQ(slot(id).volume, 0);
    }
    // The loops go on silently.
    EXPECT_TRUE(slot(raceAssets.engineSoundA).playing);
    // Another non-zero value keeps the sounds muted; it does not toggle them back.
    race_sounds_mute(2);
    EXPECT_EQ(slot(raceAssets.engineSoundA).volume, 0);
    // Changed while muted, so unmuting must take the present setting of 40 and not the 75 that was
    // in force before.
    settings.soundVolume = 40;
    race_sounds_mute(0);
    for (const i16 id : mediaLists.sounds) {
        EXPECT_EQ(slot(id).volume, 40);
    }

    wheel_spin_sound(true);
    EXPECT_TRUE(slot(raceAssets.wheelSpinSound).looped);
    wheel_spin_sound(false);
    EXPECT_FALSE(slot(raceAssets.wheelSpinSound).playing);
}

TEST_F(RaceSoundsTest, WithoutHelicopterItsLoopStaysOff) {
    race_sounds_start();
    EXPECT_FALSE(slot(raceAssets.helicopterSound).playing);
}

// With objectDistance 500 the cases fit soundVolume * (600 - distance) / 500. At 250 that is 52.5,
// read back as 53; at 100 it is exactly 75 and at 600 it is 0. At distance 0 it would be 90, above
// the sound volume, and then the slot is left as it was.
TEST_F(RaceSoundsTest, HelicopterVolumeFallsWithDistance) {
    trackVertices.assign(3, TrackVertex{});
    // An index into trackVertices, which is why three vertices are made above.
    helicopterState.anchor = 2;
    trackVertices[2].x = 100.0f;
    trackVertices[2].y = -40.0f;
    raceState.objectDistance = 500.0f;
    const struct {
        const char* name;
        int soundVolume;
        f32 distance; // along x from the helicopter
        u8 paused;
        int before; // the volume the sound had
        int volume; // what it has afterwards
    } cases[] = {
        {"250 units away", 75, 250.0f, 0, 99, 53},
        {"600 units away", 75, 600.0f, 0, 99, 0},
        {"far beyond", 75, 5000.0f, 0, 99, 0},
        {"sound volume 0", 0, 10.0f, 0, 99, 0},
        {"paused", 75, 10.0f, 1, 99, 0},
        {"just at the sound volume", 75, 100.0f, 0, 99, 75},
        {"right under it the last volume stays", 75, 0.0f, 0, 61, 61},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        settings.soundVolume = static_cast<i16>(c.soundVolume);
        raceState.paused = c.paused;
        carState.x = 100.0f - c.distance;
        carState.y = -40.0f;
        // A starting volume of 99 or 61 differs from what the formula gives, so a case shows
        // whether the update wrote the slot or left it alone.
        sound_volume(raceAssets.helicopterSound, c.before);
        helicopter_sound_update();
        EXPECT_FLOAT_EQ(helicopterState.distance, c.distance);
        EXPECT_EQ(slot(raceAssets.helicopterSound).volume, c.volume);
    }
    // Height does not count; the distance is taken over the ground in both directions.
    trackVertices[2].z = 300.0f;
    // 30 along x and 40 along y give 50; counting the height of 300 would give about 304.
    carState.x = 70.0f;
    carState.y = 0.0f;
    helicopter_sound_update();
    EXPECT_FLOAT_EQ(helicopterState.distance, 50.0f);
}

} // namespace
} // namespace brisko
