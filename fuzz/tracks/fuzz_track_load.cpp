// Both track readers on arbitrary bytes: the first byte picks the track file (even) or the
// profile (odd). Neither may read outside the member or the arrays it fills.

#include "content/track_data.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    using namespace brisko;
    track_data_reset();
    if (data[0] % 2 == 0) {
        if (track_parse_file(data + 1, size - 1) == TrackParseResult::Ok) {
            for (const TrackFace& f : trackFaces) {
                for (int k = 0; k < 4; ++k) {
                    volatile f32 x = trackVertices[static_cast<std::size_t>(f.corner(k))].x;
                    (void)x;
                }
            }
        }
    } else if (track_parse_profile(data + 1, size - 1) == TrackParseResult::Ok) {
        volatile f32 x = profilePoints.back().x;
        (void)x;
    }
    return 0;
}
