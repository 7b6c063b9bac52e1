// Hot paths of the quad rasterizer: one screen-sized quad per iteration for each span kind,
// and a recorded scene frame when QUADSCENE names a scene file.

#include "platform/raster/raster.h"
#include "quadbench/quadscene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace brisko;

namespace {

constexpr int WIDTH = 1024;
constexpr int HEIGHT = 768;

raster::Texture noise_texture(int size, bool keyed) {
    std::vector<u32> texels(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
    u32 state = 12345;
    for (u32& t : texels) {
        state = state * 1664525u + 1013904223u;
        t = state >> 8;
        if (keyed && (state & 0x700u) == 0) {
            t = 0xFF00FF;
        }
    }
    return raster::texture_make(texels.data(), size, size, keyed, 0xFF00FF);
}

// Arguments: bilinear, blend source, blend destination, opacity, texture repeats over the
// screen (below 1 magnifies), perspective.
void quad_fill(benchmark::State& state) {
    const bool bilinear = state.range(0) != 0;
    const raster::Texture tex = noise_texture(256, false);
    std::vector<u32> pixels(static_cast<std::size_t>(WIDTH) * HEIGHT, 0x336699);
    const raster::Target target{pixels.data(), WIDTH, HEIGHT, WIDTH};
    raster::QuadCall call;
    call.texture = &tex;
    const f32 xs[4] = {0, WIDTH, WIDTH, 0};
    const f32 ys[4] = {0, 0, HEIGHT, HEIGHT};
    std::copy(xs, xs + 4, call.x);
    std::copy(ys, ys + 4, call.y);
    if (state.range(5) != 0) {
        call.w[0] = call.w[1] = 0.25f;
    }
    call.blendSrc = static_cast<u8>(state.range(1));
    call.blendDst = static_cast<u8>(state.range(2));
    call.opacity = static_cast<u8>(state.range(3));
    call.bilinear = bilinear;
    // Texture repeats are emulated by shrinking the quad's texture footprint: a minified
    // texture of 256 texels over the whole screen reads about 256 / 1024 texels per pixel.
    const auto scale = static_cast<f32>(state.range(4)) / 100.0f;
    if (scale > 1.0f) {
        for (f32& x : call.x) {
            x /= scale;
        }
        for (f32& y : call.y) {
            y /= scale;
        }
    }
    for (auto _ : state) {
        raster::draw_quad(target, call);
        benchmark::ClobberMemory();
    }
    const f64 px = static_cast<f64>(WIDTH) * HEIGHT / (scale > 1.0f ? scale * scale : 1.0f);
    state.counters["ns_per_px"] =
        benchmark::Counter(px * static_cast<f64>(state.iterations()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void scene_frame(benchmark::State& state) {
    const char* path = std::getenv("QUADSCENE");
    if (path == nullptr) {
        state.SkipWithError("set QUADSCENE to a .qscn file");
        return;
    }
    QuadScene scene;
    std::string error;
    if (!quadscene_load(path, scene, error) || scene.frames.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<u32> pixels(static_cast<std::size_t>(scene.width) *
                            static_cast<std::size_t>(scene.height));
    const raster::Target target{pixels.data(), scene.width, scene.height, scene.width};
    raster::Batch batch;
    const auto threads = static_cast<int>(state.range(0));
    std::size_t frame = 0;
    for (auto _ : state) {
        batch.clear();
        batch.set_fill(scene.clearXrgb);
        for (const raster::QuadCall& call : scene.frames[frame]) {
            batch.add(call);
        }
        batch.execute(target, threads);
        frame = (frame + 1) % scene.frames.size();
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK(quad_fill)
    ->ArgNames({"bilinear", "src", "dst", "opacity", "scale", "persp"})
    ->Args({0, 2, 1, 255, 100, 0})  // point copy, magnified
    ->Args({1, 2, 1, 255, 100, 0})  // bilinear copy, magnified
    ->Args({1, 2, 1, 255, 100, 1})  // bilinear copy, perspective
    ->Args({1, 12, 1, 200, 100, 0}) // bilinear alpha blend
    ->Args({1, 5, 2, 255, 100, 0})  // bilinear additive
    ->Args({1, 2, 1, 255, 400, 0})  // bilinear copy, small quad
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(scene_frame)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
