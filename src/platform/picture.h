#pragma once

// Decoding and encoding of the picture files the game reads and writes: BMP (1, 4, 8, 16,
// 24 and 32 bits, uncompressed or bit fields, either row order) and JPEG. Pixels are
// XRGB8888 with the top byte zero, rows top to bottom.

#include "platform/types.h"

#include <cstddef>
#include <vector>

namespace brisko {

// Larger pictures are refused so a lying header cannot make us allocate gigabytes.
constexpr int PICTURE_MAX_SIDE = 8192; // pixels

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<u32> pixels;
};

// Recognises BMP or JPEG by content. False, with `picture` left empty, on anything it cannot
// read completely; it never reads outside data[0, size).
bool picture_decode(const u8* data, std::size_t size, Picture& picture);
bool picture_decode_bmp(const u8* data, std::size_t size, Picture& picture);
bool picture_decode_jpeg(const u8* data, std::size_t size, Picture& picture);

// Uncompressed 24-bit BMP, bottom-up rows padded to 4 bytes.
std::vector<u8> picture_encode_bmp(const u32* pixels, int width, int height);

// Bilinear resample with pixel centres aligned, integer arithmetic only. width and height
// must be 1..PICTURE_MAX_SIDE.
Picture picture_scale(const Picture& source, int width, int height);

} // namespace brisko
