// Writes the seed corpus of fuzz_picture_load: tiny pictures in each layout the loaders
// read. Usage: fuzz_picture_seeds OUTPUT_DIRECTORY

#include "platform/bytes.h"
#include "platform/picture.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

using brisko::u32;
using brisko::u8;

bool write(const std::string& path, const std::vector<u8>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) {
        return false;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first so that the file is closed even after a short write, and its result
    // counts because buffered bytes may only reach the disk then.
    return std::fclose(f) == 0 && ok;
}

std::vector<u8> palette_bmp() {
    // 5 x 3, 8 bits, four colours, top-down.
    const std::size_t stride = 8;
    // BMP rows are padded to a multiple of 4 bytes, so 5 pixels take 8. The file is 54 bytes of
    // headers, 16 of palette and 24 of pixels, 94 in all.
    std::vector<u8> out(54 + 16 + stride * 3, 0);
    out[0] = 'B';
    out[1] = 'M';
    brisko::set_u32(&out[2], static_cast<u32>(out.size()));
    brisko::set_u32(&out[10], 54 + 16);
    brisko::set_u32(&out[14], 40);
    brisko::set_u32(&out[18], 5);
    // A negative height marks the rows as stored top-down; -3 is written as 0xFFFFFFFD.
    brisko::set_u32(&out[22], static_cast<u32>(-3));
    out[26] = 1;
    out[28] = 8;
    // Number of palette entries in use. With 0 here an 8-bit picture would claim 256 colours, and
    // the pixels would no longer begin right after the palette at 70.
    brisko::set_u32(&out[46], 4);
    const u32 palette[4] = {0x000000, 0xFF00FF, 0x00FF00, 0x2040A0};
    for (std::size_t i = 0; i < 4; ++i) {
        brisko::set_u32(&out[54 + 4 * i], palette[i]);
    }
    for (std::size_t y = 0; y < 3; ++y) {
        for (std::size_t x = 0; x < 5; ++x) {
            // The modulo keeps every index inside the four-colour palette.
            out[70 + y * stride + x] = static_cast<u8>((x + y) % 4);
        }
    }
    return out;
}

std::vector<u8> bitfield_bmp() {
    // 3 x 2, 32 bits with bit fields, bottom-up.
    std::vector<u8> out(66 + 24, 0);
    out[0] = 'B';
    out[1] = 'M';
    brisko::set_u32(&out[2], static_cast<u32>(out.size()));
    // The three 4-byte colour masks follow the 54 header bytes, so the pixels start at 66.
    brisko::set_u32(&out[10], 66);
    brisko::set_u32(&out[14], 40);
    brisko::set_u32(&out[18], 3);
    brisko::set_u32(&out[22], 2);
    out[26] = 1;
    out[28] = 32;
    // Compression 3 means bit fields: the masks for red, green and blue are read from offsets 54,
    // 58 and 62.
    brisko::set_u32(&out[30], 3);
    brisko::set_u32(&out[54], 0x00FF0000);
    brisko::set_u32(&out[58], 0x0000FF00);
    brisko::set_u32(&out[62], 0x000000FF);
    for (std::size_t i = 0; i < 6; ++i) {
        // The last pixel is 5 * 0x2A1B0C = 0xD2873C, so the values stay within the 24 masked bits.
        brisko::set_u32(&out[66 + 4 * i], static_cast<u32>(i * 0x2A1B0C));
    }
    return out;
}

std::vector<u8> jpeg(int width, int height, bool progressive) {
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error handler must be set before the compressor is created, since creation can already
    // report errors. The standard handler ends the program on a fatal error, so nothing below
    // checks for one.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes the library allocate the output itself. The final pointer
    // and size are valid only after jpeg_finish_compress.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that is set first. Quality and progression
    // come afterwards because this call would overwrite them.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 80, TRUE);
    if (progressive) {
        jpeg_simple_progression(&info);
    }
    jpeg_start_compress(&info, TRUE);
    std::vector<u8> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            row[static_cast<std::size_t>(3 * x)] = static_cast<u8>(x * 16);
            row[static_cast<std::size_t>(3 * x + 1)] = static_cast<u8>(y * 16);
            row[static_cast<std::size_t>(3 * x + 2)] = static_cast<u8>((x ^ y) * 8);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<u8> out(buffer, buffer + size);
    // Destroying the compressor does not release the output buffer; it belongs to the caller and
    // is freed once copied.
    std::free(buffer);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    std::vector<u32> pixels(4 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Each pixel is a grey, from 0 up to 11 * 0x151515 = 0xE7E7E7.
        pixels[i] = static_cast<u32>(i * 0x151515) & 0xFFFFFF;
    }
    bool ok = write(dir + "/bgr24.bmp", brisko::picture_encode_bmp(pixels.data(), 4, 3));
    ok = write(dir + "/palette8_topdown.bmp", palette_bmp()) && ok;
    ok = write(dir + "/bitfields32.bmp", bitfield_bmp()) && ok;
    ok = write(dir + "/baseline.jpg", jpeg(9, 7, false)) && ok;
    ok = write(dir + "/progressive.jpg", jpeg(16, 16, true)) && ok;
    return ok ? 0 : 1;
}
