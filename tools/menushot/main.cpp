// menushot: the menu run headless, clicked through by item IDs, one frame written as a BMP.
#include "common/cli.h"
#include "frontend/menu_state.h"
#include "menushot/menu_driver.h"
#include "music/player.h"
#include "music/playlist.h"
#include "platform/headless/headless.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char* const USAGE =
    "usage: menushot [--size WxH] [--click ITEM]... [--key SCANCODE]... [--frames F] "
    "[--mouse X,Y] [--click-at X,Y]... [--double-click X,Y]... [--music on] [--song FILE]... "
    "[--play POSITION] --out FILE.bmp\n"
    "Clicks the items in order (each once it has grown in), presses the keys, runs F more "
    "frames (default 90) and writes the last frame. --music starts the music library on the "
    "headless device; --song adds a file to the playlist and --play plays a playlist position "
    "(both start the music), in order with the clicks; --click-at and --double-click click "
    "screen pixels.\n";

// Returns the exit code for a bad command line, so that main can end with it directly; failures
// after the menu has started end with 1 instead.
int fail(const char* message) {
    std::fprintf(stderr, "menushot: %s\n%s", message, USAGE);
    return 2;
}

} // namespace

// The whole command line is read before the menu starts, because a later --song or --play can
// still turn the music on and menu_driver_start needs to know that. Clicks, keys and songs are
// only collected here, then played back in the order given.
int main(int argc, char** argv) {
    using namespace brisko;
    int width = 640;
    int height = 480;
    int frames = 90;
    // -1 stands for no --mouse; only the x is tested later, so a negative x leaves the mouse where
    // the steps put it.
    int mouseX = -1;
    int mouseY = -1;
    std::string out;
    enum class StepKind { Click, Key, Song, Play, ClickAt, DoubleClick };
    // What `value` holds depends on the kind: an item ID, a scan code or a playlist position. Song
    // uses `song` instead, and the two pixel clicks use x and y.
    struct Step {
        StepKind kind;
        int value;
        std::string song;
        int x = 0; // screen pixels of --click-at and --double-click
        int y = 0;
    };
    bool music = false;
    std::vector<Step> steps;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Every option takes exactly one value, so a last argument standing alone is refused
        // before its name is looked at.
        if (i + 1 >= argc) {
            return fail("missing value");
        }
        const char* value = argv[++i];
        int v = 0;
        int x = 0;
        int y = 0;
        // The conditions parse as well as test. --frames and --mouse store their numbers right
        // there, which is why their branches are empty, and a value that does not parse falls
        // through to the bad argument at the end.
        if (arg == "--size") {
            if (std::sscanf(value, "%dx%d", &width, &height) != 2 || width < 320 || height < 240 ||
                width > 4096 || height > 4096) {
                return fail("bad --size");
            }
        } else if (arg == "--click" && tools::parse_int(value, 0, 43, v)) {
            steps.push_back({StepKind::Click, v, {}});
        } else if (arg == "--key" && tools::parse_int(value, 1, 255, v)) {
            steps.push_back({StepKind::Key, v, {}});
        } else if ((arg == "--click-at" || arg == "--double-click") &&
                   std::sscanf(value, "%d,%d", &x, &y) == 2) {
            steps.push_back(
                {arg == "--click-at" ? StepKind::ClickAt : StepKind::DoubleClick, 0, {}, x, y});
        } else if (arg == "--music" && std::string(value) == "on") {
            music = true;
        } else if (arg == "--song") {
            steps.push_back({StepKind::Song, 0, value});
            music = true;
        } else if (arg == "--play" && tools::parse_int(value, 0, PLAYLIST_MAX_SONGS, v)) {
            steps.push_back({StepKind::Play, v, {}});
            music = true;
        } else if (arg == "--frames" && tools::parse_int(value, 0, 100000, frames)) {
        } else if (arg == "--mouse" && std::sscanf(value, "%d,%d", &mouseX, &mouseY) == 2) {
        } else if (arg == "--out") {
            out = value;
        } else {
            return fail(("bad argument " + arg).c_str());
        }
    }
    if (out.empty()) {
        return fail("no --out");
    }
    tools::menu_driver_start(width, height, tools::scratch_dir_with_data(tools::program_dir()),
                             music);
    // A 60 Hz clock, so that clicks a few frames apart make a double click and clicks half a
    // second apart do not, as on a real screen.
    headless_set_present_step_us(16667);
    for (const Step& s : steps) {
        switch (s.kind) {
        case StepKind::Key:
            tools::menu_driver_key(s.value);
            break;
        case StepKind::Song:
            // Sorted after each added song, so a --play that follows counts its position in the
            // sorted list, not in the order of the --song options.
            playlist_add(s.song, "", 0, 1);
            playlist_sort();
            break;
        case StepKind::Play:
            musicState.selected_song = static_cast<i16>(s.value);
            music_play(s.value);
            break;
        case StepKind::ClickAt:
        case StepKind::DoubleClick:
            // On the screen the clicks before led to, once it has grown in.
            for (int i = 0; i < 400 && (menuState.targetScreen != menuState.currentScreen ||
                                        menu_screen_appearance() < 64);
                 ++i) {
                // At most 400 frames, about 6.7 seconds of the 60 Hz clock; the click is sent even
                // if the screen is still not ready by then.
                tools::menu_driver_frames(1);
            }
            tools::menu_driver_click_at(s.x, s.y);
            // A click takes two frames, so the second press comes about 33 ms after the first,
            // while the 30 frames below put half a second before the next step.
            if (s.kind == StepKind::DoubleClick) {
                tools::menu_driver_click_at(s.x, s.y);
            }
            // Frames enough that the next click is no double click.
            tools::menu_driver_frames(30);
            break;
        case StepKind::Click:
            // This waits for the item to grow in by itself, so no loop is needed here as for the
            // pixel clicks.
            if (!tools::menu_driver_click_item(s.value)) {
                std::fprintf(stderr, "menushot: item %d could not be clicked\n", s.value);
                return 1;
            }
            break;
        }
    }
    if (mouseX >= 0) {
        tools::menu_driver_move(mouseX, mouseY);
    }
    // Also lets the menu take in the mouse move queued above; with --frames 0 that move does not
    // show in the picture.
    tools::menu_driver_frames(frames);
    if (!tools::menu_driver_save(out)) {
        std::fprintf(stderr, "menushot: cannot write %s\n", out.c_str());
        return 1;
    }
    tools::menu_driver_stop();
    return 0;
}
