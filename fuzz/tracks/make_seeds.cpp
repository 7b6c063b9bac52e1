// Regenerates the seed corpus of fuzz_track_load from our own writer:
//   fuzz_track_seeds fuzz/corpus/fuzz_track_load

#include "contentc/tracks/track_writer.h"

#include <fstream>
#include <string>

using namespace brisko;
using namespace brisko::tools;

namespace {

// The selector goes out ahead of the data because the fuzz target takes its first byte as the
// choice of reader: even hands the rest to the track file reader, odd to the profile reader.
void save(const std::string& path, u8 selector, const std::vector<u8>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.put(static_cast<char>(selector));
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char** argv) {
    const std::string dir = argc > 1 ? argv[1] : ".";
    TrackFile t;
    t.name = "Seed";
    t.vertices = {{0, 0, 0, 0}, {6, 0, 0, 0}, {6, 6, 0, 0}, {0, 6, 0, 0}, {3, 3, 0, 0}};
    t.faces = {{498, {3, 2, 1, 0}, 0}, {505, {0, 1, 2, 3}, 0}};
    t.billboards = {{702, 6, 8, 4}};
    t.objects = {{4, {0, 0, 1}, {1, 1, 1}, 2}};
    t.startRecords = {{0, 0, 0, 0}};
    save(dir + "/track_file", 0, track_file_write(t));
    TrackProfile p;
    p.name = "Seed";
    p.starts = {{1, -2, 0, 314}};
    // The five segments sit 10 apart in x, with y and curve alternating between 0 and 1. Target
    // speeds run 60, 61, 0, 63, 64, so the third covers the zero case.
    for (int i = 0; i < 5; ++i) {
        ProfileSegment s;
        s.x = static_cast<f32>(i * 10);
        s.y = static_cast<f32>(i % 2);
        s.c1x = s.x - 6;
        s.c2x = s.x - 3;
        s.steps = static_cast<u8>(i + 1);
        s.curve = static_cast<u8>(i % 2);
        s.targetSpeed = static_cast<i16>(i == 2 ? 0 : 60 + i);
        p.segments.push_back(s);
    }
    save(dir + "/profile", 1, track_profile_write(p));
    // Keeps the name, the start and the first segment, which gives a second seed with the shortest
    // non-empty segment list.
    p.segments.resize(1);
    save(dir + "/profile_one_segment", 1, track_profile_write(p));
    return 0;
}
