#pragma once

// The seam between our own platform code and the machine. Two backends implement it:
// platform/sdl2 (the game) and platform/headless (tests and tools). Nothing above the
// platform layer calls these functions directly.

#include "platform/gfx.h"
#include "platform/types.h"

#include <string>
#include <vector>

namespace brisko::backend {

bool init();
void shutdown();

std::vector<DisplayMode> display_modes();
void desktop_size(int& width, int& height);

// One window at a time showing a frame buffer of logical size width x height. In full
// screen it is a borderless desktop window with the picture scaled, aspect kept; a window
// may be resized by the player and the picture then scales, letterboxed. Mouse positions
// are always reported in logical pixels.
bool window_open(int width, int height, const char* title, bool fullscreen, bool vsync);
void window_close();
bool window_is_open();
// The display pacing the window runs at, 0 when unknown.
int window_refresh_rate();
bool window_vsync();
// pixels: XRGB8888, width * height, rows top to bottom.
void window_present(const u32* pixels, int width, int height);

enum class EventKind : u8 {
    Quit, // close box, SIGTERM or SIGINT
    KeyDown,
    KeyUp,
    MouseMove,
    MouseDown,
    MouseUp,
    JoyAxisX, // value -1000..1000
    JoyButtonDown,
    JoyButtonUp,
    JoyAdded,
    JoyRemoved,
    FocusLost,  // the window no longer receives the keyboard
    MouseWheel, // value: notches, positive away from the player
};

struct Event {
    EventKind kind = EventKind::Quit;
    int code = 0; // key scan code, mouse or joystick button (from 1)
    int x = 0;    // mouse position in logical pixels
    int y = 0;
    int value = 0; // joystick axis
};

bool poll_event(Event& event);
// Blocks until the next event (the display setup dialog).
void wait_event(Event& event);
// True when a controller is connected right now.
bool joystick_connected();

u64 ticks_us();
void sleep_us(u64 microseconds);

// Audio: the device pulls interleaved stereo 16-bit frames from the callback.
using AudioCallback = void (*)(i16* out, int frames, void* user);
bool audio_open(int sampleRate, AudioCallback callback, void* user);
void audio_close();
void audio_lock();
void audio_unlock();
// True when the callback runs only when the program pulls (tests): producers feeding it may
// then be waited for instead of played around.
bool audio_pull_driven();

// With no display, message boxes go to standard error.
void message_box(const char* title, const char* text, int icon); // 0 none, 1 info, 2 error

// The platform's default text font (anti-aliased coverage, 0..255 per pixel).
struct TextBitmap {
    int width = 0;
    int height = 0;
    std::vector<u8> coverage;
};
bool text_render(const char* text, TextBitmap& bitmap);
int text_width(const char* text);
int text_line_height();
// Pixel size of the default font (12 at start); small dialogs use a smaller one.
void text_set_size(int pixels);

std::string program_dir();

} // namespace brisko::backend
