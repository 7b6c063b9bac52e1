// Adds the four circuits and their pictures to the game's track archives.

#include "contentc/content_build.h"
#include "contentc/tracks/track_pictures.h"
#include "contentc/tracks/tracks.h"

#include <string>

namespace brisko::tools {

namespace {

// Each track becomes two members of the first archive, sharing the track's base name and differing
// in extension, while the pictures go to the second archive under the names they come with.
void tracks_generate(ContentBuild& build) {
    for (const TrackBuilder& t : tracks_build()) {
        const f32 separation = t.min_separation();
        if (separation < MIN_ROAD_SEPARATION) {
            build.fail(t.spec().baseName + ": the road comes within " + std::to_string(separation) +
                       " units of itself");
        }
        build.add("trackdata_1.zeb", t.spec().baseName + ".rtc", track_file_write(t.track_file()));
        build.add("trackdata_1.zeb", t.spec().baseName + ".tpd",
                  track_profile_write(t.track_profile()));
    }
    // The binding is not const so that std::move hands the picture bytes over; through a const
    // reference it would copy them.
    for (auto& [member, bytes] : track_pictures_build()) {
        build.add("trackdata_2.zeb", member, std::move(bytes));
    }
}

} // namespace

BRISKO_CONTENT_GENERATOR("tracks", tracks_generate);

} // namespace brisko::tools
