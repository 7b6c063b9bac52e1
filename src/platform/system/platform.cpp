#include "platform/backend.h"
#include "platform/system.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace brisko {
namespace {

std::vector<void (*)()> g_cleanups;
bool g_started = false;

void run_cleanups() {
    // Taken out first so that a cleanup that ends the program does not run twice.
    std::vector<void (*)()> cleanups;
    cleanups.swap(g_cleanups);
    for (auto it = cleanups.rbegin(); it != cleanups.rend(); ++it) {
        (*it)();
    }
}

// The game's messages end their lines with a carriage return; message boxes break lines at
// a line feed, so a CR, a CR LF pair and an LF each become one line feed.
std::string message_lines(const char* text) {
    std::string out;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        if (*p == '\r') {
            out.push_back('\n');
            if (p[1] == '\n') {
                ++p;
            }
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

} // namespace

bool platform_init() {
    input_reset();
    g_started = backend::init();
    return g_started;
}

void platform_at_exit(void (*cleanup)()) {
    if (cleanup != nullptr) {
        g_cleanups.push_back(cleanup);
    }
}

void platform_shutdown() {
    run_cleanups();
    sound_shutdown();
    if (g_started) {
        backend::shutdown();
        g_started = false;
    }
}

void platform_exit(int code) {
    platform_shutdown();
    std::fflush(nullptr);
    std::exit(code);
}

void desktop_size(int& width, int& height) {
    backend::desktop_size(width, height);
}

void message_box(const char* title, const char* text, MessageIcon icon) {
    backend::message_box(title, message_lines(text).c_str(), static_cast<int>(icon));
}

u32 tick_count() {
    return static_cast<u32>(backend::ticks_us() / 1000);
}

void platform_sleep_ms(u32 milliseconds) {
    backend::sleep_us(u64{milliseconds} * 1000);
}

} // namespace brisko
