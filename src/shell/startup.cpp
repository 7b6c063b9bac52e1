#include "shell/startup.h"

#include "platform/gfx.h"
#include "platform/system.h"
#include "shell/display_setup.h"
#include "shell/game_main.h"
#include "state/controls.h"
#include "state/settings.h"
#include "state/system_state.h"

namespace brisko {

namespace {

constexpr const char* WINDOW_TITLE = "BRISKO ";

[[noreturn]] void fail(const char* title, const char* text, MessageIcon icon) {
    message_box(title, text, icon);
    platform_exit(EXIT_AFTER_ERROR);
}

void open_screen(const ScreenMode& mode) {
    if (systemState.windowed != 0) {
        if (!screen_open_windowed(mode.width, mode.height, WINDOW_TITLE)) {
            fail("Error", "Could not open a window!", MessageIcon::Error);
        }
    } else if (!screen_open(mode.width, mode.height, mode.depth, WINDOW_TITLE,
                            systemState.force60Hz != 0)) {
        fail("Error", "Could not init fullscreen-mode!", MessageIcon::Error);
    }
    // The game counts everything in frames, so it is always paced to 60 per second; with the
    // forced refresh the pacing and the display's vsync agree and the wait costs nothing.
    screen_set_frame_rate(60);
}

} // namespace

int program_run() {
    system_state_reset();
    settings_reset();
    controls_reset();
    if (!platform_init()) {
        fail("Error", "Couldn't initialize DirectX (Sprite-Library)!", MessageIcon::Error);
    }
    systemState.soundAvailable = sound_init() ? 1 : 0;
    systemState.joystickPresent = joy_init() ? 1 : 0;

    screen_modes_collect();
    display_setup();
    const ScreenMode& mode =
        screenModes[systemState.screenModeIndex < screenModes.size() ? systemState.screenModeIndex
                                                                     : 0];
    screen_info_set(mode.width, mode.height, mode.depth);

    if (systemState.windowed != 0) {
        int desktopW = 0;
        int desktopH = 0;
        desktop_size(desktopW, desktopH);
        // An unknown desktop (no display at all) is left to the window opening to report.
        if (desktopW > 0 && mode.width >= desktopW) {
            fail("Warning",
                 "Kann kein Fenster mit den gleichen (oder höheren) Proportionen öffnen!",
                 MessageIcon::None);
        }
    }
    open_screen(mode);

    game_main();

    screen_close();
    platform_shutdown();
    return 0;
}

} // namespace brisko
