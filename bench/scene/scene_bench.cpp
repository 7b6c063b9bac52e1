// Frame times of the race scene at 1024 x 768, view distance Very High, 3D objects on, from
// chase camera B at every point of each track's driving line. Reported per track and thread
// count: median and 99th percentile of a whole frame (transform + draw list + rasterisation)
// and the median of the rasterizer alone replaying the same frames' quads.
#include "common/cli.h"
#include "platform/gfx.h"
#include "platform/raster/raster.h"
#include "trackview/quad_recorder.h"
#include "trackview/track_scene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

using namespace brisko;
using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_SceneAlongDrivingLine(benchmark::State& state) {
    const int track = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    tools::TrackSceneOptions options;
    options.track = track;
    tools::track_scene_load(options, tools::program_dir());
    quad_set_threads(threads);
    tools::track_scene_select_camera("B");
    const int points = tools::track_scene_path_length();
    std::vector<double> frames;
    std::vector<double> rasterOnly;
    raster::Batch batch;
    std::vector<u32> target(1024 * 768);
    for (auto _ : state) {
        frames.clear();
        rasterOnly.clear();
        tools::quad_recorder_clear();
        tools::quad_recorder_start();
        for (int p = 0; p < points; ++p) {
            tools::track_scene_place_on_path(p);
            tools::track_scene_frame(); // settles the horizon after the jump
            tools::quad_recorder_clear();
            // A race frame does not clear the screen, so the clear is not timed.
            tools::track_scene_clear();
            const auto start = Clock::now();
            tools::track_scene_draw();
            frames.push_back(ms_since(start));
            tools::quad_recorder_end_frame();
            const auto& calls = tools::quad_recorder_frames().back();
            for (const raster::QuadCall& call : calls) {
                batch.add(call);
            }
            const auto rasterStart = Clock::now();
            batch.execute({target.data(), 1024, 768, 1024}, threads);
            rasterOnly.push_back(ms_since(rasterStart));
            batch.clear();
        }
        tools::quad_recorder_stop();
    }
    // BENCH_SCENE_SLOWEST=N lists the driving-line points of the N slowest frames, so they
    // can be recorded with trackview --path and replayed alone.
    if (const char* slowest = std::getenv("BENCH_SCENE_SLOWEST")) {
        std::vector<int> order(frames.size());
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&](int a, int b) {
            return frames[static_cast<std::size_t>(a)] > frames[static_cast<std::size_t>(b)];
        });
        const auto count = std::min<std::size_t>(order.size(), std::strtoul(slowest, nullptr, 10));
        std::fprintf(stderr, "track %d, %d thread(s), slowest points:", track, threads);
        for (std::size_t k = 0; k < count; ++k) {
            const auto at = static_cast<std::size_t>(order[k]);
            std::fprintf(stderr, " %d (%.1f ms)", order[k], frames[at]);
        }
        std::fprintf(stderr, "\n");
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["median_ms"] = percentile(frames, 0.5);
    state.counters["p99_ms"] = percentile(frames, 0.99);
    state.counters["raster_median_ms"] = percentile(rasterOnly, 0.5);
    state.counters["ratio"] = percentile(frames, 0.5) / percentile(rasterOnly, 0.5);
}

BENCHMARK(BM_SceneAlongDrivingLine)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 2}})
    ->ArgNames({"track", "threads"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
