#pragma once

#include "platform/types.h"

namespace brisko {

// Writes XRGB8888 pixels (rows top to bottom) as a 24-bit BMP file.
bool bmp_write(const char* path, const u32* pixels, int width, int height);

} // namespace brisko
