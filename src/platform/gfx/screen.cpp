#include "platform/backend.h"
#include "platform/gfx.h"
#include "platform/gfx/gfx_internal.h"
#include "platform/picture.h"

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

namespace brisko {

namespace {

// How close to the frame deadline a plain sleep may take us; the OS wakes us late by up to
// a few hundred microseconds on a busy machine, so the rest is done in short sleeps and a
// final spin. The spin is kept short: at 60 frames per second every 100 us awake costs
// 0.6 % of a core.
constexpr u64 COARSE_MARGIN_US = 1500;
constexpr u64 SPIN_MARGIN_US = 100;
constexpr u64 FINE_SLEEP_US = 100;

struct ScreenState {
    std::vector<u32> pixels;
    int width = 0;
    int height = 0;
    bool open = false;
};

struct Pacing {
    int rate = 0; // frames per second, 0 none
    bool started = false;
    u64 baseUs = 0; // deadline of frame 0 of the current run
    u64 frames = 0; // frames since baseUs
};

ScreenState g_screen;
Pacing g_pacing;

bool screen_make(int width, int height, const char* title, bool fullscreen, bool vsync) {
    screen_close();
    if (width <= 0 || height <= 0 || width > PICTURE_MAX_SIDE || height > PICTURE_MAX_SIDE) {
        return false;
    }
    if (!backend::window_open(width, height, title != nullptr ? title : "", fullscreen, vsync)) {
        return false;
    }
    g_screen.width = width;
    g_screen.height = height;
    g_screen.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    g_screen.open = true;
    gfx::screen_reset_pacing();
    return true;
}

// Deadlines are counted from the start of the run (base + n / rate) rather than from the
// previous flip, so rounding never adds up to drift.
u64 deadline_of(u64 frames) {
    return g_pacing.baseUs + frames * 1000000u / static_cast<u64>(g_pacing.rate);
}

void pace() {
    const u64 now = backend::ticks_us();
    if (!g_pacing.started) {
        g_pacing.started = true;
        g_pacing.baseUs = now;
        g_pacing.frames = 0;
        return;
    }
    const u64 period = 1000000u / static_cast<u64>(g_pacing.rate);
    const u64 deadline = deadline_of(g_pacing.frames + 1);
    if (now > deadline + period) {
        // A long stall (loading, a dragged window): start a new run instead of racing
        // through frames to catch up.
        g_pacing.baseUs = now;
        g_pacing.frames = 0;
        return;
    }
    g_pacing.frames += 1;
    u64 t = now;
    if (t + COARSE_MARGIN_US < deadline) {
        backend::sleep_us(deadline - t - COARSE_MARGIN_US);
        t = backend::ticks_us();
    }
    while (t + SPIN_MARGIN_US < deadline) {
        backend::sleep_us(FINE_SLEEP_US);
        t = backend::ticks_us();
    }
    while (t < deadline) {
        std::this_thread::yield();
        t = backend::ticks_us();
    }
}

} // namespace

namespace gfx {

namespace {
bool g_drawing = true;
} // namespace

bool screen_drawing() {
    return g_drawing;
}

void screen_reset_drawing() {
    g_drawing = true;
}

Surface screen_surface() {
    if (!g_screen.open) {
        return {};
    }
    return {g_screen.pixels.data(), g_screen.width, g_screen.height};
}

void screen_reset_pacing() {
    g_pacing.started = false;
}

void screen_reset_frame_rate() {
    g_pacing = {};
}

} // namespace gfx

std::vector<DisplayMode> screen_modes() {
    return backend::display_modes();
}

bool screen_open(int width, int height, int /*depth*/, const char* title, bool refresh60) {
    // The frame buffer is always 32-bit; the requested depth only chose the mode.
    return screen_make(width, height, title, true, refresh60);
}

bool screen_open_windowed(int width, int height, const char* title) {
    return screen_make(width, height, title, false, false);
}

void screen_close() {
    gfx::quad_discard();
    if (g_screen.open) {
        backend::window_close();
    }
    g_screen = {};
}

bool screen_is_open() {
    return g_screen.open;
}
int screen_width() {
    return g_screen.width;
}
int screen_height() {
    return g_screen.height;
}

void screen_clear(u8 r, u8 g, u8 b) {
    gfx::quad_flush();
    std::fill(g_screen.pixels.begin(), g_screen.pixels.end(), gfx::xrgb(r, g, b));
}

void screen_set_frame_rate(int framesPerSecond) {
    g_pacing.rate = std::clamp(framesPerSecond, 0, 1000);
    g_pacing.started = false;
}

void screen_flip() {
    if (!g_screen.open) {
        return;
    }
    gfx::quad_flush();
    // With vsync at the requested rate the present itself waits; pacing on top of it would
    // only add jitter.
    // Displays report 59 for 59.94 Hz.
    const bool vsyncPaced =
        backend::window_vsync() && std::abs(backend::window_refresh_rate() - g_pacing.rate) <= 1;
    if (g_pacing.rate > 0 && !vsyncPaced) {
        pace();
    }
    backend::window_present(g_screen.pixels.data(), g_screen.width, g_screen.height);
}

u32* screen_pixels() {
    gfx::quad_flush();
    return g_screen.open ? g_screen.pixels.data() : nullptr;
}

void screen_set_drawing(bool on) {
    gfx::g_drawing = on;
}

} // namespace brisko
