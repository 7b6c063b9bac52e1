/*
 * Implements the platform backend in memory, with no real window, sound device or clock, so that a
 * test controls what the program sees. One shared state object connects both sides: the headless_
 * functions prepare and inspect it, and the backend functions act on it. Each window_present
 * stores the frame, advances the simulated clock and queues the events scripted for that present,
 * which poll_event then hands out in order. Opening, closing and message boxes leave lines in a
 * call log.
 */
#include "platform/headless/headless.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <system_error>

namespace brisko {
namespace {

struct HeadlessState {
    // These switches make window_open and audio_open fail on request, so error paths can be
    // exercised.
    bool displayAvailable = true;
    bool audioAvailable = true;
    bool joystickConnected = false;
    std::vector<DisplayMode> modes;
    int desktopWidth = 1920;
    int desktopHeight = 1080;
    int refreshRate = 60;
    std::string programDir;

    std::deque<backend::Event> events;
    // Keyed by present number; events sharing a number are released in the order they were added.
    std::multimap<int, backend::Event> scripted;

    bool windowOpen = false;
    bool fullscreen = false;
    bool vsync = false;
    int presentCount = 0;
    std::vector<u32> lastFrame;
    int frameWidth = 0;
    int frameHeight = 0;

    // Simulated time: apart from a reset, it advances only when it is read, slept on or a frame is
    // presented.
    u64 clockUs = 0;
    u64 presentStepUs = 1000;

    bool audioOpen = false;
    backend::AudioCallback audioCallback = nullptr;
    void* audioUser = nullptr;

