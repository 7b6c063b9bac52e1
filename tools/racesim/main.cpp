// racesim: a race of the built game data run headless by the real race code, from the first
// frame after the pre-race phase, driven by a script of held keys, the driving line or the
// bot; one JSON object per frame on standard output, shots of chosen frames as BMP files.
#include "common/cli.h"
#include "racesim/input_script.h"

#include "archive/media.h"
#include "content/car_data.h"
#include "content/catalogue.h"
#include "frontend/config.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "race/bot_driver.h"
#include "race/in_race_menu.h"
#include "race/laps.h"
#include "race/race_loop.h"
#include "race/race_setup.h"
#include "race/race_sounds.h"
#include "records/records.h"
#include "state/race_state.h"
#include "state/race_time.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using namespace brisko;

const char* const USAGE =
    "usage: racesim --track N --car N [--reverse] [--free-run] [--manual] "
    "[--input FILE | --driver line|bot] [--frames N] [--records FILE] [--shot FRAME OUT.bmp]... "
    "[--size WxH] [--write-input FILE]\n"
    "--write-input writes the keys held in each frame as a script that --input replays\n";

// Without --frames a race runs to its finish (and one frame more), or as long as its script;
// this bounds a free run or a driver that never finishes.
constexpr int FRAME_LIMIT = 60 * 60 * 20;
// The pre-race phase ends well within this.
constexpr int PRE_RACE_LIMIT = 1000;
// The source of the record identifiers, so that written records files agree run by run.
constexpr u32 RECORD_ID_SEED = 1;

// Script is the default even without --input; the script is then empty, so the race runs no
// counted frames unless --frames asks for them, and those hold no keys.
enum class Driver : u8 { Script, Line, Bot };

// The -1 in track and car marks a required option not yet given; in frames it means that no count
// was asked for and main has to choose when to stop.
struct Options {
    int track = -1;
    int car = -1;
    bool reverse = false;
    bool freeRun = false;
    bool manual = false;
    std::string input;
    Driver driver = Driver::Script;
    int frames = -1;
    std::string records;
    // Ordered by frame, so the last key is the last shot the run has to wait for. One frame may
    // have several output paths.
    std::map<int, std::vector<std::string>> shots;
    int width = 640;
    int height = 480;
    std::string writeInput;
    bool pixelsEveryFrame = false; // rasterise every frame, not only the shots (for the tests)
};

[[noreturn]] void fail(const std::string& message) {
    std::fprintf(stderr, "racesim: %s\n", message.c_str());
    std::exit(2);
}

// Options without a value are handled first and skip the rest of the loop. Whatever comes after
// them takes the next argument as its value, so an unknown option at the very end is reported as a
// missing value. Any error ends the process through fail, so a returned Options has a track and a
// car.
Options parse(int argc, char** argv) {
    Options o;
    bool driverSet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            std::exit(0);
        }
        if (arg == "--reverse") {
            o.reverse = true;
            continue;
        }
        if (arg == "--free-run") {
            o.freeRun = true;
            continue;
        }
        if (arg == "--manual") {
            o.manual = true;
            continue;
        }
        if (arg == "--pixels-every-frame") {
            o.pixelsEveryFrame = true;
            continue;
        }
        if (i + 1 >= argc) {
            fail("missing value after " + arg);
        }
        const std::string value = argv[++i];
        bool ok = true;
        if (arg == "--track") {
            ok = tools::parse_int(value.c_str(), 0, 255, o.track);
        } else if (arg == "--car") {
            ok = tools::parse_int(value.c_str(), 0, 255, o.car);
        } else if (arg == "--input") {
            o.input = value;
        } else if (arg == "--driver") {
            driverSet = true;
            if (value == "line") {
                o.driver = Driver::Line;
            } else if (value == "bot") {
                o.driver = Driver::Bot;
            } else {
                ok = false;
            }
        } else if (arg == "--frames") {
            ok = tools::parse_int(value.c_str(), 0, 10000000, o.frames);
        } else if (arg == "--records") {
            // Output and records paths are made absolute while the working directory is still the
            // caller's, so they do not depend on the base path that main sets later.
            o.records = std::filesystem::absolute(value).string();
        } else if (arg == "--shot") {
            int frame = 0;
            // This option takes two values: the frame is already in value, and the path is taken
            // from the next argument only once the frame has parsed and that argument exists.
            ok = tools::parse_int(value.c_str(), 0, 10000000, frame) && i + 1 < argc;
            if (ok) {
                o.shots[frame].push_back(std::filesystem::absolute(argv[++i]).string());
            }
        } else if (arg == "--write-input") {
            o.writeInput = std::filesystem::absolute(value).string();
        } else if (arg == "--size") {
            ok = std::sscanf(value.c_str(), "%dx%d", &o.width, &o.height) == 2 && o.width >= 320 &&
                 o.height >= 240 && o.width <= 4096 && o.height <= 4096;
        } else {
            fail("unknown option " + arg);
        }
        if (!ok) {
            fail("bad value for " + arg);
        }
    }
    if (o.track < 0) {
        fail("missing --track");
    }
    if (o.car < 0) {
        fail("missing --car");
    }
    // The script would go unread under another driver, so the pair is refused instead of one being
    // ignored. driverSet is needed because Script is also the default.
    if (driverSet && !o.input.empty()) {
        fail("--input and --driver exclude each other");
    }
    return o;
}

