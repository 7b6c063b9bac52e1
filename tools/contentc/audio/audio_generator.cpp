// Adds the sound effects to "sounds.zeb" and the title tune to "music.zeb".

#include "contentc/audio/sounds.h"
#include "contentc/audio/tune.h"
#include "contentc/content_build.h"

namespace brisko::tools {

namespace {

void audio_generate(ContentBuild& build) {
    for (auto& [member, bytes] : sounds_build()) {
        build.add("sounds.zeb", member, std::move(bytes));
    }
    build.add("music.zeb", TUNE_MEMBER, tune_build());
}

} // namespace

BRISKO_CONTENT_GENERATOR("audio", audio_generate);

} // namespace brisko::tools
