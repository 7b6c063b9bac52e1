// Decoding of BMP and JPEG pictures, including files that are cut short or lie.

#include "platform/picture.h"

#include "platform/bytes.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace brisko {
namespace {

// Colours are 0xRRGGBB. Each channel is either 0 or 255, so the values survive 5- and 6-bit
// storage without rounding and can be compared for equality after decoding.
constexpr u32 RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, WHITE = 0xFFFFFF, BLACK = 0,
              YELLOW = 0xFFFF00;

// The test tables fill this by position, so the order of the fields matters.
struct BmpSpec {
    int bpp = 24;
    bool topDown = false;
    u32 compression = 0;
    std::vector<u32> masks;   // bit fields (r, g, b), only with compression 3
    std::vector<u32> palette; // for bpp <= 8
};

// Packs one pixel the way the file stores it: an index into the palette, 16-bit bit fields
// or BGR(X) bytes.
u32 pack(const BmpSpec& spec, u32 colour) {
    if (spec.bpp <= 8) {
        // The index of the first match is what the file stores. A colour that is missing is a
        // mistake in the test data, so it is reported as a failure and index 0 stands in.
        for (std::size_t i = 0; i < spec.palette.size(); ++i) {
            if (spec.palette[i] == colour) {
                return static_cast<u32>(i);
            }
        }
        ADD_FAILURE() << "colour not in palette";
        return 0;
    }
    if (spec.bpp == 16) {
        // Without explicit masks, 16-bit pixels are 5-5-5, with the top bit unused.
        const std::vector<u32> masks =
            spec.masks.empty() ? std::vector<u32>{0x7C00, 0x03E0, 0x001F} : spec.masks;
        u32 out = 0;
        for (int c = 0; c < 3; ++c) {
            // A channel that is not zero sets its whole mask, which is exact only for channels of
            // 0 or 255. Yellow in 5-6-5 becomes 0xF800 | 0x07E0 = 0xFFE0.
            if (((colour >> (16 - 8 * c)) & 255u) != 0) {
                out |= masks[static_cast<std::size_t>(c)];
            }
        }
        return out;
    }
    return colour;
}

// A BMP written by hand so the decoder is checked against the format, not against itself.
std::vector<u8> bmp_build(const BmpSpec& spec, int width, int height, const std::vector<u32>& px) {
    // Rows are padded to a multiple of four bytes. Three 24-bit pixels are 72 bits, and (72 + 31)
    // / 32 * 4 gives 12 bytes, 9 used and 3 padding; three 1-bit pixels still take 4.
    const std::size_t stride =
        (static_cast<std::size_t>(width) * static_cast<std::size_t>(spec.bpp) + 31) / 32 * 4;
    // The file header of 14 bytes and the info header of 40 make 54. The three bit masks, if
    // present, come next and then the palette with four bytes a colour. Masks without compression
    // 3 would have no room reserved here.
    const std::size_t headerEnd = 54 + (spec.compression == 3 ? 12 : 0) + spec.palette.size() * 4;
    // Filled with zeros, so row padding and the header fields not set below are zero, and the 1-
    // and 4-bit cases can OR pixels into clean bytes.
    std::vector<u8> out(headerEnd + stride * static_cast<std::size_t>(height), 0);
    out[0] = 'B';
    out[1] = 'M';
    set_u32(&out[2], static_cast<u32>(out.size()));
    set_u32(&out[10], static_cast<u32>(headerEnd));
    set_u32(&out[14], 40);
    set_u32(&out[18], static_cast<u32>(width));
    // A negative height marks rows stored from the top down. The cast keeps its two's complement
    // bits.
    set_u32(&out[22], static_cast<u32>(spec.topDown ? -height : height));
    set_u16(&out[26], 1);
    set_u16(&out[28], static_cast<u16>(spec.bpp));
    set_u32(&out[30], spec.compression);
    set_u32(&out[46], static_cast<u32>(spec.palette.size()));
    std::size_t at = 54;
    for (u32 m : spec.masks) {
        set_u32(&out[at], m);
        at += 4;
    }
    for (u32 c : spec.palette) {
        set_u32(&out[at], c);
        at += 4;
    }
    for (int y = 0; y < height; ++y) {
        // Rows are normally stored from the bottom up: with height 2, picture row 0 goes to file
        // row 1.
        const int fileRow = spec.topDown ? y : height - 1 - y;
        u8* row = out.data() + headerEnd + stride * static_cast<std::size_t>(fileRow);
        for (int x = 0; x < width; ++x) {
            const u32 v = pack(spec, px[static_cast<std::size_t>(y * width + x)]);
            switch (spec.bpp) {
            case 1:
                // The leftmost pixel takes the highest bit. White, black, white with the palette
                // black, white gives indices 1, 0, 1 and the byte 0xA0.
                row[x / 8] = static_cast<u8>(row[x / 8] | (v << (7 - x % 8)));
                break;
            case 4:
                // The left pixel of a pair takes the high half of the byte: indices 0, 1, 2 become
                // 0x01, 0x20.
                row[x / 2] = static_cast<u8>(row[x / 2] | (v << (x % 2 == 0 ? 4 : 0)));
                break;
            case 8:
                row[x] = static_cast<u8>(v);
                break;
            case 16:
                row[2 * x] = static_cast<u8>(v);
                row[2 * x + 1] = static_cast<u8>(v >> 8);
                break;
            default: {
                const int bytes = spec.bpp / 8;
                // Writing the low byte of 0xRRGGBB first gives the blue, green, red order of the
                // format.
                row[bytes * x] = static_cast<u8>(v);
                row[bytes * x + 1] = static_cast<u8>(v >> 8);
                row[bytes * x + 2] = static_cast<u8>(v >> 16);
                if (bytes == 4) {
                    row[bytes * x + 3] = 0xAB; // unused byte: must not leak into the pixel
                }
            }
            }
        }
    }
    return out;
}

const std::vector<u32> COLOURS = {RED, GREEN, BLUE, WHITE, BLACK, YELLOW};
const std::vector<u32> MONO = {WHITE, BLACK, WHITE, BLACK, WHITE, BLACK};

struct LayoutCase {
    const char* name;
    BmpSpec spec;
    std::vector<u32> pixels; // 3 x 2, top row first
};

// A width of 3 leaves padding at the end of each row in all layouts but the 32-bit ones, and the
// two rows differ in COLOURS, so a wrong stride or row order shows up. Comparing whole values also
// checks that the top byte is clear.
TEST(PictureDecode, ReadsEveryBmpLayout) {
    const std::vector<u32> six = {RED, GREEN, BLUE, WHITE, BLACK, YELLOW};
    const LayoutCase cases[] = {
        {"24-bit bottom-up", {24, false, 0, {}, {}}, COLOURS},
        {"24-bit top-down", {24, true, 0, {}, {}}, COLOURS},
        {"32-bit bottom-up", {32, false, 0, {}, {}}, COLOURS},
        {"32-bit top-down bit fields", {32, true, 3, {0xFF0000, 0x00FF00, 0x0000FF}, {}}, COLOURS},
        {"16-bit 5-5-5", {16, false, 0, {}, {}}, COLOURS},
        {"16-bit 5-6-5 bit fields", {16, false, 3, {0xF800, 0x07E0, 0x001F}, {}}, COLOURS},
        {"8-bit palette", {8, false, 0, {}, six}, COLOURS},
        {"8-bit palette top-down", {8, true, 0, {}, six}, COLOURS},
        {"4-bit palette", {4, false, 0, {}, six}, COLOURS},
        {"1-bit palette", {1, false, 0, {}, {BLACK, WHITE}}, MONO},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<u8> file = bmp_build(c.spec, 3, 2, c.pixels);
        Picture picture;
        ASSERT_TRUE(picture_decode(file.data(), file.size(), picture));
        EXPECT_EQ(picture.width, 3);
        EXPECT_EQ(picture.height, 2);
        EXPECT_EQ(picture.pixels, c.pixels);
    }
}

TEST(PictureDecode, EncodedBmpReadsBack) {
    std::vector<u32> pixels(5 * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        // Red, green and blue grow by 1, 3 and 5 from pixel to pixel, with blue starting at 7:
        // pixel 1 is 0x01030C. All 15 values differ, so swapped channels, rows or columns cannot
        // go unnoticed.
        pixels[i] = static_cast<u32>(i * 0x10305 + 7) & 0xFFFFFF;
    }
    const std::vector<u8> file = picture_encode_bmp(pixels.data(), 5, 3);
    ASSERT_EQ(file.size(), 54u + 16u * 3u); // rows of 15 bytes padded to 16
    Picture picture;
    ASSERT_TRUE(picture_decode(file.data(), file.size(), picture));
    EXPECT_EQ(picture.pixels, pixels);
}

// The sound file that the damage tests start from: 54 header bytes and two rows of 12, 78 bytes in
// all.
std::vector<u8> valid_bmp() {
    return bmp_build({24, false, 0, {}, {}}, 3, 2, COLOURS);
}

TEST(PictureDecode, RejectsTruncatedBmp) {
    // Of the 78 bytes, sizes 0 to 74 are tried; 75 would hold every pixel. The loop adds 3 to the
    // size instead of subtracting it from the file size, so the unsigned numbers cannot wrap.
    const std::vector<u8> file = valid_bmp();
    // The last row may lack its padding (3 bytes here); anything shorter is cut off.
    for (std::size_t size = 0; size + 3 < file.size(); ++size) {
        SCOPED_TRACE(size);
        // An exact-size copy so AddressSanitizer sees any read past the end.
        std::vector<u8> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        Picture picture;
        EXPECT_FALSE(picture_decode(cut.data(), cut.size(), picture));
        // A refused file must not leave half-decoded pixels behind.
        EXPECT_TRUE(picture.pixels.empty());
    }
}

struct LieCase {
    const char* name;
    std::size_t offset;
    u32 value;
    // Selects the writer. Four bytes written to the two-byte bit depth at offset 28 would also
    // overwrite part of the compression field and add a second lie.
    int width; // 2 or 4 bytes
};

TEST(PictureDecode, RejectsBmpThatLiesAboutItself) {
    // Some values aim at arithmetic as well as at range checks. 0xFFFFFFF0 plus the 24 bytes of
    // pixels wraps to 8 in 32 bits and would then look small enough, and INT_MIN has no positive
    // counterpart, so it cannot be negated as an int.
    const LieCase cases[] = {
        {"pixel offset past the end", 10, 1000, 4},
        {"pixel offset near 4 GiB", 10, 0xFFFFFFF0u, 4},
        {"header size unknown", 14, 20, 4},
        {"header size huge", 14, 0x7FFFFFFF, 4},
        {"width larger than the data", 18, 300, 4},
        {"width zero", 18, 0, 4},
        {"width negative", 18, static_cast<u32>(-3), 4},
        {"width over the cap", 18, 100000, 4},
        {"height larger than the data", 22, 50, 4},
        {"height most negative", 22, static_cast<u32>(INT_MIN), 4},
        {"height over the cap", 22, static_cast<u32>(-9000), 4},
        {"bits per pixel unknown", 28, 7, 2},
        {"run-length compression", 30, 1, 4},
        {"bit fields on 24 bits", 30, 3, 4},
    };
    for (const LieCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy for each case, so the file holds exactly one lie and a refusal can be
        // traced to it.
        std::vector<u8> file = valid_bmp();
        if (c.width == 2) {
            set_u16(&file[c.offset], static_cast<u16>(c.value));
        } else {
            set_u32(&file[c.offset], c.value);
        }
        Picture picture;
        EXPECT_FALSE(picture_decode(file.data(), file.size(), picture));
    }
}

TEST(PictureDecode, RejectsLyingPalette) {
    const std::vector<u32> palette = {RED, GREEN, BLUE, WHITE, BLACK, YELLOW};
    std::vector<u8> tooMany = bmp_build({8, false, 0, {}, palette}, 3, 2, COLOURS);
    set_u32(&tooMany[46], 300); // more colours than 8 bits can index
    std::vector<u8> pastEnd = bmp_build({8, false, 0, {}, palette}, 3, 2, COLOURS);
    // 256 colours of four bytes need 1024 bytes after the header, while the whole file has 86.
    set_u32(&pastEnd[46], 256); // fits 8 bits, but the file is far shorter
    for (const auto& file : {tooMany, pastEnd}) {
        Picture picture;
        EXPECT_FALSE(picture_decode(file.data(), file.size(), picture));
    }
    // Indices beyond a short palette are read as black rather than from outside it.
    std::vector<u8> shortPalette = bmp_build({8, false, 0, {}, palette}, 3, 2, COLOURS);
    // Only the colour count changes; the pixel offset still points at the real pixels. Indices 0
    // and 1 stay red and green, and 2 to 5 now lie outside the palette.
    set_u32(&shortPalette[46], 2);
    Picture picture;
    ASSERT_TRUE(picture_decode(shortPalette.data(), shortPalette.size(), picture));
    EXPECT_EQ(picture.pixels, (std::vector<u32>{RED, GREEN, BLACK, BLACK, BLACK, BLACK}));
}

// A smooth picture through libjpeg's own encoder.
std::vector<u8> jpeg_build(int width, int height, std::vector<u32>& pixels) {
    // Red rises from 0 to 255 from left to right and green from top to bottom, with blue fixed.
    // JPEG keeps such gradual changes well. Width and height must be at least 2, because each ramp
    // divides by the size minus one.
    pixels.resize(static_cast<std::size_t>(width * height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            pixels[static_cast<std::size_t>(y * width + x)] =
                (static_cast<u32>(x * 255 / (width - 1)) << 16) |
                (static_cast<u32>(y * 255 / (height - 1)) << 8) | 0x80u;
        }
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // The error manager has to be in place before jpeg_create_compress, which may already report
    // through it. The standard one ends the process on a fatal error, which is acceptable for
    // encoding the test's own picture.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // With a null buffer libjpeg allocates the memory itself and enlarges it as needed. The caller
    // owns the result.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults are derived from in_color_space, so that has to be set first. The quality comes
    // afterwards, since the defaults would overwrite it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<u8> row(static_cast<std::size_t>(width) * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const u32 p = pixels[static_cast<std::size_t>(y * width + x)];
            row[static_cast<std::size_t>(3 * x)] = static_cast<u8>(p >> 16);
            row[static_cast<std::size_t>(3 * x + 1)] = static_cast<u8>(p >> 8);
            row[static_cast<std::size_t>(3 * x + 2)] = static_cast<u8>(p);
        }
        JSAMPROW rows[1] = {row.data()};
        // One row a call. libjpeg expects exactly image_height rows before jpeg_finish_compress.
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // `buffer` and `size` are final only after jpeg_finish_compress. Destroying the compressor
    // does not release the buffer, so it is copied and then freed with free, to match libjpeg's
    // malloc.
    std::vector<u8> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

TEST(PictureDecode, ReadsJpegClosely) {
    std::vector<u32> pixels;
    const std::vector<u8> file = jpeg_build(24, 16, pixels);
    Picture picture;
    ASSERT_TRUE(picture_decode(file.data(), file.size(), picture));
    ASSERT_EQ(picture.width, 24);
    ASSERT_EQ(picture.height, 16);
    // The largest difference over all pixels and channels is gathered and judged once, so a bad
    // decode gives one telling number instead of hundreds of failures. JPEG is lossy even at
    // quality 95, hence the margin of 12 out of 255.
    int worst = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        EXPECT_EQ(picture.pixels[i] >> 24, 0u);
        for (int shift = 0; shift <= 16; shift += 8) {
            const int a = static_cast<int>((pixels[i] >> shift) & 255u);
            const int b = static_cast<int>((picture.pixels[i] >> shift) & 255u);
            worst = std::max(worst, std::abs(a - b));
        }
    }
    EXPECT_LE(worst, 12);
}

TEST(PictureDecode, RejectsTruncatedOrDamagedJpeg) {
    std::vector<u32> pixels;
    const std::vector<u8> file = jpeg_build(24, 16, pixels);
    // Every seventh length keeps the test short. At least three bytes are always missing, one more
    // than the two-byte end marker, so a file that lacks only that marker is not covered.
    for (std::size_t size = 0; size + 2 < file.size(); size += 7) {
        SCOPED_TRACE(size);
        std::vector<u8> cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
        Picture picture;
        EXPECT_FALSE(picture_decode(cut.data(), cut.size(), picture));
        EXPECT_TRUE(picture.pixels.empty());
    }
    // A header that claims a huge picture is refused before any pixels are allocated.
    std::vector<u8> huge = file;
    // The search starts after the two-byte start marker and leaves room for the eight bytes that
    // follow. After the frame marker come two bytes of length and one of precision, so height and
    // width fill +5 to +8; both become 65535.
    for (std::size_t i = 2; i + 8 < huge.size(); ++i) {
        if (huge[i] == 0xFF && huge[i + 1] == 0xC0) { // start of frame: height, width at +5
            huge[i + 5] = 0xFF;
            huge[i + 6] = 0xFF;
            huge[i + 7] = 0xFF;
            huge[i + 8] = 0xFF;
            break;
        }
    }
    Picture picture;
    EXPECT_FALSE(picture_decode(huge.data(), huge.size(), picture));
    // Scrambled entropy data must not crash; whatever comes out has the stated size.
    std::vector<u8> scrambled = file;
    for (std::size_t i = file.size() / 2; i + 2 < file.size(); i += 3) {
        // XOR with a value other than zero changes every byte it touches. Starting halfway leaves
        // the headers alone, and the last two bytes, the end marker, stay intact.
        scrambled[i] = static_cast<u8>(scrambled[i] ^ 0x5A);
    }
    // Either result is accepted, since damaged entropy data may still decode to something.
    if (picture_decode(scrambled.data(), scrambled.size(), picture)) {
        EXPECT_EQ(picture.pixels.size(), 24u * 16u);
    }
}

TEST(PictureDecode, RejectsUnknownContent) {
    // Covers empty input, signatures with nothing behind them and a format that is not supported.
    // The zero bytes are built with a count because a string made from a literal would stop at the
    // first zero.
    const std::vector<std::string> inputs = {
        "", "B", "BM", "GIF89a", std::string(64, '\0'), "\xFF\xD8", "\xFF\xD8\xFF"};
    for (const std::string& input : inputs) {
        SCOPED_TRACE(input.size());
        std::vector<u8> bytes(input.begin(), input.end());
        Picture picture;
        EXPECT_FALSE(picture_decode(bytes.data(), bytes.size(), picture));
    }
}

TEST(PictureScale, ResamplesBilinearWithCentresAligned) {
    Picture two{2, 1, {BLACK, WHITE}};
    // Pixel centres are matched: target pixel x samples at (x + 0.5) * 2 / 4 - 0.5, giving -0.25,
    // 0.25, 0.75 and 1.25. The outer two are clamped to the edge pixels; the inner ones give 63.75
    // and 191.25, rounded to 0x40 and 0xBF.
    const Picture wide = picture_scale(two, 4, 1);
    EXPECT_EQ(wide.pixels, (std::vector<u32>{0x000000, 0x404040, 0xBFBFBF, 0xFFFFFF}));

    // Halving averages each 2 x 2 block.
    Picture four{4, 4, {}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            // In each 2 x 2 block the left column holds the block's base value and the right
            // column 2 more, so the average is the base plus 1. Picking a single pixel instead of
            // averaging would give an even number.
            four.pixels.push_back(static_cast<u32>((x / 2) * 0x80 + (y / 2) * 0x40 + (x % 2) * 2));
        }
    }
    const Picture half = picture_scale(four, 2, 2);
    EXPECT_EQ(half.pixels, (std::vector<u32>{0x01, 0x81, 0x41, 0xC1}));

    // Scaling to the same size must return the pixels unchanged, with no blur from the resampling.
    const Picture same = picture_scale(four, 4, 4);
    EXPECT_EQ(same.pixels, four.pixels);
    // A target size of zero gives an empty picture instead of a division by zero.
    EXPECT_TRUE(picture_scale(four, 0, 4).pixels.empty());
}

} // namespace
} // namespace brisko
