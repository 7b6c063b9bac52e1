/*
 * Converts between Image pixels and BMP or JPEG bytes in memory. image_decode picks the format
 * from the first two bytes, handing BMP data to a bounds-checked parser and JPEG data to libjpeg.
 * BMP encoding is delegated to the platform's picture code, while jpeg_encode feeds libjpeg one
 * RGB row at a time. Both JPEG directions select the integer DCT.
 */
#include "common/image.h"

#include "platform/bytes.h"
#include "platform/picture.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace brisko::tools {

namespace {

bool bmp_decode(const u8* data, std::size_t size, Image& image) {
    if (size < 54 || data[0] != 'B' || data[1] != 'M') {
        return false;
    }
    const u32 offset = get_u32(data + 10);
    const auto width = static_cast<i32>(get_u32(data + 18));
    const auto rawHeight = static_cast<i32>(get_u32(data + 22));
    const int bpp = data[28] | (data[29] << 8);
    // A negative height marks a top-down picture, so both signs are accepted up to 16384. The
    // limits also keep the negation and the size products below within range.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN || (bpp != 24 && bpp != 32) ||
        width > 16384 || rawHeight > 16384 || rawHeight < -16384) {
        return false;
    }
    const bool bottomUp = rawHeight > 0;
    const int height = bottomUp ? rawHeight : -rawHeight;
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes, and (15 + 3)
    // & ~3 gives 16.
    const std::size_t stride =
        (static_cast<std::size_t>(width) * static_cast<std::size_t>(bpp / 8) + 3) & ~std::size_t{3};
    // The offset is tested first so that size - offset cannot wrap around. The image is assigned
    // only after this check, so a refused file leaves it untouched.
    if (offset > size || stride * static_cast<std::size_t>(height) > size - offset) {
        return false;
    }
    image = Image(width, height);
    for (int y = 0; y < height; ++y) {
        const u8* row =
            data + offset + stride * static_cast<std::size_t>(bottomUp ? height - 1 - y : y);
        for (int x = 0; x < width; ++x) {
            const u8* p = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(bpp / 8);
            // BMP stores blue, green, red; a fourth byte at 32 bits is ignored.
            image.at(x, y) = rgb(p[2], p[1], p[0]);
        }
    }
    return true;
}

} // namespace

std::vector<u8> bmp_encode(const Image& image) {
    return picture_encode_bmp(image.pixels.data(), image.width, image.height);
}

std::vector<u8> jpeg_encode(const Image& image, int quality, bool fullChroma) {
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Given a null buffer and zero size, libjpeg allocates the output itself and enlarges it as
    // needed; the caller must free it.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    // Has to follow jpeg_set_defaults, which would reset the method.
    info.dct_method = JDCT_ISLOW; // integer DCT: the same bytes on every machine
    jpeg_set_quality(&info, quality, TRUE);
    if (fullChroma) {
        for (int i = 0; i < info.num_components; ++i) {
            // The defaults store colour at half resolution in both directions. Factors of 1 for
            // each component keep it at full resolution, which avoids bleeding at sharp coloured
            // edges.
            info.comp_info[i].h_samp_factor = 1;
            info.comp_info[i].v_samp_factor = 1;
        }
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<u8> row(static_cast<std::size_t>(image.width) * 3);
    while (info.next_scanline < info.image_height) {
        const int y = static_cast<int>(info.next_scanline);
        for (int x = 0; x < image.width; ++x) {
            const u32 c = image.at(x, y);
            row[static_cast<std::size_t>(x) * 3] = red_of(c);
            row[static_cast<std::size_t>(x) * 3 + 1] = green_of(c);
            row[static_cast<std::size_t>(x) * 3 + 2] = blue_of(c);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    // buffer and size are final only after jpeg_finish_compress, and destroying the compressor
    // does not release the buffer, so it is copied here and freed separately.
    std::vector<u8> out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

bool image_decode(const u8* data, std::size_t size, Image& image) {
    if (size >= 2 && data[0] == 'B' && data[1] == 'M') {
        return bmp_decode(data, size, image);
    }
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        return false;
    }
    // Tools only decode JPEGs they wrote themselves; libjpeg's default error handler would
    // exit the process on damage, which is acceptable for a build tool.
    jpeg_decompress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    // Output settings belong between reading the header, which fills in defaults, and
    // jpeg_start_decompress, which fixes them along with the output size used below.
    info.out_color_space = JCS_RGB;
    info.dct_method = JDCT_ISLOW;
    jpeg_start_decompress(&info);
    image = Image(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    std::vector<u8> row(static_cast<std::size_t>(info.output_width) * 3);
    while (info.output_scanline < info.output_height) {
        const int y = static_cast<int>(info.output_scanline);
        JSAMPROW rows[1] = {row.data()};
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < image.width; ++x) {
            image.at(x, y) =
                rgb(row[static_cast<std::size_t>(x) * 3], row[static_cast<std::size_t>(x) * 3 + 1],
                    row[static_cast<std::size_t>(x) * 3 + 2]);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

} // namespace brisko::tools
