#include "platform/picture.h"

#include <csetjmp>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

namespace brisko {

namespace {

// libjpeg reports errors by calling error_exit, which must not return: we jump back to the
// decoder and give up cleanly instead of letting the library end the program.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void on_error(j_common_ptr info) {
    auto* manager = reinterpret_cast<ErrorManager*>(info->err);
    std::longjmp(manager->jump, 1);
}

// Warnings are data faults too (a truncated file is padded with a fake end marker and only
// warned about); a picture with holes is worse than none, so they fail the load.
void on_message(j_common_ptr info, int level) {
    if (level < 0) {
        auto* manager = reinterpret_cast<ErrorManager*>(info->err);
        std::longjmp(manager->jump, 1);
    }
}

void on_output(j_common_ptr) {}

// Everything touched after a longjmp lives outside the function that calls setjmp.
bool decode(jpeg_decompress_struct& info, ErrorManager& errors, const u8* data, std::size_t size,
            Picture& picture) {
    if (setjmp(errors.jump) != 0) {
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) {
        return false;
    }
    if (info.image_width < 1 || info.image_height < 1 ||
        info.image_width > static_cast<JDIMENSION>(PICTURE_MAX_SIDE) ||
        info.image_height > static_cast<JDIMENSION>(PICTURE_MAX_SIDE)) {
        return false;
    }
    // Straight into XRGB8888 memory order on a little-endian machine.
    info.out_color_space = JCS_EXT_BGRX;
    info.dct_method = JDCT_ISLOW; // exact integer IDCT: the same pixels everywhere
    jpeg_start_decompress(&info);
    if (info.output_components != 4) {
        return false;
    }
    const auto w = static_cast<std::size_t>(info.output_width);
    picture.pixels.resize(w * info.output_height);
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = reinterpret_cast<JSAMPROW>(picture.pixels.data() + w * info.output_scanline);
        if (jpeg_read_scanlines(&info, &row, 1) != 1) {
            return false;
        }
    }
    jpeg_finish_decompress(&info);
    for (u32& p : picture.pixels) {
        p &= 0x00FFFFFFu;
    }
    picture.width = static_cast<int>(info.output_width);
    picture.height = static_cast<int>(info.output_height);
    return true;
}

} // namespace

bool picture_decode_jpeg(const u8* data, std::size_t size, Picture& picture) {
    picture = {};
    if (data == nullptr || size == 0) {
        return false;
    }
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = on_error;
    errors.base.emit_message = on_message;
    errors.base.output_message = on_output;
    const bool ok = decode(info, errors, data, size, picture);
    jpeg_destroy_decompress(&info);
    if (!ok) {
        picture = {};
    }
    return ok;
}

} // namespace brisko
