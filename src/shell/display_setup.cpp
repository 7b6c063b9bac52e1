/*
 * Offers the player the usable display modes and leaves the result in systemState, which start-up
 * reads to open the screen. The modes have to be collected before display_setup runs, because it
 * fills its drop-down from screenModes. A position in that list is the common key: the drop-down
 * entry, the second byte of the choice file and screenModeIndex all refer to it. Changing the
 * order or the filter therefore changes what a remembered choice means.
 */
#include "shell/display_setup.h"

#include "platform/dialog.h"
#include "platform/system.h"
#include "state/system_state.h"

#include <array>

namespace brisko {

std::vector<ScreenMode> screenModes;

namespace {

constexpr int DIALOG_WIDTH = 260;
constexpr int DIALOG_HEIGHT = 100;

// Each line ends in a carriage return; the third is followed by an empty line.
constexpr const char* ABOUT_60HZ_TEXT =
    "If you choose the <Force 60Hz>-Mode, then the game will try to switch the monitor's\r"
    "frequency to 60Hz. Since the game is optimzed for 60 Frame per Second (FPS), this is\r"
    "the ideal setting to allow the game to run smooth.\r\r"
    "If you don't like 60Hz, then do not choose this option. The game still runs at 60 FPS,\r"
    "but the scrolling is not as smooth as it is at 60Hz The Framerate even can drop\r"
    "sometimes (in this case try a lower resolution).\r";

ScreenMode make_mode(int width, int height, int depth, int refresh) {
    ScreenMode m;
    m.width = static_cast<u16>(width);
    m.height = static_cast<u16>(height);
    m.depth = static_cast<u8>(depth);
    // A width of 800 gives a scale of 1.25, and 1024 gives 1.6.
    m.ui_scale = static_cast<f32>(width) / 640.0f;
    m.refreshRate = static_cast<u8>(refresh);
    return m;
}

// The last condition tests for 4:3 without division: 800 x 600 gives 200 * 4 = 800 and passes,
// while 720 x 480 gives 240 * 4 = 960 and fails.
bool usable(const DisplayMode& m) {
    const int w = m.width;
    const int h = m.height;
    return m.depth >= 16 && m.depth <= 32 && w >= 640 && w <= 1024 && m.refreshRate == 60 &&
           (w - h) * 4 == w;
}

} // namespace

bool display_choice_save(bool force60, int modeIndex) {
    // The first byte is the 60 Hz flag, the second the mode index. A negative index means that
    // nothing is selected and is stored as 0.
    const std::array<u8, 2> bytes = {static_cast<u8>(force60 ? 1 : 0),
                                     static_cast<u8>(modeIndex < 0 ? 0 : modeIndex)};
    return file_write_all(DISPLAY_CHOICE_FILE, bytes.data(), bytes.size());
}

void screen_modes_collect(const std::vector<DisplayMode>& reported) {
    // Emptied first so that collecting again replaces the list instead of extending it. Reported
    // modes keep their order, and duplicates stay.
    screenModes.clear();
    for (const DisplayMode& m : reported) {
        if (usable(m)) {
            screenModes.push_back(make_mode(m.width, m.height, m.depth, m.refreshRate));
        }
    }
    // The list must not end up empty, since start-up falls back to element 0 when the chosen index
    // is out of range.
    if (screenModes.empty()) {
        screenModes.push_back(make_mode(640, 480, 16, 60));
        screenModes.push_back(make_mode(800, 600, 16, 60));
        screenModes.push_back(make_mode(640, 480, 32, 60));
        screenModes.push_back(make_mode(800, 600, 32, 60));
    }
}

void screen_modes_collect() {
    screen_modes_collect(screen_modes());
}

void screen_modes_reset() {
    screenModes.clear();
}

std::string screen_mode_label(const ScreenMode& mode) {
    return std::to_string(mode.width) + "*" + std::to_string(mode.height) + " Pixel | " +
           std::to_string(mode.depth) + " Bpp";
}

void display_setup() {
    int desktopW = 0;
    int desktopH = 0;
    desktop_size(desktopW, desktopH);
    if (!dialog_open(desktopW / 2 - 130, desktopH / 2 - 40, DIALOG_WIDTH, DIALOG_HEIGHT,
                     "BRISKO ")) {
        // Without a dialog the player cannot choose: take the remembered or first mode.
        systemState.screenModeIndex = 0;
        systemState.windowed = 1;
        return;
    }
    dialog_add_label(10, 13, 70, 20, "Displaymodes:");
    const int list = dialog_add_dropdown(100, 10, 150, 200);
    // Entries are added in list order, so the selected row can be used directly as an index into
    // screenModes.
    for (const ScreenMode& m : screenModes) {
        dialog_dropdown_add(list, screen_mode_label(m).c_str());
    }
    const int force60 = dialog_add_checkbox(10, 35, 175, 18, "Force 60Hz (Refreshrate)");
    const int about = dialog_add_button(160, 35, 90, 18, "About 60Hz");
    const int fullscreen = dialog_add_button(10, 60, 80, 30, "Fullscreen");
    const int windowed = dialog_add_button(100, 60, 80, 30, "Windowed");
    const int exitButton = dialog_add_button(190, 60, 60, 30, "Exit");

    std::vector<u8> choice;
    // A missing file or one shorter than two bytes leads to the defaults below: first mode, 60 Hz
    // ticked. Bytes after the second are ignored.
    if (file_read_all(DISPLAY_CHOICE_FILE, choice) && choice.size() >= 2) {
        dialog_checkbox_set(force60, choice[0] != 0);
        dialog_dropdown_select(list, choice[1]);
        // The remembered index may come from a run with a longer mode list. If it leaves nothing
        // selected, the first mode is taken.
        if (dialog_dropdown_selected(list) < 0) {
            dialog_dropdown_select(list, 0);
        }
    } else {
        dialog_dropdown_select(list, 0);
        dialog_checkbox_set(force60, true);
    }

    // Only the two start buttons leave the loop. The information button shows its message and then
    // waits for the next event.
    for (;;) {
        const DialogEvent ev = dialog_wait();
        if (ev.closeRequested || ev.control == exitButton) {
            dialog_close();
            platform_exit(0);
        }
        if (ev.control == list || ev.control == force60) {
            // Saved at each change rather than at the end, so the choice is also kept when the
            // player then exits. Full screen or window is not part of the file.
            display_choice_save(dialog_checkbox_checked(force60), dialog_dropdown_selected(list));
        } else if (ev.control == about) {
            message_box("About 60Hz", ABOUT_60HZ_TEXT, MessageIcon::Information);
        } else if (ev.control == fullscreen) {
            systemState.windowed = 0;
            break;
        } else if (ev.control == windowed) {
            systemState.windowed = 1;
            break;
        }
    }
    // The controls are read before dialog_close, while the dialog still exists.
    const int selected = dialog_dropdown_selected(list);
    systemState.screenModeIndex = static_cast<u8>(selected < 0 ? 0 : selected);
    systemState.force60Hz = dialog_checkbox_checked(force60) ? 1 : 0;
    dialog_close();
}

} // namespace brisko
