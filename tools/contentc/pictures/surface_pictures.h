#pragma once

// Track textures, ground tiles and panoramas of "trackdata_2.zeb".

#include "contentc/content_build.h"

namespace brisko::tools {

void pictures_surfaces(ContentBuild& build);

} // namespace brisko::tools
