// What music costs: decoding and mixing one second of audio for a tracker module (the title
// tune), streams (ogg, mp3, flac) and a MIDI tune, as a share of one core; and the spectrum
// the menus read once per frame.
//
// The headless device pulls, and waits for the decoding thread, so the time of a pull is the
// decoder's and the mixer's work together.

#include "contentc/audio/tune.h"
#include "platform/headless/headless.h"
#include "platform/music_library.h"
#include "platform/system.h"
#include "support/music_files.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace brisko {
namespace {

constexpr int PULL = 512; // frames, the game's device buffer

std::string temp_path(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("brisko_bench_music_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

void start() {
    headless_reset();
    sound_init();
    music_library_start();
}

void stop() {
    music_library_close();
    sound_shutdown();
}

// Plays `song` (looped) and times one second of audio per iteration.
void play_seconds(benchmark::State& state, MusicSong song) {
    if (song == MUSIC_NONE) {
        state.SkipWithError("the song did not load");
        return;
    }
    music_song_set_looping(song, true);
    music_song_play(song);
    std::vector<i16> buffer(2 * PULL);
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (int done = 0; done < MUSIC_RATE; done += PULL) {
            headless_audio_pull(buffer.data(), PULL);
        }
        benchmark::DoNotOptimize(buffer.data());
    }
    // Seconds of work for one second of audio, as a share of one core.
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - begin;
    state.counters["core_percent"] =
        100.0 * spent.count() /
        static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
}

void BM_ModuleSecond(benchmark::State& state) {
    start();
    const std::vector<u8> tune = tools::tune_build();
    play_seconds(state, music_song_load_memory(tune.data(), tune.size(), MusicKind::Module));
    stop();
}
BENCHMARK(BM_ModuleSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StreamSecond(benchmark::State& state, test::StreamFormat format, const char* name) {
    start();
    const std::string path = temp_path(name);
    test::write_stream_tone(path, format, 440, 20.0, 44100, 2);
    play_seconds(state, music_song_load(path.c_str(), MusicKind::Stream));
    stop();
    std::filesystem::remove(path);
}
BENCHMARK_CAPTURE(BM_StreamSecond, ogg, test::StreamFormat::Ogg, "a.ogg")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StreamSecond, mp3, test::StreamFormat::Mp3, "a.mp3")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_StreamSecond, flac, test::StreamFormat::Flac, "a.flac")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_MidiSecond(benchmark::State& state) {
    start();
    const std::vector<u8> song = test::midi_song(60.0);
    play_seconds(state, music_song_load_memory(song.data(), song.size(), MusicKind::Module));
    stop();
}
BENCHMARK(BM_MidiSecond)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpectrumFrame(benchmark::State& state) {
    start();
    const std::vector<u8> tune = tools::tune_build();
    const MusicSong song = music_song_load_memory(tune.data(), tune.size(), MusicKind::Module);
    music_song_play(song);
    std::vector<i16> buffer(2 * PULL);
    for (int i = 0; i < 8; ++i) {
        headless_audio_pull(buffer.data(), PULL);
    }
    music_spectrum_enable(true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(music_spectrum());
    }
    music_spectrum_enable(false);
    stop();
}
BENCHMARK(BM_SpectrumFrame)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace brisko

BENCHMARK_MAIN();
