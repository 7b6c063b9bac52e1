#pragma once

// The cars and track objects of the content compiler, callable on their own for tests.

#include "content/car_file.h"
#include "contentc/content_build.h"

#include <cstddef>

namespace brisko::tools {

// The four cars: body and wheel object files and car data in "cardata.zeb", side views
// "car0.bmp".."car3.bmp" in "title.zeb".
void cars_build(ContentBuild& build);
// "windkraftwerk03.prc", "ampel.prc", "helikopter_10.prc" and their child members in
// "trackdata_3.zeb".
void objects_build(ContentBuild& build);

// Car data of car 0..3 in catalogue order.
CarDataFile car_data_file(std::size_t car);

} // namespace brisko::tools
