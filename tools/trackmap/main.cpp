// trackmap: a top view of one track, loaded from the Data archives as the game loads it,
// written as a BMP so that a person can check a layout at a glance.
#include "common/cli.h"
#include "trackmap/track_map.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

const char* const USAGE = "usage: trackmap [--data DIR] [--size PIXELS] TRACK_INDEX OUT.bmp\n"
                          "  DIR holds Data/ (default: the directory of trackmap)\n";

// For mistakes on the command line: prints the usage after the message and gives main its exit
// status, 2. Failures in loading or writing return 1 without the usage.
int fail(const std::string& message) {
    std::fprintf(stderr, "trackmap: %s\n%s", message.c_str(), USAGE);
    return 2;
}

} // namespace

// Options may stand before, between or after the two positional arguments, which are gathered
// first and checked once the loop is done.
int main(int argc, char** argv) {
    using namespace brisko;
    using tools::parse_int;
    std::string dataDir = tools::program_dir();
    int size = 1024;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        if (arg == "--data" || arg == "--size") {
            if (i + 1 >= argc) {
                return fail("missing value after " + arg);
            }
            const char* value = argv[++i];
            if (arg == "--data") {
                dataDir = std::filesystem::absolute(value).string();
            } else if (!parse_int(value, 64, 8192, size)) {
                return fail("bad value for --size");
            }
        } else if (arg.size() > 1 && arg[0] == '-' && (arg[1] < '0' || arg[1] > '9')) {
            // Only a minus followed by something other than a digit counts as an option. "-1" goes
            // on as a positional argument and is then refused as a bad track index.
            return fail("unknown option " + arg);
        } else {
            positional.push_back(arg);
        }
    }
    int track = 0;
    if (positional.size() != 2) {
        return fail("TRACK_INDEX and OUT.bmp are required");
    }
    if (!parse_int(positional[0].c_str(), 0, 1000, track)) {
        return fail("bad track index " + positional[0]);
    }
    // Relative names are meant relative to where the tool runs, not to the program.
    const std::string out = std::filesystem::absolute(positional[1]).string();
    if (!tools::track_map_load(track, dataDir)) {
        return 1;
    }
    const std::vector<u8> bmp = tools::bmp_encode(tools::track_map_draw(size));
    std::FILE* f = std::fopen(out.c_str(), "wb");
    // A short write counts as failure too. The file may then be open, so it is closed before
    // returning, while a failed open leaves nothing to close.
    if (f == nullptr || std::fwrite(bmp.data(), 1, bmp.size(), f) != bmp.size()) {
        if (f != nullptr) {
            std::fclose(f);
        }
        std::fprintf(stderr, "trackmap: cannot write %s\n", out.c_str());
        return 1;
    }
    std::fclose(f);
    std::printf("%s: lap at target speeds %.0f ms (220 km/h)\n", positional[1].c_str(),
                tools::track_map_lap_estimate(220.0));
    return 0;
}
