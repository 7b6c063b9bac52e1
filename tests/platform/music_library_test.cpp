// The music library through the headless device: each format decodes and ends, songs follow
// each other without a gap, the spectrum shows what plays, damaged files are refused or end.

#include "platform/headless/headless.h"
#include "platform/music_library.h"
#include "platform/system.h"
#include "support/music_files.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include <sys/stat.h>

// libsndfile leaks the Vorbis header of an Ogg file it gives up on (a cut one); the library's
// leak, not ours, reported only under the leak checker.
extern "C" const char* __lsan_default_suppressions() {
    // The leak checker matches this pattern against the functions on the allocation stack, so
    // every leak that passes through a function of that name is hidden, and leaks from other
    // functions are still reported.
    return "leak:vorbis_info_init\n";
}

namespace brisko {
namespace {

namespace fs = std::filesystem;
using test::StreamFormat;

constexpr int PULL = 512; // frames, one device buffer of the game

// Tests measure time in frames pulled from the device, not by the clock, so positions and seams
// can be checked to the exact frame and no test has to sleep.
class MusicLibraryTest : public ::testing::Test {
public:
    // The order matters: the reset gives each test a fresh device, and the library is started only
    // once the sound device is up. A failed ASSERT here makes GoogleTest skip the test body.
    void SetUp() override {
        headless_reset();
        ASSERT_TRUE(sound_init());
        ASSERT_TRUE(music_library_start());
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps parallel runs of the test program apart, and the suite and test
        // names keep tests of one run apart.
        dir =
            fs::temp_directory_path() / ("brisko_music_" + std::to_string(::getpid()) + "_" +
                                         std::string(info->test_suite_name()) + "_" + info->name());
        // Process ids are reused, so a run that died earlier may have left a directory of the same
        // name. It is cleared first so that no old file can take part in a test.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Closes in the reverse order of SetUp, with the library before the device it plays through.
    // Tests may leave songs loaded or playing, since closing the library ends them. The directory
    // goes last, when no song is using a file in it.
    void TearDown() override {
        music_library_close();
        sound_shutdown();
        fs::remove_all(dir);
    }

    // Returns a value, so it has to use EXPECT: the ASSERT macros return nothing and compile only
    // in void functions. After a failed write the test goes on with the path and the load shows
    // the second failure.
    std::string file(const std::string& name, const std::vector<u8>& bytes) {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(test::write_bytes(path, bytes));
        return path;
    }
    std::string stream(const std::string& name, StreamFormat format, f64 hertz, f64 seconds,
                       int rate = 44100, int channels = 2) {
        const std::string path = (dir / name).string();
        EXPECT_TRUE(test::write_stream_tone(path, format, hertz, seconds, rate, channels));
        return path;
    }

    // Pulls `frames` from the device; returns the left channel as floats.
    std::vector<f32> pull(int frames) {
        std::vector<f32> left;
        // Samples are interleaved stereo, so a frame takes two i16 values and a buffer of PULL
        // frames needs 2 * PULL of them.
        std::vector<i16> buffer(2 * PULL);
        while (frames > 0) {
            // The last request may be shorter than a buffer. For example, pull(1300) asks for 512,
            // 512 and 276 frames, so that exactly the wanted number is consumed and positions can
            // be compared for equality.
            const int n = std::min(frames, PULL);
            headless_audio_pull(buffer.data(), n);
            for (int i = 0; i < n; ++i) {
                // Index 2 * i skips the right channel. Dividing by 32768 maps the lowest i16 value
                // to -1.0 and the highest to just under 1.0.
                left.push_back(static_cast<f32>(buffer[static_cast<std::size_t>(2 * i)]) /
                               32768.0f);
            }
            frames -= n;
        }
        return left;
    }
    // Pulls until the song finishes (at most `limit` frames); the frames heard.
    std::vector<f32> play_to_end(MusicSong song, int limit) {
        std::vector<f32> heard;
        // Both conditions are checked only between whole buffers. The result is therefore a
        // multiple of PULL frames, may exceed `limit` by up to PULL - 1, and can include silence
        // after the end; take a song's play time from its position, not from this size. The limit
        // turns a song that never ends into a failed check instead of a hang. A song that has
        // already finished gives an empty result.
        while (!music_song_finished(song) && static_cast<int>(heard.size()) < limit) {
            const std::vector<f32> part = pull(PULL);
            heard.insert(heard.end(), part.begin(), part.end());
        }
        return heard;
    }

    fs::path dir;
};

// Root mean square level, the loudness measure of these tests. A sine at half scale gives 0.5 /
// sqrt(2), about 0.354, and silence gives 0. Empty input also gives 0 instead of dividing by zero.
f64 rms(const std::vector<f32>& samples) {
    f64 sum = 0;
    for (f32 s : samples) {
        sum += static_cast<f64>(s) * s;
    }
    return samples.empty() ? 0.0 : std::sqrt(sum / static_cast<f64>(samples.size()));
}

struct FormatCase {
    const char* name;
    MusicKind kind;
    f64 minSeconds; // play time
    f64 maxSeconds;
    // Run inside the loop rather than when the table is built, so each file is written under the
    // trace of its own case.
    std::function<std::string(MusicLibraryTest&)> make;
};

// The module bounds follow from four rows: 4 * 0.12 s is 0.48 s, and with the 0.1 s fade 0.58 s,
// which fits between 0.47 and 0.6. The Ogg and MP3 bounds are wider than those of WAV and FLAC
// because lossy codecs work in blocks and may pad or trim the ends.
TEST_F(MusicLibraryTest, EveryFormatDecodesSoundsAndEnds) {
    // Modules: speed 6, tempo 125 is 0.12 s a row; the player lets the last notes fade for
    // 0.1 s after the last row.
    const FormatCase cases[] = {
        {"wav (own writer, 22050 Hz mono)", MusicKind::Stream, 0.49, 0.51,
         [](MusicLibraryTest& t) { return t.file("own.wav", test::wav_tone(440, 0.5, 22050)); }},
        {"wav 48000 Hz", MusicKind::Stream, 0.49, 0.51,
         [](MusicLibraryTest& t) { return t.stream("a.wav", StreamFormat::Wav, 440, 0.5, 48000); }},
        {"ogg", MusicKind::Stream, 0.45, 0.55,
         [](MusicLibraryTest& t) { return t.stream("a.ogg", StreamFormat::Ogg, 440, 0.5); }},
        {"flac", MusicKind::Stream, 0.49, 0.51,
         [](MusicLibraryTest& t) { return t.stream("a.flac", StreamFormat::Flac, 440, 0.5); }},
        {"mp3", MusicKind::Stream, 0.45, 0.6,
         [](MusicLibraryTest& t) { return t.stream("a.mp3", StreamFormat::Mp3, 440, 0.5); }},
        {"mod", MusicKind::Module, 0.47, 0.6,
         [](MusicLibraryTest& t) { return t.file("a.mod", test::mod_file(4)); }},
        {"s3m", MusicKind::Module, 0.47, 0.6,
         [](MusicLibraryTest& t) { return t.file("a.s3m", test::s3m_file(4)); }},
        {"xm", MusicKind::Module, 0.47, 0.6,
         [](MusicLibraryTest& t) { return t.file("a.xm", test::xm_file(4)); }},
        {"it", MusicKind::Module, 0.47, 0.6,
         [](MusicLibraryTest& t) { return t.file("a.it", test::it_file(4)); }},
        // The last note rings on for its release.
        {"mid", MusicKind::Module, 0.5, 3.6,
         [](MusicLibraryTest& t) { return t.file("a.mid", test::midi_file(0.5)); }},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.make(*this);
        const MusicSong song = music_song_load(path.c_str(), c.kind);
        ASSERT_NE(song, MUSIC_NONE);
        music_song_play(song);
        EXPECT_TRUE(music_song_playing(song));
        // Ten seconds is well above the longest allowed play time of 3.6 s, so reaching the limit
        // means the song did not end, and the next check reports it.
        const std::vector<f32> heard = play_to_end(song, 10 * MUSIC_RATE);
        EXPECT_TRUE(music_song_finished(song));
        EXPECT_FALSE(music_song_playing(song));
        // The position stays readable after the end and counts played frames, which is finer than
        // the whole buffers in `heard`.
        const f64 played = static_cast<f64>(music_song_position(song)) / MUSIC_RATE;
        EXPECT_GE(played, c.minSeconds);
        EXPECT_LE(played, c.maxSeconds);
        // Only the first quarter second is measured. It is shorter than the smallest allowed play
        // time of 0.45 s, so fades and the silence after the end do not lower the level.
        EXPECT_GT(rms(std::vector<f32>(heard.begin(), heard.begin() + MUSIC_RATE / 4)), 0.01);
        music_song_free(song);
    }
}

// FLAC is lossless and stores its exact frame count, so the length can be compared for equality,
// which a lossy format might not allow.
TEST_F(MusicLibraryTest, StreamsReportLengthAndSeek) {
    const std::string path = stream("long.flac", StreamFormat::Flac, 440, 2.0);
    const MusicSong song = music_song_load(path.c_str(), MusicKind::Stream);
    ASSERT_NE(song, MUSIC_NONE);
    EXPECT_EQ(music_song_length(song), 2 * MUSIC_RATE);
    EXPECT_EQ(music_song_length_ms(song), 2000);
    music_song_play(song);
    pull(PULL);
    EXPECT_EQ(music_song_position(song), PULL);
    ASSERT_TRUE(music_song_set_position(song, 3 * MUSIC_RATE / 2));
    EXPECT_EQ(music_song_time_ms(song), 1500);
    // Three seconds lies beyond the two-second song. The seek must report failure instead of
    // clamping to the end.
    EXPECT_FALSE(music_song_set_position(song, 3 * MUSIC_RATE));
    // Half a second is left after the seek to 1.5 s, so a limit of one second is enough. The final
    // position is two seconds, not half a second, because it counts from the start of the song and
    // not from the seek.
    play_to_end(song, MUSIC_RATE);
    EXPECT_TRUE(music_song_finished(song));
    EXPECT_NEAR(static_cast<f64>(music_song_position(song)), 2.0 * MUSIC_RATE, 1.0);
}

TEST_F(MusicLibraryTest, MidiHasNoLengthAndSeeksOnlyToTheStart) {
    const std::string path = file("a.mid", test::midi_file(1.0));
    const MusicSong song = music_song_load(path.c_str(), MusicKind::Module);
    ASSERT_NE(song, MUSIC_NONE);
    // Zero stands for an unknown length here, not for an empty song: the same song is played and
    // sought below.
    EXPECT_EQ(music_song_length(song), 0);
    music_song_play(song);
    pull(4 * PULL);
    // The song is already under way, so the seek to 0 that follows has to move the position back
    // and does not succeed merely because nothing has played yet.
    EXPECT_FALSE(music_song_set_position(song, MUSIC_RATE / 2));
    EXPECT_TRUE(music_song_set_position(song, 0));
    EXPECT_EQ(music_song_position(song), 0);
}

TEST_F(MusicLibraryTest, NextSongStartsAtTheFrameTheLastEnds) {
    const std::string first = stream("first.wav", StreamFormat::Wav, 440, 0.3);
    const std::string second = stream("second.wav", StreamFormat::Wav, 660, 1.0);
    const MusicSong a = music_song_load(first.c_str(), MusicKind::Stream);
    const MusicSong b = music_song_load(second.c_str(), MusicKind::Stream);
    ASSERT_NE(a, MUSIC_NONE);
    ASSERT_NE(b, MUSIC_NONE);
    music_song_play(a);
    // Queued while the first song still plays. The follower does not count as playing until its
    // turn comes.
    music_song_play_after(b, a);
    EXPECT_FALSE(music_song_playing(b));
    // Rounded, not truncated: 0.3 has no exact binary form, so the product may fall just below the
    // whole number and a cast alone would lose a frame.
    const int lengthA = static_cast<int>(std::lround(0.3 * MUSIC_RATE));
    const std::vector<f32> heard = pull(lengthA + 1000);
    EXPECT_TRUE(music_song_finished(a));
    EXPECT_TRUE(music_song_playing(b));
    // The pull goes 1000 frames past the end of the first song, so the second must have advanced
    // by exactly 1000. Starting it only at the next device buffer would leave it short whenever
    // the first song ends inside a buffer.
    EXPECT_EQ(music_song_position(b), 1000);
    // No frame of silence around the seam (both tones are at half scale).
    const auto seam = static_cast<std::ptrdiff_t>(lengthA);
    EXPECT_GT(rms(std::vector<f32>(heard.begin() + seam - 200, heard.begin() + seam)), 0.2);
    EXPECT_GT(rms(std::vector<f32>(heard.begin() + seam, heard.begin() + seam + 200)), 0.2);
}

// Queuing behind a finished song must not wait for an end that has already passed. No frame is
// pulled between the call and the check, so the start has to happen in the call itself. Loading
// one path twice gives two independent songs.
TEST_F(MusicLibraryTest, SongFollowingOneThatHasEndedStartsAtOnce) {
    const std::string path = stream("a.wav", StreamFormat::Wav, 440, 0.1);
    const MusicSong a = music_song_load(path.c_str(), MusicKind::Stream);
    const MusicSong b = music_song_load(path.c_str(), MusicKind::Stream);
    music_song_play(a);
    play_to_end(a, MUSIC_RATE);
    music_song_play_after(b, a);
    EXPECT_TRUE(music_song_playing(b));
}

TEST_F(MusicLibraryTest, SpectrumOfAToneOnABinCentrePeaksInThatBin) {
    constexpr int BIN = 40;
    // The centre of bin k lies at k * rate / window, so this tone makes exactly 40 cycles in the
    // window and its energy gathers around one bin instead of being split between two.
    const f64 hertz = BIN * static_cast<f64>(MUSIC_RATE) / MUSIC_SPECTRUM_WINDOW;
    const std::string path = stream("tone.wav", StreamFormat::Wav, hertz, 1.0);
    const MusicSong song = music_song_load(path.c_str(), MusicKind::Stream);
    ASSERT_NE(song, MUSIC_NONE);
    music_spectrum_enable(true);
    // Volume 255 should give a level of 0.5 and volume 128 about 0.251. The louder run comes
    // first, so a level held over from it would break the second check; this is why the spectrum
    // is switched off and on between the pull and the reading.
    for (int volume : {255, 128}) {
        SCOPED_TRACE(volume);
        music_song_play(song);
        music_song_set_volume(song, volume);
        pull(4 * PULL);
        music_spectrum_enable(false); // forgets the held peaks of the louder run
        music_spectrum_enable(true);
        const f32* bins = music_spectrum();
        const int peak =
            static_cast<int>(std::max_element(bins, bins + MUSIC_SPECTRUM_BINS) - bins);
        EXPECT_EQ(peak, BIN);
        // Half scale, weighed by the volume.
        EXPECT_NEAR(bins[BIN], 0.5 * volume / 255.0, 0.03);
        // Bins close to the peak may carry some of the tone because of the analysis window, so the
        // check for emptiness looks five bins away on either side.
        EXPECT_LT(bins[BIN + 5], 0.01);
        EXPECT_LT(bins[BIN - 5], 0.01);
    }
    music_spectrum_enable(false);
    // The spectrum can still be read after it is switched off, and gives zeros instead of the last
    // picture.
    EXPECT_EQ(music_spectrum()[BIN], 0.0f);
}

TEST_F(MusicLibraryTest, SpectrumFallsBackSlowlyAfterTheMusicStops) {
    const std::string path = stream("tone.wav", StreamFormat::Wav, 1000, 1.0);
    const MusicSong song = music_song_load(path.c_str(), MusicKind::Stream);
    music_spectrum_enable(true);
    music_song_play(song);
    pull(4 * PULL);
    const f32* bins = music_spectrum();
    // Searched for rather than computed, since 1000 Hz need not fall on a bin centre.
    const int peak = static_cast<int>(std::max_element(bins, bins + MUSIC_SPECTRUM_BINS) - bins);
    // Copied out as a number because `bins` points into the library's own array, which a later
    // music_spectrum call may change.
    const f32 playing = bins[peak];
    music_song_stop(song);
    pull(4 * PULL);
    // This is the first reading after the stop. The level must already be lower, yet above half of
    // what it was: a gradual fall, not a drop to zero.
    const f32 once = music_spectrum()[peak];
    EXPECT_LT(once, playing);
    EXPECT_GT(once, 0.5f * playing);
    // No frames are pulled in this loop, so the fall is driven by the calls to music_spectrum
    // themselves. A caller that reads the spectrum more often sees it fall faster.
    for (int i = 0; i < 60; ++i) {
        music_spectrum();
    }
    EXPECT_LT(music_spectrum()[peak], 0.001f);
    music_spectrum_enable(false);
}

TEST_F(MusicLibraryTest, VolumePauseAndLoopingShapeWhatIsHeard) {
    const std::string path = stream("a.wav", StreamFormat::Wav, 440, 0.2);
    const MusicSong song = music_song_load(path.c_str(), MusicKind::Stream);
    music_song_play(song);
    // Reference level at full volume, for the comparison after the pause.
    const f64 full = rms(pull(2 * PULL));
    music_song_set_volume(song, 0);
    pull(PULL); // the ramp
    EXPECT_LT(rms(pull(PULL)), 1e-4);
    // The volume is restored before the pause, so the silence measured next can come only from the
    // pause.
    music_song_set_volume(song, 255);
    music_song_set_paused(song, true);
    const i64 at = music_song_position(song);
    EXPECT_LT(rms(pull(PULL)), 1e-4);
    // A paused song keeps its position although the device goes on pulling, and it still counts as
    // playing.
    EXPECT_EQ(music_song_position(song), at);
    EXPECT_TRUE(music_song_playing(song));
    music_song_set_paused(song, false);
    pull(PULL); // the ramp back up
    EXPECT_NEAR(rms(pull(PULL)), full, 0.05);

    music_song_set_looping(song, true);
    // A full second is several passes through the 0.2 s song. The position ends above MUSIC_RATE,
    // so it keeps counting across passes and does not wrap to a place in the file.
    pull(MUSIC_RATE);
    EXPECT_FALSE(music_song_finished(song));
    EXPECT_GT(music_song_position(song), MUSIC_RATE);
    // Switching looping off lets the current pass run out. One second of limit covers the rest of
    // a 0.2 s pass.
    music_song_set_looping(song, false);
    play_to_end(song, MUSIC_RATE);
    EXPECT_TRUE(music_song_finished(song));
}

TEST_F(MusicLibraryTest, ReplayStartsAgainFromTheStart) {
    const std::string path = file("a.mod", test::mod_file(2));
    const MusicSong song = music_song_load(path.c_str(), MusicKind::Module);
    music_song_play(song);
    play_to_end(song, MUSIC_RATE);
    ASSERT_TRUE(music_song_finished(song));
    music_song_play(song);
    // Both checks come before any frame is pulled: music_song_play itself has to clear the
    // finished state and rewind. The level check then shows that the decoder restarted too, and
    // not just the counter.
    EXPECT_FALSE(music_song_finished(song));
    EXPECT_EQ(music_song_position(song), 0);
    EXPECT_GT(rms(pull(PULL)), 0.02);
}

TEST_F(MusicLibraryTest, DamagedOrForeignFilesAreRefusedOrEndWithoutHarm) {
    const std::vector<u8> text = {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'};
    // The names carry music extensions but the contents do not match, so the extension alone must
    // not get a file accepted. A missing file and a directory cover paths that cannot be read as a
    // file at all.
    std::vector<std::pair<std::string, MusicKind>> candidates = {
        {file("text.mod", text), MusicKind::Module},
        {file("text.ogg", text), MusicKind::Stream},
        {file("empty.xm", {}), MusicKind::Module},
        {(dir / "missing.it").string(), MusicKind::Module},
        {dir.string(), MusicKind::Stream},
    };
    // Opening a named pipe for reading normally blocks until something opens it for writing.
    // Nothing does here, so a loader that simply opened it would hang the test. Both kinds are
    // tried.
    const std::string fifo = (dir / "pipe.ogg").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    candidates.emplace_back(fifo, MusicKind::Stream);
    candidates.emplace_back(fifo, MusicKind::Module);
    for (const auto& [path, kind] : candidates) {
        SCOPED_TRACE(path);
        EXPECT_EQ(music_song_load(path.c_str(), kind), MUSIC_NONE);
    }

    // Cut short: each either refuses or plays what is there and ends.
    std::vector<std::pair<std::vector<u8>, MusicKind>> whole = {
        {test::mod_file(4), MusicKind::Module},    {test::s3m_file(4), MusicKind::Module},
        {test::xm_file(4), MusicKind::Module},     {test::it_file(4), MusicKind::Module},
        {test::midi_file(0.5), MusicKind::Module},
    };
    for (StreamFormat format :
         {StreamFormat::Wav, StreamFormat::Ogg, StreamFormat::Flac, StreamFormat::Mp3}) {
        std::vector<u8> bytes;
        // The encoders write to disk, so the bytes are read back in order to cut them in memory
        // like the module files. The name is reused because only the bytes are kept.
        ASSERT_TRUE(file_read_all(stream("whole", format, 440, 0.5).c_str(), bytes));
        whole.emplace_back(bytes, MusicKind::Stream);
    }
    int index = 0;
    for (const auto& [bytes, kind] : whole) {
        // The four lengths stop within the first few bytes, near the start, in the middle and one
        // byte before the end, so that different stages of loading and decoding meet the missing
        // data.
        for (std::size_t keep :
             {std::size_t{4}, std::size_t{60}, bytes.size() / 2, bytes.size() - 1}) {
            if (keep >= bytes.size()) {
                continue; // a MIDI file is shorter than 60 bytes
            }
            SCOPED_TRACE(std::to_string(index) + " cut to " + std::to_string(keep));
            const std::vector<u8> cut(bytes.begin(),
                                      bytes.begin() + static_cast<std::ptrdiff_t>(keep));
            // All cuts of one file share a name and overwrite each other. The song of the previous
            // cut has been freed by then.
            const std::string path = file("cut" + std::to_string(index), cut);
            const MusicSong song = music_song_load(path.c_str(), kind);
            if (song != MUSIC_NONE) {
                music_song_play(song);
                // What is heard does not matter here, only that the song ends within twenty
                // seconds instead of waiting for data that will not come.
                play_to_end(song, 20 * MUSIC_RATE);
                EXPECT_TRUE(music_song_finished(song));
                music_song_free(song);
            }
        }
        ++index;
    }
}

TEST_F(MusicLibraryTest, SongRemovedFromDiskOrFreedWhilePlaying) {
    const std::string path = stream("gone.ogg", StreamFormat::Ogg, 440, 0.5);
    const MusicSong song = music_song_load(path.c_str(), MusicKind::Stream);
    ASSERT_NE(song, MUSIC_NONE);
    music_song_play(song);
    pull(PULL);
    // On POSIX systems an open file stays readable after its name is removed. The test requires
    // only that the song ends, whether or not all of it is heard.
    fs::remove(path);
    play_to_end(song, 2 * MUSIC_RATE);
    EXPECT_TRUE(music_song_finished(song));

    const std::string other = file("b.xm", test::xm_file(8));
    const MusicSong playing = music_song_load(other.c_str(), MusicKind::Module);
    const MusicSong follower = music_song_load(other.c_str(), MusicKind::Module);
    music_song_play(playing);
    music_song_play_after(follower, playing);
    pull(PULL);
    // The song is freed while it sounds and while another waits for it, then the waiting one is
    // freed too. Neither may be heard afterwards, and the old handle may still be asked about and
    // answers that nothing is playing.
    music_song_free(playing);
    music_song_free(follower);
    EXPECT_FALSE(music_song_playing(playing));
    EXPECT_LT(rms(pull(PULL)), 1e-4);
}

// 12345 is a handle that was not obtained from any load, unlike MUSIC_NONE, which is what a failed
// load returns. Both have to be accepted by these calls and give false or zero.
TEST_F(MusicLibraryTest, CallsOnNoSongDoNothing) {
    music_song_play(MUSIC_NONE);
    music_song_stop(MUSIC_NONE);
    music_song_free(12345);
    EXPECT_FALSE(music_song_playing(MUSIC_NONE));
    EXPECT_EQ(music_song_time_ms(12345), 0);
    EXPECT_FALSE(music_song_set_position(MUSIC_NONE, 0));
}

// Does not use the fixture, because its SetUp requires sound_init to succeed. The device is made
// unavailable after the reset and before sound_init, which must already see it missing.
TEST(MusicLibraryWithoutDevice, IsUnavailableAndRefusesEverything) {
    headless_reset();
    headless_set_audio_available(false);
    ASSERT_FALSE(sound_init());
    EXPECT_FALSE(music_library_start());
    EXPECT_FALSE(music_library_available());
    const std::vector<u8> bytes = test::mod_file(4);
    EXPECT_EQ(music_song_load_memory(bytes.data(), bytes.size(), MusicKind::Module), MUSIC_NONE);
    // Enabling the spectrum without a device is allowed, and reading it gives zeros, so callers
    // need no check of their own.
    music_spectrum_enable(true);
    EXPECT_EQ(music_spectrum()[10], 0.0f);
    music_spectrum_enable(false);
    headless_reset();
}

TEST(MusicLibraryClose, FreesEverySongAndCanStartAgain) {
    headless_reset();
    ASSERT_TRUE(sound_init());
    ASSERT_TRUE(music_library_start());
    const std::vector<u8> bytes = test::s3m_file(8);
    const MusicSong song = music_song_load_memory(bytes.data(), bytes.size(), MusicKind::Module);
    ASSERT_NE(song, MUSIC_NONE);
    music_song_play(song);
    std::vector<i16> buffer(2 * PULL);
    headless_audio_pull(buffer.data(), PULL);
    // Closed while the song plays and without freeing it first. The old handle must then report
    // that it is not playing.
    music_library_close();
    EXPECT_FALSE(music_song_playing(song));
    headless_audio_pull(buffer.data(), PULL);
    // The buffer still holds music from the first pull, so zeros show that the device wrote
    // silence and did not leave the buffer untouched. The device itself stays open, which is why
    // the library can start again without another sound_init.
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](i16 s) { return s == 0; }));
    ASSERT_TRUE(music_library_start());
    EXPECT_NE(music_song_load_memory(bytes.data(), bytes.size(), MusicKind::Module), MUSIC_NONE);
    music_library_close();
    sound_shutdown();
}

} // namespace
} // namespace brisko
