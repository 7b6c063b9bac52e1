// quadbench: replays a recorded quad scene through the rasterizer and reports the time per
// frame; can dump a frame as BMP and compare frames with the plain reference renderer.

#include "platform/raster/raster.h"
#include "platform/raster/raster_reference.h"
#include "quadbench/bmp_write.h"
#include "quadbench/quadscene.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace brisko;

namespace {

// Run before the timing starts and left out of the results, so that first-use costs such as cold
// caches do not count.
constexpr int WARM_UP_FRAMES = 20;

// The two strings point into argv, which lives as long as main, so nothing is copied.
struct Options {
    const char* scene = nullptr;
    long frames = -1; // -1: every frame of the file once
    int threads = 1;
    long dumpFrame = -1;
    const char* dumpPath = nullptr;
    std::vector<long> psnrFrames;
};

void usage() {
    std::fprintf(stderr, "usage: quadbench SCENE_FILE [--frames N] [--threads N] "
                         "[--dump FRAME OUT.bmp] [--psnr FRAME]...\n");
}

// Accepts a whole decimal number from 0 up: "12" passes, while "", "12x" and "-3" fail. `out` is
// written even on failure, so use it only after a true result.
bool number(const char* text, long& out) {
    char* end = nullptr;
    out = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && out >= 0;
}

// Each option checks that enough arguments follow before it reads them; one that is incomplete or
// out of range matches no branch and fails the parse. So does a second bare word, since only one
// scene is taken.
bool parse(int argc, char** argv, Options& opt) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        long value = 0;
        if (arg == "--frames" && i + 1 < argc && number(argv[i + 1], value) && value > 0) {
            opt.frames = value;
            ++i;
        } else if (arg == "--threads" && i + 1 < argc && number(argv[i + 1], value) && value >= 1 &&
                   value <= 64) {
            opt.threads = static_cast<int>(value);
            ++i;
        } else if (arg == "--dump" && i + 2 < argc && number(argv[i + 1], value)) {
            opt.dumpFrame = value;
            opt.dumpPath = argv[i + 2];
            i += 2;
        } else if (arg == "--psnr" && i + 1 < argc && number(argv[i + 1], value)) {
            opt.psnrFrames.push_back(value);
            ++i;
        } else if (opt.scene == nullptr && !arg.empty() && arg[0] != '-') {
            opt.scene = argv[i];
        } else {
            return false;
        }
    }
    return opt.scene != nullptr;
}

// `pixels` must stay declared before `target`, because members are initialized in that order and
// the target takes the address of the buffer. A copied Screen would still draw into the buffer of
// the first.
struct Screen {
    std::vector<u32> pixels;
    raster::Target target;

    Screen(int width, int height)
        : pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
          target{pixels.data(), width, height, width} {}
};

// Draws one frame from scratch: the batch is emptied of the frame before, gets the background
// colour, then the quads in the order of the file. `frame` must be below the number of frames.
void render(const QuadScene& scene, std::size_t frame, raster::Batch& batch, Screen& screen,
            int threads) {
    batch.clear();
    batch.set_fill(scene.clearXrgb);
    for (const raster::QuadCall& call : scene.frames[frame]) {
        batch.add(call);
    }
    batch.execute(screen.target, threads);
}

} // namespace

int main(int argc, char** argv) {
    Options opt;
    if (!parse(argc, argv, opt)) {
        usage();
        return 1;
    }
    QuadScene scene;
    std::string error;
    if (!quadscene_load(opt.scene, scene, error)) {
        std::fprintf(stderr, "quadbench: %s: %s\n", opt.scene, error.c_str());
        return 1;
    }
    // Without this check the frame index below would be a remainder by zero.
    if (scene.frames.empty()) {
        std::fprintf(stderr, "quadbench: %s: the scene has no frames\n", opt.scene);
        return 1;
    }
    const std::size_t frameCount = scene.frames.size();
    Screen screen(scene.width, scene.height);
    raster::Batch batch;

    if (opt.dumpPath != nullptr) {
        // A dump path is set only together with a frame number of 0 or more, so the cast does not
        // meet the default of -1.
        if (static_cast<std::size_t>(opt.dumpFrame) >= frameCount) {
            std::fprintf(stderr, "quadbench: frame %ld is not in the scene (%zu frames)\n",
                         opt.dumpFrame, frameCount);
            return 1;
        }
        render(scene, static_cast<std::size_t>(opt.dumpFrame), batch, screen, opt.threads);
        if (!bmp_write(opt.dumpPath, screen.pixels.data(), scene.width, scene.height)) {
            std::fprintf(stderr, "quadbench: cannot write %s\n", opt.dumpPath);
            return 1;
        }
    }

    for (const long frame : opt.psnrFrames) {
        if (static_cast<std::size_t>(frame) >= frameCount) {
            std::fprintf(stderr, "quadbench: frame %ld is not in the scene (%zu frames)\n", frame,
                         frameCount);
            return 1;
        }
        const auto f = static_cast<std::size_t>(frame);
        render(scene, f, batch, screen, opt.threads);
        // The reference starts from the same background colour and gets the same quads in the same
        // order, so a difference comes from the drawing alone.
        Screen reference(scene.width, scene.height);
        std::fill(reference.pixels.begin(), reference.pixels.end(), scene.clearXrgb);
        for (const raster::QuadCall& call : scene.frames[f]) {
            raster::reference_draw_quad(reference.target, call);
        }
        std::printf("frame %ld psnr_db=%.2f\n", frame,
                    raster::reference_psnr(screen.pixels.data(), reference.pixels.data(),
                                           screen.pixels.size()));
    }

    // Without --frames this is the length of the scene, so each frame is timed once, though not
    // from the first one on.
    const std::size_t timed = opt.frames > 0 ? static_cast<std::size_t>(opt.frames) : frameCount;
    std::vector<f64> times;
    times.reserve(timed);
    // The frames wrap around and the warm-up shifts the start. With 50 frames in the scene and no
    // --frames, n runs from 0 to 69: frames 0 to 19 are drawn untimed, then 20 to 49 and 0 to 19
    // are timed.
    for (std::size_t n = 0; n < WARM_UP_FRAMES + timed; ++n) {
        const auto start = std::chrono::steady_clock::now();
        // The time covers filling the batch as well as executing it.
        render(scene, n % frameCount, batch, screen, opt.threads);
        const auto end = std::chrono::steady_clock::now();
        if (n >= WARM_UP_FRAMES) {
            times.push_back(std::chrono::duration<f64, std::milli>(end - start).count());
        }
    }
    // At least one time is present here, so the first and last entries exist. With 5 times the
    // median is entry 2; with 4 it is the mean of entries 1 and 2.
    std::sort(times.begin(), times.end());
    const std::size_t mid = times.size() / 2;
    const f64 median = times.size() % 2 == 1 ? times[mid] : (times[mid - 1] + times[mid]) / 2.0;
    std::printf("scene %s: %dx%d, %zu frames timed, %d thread%s\n", opt.scene, scene.width,
                scene.height, times.size(), opt.threads, opt.threads == 1 ? "" : "s");
    std::printf("median_ms=%.3f min_ms=%.3f max_ms=%.3f\n", median, times.front(), times.back());
    return 0;
}
