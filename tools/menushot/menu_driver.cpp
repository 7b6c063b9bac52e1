/*
 * Drives the menu by queueing input events on the headless platform and then running menu frames
 * that take them in. Starting sets up the platform, settings, playlist and catalogue in that order
 * and enters the menu; the other calls work on that running menu until it is stopped. Two flags
 * are shared between the calls: one tells whether the menu loop still runs, the other whether
 * sound was asked for and so has to be pulled and closed.
 */
#include "menushot/menu_driver.h"

#include "common/reset_all.h"

#include "archive/archive.h"
#include "archive/media.h"
#include "content/car_data.h"
#include "content/catalogue.h"
#include "content/model.h"
#include "content/track_data.h"
#include "frontend/config.h"
#include "frontend/menu.h"
#include "frontend/menu_assets.h"
#include "frontend/menu_state.h"
#include "frontend/selection.h"
#include "frontend/widgets.h"
#include "music/browser.h"
#include "music/player.h"
#include "music/playlist.h"
#include "music/race_music.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "records/records.h"
#include "render/minimap.h"
#include "state/camera.h"
#include "state/controls.h"
#include "state/race_state.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <cstring>
#include <vector>

namespace brisko::tools {

namespace {

constexpr int GROW_FRAMES_MAX = 400;
constexpr i16 SHOT_SLOT = 30000;
// 44100 / 60 = 735 stereo frames, which are 1470 samples in the buffer.
constexpr int AUDIO_FRAMES_PER_FRAME = 735; // 44100 Hz at 60 frames a second
bool g_running = false;
bool g_music = false;

void queue(const backend::Event& e) {
    headless_queue_event(e);
}

} // namespace

// The base path is set before the playlist and the catalogue are read, and the music starts only
// once the playlist is there.
void menu_driver_start(int width, int height, const std::string& programDir, bool music) {
    reset_all();
    path_set_base(programDir);
    platform_init();
    screen_open(width, height, 32, "menu", false);
    screen_info_set(width, height, 32);
    systemState.windowed = 1;
    config_set_defaults();
    g_music = music;
    if (music) {
        systemState.soundAvailable = sound_init() ? 1 : 0;
    }
    playlist_init();
    if (music) {
        music_start();
    }
    catalogue_build_tracks();
    catalogue_build_cars();
    menu_enter();
    g_running = true;
}

// Once menu_frame has returned false, further calls run nothing and return false until the next
// start. A count of 0 just reports the state.
bool menu_driver_frames(int count) {
    std::vector<i16> audio(2 * AUDIO_FRAMES_PER_FRAME);
    for (int i = 0; i < count && g_running; ++i) {
        g_running = menu_frame();
        // The headless device plays only what is pulled: a frame's worth per frame.
        if (g_music) {
            headless_audio_pull(audio.data(), AUDIO_FRAMES_PER_FRAME);
        }
    }
    return g_running;
}

void menu_driver_move(int x, int y) {
    queue(headless_mouse_event(backend::EventKind::MouseMove, x, y, 0));
}

// Press and release are queued a frame apart, so the menu sees the button held for one frame. The
// whole click takes two frames.
void menu_driver_click_at(int x, int y, int button) {
    queue(headless_mouse_event(backend::EventKind::MouseMove, x, y, 0));
    queue(headless_mouse_event(backend::EventKind::MouseDown, x, y, button));
    menu_driver_frames(1);
    queue(headless_mouse_event(backend::EventKind::MouseUp, x, y, button));
    menu_driver_frames(1);
}

// Fails when the ID is outside the current items, when the menu ends during the wait, or when the
// item has not reached the full appearance of 64 after GROW_FRAMES_MAX frames.
bool menu_driver_click_item(int id) {
    if (id < 0 || id >= static_cast<int>(menuItems.size())) {
        return false;
    }
    const MenuItem& item = menuItems[static_cast<std::size_t>(id)];
    menu_driver_move(item.x, item.y);
    for (int i = 0; i < GROW_FRAMES_MAX && item.appearance < 64; ++i) {
        if (!menu_driver_frames(1)) {
            return false;
        }
    }
    if (item.appearance < 64) {
        return false;
    }
    menu_driver_click_at(item.x, item.y);
    return true;
}

void menu_driver_key_down(int scanCode, bool down) {
    queue(headless_key_event(scanCode, down));
}

void menu_driver_key(int scanCode) {
    queue(headless_key_event(scanCode, true));
    menu_driver_frames(1);
    queue(headless_key_event(scanCode, false));
    menu_driver_frames(1);
}

// Copies the frame into a temporary sprite to use the sprite's BMP writer. The slot is freed
// whether or not the writing worked, so SHOT_SLOT must not be used for anything else.
bool menu_driver_save(const std::string& fileName) {
    const std::vector<u32>& frame = headless_last_frame();
    const int w = headless_frame_width();
    const int h = headless_frame_height();
    if (frame.empty() || !sprite_create(SHOT_SLOT, w, h, SpriteMode::Plain)) {
        return false;
    }
    // The presented frame, not the buffer being drawn into.
    u32* pixels = const_cast<u32*>(sprite_pixels(SHOT_SLOT));
    std::memcpy(pixels, frame.data(), frame.size() * sizeof(u32));
    const bool ok = sprite_save_bmp(SHOT_SLOT, fileName.c_str());
    sprite_free(SHOT_SLOT);
    return ok;
}

void menu_driver_stop() {
    if (g_running) {
        g_running = false;
    }
    menu_leave();
    // Closed only if the start asked for music; clearing the flag keeps a second stop from closing
    // it again.
    if (g_music) {
        music_close();
        sound_shutdown();
        g_music = false;
    }
}

} // namespace brisko::tools
