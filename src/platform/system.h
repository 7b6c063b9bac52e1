#pragma once

// System services: input, sound, memory blocks, files, message boxes and time.

#include "platform/types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace brisko {

// Start-up and shutdown of the platform as a whole (backend, input, audio).
bool platform_init();
void platform_shutdown();
// Ends the program through its normal exit: releases screen, sound and files, exit code.
[[noreturn]] void platform_exit(int code);
// The exit code after a fatal error has been shown; the player's own way out ends with 0.
constexpr int EXIT_AFTER_ERROR = 1;
// Cleanups run by platform_exit and platform_shutdown, last registered first, each once.
void platform_at_exit(void (*cleanup)());

// Keyboard by scan codes (0x01 Escape, 0x1C Return, 0xC8 up arrow, ...). -----------------
constexpr int KEY_ANY = -1;
void key_poll();
bool key_down(int scanCode);     // KEY_ANY: any key
bool key_released(int scanCode); // released since the previous key_poll
// Window close requests (close box, SIGTERM/SIGINT) seen by the last poll of any kind.
bool window_close_requested();
void window_clear_close_request();
// The window lost the keyboard focus, or a connected controller went away, since the
// previous call of the same function (each reports once).
bool window_focus_lost();
bool joy_removed();
// Takes in pending events (close requests, input) without starting a new keyboard edge.
void window_poll();
// Forgets every key, button, axis and close request; for tests and start-up.
void input_reset();

// Mouse in screen pixels. -------------------------------------------------------------------
void mouse_poll();
int mouse_x();
int mouse_y();
bool mouse_button(int button); // 1 left, 2 right
// True once for every time the button went down since the last call, also when it is up
// again already: a quick tap inside one frame is still a click.
bool mouse_take_press(int button);
// Wheel notches turned since the last call (positive away from the player), then 0.
int mouse_take_wheel();

// Joystick / game controller. ------------------------------------------------------------
bool joy_init(); // true when a controller is present
bool joy_present();
void joy_poll();
int joy_axis_x();            // -1, 0 or +1 (threshold 500 of 1000)
bool joy_button(int button); // numbered from 1

// Sounds in numbered slots, mixed by our own mixer. ---------------------------------------
bool sound_init(); // false when there is no audio device
bool sound_available();
void sound_shutdown();
bool sound_load(i16 slot, const char* fileName);
bool sound_load_memory(i16 slot, const u8* data, std::size_t size);
void sound_play(i16 slot, bool looped);
void sound_stop(i16 slot);
void sound_volume(i16 slot, int volume); // 0..100
void sound_frequency(i16 slot, int hertz);
void sound_pan(i16 slot, int pan); // -100..100
void sound_free(i16 slot);
bool sound_exists(i16 slot);
// The playback frequencies sound_frequency keeps to.
constexpr int SOUND_MIN_FREQUENCY = 100; // Hz
constexpr int SOUND_MAX_FREQUENCY = 200000;
// What a slot is set to, for tests and tools; false when the slot holds no sound.
struct SoundSlotState {
    bool playing = false; // started and not stopped
    bool looped = false;
    int volume = 0;    // 0..100
    int pan = 0;       // -100..100
    int frequency = 0; // Hz
};
bool sound_slot_state(i16 slot, SoundSlotState& state);

// Memory blocks in numbered slots. ----------------------------------------------------------
u8* memory_alloc(i16 slot, std::size_t size); // zero-filled; replaces an existing block
u8* memory_block(i16 slot);                   // nullptr when the slot is empty
std::size_t memory_size(i16 slot);
void memory_free(i16 slot);
void memory_reset(); // frees every block

// Files. Relative names resolve against the program's directory. -------------------------
struct File;
File* file_open_read(const char* name);
// Writing never follows a link planted under the name.
File* file_open_write(const char* name);  // created or emptied
File* file_open_update(const char* name); // read and write, created when missing
File* file_create_new(const char* name);  // for writing; fails when the name exists
// False when data written through the file did not all reach it (a full disk shows here,
// when the buffer is flushed).
[[nodiscard]] bool file_close(File* file);
// Closes a file that was only read.
void file_close_read(File* file);
// Reads return false at the end of the file or on error and then leave `value` unchanged.
bool file_read_u8(File* file, u8& value);
bool file_read_i16(File* file, i16& value);
bool file_read_u16(File* file, u16& value);
bool file_read_i32(File* file, i32& value);
bool file_read_u32(File* file, u32& value);
bool file_read_f32(File* file, f32& value);
std::size_t file_read_block(File* file, void* buffer, std::size_t size);
// A text line ends at NUL or LF; CR ends it and swallows the next byte. False at the end.
bool file_read_line(File* file, std::string& line);
bool file_write_u8(File* file, u8 value);
bool file_write_i16(File* file, i16 value);
bool file_write_i32(File* file, i32 value);
bool file_write_u32(File* file, u32 value);
bool file_write_f32(File* file, f32 value);
bool file_write_block(File* file, const void* buffer, std::size_t size);
bool file_write_line(File* file, const std::string& line); // ends it with CR LF
bool file_seek(File* file, i64 position);
i64 file_tell(File* file);
bool file_at_end(File* file);

i64 file_size(const char* name); // -1 when missing
bool file_exists(const char* name);
bool file_copy(const char* from, const char* to);
bool file_delete(const char* name);
bool file_rename(const char* from, const char* to); // replaces `to` atomically
bool file_read_all(const char* name, std::vector<u8>& bytes);
// True when the name is a plain file, not a link, a directory or anything else.
bool file_is_regular(const char* name);

// The one way the game saves a file: the bytes go to a new sibling temporary file, every
// write, the flush and the close are checked and the file is synced before it is renamed
// over the old one (whose directory is synced after). On any failure the old file stays as it
// was, the temporary is removed, a line on stderr says what failed, and the result is false.
// A name that exists as something other than a plain file (a directory, a link) is refused.
bool file_write_all(const char* name, const u8* data, std::size_t size);
// The same for a file that must not exist yet: an existing one is never replaced (Exists).
SaveResult file_write_new(const char* name, const u8* data, std::size_t size);

struct DirEntry {
    std::string name;
    bool isDirectory = false; // a directory or a link to one
    bool isRegular = false;   // a regular file or a link to one (no FIFO, device or socket)
    i64 size = 0;
};
// False when the directory cannot be listed. Entries sorted by name, "." and ".." left out.
bool dir_list(const char* directory, std::vector<DirEntry>& entries);

// The directory that relative names resolve against (the executable's, or a test's).
// The directory of every file the game writes: the program's when files can be made there,
// otherwise $XDG_DATA_HOME/brisko (~/.local/share/brisko), created as needed. Names under
// "Data" then still resolve beside the program.
std::string path_base();
void path_set_base(const std::string& directory);
// Where "Data" is read from: the program's directory.
std::string path_data_home();
// Relative names may use backslashes (the game's data does); absolute ones are used as they are.
std::string path_resolve(const char* name);
// This process's number, for names that two copies of the game must not share.
u32 process_id();
// The player's home directory; empty when the system names none.
std::string path_home();

// Windows and messages. ------------------------------------------------------------------
void desktop_size(int& width, int& height);
enum class MessageIcon : u8 { None, Information, Error };
void message_box(const char* title, const char* text, MessageIcon icon);
u32 tick_count(); // milliseconds
void platform_sleep_ms(u32 milliseconds);

} // namespace brisko
