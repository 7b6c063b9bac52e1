// The player over the real music library, frame by frame: every frame runs the menu's
// update and then pulls one frame's worth of audio (735 frames at 44100 Hz) from the
// headless device.

#include "music/player.h"
#include "music/playlist.h"
#include "music_fixture.h"
#include "platform/headless/headless.h"
#include "platform/music_library.h"
#include "state/settings.h"
#include "support/music_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace brisko {
namespace {

// The division leaves no remainder, so 60 frames pull exactly one second of audio.
constexpr int FRAME_AUDIO = MUSIC_RATE / 60;

// Starts sound before music and closes them in the reverse order, while the song files still
// exist. Tests move time forward only through frame(), so results do not depend on the machine's
// speed.
class PlayerTest : public test::MusicFixture {
protected:
    void SetUp() override {
        MusicFixture::SetUp();
        // A fatal failure in SetUp keeps the test body from running without a player.
        ASSERT_TRUE(sound_init());
        ASSERT_TRUE(music_start());
        // A fixed seed makes the shuffle draws the same on every run.
        music_random_seed(7);
        // The title tune's playlist entry is a bare name, so its file goes to Data/music below the
        // base path; the other songs are listed with their full path.
        write("Data/music/" + std::string(TITLE_TUNE), test::s3m_file(16));
        playlist_add(TITLE_TUNE, TITLE_TUNE_CAPTION, 1, 0);
        settings.musicVolume = 100;
    }
    void TearDown() override {
        music_close();
        sound_shutdown();
        MusicFixture::TearDown();
    }

    // Adds a short module (0.6 s, well inside the guard frames) at the end of the list.
    void add_module(const std::string& name, u8 active, int rows = 4) {
        playlist_add(write(name, test::mod_file(rows)), "", 0, active);
    }
    // ASSERT needs a function that returns void. On failure it leaves only this helper, before the
    // song is added, and the test goes on.
    void add_tone(const std::string& name, f64 seconds, u8 active) {
        const std::string full = path(name);
        ASSERT_TRUE(test::write_stream_tone(full, test::StreamFormat::Wav, 440, seconds, 44100, 2));
        playlist_add(full, "", 0, active);
    }

