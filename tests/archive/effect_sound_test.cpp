/*
 * Tests the effect functions against the headless sound layer by reading back the state of its
 * slots. SetUp loads three sounds but registers two, which separates effects sent to the whole
 * registry from those sent to one id. The tests cover the kind filter, the values that are kept or
 * set, and the flag that switches the effect functions off. The sound layer must be started before
 * sounds are loaded.
 */
#include "archive/effect_sound.h"
#include "archive_fixture.h"

namespace brisko {
namespace {

using testing::wav_bytes;

// Sounds 3 and 4 are registered; 9 holds a sound the registry does not know.
class EffectSoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        system_state_reset();
        media_reset();
        systemState.soundAvailable = sound_init() ? 1 : 0;
        ASSERT_EQ(systemState.soundAvailable, 1);
        const std::vector<u8> wav = wav_bytes();
        for (const i16 id : {i16{3}, i16{4}, i16{9}}) {
            ASSERT_TRUE(sound_load_memory(id, wav.data(), wav.size()));
            // Pan and frequency get recognisable values, so a later check can tell a kept value
            // from one that was overwritten.
            sound_pan(id, 20);
            sound_frequency(id, 30000);
        }
        media_register("wav", 3);
        media_register("wav", 4);
    }
    void TearDown() override { sound_shutdown(); }

    // The expectation does not end the function, because a function that returns a value cannot
    // use the ASSERT form.
    static SoundSlotState slot(i16 id) {
        SoundSlotState s;
        EXPECT_TRUE(sound_slot_state(id, s));
        return s;
    }
};

TEST_F(EffectSoundTest, PlaysAndStopsOnlyWavSounds) {
    // Id 3 is a loaded sound, so it is the kind "gfx" that keeps it silent.
    effect_play("gfx", 3, EffectMode::Once);
    EXPECT_FALSE(slot(3).playing);
    effect_play("wav", 3, EffectMode::Once);
    effect_play("wav", 4, EffectMode::Looped);
    EXPECT_TRUE(slot(3).playing);
    EXPECT_FALSE(slot(3).looped);
    EXPECT_TRUE(slot(4).looped);
    effect_stop("bmp", 4);
    EXPECT_TRUE(slot(4).playing);
    effect_stop("wav", 4);
    EXPECT_FALSE(slot(4).playing);
    // Ids outside the registry are passed on as they are.
    effect_play("wav", 9, EffectMode::Once);
    EXPECT_TRUE(slot(9).playing);
    // No sound was loaded as 77; the call just has to return.
    effect_play("wav", 77, EffectMode::Once);
}

TEST_F(EffectSoundTest, SetsOnlyWhatIsNotKept) {
    // The expected states list volume, pan and frequency last, and the two flags before them are
    // not compared. The first case leaves sound 9 at volume 100, because EFFECT_ALL reaches
    // registered sounds only. 32770 is too large for a signed 16-bit number, so the second case
    // fails if the frequency is narrowed on its way. The "jpg" case passes real values, which
    // would show up if the kind were ignored.
    const struct {
        const char* name;
        const char* kind;
        i16 id;
        int volume, pan, frequency;
        SoundSlotState three, four, nine;
    } cases[] = {
        {"every registered sound",
         "wav",
         EFFECT_ALL,
         50,
         EFFECT_KEEP,
         EFFECT_KEEP,
         {false, false, 50, 20, 30000},
         {false, false, 50, 20, 30000},
         {false, false, 100, 20, 30000}},
        {"one sound, pan and frequency",
         "wav",
         4,
         EFFECT_KEEP,
         -100,
         32770,
         {false, false, 100, 20, 30000},
         {false, false, 100, -100, 32770},
         {false, false, 100, 20, 30000}},
        {"the frequency is kept to the sound layer's range",
         "wav",
         3,
         EFFECT_KEEP,
         EFFECT_KEEP,
         400000,
         {false, false, 100, 20, SOUND_MAX_FREQUENCY},
         {false, false, 100, 20, 30000},
         {false, false, 100, 20, 30000}},
        {"another kind",
         "jpg",
         EFFECT_ALL,
         0,
         0,
         11025,
         {false, false, 100, 20, 30000},
         {false, false, 100, 20, 30000},
         {false, false, 100, 20, 30000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A case leaves its changes in the slots, so each one starts by restoring 100, 20 and
        // 30000.
        for (const i16 id : {i16{3}, i16{4}, i16{9}}) {
            sound_volume(id, 100);
            sound_pan(id, 20);
            sound_frequency(id, 30000);
        }
        effect_set(c.kind, c.id, c.volume, c.pan, c.frequency);
        // Checks the sounds that were not addressed too, so a setting that spills over to another
        // id is noticed.
        for (const auto& [id, expected] :
             {std::pair{i16{3}, c.three}, std::pair{i16{4}, c.four}, std::pair{i16{9}, c.nine}}) {
            SCOPED_TRACE(id);
            const SoundSlotState s = slot(id);
            EXPECT_EQ(s.volume, expected.volume);
            EXPECT_EQ(s.pan, expected.pan);
            EXPECT_EQ(s.frequency, expected.frequency);
        }
    }
}

TEST_F(EffectSoundTest, NothingHappensWithoutTheSoundService) {
    // Clears just the flag; the sound layer keeps running, so the slots can still be read.
    systemState.soundAvailable = 0;
    effect_play("wav", 3, EffectMode::Looped);
    effect_set("wav", EFFECT_ALL, 0, -100, 11025);
    EXPECT_FALSE(slot(3).playing);
    EXPECT_EQ(slot(3).volume, 100);
    EXPECT_EQ(slot(4).pan, 20);
    // The loop has to be started with the flag on. With the flag off again, effect_stop must do
    // nothing, so the sound is still playing at the end.
    systemState.soundAvailable = 1;
    effect_play("wav", 3, EffectMode::Looped);
    systemState.soundAvailable = 0;
    effect_stop("wav", 3);
    EXPECT_TRUE(slot(3).playing);
}

} // namespace
} // namespace brisko
