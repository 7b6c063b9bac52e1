// Whole menu frames at 1024 x 768 on one thread (background, grid, items, panels, widgets,
// texts, the screen's own drawing, cursor and the frame's present), per screen: median and
// 99th percentile. And entering the car screen: the frame that loads a car's models and sets
// up its preview, for every car. And every frame of a screen switch.
#include "common/cli.h"
#include "frontend/menu.h"
#include "frontend/menu_state.h"
#include "frontend/selection.h"
#include "menushot/menu_driver.h"
#include "platform/gfx.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using namespace brisko;
using Clock = std::chrono::steady_clock;

constexpr int FRAMES = 600;

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void start_menu() {
    tools::menu_driver_start(1024, 768, tools::scratch_dir_with_data(tools::program_dir()));
    quad_set_threads(1);
    screen_set_frame_rate(0);
}

// Clicks through to a screen and lets its items grow in.
void open_screen(const std::vector<int>& items) {
    for (int id : items) {
        tools::menu_driver_click_item(id);
    }
    for (int i = 0; i < 300 && (menuState.targetScreen != menuState.currentScreen ||
                                menu_screen_appearance() < 64);
         ++i) {
        tools::menu_driver_frames(1);
    }
}

void BM_MenuFrame(benchmark::State& state) {
    static const std::vector<std::vector<int>> PATHS = {{}, {3, 6}, {1}, {1, 34}, {2, 40}, {3, 8}};
    const auto& path = PATHS[static_cast<std::size_t>(state.range(0))];
    start_menu();
    open_screen(path);
    // The mouse over an item, so that one glows and the help line shows.
    tools::menu_driver_move(menuItems[static_cast<std::size_t>(menu_current_screen().firstItem)].x,
                            menuItems[static_cast<std::size_t>(menu_current_screen().firstItem)].y);
    std::vector<double> frames;
    for (auto _ : state) {
        frames.clear();
        for (int i = 0; i < FRAMES; ++i) {
            const auto start = Clock::now();
            menu_frame();
            frames.push_back(ms_since(start));
        }
    }
    state.counters["screen"] = menuState.currentScreen;
    state.counters["median_ms"] = percentile(frames, 0.5);
    state.counters["p99_ms"] = percentile(frames, 0.99);
    tools::menu_driver_stop();
}

BENCHMARK(BM_MenuFrame)
    ->DenseRange(0, 5)
    ->ArgName("screen_path")
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_CarScreenEntry(benchmark::State& state) {
    start_menu();
    open_screen({1, 34});
    std::vector<double> entries;
    for (auto _ : state) {
        for (int car = 0; car < 8; ++car) {
            selectionState.carReload = -1; // as the previous and next items leave it
            const auto start = Clock::now();
            menu_frame();
            entries.push_back(ms_since(start));
            tools::menu_driver_click_item(37);
        }
    }
    state.counters["max_ms"] = *std::max_element(entries.begin(), entries.end());
    state.counters["median_ms"] = percentile(entries, 0.5);
    tools::menu_driver_stop();
}

BENCHMARK(BM_CarScreenEntry)->Iterations(1)->Unit(benchmark::kMillisecond);

// Every frame of the screen switches from the main menu (the old screen shrinking, the new
// one loading and growing in, the car screen's entry among them): the slowest must stay
// well inside a frame at 60 frames per second (16.7 ms).
void BM_ScreenSwitch(benchmark::State& state) {
    static const std::vector<std::vector<int>> PATHS = {{3, 6}, {1, 34}, {2, 40}, {3, 8}};
    std::vector<double> frames;
    for (auto _ : state) {
        for (const auto& path : PATHS) {
            start_menu();
            for (int id : path) {
                tools::menu_driver_click_item(id);
                for (int i = 0; i < 300 && (menuState.targetScreen != menuState.currentScreen ||
                                            menu_screen_appearance() < 64);
                     ++i) {
                    const auto start = Clock::now();
                    menu_frame();
                    frames.push_back(ms_since(start));
                }
            }
            tools::menu_driver_stop();
        }
    }
    state.counters["frames"] = static_cast<double>(frames.size());
    state.counters["max_ms"] = *std::max_element(frames.begin(), frames.end());
    state.counters["p99_ms"] = percentile(frames, 0.99);
}

BENCHMARK(BM_ScreenSwitch)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