    // One menu frame; the RMS of the audio it played.
    f64 frame(bool onPlayerScreen = true) {
        music_update(onPlayerScreen);
        // Two channels, interleaved: 1470 samples for 735 audio frames.
        std::vector<i16> buffer(2 * FRAME_AUDIO);
        headless_audio_pull(buffer.data(), FRAME_AUDIO);
        f64 sum = 0;
        for (i16 s : buffer) {
            sum += static_cast<f64>(s) * s;
        }
        // Scaled so that full level is 1.0: a sine at half scale gives 0.5 / sqrt(2), about 0.35,
        // and silence 0.
        return std::sqrt(sum / static_cast<f64>(buffer.size())) / 32768.0;
    }
};

// What followed the song that was started: another position, a restart, or the end.
struct Followed {
    // Nothing is the default and means that the frame limit ran out before anything changed.
    enum Kind { Other, Restart, Stopped, Nothing } kind = Nothing;
    int position = -1;
    int frames = 0;
};

class PlayerRules : public PlayerTest {
public:
    // Plays the song at start and runs frames until the player does something else, at most limit
    // of them. The frames in the result count from the start, so callers can check when the
    // decision fell.
    Followed follow(int start, int limit = 400) {
        music_play(start);
        int previousFrames = 0;
        for (int f = 1; f <= limit; ++f) {
            frame();
            if (musicState.playState == -1) {
                return {Followed::Stopped, -1, f};
            }
            // Tested before the counter, because a different song begins counting anew as well and
            // would otherwise pass for a restart.
            if (musicState.playing_song != start) {
                return {Followed::Other, musicState.playing_song, f};
            }
            // A restart keeps the same position, so only the frame counter falling back gives it
            // away.
            if (musicState.framesPlaying < previousFrames) {
                return {Followed::Restart, start, f};
            }
            previousFrames = musicState.framesPlaying;
        }
        return {};
    }
};

TEST_F(PlayerRules, EachRepeatModeChoosesWhatFollows) {
    struct Case {
        const char* name;
        RepeatMode mode;
        std::vector<u8> active; // of positions 1, 2, 3
        int start;
        Followed::Kind kind;
        std::set<int> positions; // allowed next positions for Other
    };
    // The position started need not be active. In the case with {0, 0, 1} and start 1, the only
    // active song is at 3, yet the song already loaded starts again. When the mode is All, 3 is
    // followed by 1 and not by the title tune at 0.
    const Case cases[] = {
        {"off ends", RepeatMode::Off, {1, 1, 1}, 1, Followed::Stopped, {}},
        {"single restarts", RepeatMode::Single, {1, 0, 1}, 2, Followed::Restart, {}},
        {"all takes the next active", RepeatMode::All, {1, 0, 1}, 1, Followed::Other, {3}},
        {"all wraps past the title tune", RepeatMode::All, {1, 1, 1}, 3, Followed::Other, {1}},
        {"all with one active restarts the loaded song",
         RepeatMode::All,
         {0, 0, 1},
         1,
         Followed::Restart,
         {}},
        {"all without actives ends", RepeatMode::All, {0, 0, 0}, 2, Followed::Stopped, {}},
        {"shuffle of two takes the other", RepeatMode::Shuffle, {1, 0, 1}, 3, Followed::Other, {1}},
        {"shuffle with one active restarts",
         RepeatMode::Shuffle,
         {0, 1, 0},
         1,
         Followed::Restart,
         {}},
        {"shuffle without actives ends", RepeatMode::Shuffle, {0, 0, 0}, 1, Followed::Stopped, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves only the title tune, so that the three modules get positions 1 to 3 in every
        // case.
        playlist.resize(1);
        add_module("one.mod", c.active[0]);
        add_module("two.mod", c.active[1]);
        add_module("three.mod", c.active[2]);
        settings.repeatMode = static_cast<u8>(c.mode);
        const Followed followed = follow(c.start);
        EXPECT_EQ(followed.kind, c.kind);
        if (c.kind == Followed::Other) {
            EXPECT_EQ(c.positions.count(followed.position), 1u) << followed.position;
        }
        // Never judged before the guard frames, whatever the song's length.
        EXPECT_GE(followed.frames, MUSIC_GUARD_FRAMES);
        // The decision must fall within two frames after the guard time, which also shows that
        // follow did not run into its limit.
        EXPECT_LE(followed.frames, MUSIC_GUARD_FRAMES + 2);
        // Releases the song, so that the next case starts without one loaded.
        music_stop(true);
    }
}

TEST_F(PlayerRules, ShuffleDrawsOnlyActiveSongsAndStopsDrawingInTime) {
    // Three active songs among thousands that are not: the bounded draws take the next
    // active song in order when they find none.
    for (int i = 0; i < 3000; ++i) {
        // No file stands behind these paths; they only fill positions. With 3 active songs among
        // 3004 entries, a single draw over the whole list would hit one about once in a thousand
        // tries.
        playlist_add("/nowhere/inactive" + std::to_string(i) + ".mod", "", 0, 0);
    }
    add_module("a.mod", 1);
    add_module("b.mod", 1);
    add_module("c.mod", 1);
    settings.repeatMode = static_cast<u8>(RepeatMode::Shuffle);
    // Title tune at 0 and fillers at 1 to 3000 put a.mod at 3001, which is 3004 - 3.
    const int first = static_cast<int>(playlist.size()) - 3;
    std::set<int> seen;
    for (int seed = 1; seed <= 4; ++seed) {
        music_random_seed(static_cast<u32>(seed));
        const Followed followed = follow(first + 1);
        ASSERT_NE(followed.kind, Followed::Nothing);
        // A restart means the song at first + 1 was chosen again. If playback had ended instead,
        // the position would be -1 and fail the next check.
        const int next = followed.kind == Followed::Restart ? first + 1 : followed.position;
        EXPECT_GE(next, first);
        EXPECT_EQ(playlist[static_cast<std::size_t>(next)].active, 1);
        seen.insert(next);
    }
}

TEST_F(PlayerRules, ASongThatCannotLoadEndsAfterTheGuardFrames) {
    add_module("one.mod", 1);
    add_module("gone.mod", 1);
    add_module("three.mod", 1);
    // The entry stays in the playlist while its file is gone, so loading fails only when the song
    // is played.
    std::filesystem::remove(path("gone.mod"));
    settings.repeatMode = static_cast<u8>(RepeatMode::All);
    // The failed song counts as playing until the guard time is over; only then does the player
    // move on to 3, instead of stopping or skipping at once.
    const Followed followed = follow(2);
    EXPECT_EQ(followed.kind, Followed::Other);
    EXPECT_EQ(followed.position, 3);
    EXPECT_LE(followed.frames, MUSIC_GUARD_FRAMES + 2);
}

TEST_F(PlayerTest, NextSongFollowsWithoutASilentFrame) {
    add_tone("first.wav", 2.5, 1);
    add_tone("second.wav", 2.5, 1);
    settings.repeatMode = static_cast<u8>(RepeatMode::All);
    music_play(1);
    int changedAt = -1;
    // 200 frames reach well past the seam at 150, so the level check covers the end of one tone,
    // the change and the start of the next.
    for (int f = 1; f <= 200; ++f) {
        const f64 level = frame();
        SCOPED_TRACE(f);
        EXPECT_GT(level, 0.2); // the tones are at half scale
        if (changedAt < 0 && musicState.playing_song == 2) {
            changedAt = f;
        }
    }
    // 2.5 s is 150 frames: the update after the seam takes the song over.
    EXPECT_GE(changedAt, 150);
    EXPECT_LE(changedAt, 152);
    // The counter starts at 0 in the frame of the change: if that was frame 151, it stands at 49
    // after frame 200.
    EXPECT_EQ(musicState.framesPlaying, 200 - changedAt);
}

TEST_F(PlayerTest, TitleTunePlaysOutsideThePlayerScreensOnly) {
    add_module("one.mod", 1);
    // On the player screen nothing starts by itself, even with an active song in the list.
    frame(true);
    EXPECT_EQ(musicState.playState, -1);
    EXPECT_EQ(musicState.handle, MUSIC_NONE);
    frame(false);
    EXPECT_EQ(musicState.playState, 1);
    // The title tune sits at position 0, but as menu music it does not count as a playlist song,
    // so the position stays -1 and no elapsed time is shown.
    EXPECT_EQ(musicState.playing_song, -1);
    EXPECT_EQ(musicState.songPath, TITLE_TUNE);
    EXPECT_GT(frame(false), 0.01);
    EXPECT_EQ(music_elapsed_text(), "-- : --");
}

TEST_F(PlayerTest, EnteringTheMenusReleasesAPausedRaceSong) {
    // 32 rows last about 4.8 s, so the song cannot end by itself during the test.
    add_module("one.mod", 1, 32);
    music_play(1);
    frame();
    music_pause(true);
    EXPECT_LT(frame(), 1e-4);
    // Kept because entering the menus replaces the handle in musicState, and the old song has to
    // be asked for afterwards.
    const MusicSong raceSong = musicState.handle;
    music_enter_menus();
    EXPECT_FALSE(music_song_playing(raceSong));
    frame(false);
    EXPECT_EQ(musicState.songPath, TITLE_TUNE);
    EXPECT_GT(frame(false), 0.01);
}

TEST_F(PlayerTest, StopWithReleaseFreesASongThatHasEnded) {
    add_module("one.mod", 1);
    settings.repeatMode = static_cast<u8>(RepeatMode::Off);
    music_play(1);
    // Two frames past the guard time are enough for the player to notice the end of the 0.6 s
    // song.
    for (int f = 0; f < MUSIC_GUARD_FRAMES + 2; ++f) {
        frame();
    }
    ASSERT_EQ(musicState.playState, -1);
    const MusicSong ended = musicState.handle;
    // A song that ended by itself keeps its handle; only the stop with release gives it up.
    ASSERT_NE(ended, MUSIC_NONE);
    music_stop(true);
    EXPECT_EQ(musicState.handle, MUSIC_NONE);
    EXPECT_FALSE(music_song_finished(ended)); // freed: the library knows it no more
}

TEST_F(PlayerTest, PlayItemReplaysTheSelectedSongThatHasEnded) {
    add_module("one.mod", 1);
    add_module("two.mod", 1);
    EXPECT_FALSE(music_item_play()); // nothing selected, nothing playing
    // A single click only selects the row, so the play call below still has something to do.
    music_row_click(1, false);
    EXPECT_TRUE(music_item_play());
    EXPECT_EQ(musicState.playing_song, 1);
    EXPECT_FALSE(music_item_play()); // already playing
    for (int f = 0; f < MUSIC_GUARD_FRAMES + 2; ++f) {
        frame();
    }
    ASSERT_EQ(musicState.playState, -1);
    // The same song was refused above while it played; once it has ended, playing it again is
    // accepted.
    EXPECT_TRUE(music_item_play());
    EXPECT_EQ(musicState.playState, 1);
    EXPECT_EQ(musicState.playing_song, 1);
    // Nothing selected while a song plays: carried out, nothing changes.
    musicState.selected_song = -1;
    const MusicSong handle = musicState.handle;
    EXPECT_TRUE(music_item_play());
    EXPECT_EQ(musicState.handle, handle);
}

TEST_F(PlayerTest, DeleteKeepsThePositionsOnTheirSongs) {
    add_module("a.mod", 1, 32);
    add_module("b.mod", 1, 32);
    add_module("c.mod", 1, 32);
    // The title tune at position 0 cannot be deleted.
    musicState.selected_song = 0;
    EXPECT_FALSE(music_item_delete());

    music_play(3);
    musicState.selected_song = 1;
    EXPECT_TRUE(music_item_delete());
    // Removing position 1 moves the playing song from 3 to 2. Without that shift the position
    // would point past the end of the list, though the music itself plays on.
    EXPECT_EQ(musicState.playing_song, 2);
    EXPECT_EQ(musicState.playState, 1);

    musicState.selected_song = 2; // the playing song, also the last
    EXPECT_TRUE(music_item_delete());
    EXPECT_EQ(musicState.playing_song, -1);
    EXPECT_EQ(musicState.playState, -1);
    // The deleted row was the last, so the selection steps back to the new last row. Title tune
    // and b.mod remain.
    EXPECT_EQ(musicState.selected_song, 1);
    EXPECT_EQ(playlist.size(), 2u);
}

TEST_F(PlayerTest, PreviousAndNextWrapAround) {
    // Both songs are inactive: previous and next ignore the active flag and take the title tune
    // in, so the step after 2 leads to 0 and the step back from 0 to 2.
    add_module("a.mod", 0, 32);
    add_module("b.mod", 0, 32);
    EXPECT_FALSE(music_item_next()); // no playlist song playing
    music_play(2);
    EXPECT_TRUE(music_item_next());
    EXPECT_EQ(musicState.playing_song, 0);
    EXPECT_TRUE(music_item_previous());
    EXPECT_EQ(musicState.playing_song, 2);
    EXPECT_TRUE(music_item_previous());
    EXPECT_EQ(musicState.playing_song, 1);
}

TEST_F(PlayerTest, PositionBarSeeksStreamsOnly) {
    add_module("a.mod", 1, 32);
    add_tone("b.wav", 4.0, 1);
    music_play(1);
    frame();
    PositionBar bar = music_position_bar(true, 50.0f);
    // One of one visible makes the knob fill the bar, so a module offers nothing to drag.
    EXPECT_EQ(bar.total, 1);
    EXPECT_EQ(bar.visible, 1);

    music_play(2);
    for (int f = 0; f < 60; ++f) {
        frame();
    }
    bar = music_position_bar(false, 0.0f);
    EXPECT_EQ(bar.total, 5);
    // 60 frames are one second of four, hence 25 percent.
    EXPECT_NEAR(bar.percent, 25.0f, 1.0f);
    bar = music_position_bar(true, 50.0f);
    EXPECT_EQ(bar.percent, 50.0f);
    // 50 percent of 4 s is 2 s, or 88200 audio frames. The first argument says whether the bar is
    // being dragged; while it is, the song moves at once but stays silent.
    EXPECT_EQ(music_song_position(musicState.handle), 2 * MUSIC_RATE);
    frame();                  // the ramp down
    EXPECT_LT(frame(), 1e-3); // muted while dragged
    music_position_bar(false, 0.0f);
    frame();
    EXPECT_GT(frame(), 0.2);
    // The few frames played since the seek do not complete another second.
    EXPECT_EQ(music_elapsed_text(), "00:02");
}

TEST_F(PlayerTest, VolumeSetsTheLoudness) {
    add_tone("a.wav", 2.0, 1);
    music_play(1);
    // Gives the start, and below each change of volume, one frame to settle before the level is
    // measured.
    frame();
    const f64 full = frame();
    music_set_volume(50);
    frame();
    // 50 percent of 255 is 127.5, cut to 127, so the level is just under half.
    EXPECT_NEAR(frame(), full * 127.0 / 255.0, 0.02);
    music_set_volume(0);
    frame();
    EXPECT_LT(frame(), 1e-4);
}

// Uses no fixture, as PlayerTest insists on a working sound device; it therefore resets the game
// itself before and after.
TEST(PlayerWithoutMusic, DoesNothingAndRefusesItsItems) {
    reset_all();
    // Has to come after the reset and before sound_init, which then finds no device.
    headless_set_audio_available(false);
    EXPECT_FALSE(sound_init());
    EXPECT_FALSE(music_start());
    playlist_add(TITLE_TUNE, TITLE_TUNE_CAPTION, 1, 0);
    playlist_add("/m/a.mod", "", 0, 1);
    music_play(1);
    // Without music the request is dropped altogether, so no position is left claiming that a song
    // plays.
    EXPECT_EQ(musicState.playing_song, -1);
    music_update(false);
    EXPECT_EQ(musicState.playState, -1);
    musicState.selected_song = 1;
    EXPECT_FALSE(music_item_play());
    EXPECT_FALSE(music_item_stop());
    EXPECT_FALSE(music_item_next());
    EXPECT_EQ(music_elapsed_text(), "-- : --");
    reset_all();
}

} // namespace
} // namespace brisko
