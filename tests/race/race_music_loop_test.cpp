// The race's music in the race loop: silent before the start, a song of the race playlist
// with its caption once the race runs, held while paused, and F5 ending the song.
#include "music/player.h"
#include "music/playlist.h"
#include "music/race_music.h"
#include "platform/music_library.h"
#include "race/race_data_fixture.h"
#include "support/music_files.h"

namespace brisko {
namespace {

constexpr int KEY_P = 0x19;

class RaceMusic : public testing::RaceDataTest {
protected:
    void SetUp() override {
        RaceDataTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        systemState.soundAvailable = sound_init() ? 1 : 0;
        ASSERT_TRUE(music_start());
        playlist_add(TITLE_TUNE, TITLE_TUNE_CAPTION, 1, 0);
        for (const char* name : {"one.wav", "two.wav"}) {
            const std::string path = (dir_ / name).string();
            ASSERT_TRUE(test::write_bytes(path, test::wav_tone(330.0, 20.0, 22050)));
            playlist_add(path, "", 0, 1);
        }
        playlist_sort();
    }
    void TearDown() override {
        music_close();
        sound_shutdown();
        RaceDataTest::TearDown();
    }
};

TEST_F(RaceMusic, PlaysOnceTheRaceRunsShowsItsCaptionAndF5EndsTheSong) {
    load(0, 0);
    EXPECT_EQ(racePlaylist, (std::vector<i16>{1, 2})); // the active songs only
    frames(60);
    EXPECT_NE(musicState.playState, 1); // nothing before the start
    EXPECT_TRUE(race_music_caption().empty());

    start_race();
    frames(1);
    ASSERT_EQ(musicState.playState, 1);
    const int playing = musicState.playing_song;
    EXPECT_TRUE(playing == 1 || playing == 2);
    frames(10);
    EXPECT_EQ(musicState.nowPlayingTimer, 10);
    EXPECT_EQ(race_music_caption(),
              "Now playing: \r" + playlist[static_cast<std::size_t>(playing)].title);

    // Paused, the caption's clock holds.
    ASSERT_TRUE(run_until([] { return systemState.fadeIn == 0; }));
    tap(KEY_P);
    ASSERT_EQ(raceState.paused, 1);
    const i16 timer = musicState.nowPlayingTimer;
    frames(30);
    EXPECT_EQ(musicState.nowPlayingTimer, timer);
    tap(KEY_P);
    ASSERT_EQ(raceState.paused, 0);

    // F5 releases the song; the next frame starts one of the race playlist afresh.
    const MusicSong before = musicState.handle;
    key(KEY_F5, true);
    frames(1);
    key(KEY_F5, false);
    race_frame(options_); // F5 acts at the input step, after this frame's music step
    EXPECT_EQ(musicState.playState, 0);
    EXPECT_EQ(musicState.handle, MUSIC_NONE);
    race_frame(options_);
    EXPECT_EQ(musicState.playState, 1);
    EXPECT_NE(musicState.handle, before);
    EXPECT_NE(musicState.handle, MUSIC_NONE);
    EXPECT_LE(musicState.nowPlayingTimer, 1);
}

} // namespace
} // namespace brisko
