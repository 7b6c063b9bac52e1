#pragma once

// Menu pictures of "title.zeb" (not the car pictures, which come with the cars).

#include "contentc/content_build.h"

namespace brisko::tools {

// The logo phrase: four letters, a gap, five letters ("brisko_" + lower-case letter + ".bmp").
constexpr const char* LOGO_LETTERS = "TIMETRIAL";

void pictures_title(ContentBuild& build);

} // namespace brisko::tools
