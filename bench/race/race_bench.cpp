// The whole race frame (clocks, physics, lap logic, scene, head-up display, menus, input) at
// 1024 x 768, view distance Very High, 3D objects on, while the bot drives its first lap of
// each track; median and 99th percentile per track and rasterizer thread count. The same
// frames without rasterising the scene give the logic and the head-up display alone.
#include "common/cli.h"
#include "content/catalogue.h"
#include "frontend/config.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "race/bot_driver.h"
#include "race/in_race_menu.h"
#include "race/race_loop.h"
#include "race/race_setup.h"
#include "records/records.h"
#include "state/race_state.h"
#include "state/race_time.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace brisko;
using Clock = std::chrono::steady_clock;

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

void bot_input(RaceInput& input) {
    input = RaceInput{};
    if (raceState.preRace != 0) {
        return;
    }
    const DriverInput d = bot_drive();
    auto hold = [&input](Action a, bool on) {
        input.held[static_cast<std::size_t>(a)] = on ? 1 : 0;
    };
    hold(Action::Accelerate, d.accelerate);
    hold(Action::Brake, d.brake);
    hold(Action::SteerLeft, d.left);
    hold(Action::SteerRight, d.right);
    hold(Action::ShiftUp, d.shiftUp);
    hold(Action::ShiftDown, d.shiftDown);
}

// A race of `track` at 1024 x 768, through its pre-race phase.
void race_start(int track) {
    static bool opened = false;
    if (!opened) {
        headless_reset();
        path_set_base(tools::program_dir());
        records_set_file("");
        screen_open(1024, 768, 32, "bench_race", false);
        screen_info_set(1024, 768, 32);
        catalogue_build_tracks();
        catalogue_build_cars();
        opened = true;
    } else {
        race_unload();
    }
    config_set_defaults();
    settings.selectedTrack = static_cast<u8>(track);
    settings.selectedCar = 1;
    settings.freeRun = 1;
    settings.viewDistance = 3;
    settings.show3dObjects = 1;
    race_load();
    race_reset();
    RaceFrameOptions o;
    o.readInput = bot_input;
    o.present = false;
    o.windowEvents = false;
    o.drawScene = false;
    while (raceState.preRace != 0) {
        if (inRaceMenu.menuId == InRaceMenuId::PreRace && inRaceMenu.panelAlpha == 128 &&
            raceState.startPending == 0) {
            in_race_menu_choose(0);
        }
        race_frame(o);
    }
}

// Frame times of the bot's first lap (up to the second passage of the finish line).
void BM_RaceFrameAlongALap(benchmark::State& state) {
    const int track = static_cast<int>(state.range(0));
    const int threads = static_cast<int>(state.range(1));
    const bool drawScene = state.range(2) != 0;
    std::vector<double> frames;
    for (auto _ : state) {
        race_start(track);
        quad_set_threads(threads);
        RaceFrameOptions o;
        o.readInput = bot_input;
        o.present = false;
        o.windowEvents = false;
        o.drawScene = drawScene;
        frames.clear();
        while (lapState.lapCounter < 2 && frames.size() < 20000) {
            const auto start = Clock::now();
            race_frame(o);
            frames.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["p50_ms"] = percentile(frames, 0.5);
    state.counters["p99_ms"] = percentile(frames, 0.99);
}

BENCHMARK(BM_RaceFrameAlongALap)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 2}, {1}})
    ->ArgsProduct({{0, 1, 2, 3}, {1}, {0}})
    ->ArgNames({"track", "threads", "scene"})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