// read_input is handed to the race as a callback and receives nothing but the RaceInput to fill,
// so the options, the script and the frame number reach it through these globals.
Options g_options;
InputScript g_script;
int g_frame = -1;             // -1 during the pre-race phase
std::vector<u8> g_heldFrames; // what each counted frame held, for --write-input

// Pairs the race's actions with the script's bits. keep_held uses it to turn a filled RaceInput
// back into a script byte, so a recorded run uses the same bits as a parsed one.
constexpr std::pair<Action, u8> HOLD_BITS[] = {
    {Action::Accelerate, HOLD_ACCELERATE}, {Action::Brake, HOLD_BRAKE},
    {Action::SteerLeft, HOLD_LEFT},        {Action::SteerRight, HOLD_RIGHT},
    {Action::ShiftUp, HOLD_SHIFT_UP},      {Action::ShiftDown, HOLD_SHIFT_DOWN},
};

// Adds one entry per call, and read_input calls it only for counted frames, so the pre-race phase
// leaves nothing in the recording.
void keep_held(const RaceInput& input) {
    u8 held = 0;
    for (const auto& [action, bit] : HOLD_BITS) {
        if (input.held[static_cast<std::size_t>(action)] != 0) {
            held = static_cast<u8>(held | bit);
        }
    }
    g_heldFrames.push_back(held);
}

// Writes the recording as run-length script text. Three frames holding HOLD_ACCELERATE and
// HOLD_LEFT (1 + 4 = 5) become "AL" and then "repeat 2", which the parser expands to three frames
// again. Returns false when the file cannot be opened or when closing it reports an error.
bool write_script(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    // The position of a letter is its bit number, so this order has to follow the HOLD_ values: A
    // is bit 0 (1), D is bit 5 (32).
    const char letters[] = "ABLRUD";
    for (std::size_t k = 0; k < g_heldFrames.size();) {
        std::size_t run = 1;
        while (k + run < g_heldFrames.size() && g_heldFrames[k + run] == g_heldFrames[k]) {
            ++run;
        }
        for (int b = 0; b < 6; ++b) {
            if ((g_heldFrames[k] & (1 << b)) != 0) {
                std::fputc(letters[b], f);
            }
        }
        // Written even when no letter was, because an empty line is how the script states a frame
        // with nothing held.
        std::fputc('\n', f);
        if (run > 1) {
            std::fprintf(f, "repeat %zu\n", run - 1);
        }
        k += run;
    }
    return std::fclose(f) == 0;
}

// Fills the input for the current frame, either from the bot or from the script at g_frame. The
// line driver also takes the script path, where the empty script yields no keys. What was set is
// recorded in each case, so a bot run can be written out as a script.
void read_input(RaceInput& input) {
    // Starts from a blank input so that nothing held in an earlier call carries over.
    input = RaceInput{};
    // No keys are given before the counted frames; main starts the race through the menu instead.
    if (g_frame < 0) {
        return;
    }
    auto hold = [&input](Action a, bool on) {
        input.held[static_cast<std::size_t>(a)] = on ? 1 : 0;
    };
    if (g_options.driver == Driver::Bot) {
        const DriverInput d = bot_drive();
        hold(Action::Accelerate, d.accelerate);
        hold(Action::Brake, d.brake);
        hold(Action::SteerLeft, d.left);
        hold(Action::SteerRight, d.right);
        hold(Action::ShiftUp, d.shiftUp);
        hold(Action::ShiftDown, d.shiftDown);
        keep_held(input);
        return;
    }
    const u8 held = g_script.held(g_frame);
    hold(Action::Accelerate, (held & HOLD_ACCELERATE) != 0);
    hold(Action::Brake, (held & HOLD_BRAKE) != 0);
    hold(Action::SteerLeft, (held & HOLD_LEFT) != 0);
    hold(Action::SteerRight, (held & HOLD_RIGHT) != 0);
    hold(Action::ShiftUp, (held & HOLD_SHIFT_UP) != 0);
    hold(Action::ShiftDown, (held & HOLD_SHIFT_DOWN) != 0);
    keep_held(input);
}

