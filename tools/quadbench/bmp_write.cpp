/*
 * Encodes the picture in memory first and creates the file only if that gave any bytes.
 */
#include "quadbench/bmp_write.h"

#include "platform/picture.h"

#include <cstdio>
#include <vector>

namespace brisko {

bool bmp_write(const char* path, const u32* pixels, int width, int height) {
    const std::vector<u8> out = picture_encode_bmp(pixels, width, height);
    if (out.empty()) {
        return false;
    }
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // Closing comes first in the condition, so the file is closed even after a short write.
    return std::fclose(file) == 0 && ok;
}

} // namespace brisko
