#pragma once

// Controls of the headless backend for tests and tools: scripted input, a virtual clock,
// the last presented frame, a call log and a dummy audio device pumped by hand.

#include "platform/backend.h"
#include "platform/types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace brisko {

// Back to the start state: display and audio available, one 640 x 480 .. 1024 x 768 mode
// list, desktop 1920 x 1080, empty queues and log, clock at zero.
void headless_reset();

// Input ------------------------------------------------------------------------------------
void headless_queue_event(const backend::Event& event);
// Queues `event` when frame number `presentNumber` (counted from 1) has been presented.
void headless_script(int presentNumber, const backend::Event& event);
backend::Event headless_key_event(int scanCode, bool down);
backend::Event headless_mouse_event(backend::EventKind kind, int x, int y, int button);
void headless_set_joystick_connected(bool connected);

// Display ------------------------------------------------------------------------------------
void headless_set_display_available(bool available);
void headless_set_display_modes(const std::vector<DisplayMode>& modes);
void headless_set_desktop_size(int width, int height);
void headless_set_refresh_rate(int hertz);
// The last frame handed to window_present (XRGB8888), empty before the first.
const std::vector<u32>& headless_last_frame();
int headless_frame_width();
int headless_frame_height();
int headless_present_count();
bool headless_window_fullscreen();

// Clock: advances only through sleep_us, a fixed step per present and one microsecond per
// ticks_us call (so that a spin-wait always ends).
void headless_set_present_step_us(u64 microseconds);

// Audio ------------------------------------------------------------------------------------
void headless_set_audio_available(bool available);
// Runs the audio callback for `frames` stereo frames; false (and silence) when no device
// is open.
bool headless_audio_pull(i16* out, int frames);

// Calls seen, e.g. "message_box Error|text", "window_open 640x480 windowed".
const std::vector<std::string>& headless_call_log();
void headless_clear_call_log();

void headless_set_program_dir(const std::string& directory);

// Saves ------------------------------------------------------------------------------------
// One armed fault on the save path's system calls, as a full or failing disk shows them:
// writes stop with ENOSPC once `afterBytes` bytes went through, the others fail with EIO.
// headless_reset disarms it.
enum class FileFault : u8 { None, Write, Fsync, Close, Rename };
void headless_file_fault(FileFault fault, std::size_t afterBytes = 0);

} // namespace brisko
