#include "quadbench/bmp_write.h"

#include <cstdio>
#include <vector>

namespace brisko {
namespace {

void put16(std::vector<u8>& out, u32 v) {
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}

void put32(std::vector<u8>& out, u32 v) {
    put16(out, v & 0xFFFFu);
    put16(out, v >> 16);
}

} // namespace

bool bmp_write(const char* path, const u32* pixels, int width, int height, int pitch) {
    if (width <= 0 || height <= 0) {
        return false;
    }
    const u32 rowBytes = (static_cast<u32>(width) * 3 + 3) & ~3u; // rows padded to 4 bytes
    const u32 dataBytes = rowBytes * static_cast<u32>(height);
    std::vector<u8> out;
    out.reserve(54 + dataBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + dataBytes);
    put32(out, 0);
    put32(out, 54); // pixel data offset
    put32(out, 40); // info header size
    put32(out, static_cast<u32>(width));
    put32(out, static_cast<u32>(height)); // positive: rows stored bottom to top
    put16(out, 1);
    put16(out, 24);
    put32(out, 0); // no compression
    put32(out, dataBytes);
    put32(out, 2835); // 72 dpi
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        const u32* row = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch);
        for (int x = 0; x < width; ++x) {
            out.push_back(static_cast<u8>(row[x]));
            out.push_back(static_cast<u8>(row[x] >> 8));
            out.push_back(static_cast<u8>(row[x] >> 16));
        }
        for (u32 pad = static_cast<u32>(width) * 3; pad < rowBytes; ++pad) {
            out.push_back(0);
        }
    }
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace brisko
