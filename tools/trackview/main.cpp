// trackview: one still frame of a race scene, loaded as a race loads it, from any race
// camera, written as a BMP; optionally the drawn frames' quads as a quad scene.
#include "common/cli.h"
#include "content/car_data.h"
#include "platform/gfx.h"
#include "state/race_state.h"
#include "trackview/quad_recorder.h"
#include "trackview/track_scene.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const char* const USAGE =
    "usage: trackview --track N [--reverse] [--car N] "
    "[--camera orbit|A|B|C|backA|backB|backC|extra] [--start K | --path P] [--frames F] "
    "[--size WxH] [--objects 0|1] [--distance 0..3] [--threads T] [--record FILE.qscn] "
    "[--time-load] [--look-object N,DX,DY,DZ,H] [--steer S] [--roll D] [--brake 0..255] --out "
    "FILE.bmp\n"
    "--time-load prints the milliseconds of each loading step and the peak resident memory\n"
    "--look-object views placed object N (-1: the car) from its place + (DX, DY, DZ), aimed H "
    "above it\n"
    "--steer sets the car's steering angle, --roll the distance it rolls per frame (the wheels "
    "turn), --brake its brake-light brightness\n";

// The returned 2 is passed straight on as the exit code for a bad command line, while 1 stands for
// an output file that could not be written.
int fail(const char* message) {
    std::fprintf(stderr, "trackview: %s\n%s", message, USAGE);
    return 2;
}

// VmHWM of this process: the peak resident set so far.
long peak_resident_mb() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) {
        return -1;
    }
    char line[256];
    // Stays -1 when no line matches, so the caller gets -1 both for a missing status file and for
    // one without this entry.
    long kb = -1;
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) {
            break;
        }
    }
    std::fclose(f);
    // The division drops the remainder: 153600 kB gives 150 and 1023 kB gives 0.
    return kb < 0 ? -1 : kb / 1024;
}

} // namespace

