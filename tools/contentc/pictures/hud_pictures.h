#pragma once

// Race pictures of "misc.zeb": pointer, minimap arrow, rev counters, signs, pause pictures.

#include "contentc/content_build.h"

namespace brisko::tools {

void pictures_misc_hud(ContentBuild& build);

} // namespace brisko::tools
