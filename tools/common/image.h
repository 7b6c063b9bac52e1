#pragma once

// Pictures as the content tools make them: 32-bit XRGB8888 pixels, rows top to bottom,
// encoded to the 24-bit BMP and baseline JPEG files that the game loads.

#include "platform/types.h"

#include <cstddef>
#include <vector>

namespace brisko::tools {

constexpr u32 rgb(u8 r, u8 g, u8 b) {
    return (static_cast<u32>(r) << 16) | (static_cast<u32>(g) << 8) | b;
}
constexpr u8 red_of(u32 c) {
    return static_cast<u8>(c >> 16);
}
constexpr u8 green_of(u32 c) {
    return static_cast<u8>(c >> 8);
}
constexpr u8 blue_of(u32 c) {
    return static_cast<u8>(c);
}

struct Image {
    int width = 0;
    int height = 0;
    std::vector<u32> pixels;

    Image() = default;
    Image(int w, int h, u32 fill = 0)
        : width(w), height(h),
          pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill) {}
    u32& at(int x, int y) {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    u32 at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(x)];
    }
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// Uncompressed 24-bit BMP through the game's own writer.
std::vector<u8> bmp_encode(const Image& image);
// Baseline JPEG through libjpeg-turbo; deterministic for the same pixels and quality.
// fullChroma keeps colour at full resolution (sharp coloured edges on menu pictures).
std::vector<u8> jpeg_encode(const Image& image, int quality, bool fullChroma = false);
// Decoders for tests and tools (BMP 24/32-bit and JPEG). False on bad input.
bool image_decode(const u8* data, std::size_t size, Image& image);

} // namespace brisko::tools