int main(int argc, char** argv) {
    using namespace brisko;
    using tools::parse_int;
    tools::TrackSceneOptions options;
    std::string camera = "B";
    std::string out;
    std::string record;
    int start = -1;
    int path = -1;
    int frames = 2; // the first frame measures the horizon the panorama stands on
    int threads = 1;
    bool haveTrack = false;
    bool timeLoad = false;
    bool inspect = false;
    int inspectObject = 0;
    float inspectX = 0, inspectY = 0, inspectZ = 0, inspectHeight = 0;
    float steer = 0.0f;
    float roll = 0.0f;
    int brake = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        // Whatever follows is taken as the value, even with a leading dash, so that negative
        // numbers such as "--steer -0.3" work.
        const char* value = hasValue ? argv[i + 1] : "";
        bool ok = true;
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (arg == "--reverse") {
            options.reverse = true;
            continue;
        }
        if (arg == "--time-load") {
            timeLoad = true;
            continue;
        }
        // The options without a value have already gone on to the next round, so everything from
        // here on needs one. The test comes before the name is looked at: an unknown option at the
        // very end is reported as lacking its value.
        if (!hasValue) {
            return fail(("missing value after " + arg).c_str());
        }
        // Steps over the value, and the loop's own increment then reaches the next option. With
        // "--track 2 --car 1", i is 1 at --track, 2 here and 3 at --car.
        ++i;
        if (arg == "--track") {
            ok = parse_int(value, 0, 3, options.track);
            haveTrack = ok;
        } else if (arg == "--car") {
            ok = parse_int(value, 0, 3, options.car);
        } else if (arg == "--camera") {
            camera = value;
        } else if (arg == "--start") {
            ok = parse_int(value, 0, 127, start);
        } else if (arg == "--path") {
            ok = parse_int(value, 0, 100000, path);
        } else if (arg == "--frames") {
            ok = parse_int(value, 1, 100000, frames);
        } else if (arg == "--size") {
            // The count is tested first, so the limits are applied only when both numbers were
            // read. 1024x768 passes; 1024x40 fails because the height is below 48.
            ok = std::sscanf(value, "%dx%d", &options.width, &options.height) == 2 &&
                 options.width >= 64 && options.height >= 48 && options.width <= 4096 &&
                 options.height <= 4096;
        } else if (arg == "--objects") {
            ok = parse_int(value, 0, 1, options.objects);
        } else if (arg == "--distance") {
            ok = parse_int(value, 0, 3, options.viewDistance);
        } else if (arg == "--threads") {
            ok = parse_int(value, 1, 16, threads);
        } else if (arg == "--look-object") {
            // All five fields are needed, since four give a count of 4 and the option is refused.
            // "-1,0,-6,3,1" looks at the car from 6 units along -y and 3 up, aimed 1 above its
            // place.
            inspect = std::sscanf(value, "%d,%f,%f,%f,%f", &inspectObject, &inspectX, &inspectY,
                                  &inspectZ, &inspectHeight) == 5;
            ok = inspect;
        } else if (arg == "--steer") {
            ok = std::sscanf(value, "%f", &steer) == 1;
        } else if (arg == "--roll") {
            ok = std::sscanf(value, "%f", &roll) == 1;
        } else if (arg == "--brake") {
            ok = parse_int(value, 0, 255, brake);
        } else if (arg == "--out") {
            out = value;
        } else if (arg == "--record") {
            record = value;
        } else {
            return fail(("unknown option " + arg).c_str());
        }
        if (!ok) {
            return fail(("bad value for " + arg).c_str());
        }
    }
    // options.track already holds 0 by default, so only haveTrack can tell a missing --track from
    // "--track 0".
    if (!haveTrack || out.empty()) {
        return fail("--track and --out are required");
    }
    // Both start at -1 and accept only values from 0, so a value of 0 or more means that the
    // option was given.
    if (start >= 0 && path >= 0) {
        return fail("--start and --path exclude each other");
    }

    // Relative names are meant relative to where the tool runs, not to the program.
    out = std::filesystem::absolute(out).string();
    tools::track_scene_load(options, tools::program_dir());
    quad_set_threads(threads);
    // Loading has already put the car on start position 0, or 11 in reverse, and it stays there
    // when neither option is given. Placing has to follow the loading, which would otherwise move
    // the car again.
    if (path >= 0) {
        tools::track_scene_place_on_path(path);
    } else if (start >= 0) {
        tools::track_scene_place_at_start(start);
    }
    // Camera numbers are read from the car state at this moment, so this has to wait until the
    // scene is loaded. The name is checked even with --look-object, whose own camera then replaces
    // the one chosen here.
    if (!tools::track_scene_select_camera(camera)) {
        return fail(("unknown camera " + camera).c_str());
    }
    if (inspect && !tools::track_scene_look_at_object(inspectObject, inspectX, inspectY, inspectZ,
                                                      inspectHeight)) {
        return fail("no such object for --look-object");
    }
    carState.steer = steer;
    carState.distancePerFrame = roll;
    // The option's range of 0..255 fits i16, so the cast keeps the value.
    carData.brakeLight = static_cast<i16>(brake);
    if (!record.empty()) {
        tools::quad_recorder_start();
    }
    // The frames all go into the same screen, so the BMP shows only the last one, while a
    // recording holds each of them: by default one picture but two recorded frames.
    for (int f = 0; f < frames; ++f) {
        tools::track_scene_frame();
        if (!record.empty()) {
            tools::quad_recorder_end_frame();
        }
    }
    // Recorded frames outlive the stop and are written from memory here. If that fails the tool
    // ends before the BMP is saved.
    if (!record.empty()) {
        tools::quad_recorder_stop();
        if (!tools::quad_recorder_write(record, options.width, options.height)) {
            std::fprintf(stderr, "trackview: cannot write %s\n", record.c_str());
            return 1;
        }
    }
    // The step times date from the loading, but the peak memory is read only now, so it also
    // covers the drawing and any recording.
    if (timeLoad) {
        const tools::TrackSceneLoadTimes& t = tools::trackSceneLoadTimes;
        std::printf("track %d car %d%s: track file %.1f ms, profile %.1f ms, assets %.1f ms, "
                    "minimap %.1f ms, sectors %.1f ms, normals %.1f ms, total %.1f ms, "
                    "peak resident %ld MB\n",
                    options.track, options.car, options.reverse ? " reversed" : "", t.trackFile,
                    t.profile, t.assets, t.minimap, t.sectors, t.normals, t.total(),
                    peak_resident_mb());
    }
    if (!tools::track_scene_save(out)) {
        std::fprintf(stderr, "trackview: cannot write %s\n", out.c_str());
        return 1;
    }
    return 0;
}
