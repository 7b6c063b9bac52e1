// The head-up display of a race frame at 1024 x 768 over the scene of track 0, for each
// rev-counter style, along the driving line with the revs sweeping, the lap difference and
// the now-playing caption showing, and with or without the wrong-way sign. Reported: median
// and 99th percentile of hud_draw alone, in the thread's own CPU time, which other work on a
// busy machine does not stretch.
#include "common/cli.h"
#include "platform/gfx.h"
#include "race/hud.h"
#include "state/race_state.h"
#include "state/race_time.h"
#include "trackview/track_scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

using namespace brisko;
double thread_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

void BM_HudAlongDrivingLine(benchmark::State& state) {
    tools::TrackSceneOptions options;
    options.track = 0;
    options.car = static_cast<int>(state.range(0));
    tools::track_scene_load(options, tools::program_dir());
    quad_set_threads(1);
    tools::track_scene_select_camera("A");
    raceState.preRace = 0;
    raceState.paused = 0;
    raceState.lapLimit = 3;
    raceState.lapRows = 3;
    raceState.framesPerSecond = 60;
    lapState.lapCounter = 2;
    lapList = {{0, 31, 250.0f, 120.0f}};
    lapState.diffSign = -1;
    lapState.diffTime = {0, 1, 125.0f};
    carState.wrongWay = static_cast<u8>(state.range(1));
    const int points = tools::track_scene_path_length();
    std::vector<double> frames;
    for (auto _ : state) {
        frames.clear();
        for (int p = 0; p < points; ++p) {
            tools::track_scene_place_on_path(p);
            tools::track_scene_draw();
            carState.rpm = static_cast<f32>((p * 97) % 9000);
            carState.speed = carState.rpm / 40.0f;
            carState.gear = static_cast<u8>(1 + p % 5);
            carState.trackPosition = static_cast<i16>(p % 200);
            if (lapState.diffBlinks >= 5) {
                lapState.diffBlinks = 0;
            }
            carState.wrongWayBlink = 0; // the sign in every frame that has it
            const double start = thread_us();
            hud_draw({static_cast<i16>(p % 600), "Night drive"});
            frames.push_back(thread_us() - start);
        }
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["median_us"] = percentile(frames, 0.5);
    state.counters["p99_us"] = percentile(frames, 0.99);
}

// Car 0: the dial, car 2: the LED row, car 3: the segment bar.
BENCHMARK(BM_HudAlongDrivingLine)
    ->ArgsProduct({{0, 2, 3}, {0, 1}})
    ->ArgNames({"car", "wrongWay"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