// Nine significant digits give back every float32.
void put_float(std::string& out, f32 value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    out += buffer;
}

void put_int(std::string& out, long value) {
    out += std::to_string(value);
}

// Writes a time as the array [minutes,seconds,milliseconds], the last one as a float.
void put_time(std::string& out, u8 minutes, u8 seconds, f32 milliseconds) {
    out += '[';
    put_int(out, minutes);
    out += ',';
    put_int(out, seconds);
    out += ',';
    put_float(out, milliseconds);
    out += ']';
}

// Writes the keys of one JSON object straight into out. The first key brings the opening brace and
// later ones a comma. After a bare name() the caller must append the value itself, and the caller
// also closes the object, as write_frame does with its arrays and final brace.
struct Field {
    std::string& out;
    bool first = true;
    void name(const char* key) {
        out += first ? "{\"" : ",\"";
        first = false;
        out += key;
        out += "\":";
    }
    void f(const char* key, f32 v) {
        name(key);
        put_float(out, v);
    }
    void i(const char* key, long v) {
        name(key);
        put_int(out, v);
    }
};

// Appends the state as it stands after the frame has run, as one line of JSON. It only reads the
// race's globals, so calling it does not change the run.
void write_frame(std::string& out, int frame) {
    const CarState& c = carState;
    const RaceState& r = raceState;
    Field j{out};
    j.i("frame", frame);
    j.f("x", c.x);
    j.f("y", c.y);
    j.f("heading", c.heading);
    j.f("speed", c.speed);
    j.f("rpm", c.rpm);
    j.i("gear", c.gear);
    j.f("steer", c.steer);
    j.f("distancePerFrame", c.distancePerFrame);
    j.i("driftState", c.driftState);
    j.f("driftAngle", c.driftAngle);
    j.i("shifting", c.shifting);
    j.f("cameraLag", c.cameraLag);
    j.f("bodyRoll", c.bodyRoll);
    j.i("brakeLight", carData.brakeLight);
    j.i("autopilot", c.autopilot);
    j.i("pathIndex", c.pathIndex);
    j.i("lapCounter", lapState.lapCounter);
    j.i("lapStatus", lapState.lapStatus);
    j.i("trackPosition", c.trackPosition);
    j.name("lapTime");
    put_time(out, lapTime.minutes, lapTime.seconds, lapTime.milliseconds);
    j.name("totalTime");
    put_time(out, totalTime.minutes, totalTime.seconds, totalTime.milliseconds);
    j.name("laps");
    out += '[';
    for (std::size_t k = 0; k < lapList.size(); ++k) {
        const LapEntry& l = lapList[k];
        // A lap is an array of its own: minutes, seconds, milliseconds, average speed. With no
        // laps yet the result is an empty array.
        out += k == 0 ? "[" : ",[";
        put_int(out, l.minutes);
        out += ',';
        put_int(out, l.seconds);
        out += ',';
        put_float(out, l.milliseconds);
        out += ',';
        put_float(out, l.averageSpeed);
        out += ']';
    }
    out += ']';
    j.name("bestLap");
    out += '[';
    put_int(out, bestLap.minutes);
    out += ',';
    put_int(out, bestLap.seconds);
    out += ',';
    put_float(out, bestLap.milliseconds);
    out += ',';
    put_float(out, bestLap.averageSpeed);
    out += ',';
    put_int(out, bestLap.carIndex);
    out += ',';
    put_int(out, bestLap.automatic);
    out += ']';
    j.i("diffSign", lapState.diffSign);
    j.name("diffTime");
    put_time(out, lapState.diffTime.minutes, lapState.diffTime.seconds,
             lapState.diffTime.milliseconds);
    j.i("wrongWay", c.wrongWay);
    j.i("finished", r.finished);
    j.i("timing", r.timing);
    j.i("engineFrequency", raceSoundState.engineFrequency);
    j.i("recordsChanged", r.recordsChanged);
    out += "}\n";
}

// Copies the whole screen into a sprite and saves that as a BMP. It must run after the frame was
// drawn and before the next one.
bool save_shot(const std::string& path) {
    const i16 slot = media_new_graphics_id(false, false);
    if (!sprite_grab(slot, 0, 0, screenInfo.width, screenInfo.height)) {
        return false;
    }
    const bool saved = sprite_save_bmp(slot, path.c_str());
    // Freed whether or not the file was written, so a run with many shots does not pile up
    // sprites.
    sprite_free(slot);
    return saved;
}

} // namespace