    std::vector<std::string> log;
};

// Created on first use. The mode list is filled in here because a plain HeadlessState has none,
// which is why headless_reset sets it again.
HeadlessState& state() {
    static HeadlessState s = [] {
        HeadlessState fresh;
        fresh.modes = {{640, 480, 32, 60}, {800, 600, 32, 60}, {1024, 768, 32, 60}};
        return fresh;
    }();
    return s;
}

} // namespace

// Overwrites the state directly, so an open window or audio device vanishes without a close line
// in the log, and a connected joystick without a JoyRemoved event.
void headless_reset() {
    HeadlessState& s = state();
    s = HeadlessState{};
    s.modes = {{640, 480, 32, 60}, {800, 600, 32, 60}, {1024, 768, 32, 60}};
    headless_file_fault(FileFault::None);
}

void headless_queue_event(const backend::Event& event) {
    state().events.push_back(event);
}

// Numbers start at 1, since the count is raised before the lookup. Events for a present that has
// already happened stay stored until wait_event releases them.
void headless_script(int presentNumber, const backend::Event& event) {
    state().scripted.emplace(presentNumber, event);
}

backend::Event headless_key_event(int scanCode, bool down) {
    backend::Event event;
    event.kind = down ? backend::EventKind::KeyDown : backend::EventKind::KeyUp;
    event.code = scanCode;
    return event;
}

backend::Event headless_mouse_event(backend::EventKind kind, int x, int y, int button) {
    backend::Event event;
    event.kind = kind;
    event.x = x;
    event.y = y;
    // The button travels in the same field that carries the scan code for key events.
    event.code = button;
    return event;
}

void headless_set_joystick_connected(bool connected) {
    HeadlessState& s = state();
    // An event is queued only on a real change, so repeating the same value does not produce a
    // second JoyAdded or JoyRemoved.
    if (s.joystickConnected == connected) {
        return;
    }
    s.joystickConnected = connected;
    backend::Event event;
    event.kind = connected ? backend::EventKind::JoyAdded : backend::EventKind::JoyRemoved;
    s.events.push_back(event);
}

void headless_set_display_available(bool available) {
    state().displayAvailable = available;
}
void headless_set_display_modes(const std::vector<DisplayMode>& modes) {
    state().modes = modes;
}
void headless_set_desktop_size(int width, int height) {
    state().desktopWidth = width;
    state().desktopHeight = height;
}
// window_open compares this rate when it decides on vsync; changing it afterwards does not alter
// the vsync state of an open window.
void headless_set_refresh_rate(int hertz) {
    state().refreshRate = hertz;
}
// Refers to live state: the next stored frame overwrites it. The last frame stays readable after
// the window is closed.
const std::vector<u32>& headless_last_frame() {
    return state().lastFrame;
}
int headless_frame_width() {
    return state().frameWidth;
}
int headless_frame_height() {
    return state().frameHeight;
}
int headless_present_count() {
    return state().presentCount;
}
bool headless_window_fullscreen() {
    return state().fullscreen;
}
void headless_set_present_step_us(u64 microseconds) {
    state().presentStepUs = microseconds;
}
void headless_set_audio_available(bool available) {
    state().audioAvailable = available;
}

// Plays the part of the sound device by running the callback at once on the calling thread. The
// buffer needs two samples per frame, so 256 frames take 512 samples.
bool headless_audio_pull(i16* out, int frames) {
    HeadlessState& s = state();
    if (!s.audioOpen || s.audioCallback == nullptr) {
        // With audio closed the buffer is filled with silence, so the caller never reads leftover
        // samples.
        std::fill(out, out + static_cast<std::size_t>(frames) * 2, i16{0});
        return false;
    }
    s.audioCallback(out, frames, s.audioUser);
    return true;
}

const std::vector<std::string>& headless_call_log() {
    return state().log;
}
void headless_clear_call_log() {
    state().log.clear();
}
void headless_set_program_dir(const std::string& directory) {
    state().programDir = directory;
}

namespace backend {

bool init() {
    state().log.emplace_back("init");
    return true;
}

// Both closes log only what was open, so with window and audio in use the log ends with
// window_close, audio_close, shutdown.
void shutdown() {
    window_close();
    audio_close();
    state().log.emplace_back("shutdown");
}

std::vector<DisplayMode> display_modes() {
    const HeadlessState& s = state();
    return s.displayAvailable ? s.modes : std::vector<DisplayMode>{};
}

void desktop_size(int& width, int& height) {
    const HeadlessState& s = state();
    width = s.displayAvailable ? s.desktopWidth : 0;
    height = s.displayAvailable ? s.desktopHeight : 0;
}

bool window_open(int width, int height, const char* title, bool fullscreen, bool vsync) {
    HeadlessState& s = state();
    // A typical entry reads "window_open 640x480 fullscreen vsync Title"; a refused call gets "
    // failed" at the end.
    std::string entry = "window_open " + std::to_string(width) + "x" + std::to_string(height) +
                        (fullscreen ? " fullscreen" : " windowed") + (vsync ? " vsync" : "") + " " +
                        (title != nullptr ? title : "");
    if (!s.displayAvailable || width <= 0 || height <= 0) {
        s.log.push_back(entry + " failed");
        return false;
    }
    s.log.push_back(entry);
    s.windowOpen = true;
    s.fullscreen = fullscreen;
    // Vsync is granted only at 60 Hz. At 75 the window still opens but window_vsync reports false,
    // and the screen code then does its own pacing.
    s.vsync = vsync && s.refreshRate == 60;
    return true;
}

void window_close() {
    HeadlessState& s = state();
    if (s.windowOpen) {
        s.log.emplace_back("window_close");
    }
    s.windowOpen = false;
    s.fullscreen = false;
    s.vsync = false;
}

bool window_is_open() {
    return state().windowOpen;
}
int window_refresh_rate() {
    return state().displayAvailable ? state().refreshRate : 0;
}
bool window_vsync() {
    return state().vsync;
}

void window_present(const u32* pixels, int width, int height) {
    HeadlessState& s = state();
    // A call without usable pixels keeps the previous frame but still counts as a present and
    // moves the clock.
    if (pixels != nullptr && width > 0 && height > 0) {
        s.lastFrame.assign(pixels, pixels + static_cast<std::size_t>(width) *
                                                static_cast<std::size_t>(height));
        s.frameWidth = width;
        s.frameHeight = height;
    }
    ++s.presentCount;
    s.clockUs += s.presentStepUs;
    // Looked up after the increment, so an event scripted for 2 is queued during the second
    // present.
    auto [first, last] = s.scripted.equal_range(s.presentCount);
    for (auto it = first; it != last; ++it) {
        s.events.push_back(it->second);
    }
    // Erased once queued, so that a later wait_event cannot deliver the same events again.
    s.scripted.erase(first, last);
}

bool poll_event(Event& event) {
    HeadlessState& s = state();
    if (s.events.empty()) {
        return false;
    }
    event = s.events.front();
    s.events.pop_front();
    return true;
}

void wait_event(Event& event) {
    // Nobody can click in a test: with nothing queued, the scripted events of the next
    // presents are released, and when none are left the wait ends as a close request.
    HeadlessState& s = state();
    if (s.events.empty() && !s.scripted.empty()) {
        // The map is ordered, so this is the lowest number left. With events at 3 and 5, the first
        // wait releases only those of 3, and neither the present count nor the clock moves.
        auto next = s.scripted.begin();
        const int number = next->first;
        auto [first, last] = s.scripted.equal_range(number);
        for (auto it = first; it != last; ++it) {
            s.events.push_back(it->second);
        }
        s.scripted.erase(first, last);
    }
    if (!poll_event(event)) {
        s.log.emplace_back("wait_event empty");
        // Starts from a blank event so that no field of the caller's old one accompanies the Quit.
        event = Event{};
        event.kind = EventKind::Quit;
    }
}

bool joystick_connected() {
    return state().joystickConnected;
}

u64 ticks_us() {
    // Each reading costs a microsecond, so a loop that spins until a deadline, as the frame pacing
    // does, comes to an end.
    return ++state().clockUs;
}
void sleep_us(u64 microseconds) {
    state().clockUs += microseconds;
}

// A failed open leaves the earlier audio state alone; a successful one replaces the callback and
// its user pointer.
bool audio_open(int sampleRate, AudioCallback callback, void* user) {
    HeadlessState& s = state();
    if (!s.audioAvailable || callback == nullptr) {
        s.log.push_back("audio_open " + std::to_string(sampleRate) + " failed");
        return false;
    }
    s.log.push_back("audio_open " + std::to_string(sampleRate));
    s.audioOpen = true;
    s.audioCallback = callback;
    s.audioUser = user;
    return true;
}

void audio_close() {
    HeadlessState& s = state();
    if (s.audioOpen) {
        s.log.emplace_back("audio_close");
    }
    s.audioOpen = false;
    s.audioCallback = nullptr;
    s.audioUser = nullptr;
}

// The pull runs on the caller's thread, so there is nothing to lock.
void audio_lock() {}
void audio_unlock() {}
// The callback runs only when headless_audio_pull is called, never on a thread of its own.
bool audio_pull_driven() {
    return true;
}

void message_box(const char* title, const char* text, int icon) {
    const char* safeTitle = title != nullptr ? title : "";
    const char* safeText = text != nullptr ? text : "";
    state().log.push_back(std::string("message_box ") + safeTitle + "|" + safeText);
    static const char* const ICON_NAMES[] = {"", "info: ", "error: "};
    // Any icon outside 0 to 2 is printed without a prefix. The prefix goes to stderr only, so log
    // entries do not depend on the icon.
    const char* prefix = icon >= 0 && icon <= 2 ? ICON_NAMES[icon] : "";
    std::fprintf(stderr, "%s%s: %s\n", prefix, safeTitle, safeText);
    std::fflush(stderr);
}

std::string program_dir() {
    HeadlessState& s = state();
    if (s.programDir.empty()) {
        std::error_code error;
        // Passing an error code keeps this call from throwing when the working directory cannot be
        // read; the result is then ".".
        std::filesystem::path current = std::filesystem::current_path(error);
        return error ? std::string(".") : current.string();
    }
    return s.programDir;
}

} // namespace backend
} // namespace brisko
