// Music in a race: the race playlist, the conditions of the race frame, random songs, the
// now-playing caption and its timer, and F5.

#include "music/player.h"
#include "music/playlist.h"
#include "music/race_music.h"
#include "music_fixture.h"
#include "platform/headless/headless.h"
#include "state/settings.h"
#include "support/music_files.h"

#include <gtest/gtest.h>

namespace brisko {
namespace {

// Runs the music on the headless audio device with a title tune at index 0 and three songs behind
// it. Song 2 is inactive, so a race may choose only 1 and 3. The fixed seed makes the random
// choice repeatable.
class RaceMusicTest : public test::MusicFixture {
protected:
    void SetUp() override {
        MusicFixture::SetUp();
        ASSERT_TRUE(sound_init());
        ASSERT_TRUE(music_start());
        music_random_seed(3);
        playlist_add(TITLE_TUNE, TITLE_TUNE_CAPTION, 1, 0);
        playlist_add(write("a.mod", test::mod_file(32)), "", 0, 1);
        playlist_add(write("b.xm", test::xm_file(32)), "", 0, 0);
        playlist_add(write("c.it", test::it_file(32)), "", 0, 1);
        settings.musicVolume = 80;
    }
    // Closes in the reverse order of SetUp: the music goes before the sound it was started on.
    void TearDown() override {
        music_close();
        sound_shutdown();
        MusicFixture::TearDown();
    }
    // One game frame at 60 Hz: first the race logic, then the audio device taking its sixtieth of
    // a second. The buffer holds two values per audio frame, left and right.
    void frame(bool preRace = false, bool paused = false) {
        race_music_frame(preRace, paused);
        std::vector<i16> buffer(2 * MUSIC_RATE / 60);
        headless_audio_pull(buffer.data(), MUSIC_RATE / 60);
    }
};

TEST_F(RaceMusicTest, ResetTakesTheActiveSongsAndReleasesTheMenuMusic) {
    // Song 2 plays as the menu music, so there is a handle for the reset to release. The race
    // playlist then holds indexes into the playlist, not copies of the songs.
    music_play(2);
    race_music_reset();
    EXPECT_EQ(racePlaylist, (std::vector<i16>{1, 3}));
    EXPECT_EQ(musicState.handle, MUSIC_NONE);
    EXPECT_EQ(musicState.nowPlayingTimer, -1);
    EXPECT_EQ(race_music_caption(), "");
}

TEST_F(RaceMusicTest, PlaysOnlyWhenTheRaceRunsWithVolume) {
    race_music_reset();
    // Three frames that must not start a song, each for one reason: before the race, paused,
    // volume 0.
    frame(true, false);
    frame(false, true);
    settings.musicVolume = 0;
    frame();
    EXPECT_NE(musicState.playState, 1);
    settings.musicVolume = 80;
    frame();
    ASSERT_EQ(musicState.playState, 1);
    EXPECT_TRUE(musicState.playing_song == 1 || musicState.playing_song == 3);
}

TEST_F(RaceMusicTest, CaptionShowsForSixHundredAndOneFramesAndGrows) {
    // Keeps the title tune alone, which makes the long song the only one the race can choose. Its
    // 12 seconds are 720 frames, more than the 601 of the caption.
    playlist.resize(1);
    const std::string longSong = path("long.wav"); // outlasts the caption
    ASSERT_TRUE(test::write_stream_tone(longSong, test::StreamFormat::Wav, 440, 12.0, 22050, 1));
    playlist_add(longSong, "", 0, 1);
    race_music_reset();
    frame();
    const std::string title = playlist[static_cast<std::size_t>(musicState.playing_song)].title;
    EXPECT_EQ(race_music_caption(), "Now playing: \r" + title);
    EXPECT_EQ(race_music_caption_scale(), 0.0f);
    // The frame above already shows the caption and counts as one, so 600 more must follow before
    // the timer returns to -1. The limit of 700 ends the loop if it never does.
    int shown = 1;
    for (int f = 0; f < 700 && musicState.nowPlayingTimer != -1; ++f) {
        if (musicState.nowPlayingTimer == 20) {
            EXPECT_FLOAT_EQ(race_music_caption_scale(), 0.5f);
        }
        frame();
        shown += musicState.nowPlayingTimer != -1 ? 1 : 0;
    }
    EXPECT_EQ(shown, 601);
    EXPECT_EQ(race_music_caption(), "");
}

TEST_F(RaceMusicTest, F5EndsTheSongAndTheNextFrameStartsAnother) {
    race_music_reset();
    frame();
    ASSERT_EQ(musicState.playState, 1);
    // Stands for the key: the handle is gone at once, and the next race frame finds nothing
    // playing and starts a song with the caption timer back at 0.
    music_stop(true);
    EXPECT_EQ(musicState.handle, MUSIC_NONE);
    frame();
    EXPECT_EQ(musicState.playState, 1);
    EXPECT_NE(musicState.handle, MUSIC_NONE);
    EXPECT_EQ(musicState.nowPlayingTimer, 0);
}

TEST_F(RaceMusicTest, AnEndedSongIsFollowedByAnotherRaceSong) {
    playlist.resize(1);
    playlist_add(write("short1.mod", test::mod_file(2)), "", 0, 1);
    playlist_add(write("short2.mod", test::mod_file(2)), "", 0, 1);
    race_music_reset();
    frame();
    const MusicSong first = musicState.handle;
    // Runs the short song past its end and through the guard frames. A changed handle proves a new
    // start whichever index was drawn, and the small framesPlaying shows that it happened within
    // the last few frames.
    for (int f = 0; f < MUSIC_GUARD_FRAMES + 3; ++f) {
        frame();
    }
    EXPECT_EQ(musicState.playState, 1);
    EXPECT_NE(musicState.handle, first);
    EXPECT_LE(musicState.framesPlaying, 3);
}

} // namespace
} // namespace brisko
