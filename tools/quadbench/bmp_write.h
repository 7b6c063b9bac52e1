#pragma once

#include "platform/types.h"

namespace brisko {

// Writes XRGB8888 pixels (rows top to bottom, pitch in pixels) as a 24-bit BMP.
bool bmp_write(const char* path, const u32* pixels, int width, int height, int pitch);

} // namespace brisko