// Sets up the platform, runs the pre-race phase uncounted, then runs and prints the counted
// frames. Records and the key recording are written only after the loop has ended; an exit through
// fail, with status 2, skips them.
int main(int argc, char** argv) {
    g_options = parse(argc, argv);
    const Options& o = g_options;
    if (!o.input.empty()) {
        std::string error;
        if (!input_script_read(o.input, g_script, error)) {
            fail(error);
        }
    }

    const std::string programDir = tools::program_dir();
    headless_reset();
    headless_set_program_dir(programDir);
    path_set_base(programDir);
    // Without --records the race starts from the default table and writes nothing.
    records_set_file(o.records);
    if (!screen_open(o.width, o.height, 32, "racesim", false)) {
        fail("cannot open the headless screen");
    }
    screen_info_set(o.width, o.height, 32);
    catalogue_build_tracks();
    catalogue_build_cars();
    // These checks have to wait until the lists are built. parse already limits both numbers to 0
    // to 255, so the casts to u8 below lose nothing.
    if (o.track >= static_cast<int>(trackList.size())) {
        fail("no track " + std::to_string(o.track));
    }
    if (o.car >= static_cast<int>(carList.size())) {
        fail("no car " + std::to_string(o.car));
    }
    config_set_defaults();
    // Set after the defaults, which would otherwise replace the choices from the command line.
    settings.selectedTrack = static_cast<u8>(o.track);
    settings.selectedCar = static_cast<u8>(o.car);
    settings.reverseMode = o.reverse ? 1 : 0;
    settings.freeRun = o.freeRun ? 1 : 0;
    settings.manualGearbox = o.manual ? 1 : 0;
    laps_seed_record_ids(RECORD_ID_SEED);

    race_load();
    race_reset();
    RaceFrameOptions frame;
    frame.readInput = read_input;
    frame.present = false;
    frame.windowEvents = false;
    frame.drawScene = false;
    screen_set_drawing(false);
    // The pre-race phase as a player goes through it: the fade-in, the menu's Start race,
    // the fade-out; its last frame is not counted.
    for (int k = 0; k < PRE_RACE_LIMIT && raceState.preRace != 0; ++k) {
        // Entry 0 is chosen only while the menu is up with its panel at 128 and no start is
        // pending, so the choice is not repeated in the frames that follow it.
        if (inRaceMenu.menuId == InRaceMenuId::PreRace && inRaceMenu.panelAlpha == 128 &&
            raceState.startPending == 0) {
            in_race_menu_choose(0);
        }
        race_frame(frame);
    }
    // The loop also ends when PRE_RACE_LIMIT runs out, so the phase is checked again here.
    if (raceState.preRace != 0) {
        fail("the race did not start");
    }
    if (o.driver == Driver::Line) {
        race_drive_line();
    }

    int frames = o.frames;
    // A script sets the length by its own frame count. The other drivers get FRAME_LIMIT, 72000
    // frames, as an upper bound and usually stop at the finish below.
    if (frames < 0) {
        frames = o.driver == Driver::Script ? g_script.frame_count() : FRAME_LIMIT;
    }
    std::string out;
    out.reserve(1 << 16);
    // The loop counts in the global itself: moving it from -1 to 0 is what makes read_input begin
    // to deliver keys.
    for (g_frame = 0; g_frame < frames; ++g_frame) {
        const auto shot = o.shots.find(g_frame);
        frame.drawScene = shot != o.shots.end() || o.pixelsEveryFrame;
        // Frames nobody sees draw nothing at all; the head-up display still counts.
        screen_set_drawing(frame.drawScene);
        race_frame(frame);
        write_frame(out, g_frame);
        // Output is handed on in blocks of a little over 32 KiB. The 64 KiB reserved above leave
        // room for the line that crosses the mark, and clear keeps the storage for reuse.
        if (out.size() > (1 << 15)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
        if (shot != o.shots.end()) {
            for (const std::string& path : shot->second) {
                if (!save_shot(path)) {
                    // fail ends the process, so the lines still held in out are written first;
                    // otherwise the frames before the failure would be missing.
                    std::fwrite(out.data(), 1, out.size(), stdout);
                    fail("cannot write " + path);
                }
            }
        }
        // Without a frame count a driven race ends with its finish (or its last shot).
        if (o.frames < 0 && o.driver != Driver::Script && raceState.finished != 0) {
            // A shot after the finish keeps the race going: with the finish at frame 5000 and the
            // last shot at 5100, the loop ends after frame 5100.
            if (o.shots.empty() || o.shots.rbegin()->first <= g_frame) {
                break;
            }
        }
        // Leaving the race ends the run under any driver, even if frames or shots are still due.
        if (raceState.leaveRace != 0) {
            break;
        }
    }
    // Writes the lines below the block size that the loop has not yet handed on.
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    race_keep_records();
    if (!o.writeInput.empty() && !write_script(o.writeInput)) {
        fail("cannot write " + o.writeInput);
    }
    return 0;
}
