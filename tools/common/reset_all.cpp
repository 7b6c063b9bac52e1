/*
 * Puts the program's modules back to their start state by calling their reset functions one after
 * another. The calls pass no data and hand back nothing that is used here, so the sequence itself
 * is all that this code decides.
 */
#include "common/reset_all.h"

#include "archive/archive.h"
#include "archive/media.h"
#include "content/car_data.h"
#include "content/catalogue.h"
#include "content/model.h"
#include "content/playfield.h"
#include "content/race_assets.h"
#include "content/track_data.h"
#include "frontend/controls_screen.h"
#include "frontend/menu_assets.h"
#include "frontend/menu_nav.h"
#include "frontend/menu_state.h"
#include "frontend/selection.h"
#include "frontend/widgets.h"
#include "music/browser.h"
#include "music/player.h"
#include "music/playlist.h"
#include "music/race_music.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/music_library.h"
#include "platform/system.h"
#include "race/bot_driver.h"
#include "race/collision.h"
#include "race/race_sounds.h"
#include "records/records.h"
#include "render/minimap.h"
#include "render/scene.h"
#include "render/sectors.h"
#include "render/view.h"
#include "shell/display_setup.h"
#include "state/camera.h"
#include "state/controls.h"
#include "state/race_state.h"
#include "state/race_time.h"
#include "state/settings.h"
#include "state/system_state.h"
#include "state/text_font.h"

namespace brisko {

// A module that gains state outliving a test needs its reset added in the group of its layer, or
// the next test starts with what the last one left.
void reset_all() {
    headless_reset();
    input_reset();
    memory_reset();
    gfx_reset();

    system_state_reset();
    settings_reset();
    controls_reset();
    race_state_reset();
    race_time_reset();
    camera_reset();
    text_font_reset();

    archive_reset();
    media_reset();

    records_reset();

    catalogue_reset();
    track_data_reset();
    playfield_reset();
    car_data_reset();
    model_list_reset();
    race_assets_reset();

    view_reset();
    sectors_reset();
    scene_reset();
    minimap_reset();

    race_sounds_reset();
    lap_state_reset();
    car_collision_reset();
    bot_reset();

    menu_state_reset();
    widgets_reset();
    menu_assets_reset();
    selection_reset();
    controls_screen_reset();
    menu_nav_reset();

    screen_modes_reset();

    // Music comes last, after the shell, and the library is closed before the playlist and browser
    // are reset.
    music_library_close();
    music_reset();
    playlist_reset();
    browser_reset();
    race_music_reset_state();
}

} // namespace brisko
