#include "shell/game_main.h"

#include "content/catalogue.h"
#include "frontend/config.h"
#include "frontend/menu.h"
#include "music/player.h"
#include "music/playlist.h"
#include "race/race_loop.h"
#include "shell/loading_screen.h"
#include "state/system_state.h"

namespace brisko {

void game_main() {
    playlist_init();
    config_load();
    music_start();
    do {
        // Rebuilt on every pass so that tracks and cars unlocked in a race appear at once.
        catalogue_build_tracks();
        catalogue_build_cars();
        loading_screen();
        menu_run();
        config_save();
        if (quitRequested == 0) {
            loading_screen();
            race_run(0, 0);
        }
    } while (quitRequested == 0);
    playlist_clear();
    music_close();
}

} // namespace brisko
