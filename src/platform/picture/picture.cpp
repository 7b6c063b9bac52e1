/*
 * Turns BMP bytes into XRGB8888 pixels, writes such pixels back as 24-bit BMP and resamples
 * pictures. Decoding has two stages: bmp_layout checks headers, masks, palette and the extent of
 * the pixel data against the buffer size, then bmp_row expands one stored row at a time and relies
 * on those checks, testing no bounds itself. picture_decode chooses the decoder from the leading
 * bytes and passes JPEG data on. Scaling works out the sample positions of each axis once, then
 * blends four source pixels per output pixel. No state survives a call.
 */
#include "platform/picture.h"

#include "platform/bytes.h"

#include <algorithm>
#include <bit>
#include <climits>

namespace brisko {

namespace {

constexpr std::size_t FILE_HEADER_SIZE = 14;
constexpr u32 CORE_HEADER_SIZE = 12;
constexpr u32 INFO_HEADER_SIZE = 40;
constexpr u32 COMPRESSION_NONE = 0;
constexpr u32 COMPRESSION_BITFIELDS = 3;
constexpr u32 COMPRESSION_ALPHABITFIELDS = 6;

constexpr u32 xrgb(u32 r, u32 g, u32 b) {
    return (r << 16) | (g << 8) | b;
}

// One colour channel of a bit-field pixel, widened to 8 bits.
struct Channel {
    u32 mask = 0;
    int shift = 0;
    int bits = 0;
};

// A zero mask is accepted and leaves bits at 0, which channel_value reads as a channel that is
// always 0. Mask 0x03E0 gives shift 5 and bits 5.
bool channel_make(u32 mask, Channel& channel) {
    channel = {};
    if (mask == 0) {
        return true;
    }
    channel.mask = mask;
    channel.shift = std::countr_zero(mask);
    // Shifted down, a mask without holes is one less than a power of two and shares no bit with
    // its successor: 0x1F & 0x20 is 0, but 0x1B & 0x1C is 0x18 and is refused.
    const u32 field = mask >> channel.shift;
    channel.bits = std::popcount(field);
    // A mask with holes is not a colour channel.
    return (field & (field + 1)) == 0 || channel.bits == 32;
}

// Wide channels keep their top 8 bits. Narrow ones are scaled with rounding so that a full field
// gives exactly 255: 16 in 5 bits becomes (16 * 255 + 15) / 31 = 132. The early return for 0 bits
// also avoids dividing by a maximum of 0.
u32 channel_value(const Channel& channel, u32 pixel) {
    if (channel.bits == 0) {
        return 0;
    }
    const u32 v = (pixel & channel.mask) >> channel.shift;
    if (channel.bits >= 8) {
        return v >> (channel.bits - 8);
    }
    const u32 maximum = (1u << channel.bits) - 1u;
    return (v * 255u + maximum / 2u) / maximum;
}

struct BmpLayout {
    int width = 0;
    int height = 0;
    bool topDown = false;
    int bitsPerPixel = 0;
    std::size_t pixelOffset = 0;
    std::size_t rowStride = 0;
    // All three stay at 0 bits when the file brings no masks and is not 16-bit; bmp_row tells
    // plain 32-bit pixels by that.
    Channel red, green, blue;
    // Always 256 entries, so an index of up to 8 bits stays inside; entries the file does not
    // supply remain black.
    u32 palette[256] = {};
};

// Expects a freshly constructed layout, since topDown, the channels and the palette are written
// only when the file calls for them. After false the layout may be partly filled and must not be
// used.
bool bmp_layout(const u8* data, std::size_t size, BmpLayout& layout) {
    if (size < FILE_HEADER_SIZE + CORE_HEADER_SIZE || data[0] != 'B' || data[1] != 'M') {
        return false;
    }
    const u32 headerSize = get_u32(data + 14);
    const u8* header = data + FILE_HEADER_SIZE;
    i64 width = 0;
    i64 height = 0;
    u32 compression = COMPRESSION_NONE;
    u32 colourCount = 0;
    std::size_t paletteEntry = 4;
    if (headerSize == CORE_HEADER_SIZE) {
        width = get_u16(header + 4);
        height = get_u16(header + 6);
        layout.bitsPerPixel = get_u16(header + 10);
        paletteEntry = 3;
    } else if (headerSize >= INFO_HEADER_SIZE && headerSize <= 4096) {
        if (size < FILE_HEADER_SIZE + INFO_HEADER_SIZE) {
            return false;
        }
        width = static_cast<i32>(get_u32(header + 4));
        height = static_cast<i32>(get_u32(header + 8));
        layout.bitsPerPixel = get_u16(header + 14);
        compression = get_u32(header + 16);
        colourCount = get_u32(header + 32);
    } else {
        return false;
    }
    // A negative height marks rows stored top to bottom. The 64-bit type lets even -2147483648 be
    // negated without overflow.
    if (height < 0) {
        layout.topDown = true;
        height = -height;
    }
    if (width < 1 || height < 1 || width > PICTURE_MAX_SIDE || height > PICTURE_MAX_SIDE) {
        return false;
    }
    layout.width = static_cast<int>(width);
    layout.height = static_cast<int>(height);

    const int bpp = layout.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        return false;
    }
    const bool bitFields =
        compression == COMPRESSION_BITFIELDS || compression == COMPRESSION_ALPHABITFIELDS;
    if (compression != COMPRESSION_NONE && !(bitFields && (bpp == 16 || bpp == 32))) {
        return false;
    }

    if (bitFields) {
        // Masks follow a 40-byte header, or sit inside the larger ones at the same place.
        if (size < FILE_HEADER_SIZE + INFO_HEADER_SIZE + 12) {
            return false;
        }
        const u8* masks = header + INFO_HEADER_SIZE;
        if (!channel_make(get_u32(masks), layout.red) ||
            !channel_make(get_u32(masks + 4), layout.green) ||
            !channel_make(get_u32(masks + 8), layout.blue)) {
            return false;
        }
    } else if (bpp == 16) {
        // Without masks a 16-bit pixel is 5-5-5 and its top bit is ignored. These constant masks
        // have no holes, so the result needs no check.
        channel_make(0x7C00u, layout.red);
        channel_make(0x03E0u, layout.green);
        channel_make(0x001Fu, layout.blue);
    }

    if (bpp <= 8) {
        const u32 maximum = 1u << bpp;
        // A count of 0 means the full palette, 16 entries at 4 bits. A larger count than the depth
        // allows is refused, which also keeps the loop below inside palette.
        const u32 count = colourCount == 0 ? maximum : colourCount;
        if (count > maximum) {
            return false;
        }
        const std::size_t start = FILE_HEADER_SIZE + headerSize;
        // Dividing the remaining bytes, rather than multiplying count, keeps the test free of
        // overflow; start > size comes first so the subtraction cannot wrap.
        if (start > size || (size - start) / paletteEntry < count) {
            return false;
        }
        for (u32 i = 0; i < count; ++i) {
            const u8* e = data + start + i * paletteEntry;
            layout.palette[i] = xrgb(e[2], e[1], e[0]);
        }
    }

    const u64 rowBits = static_cast<u64>(layout.width) * static_cast<u64>(bpp);
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, giving a stride of 16, while
    // the last row needs only 15.
    layout.rowStride = static_cast<std::size_t>((rowBits + 31) / 32 * 4);
    const u64 lastRow = (rowBits + 7) / 8; // the final row may come without its padding
    layout.pixelOffset = get_u32(data + 10);
    // Summed in 64 bits, so an offset near the 32-bit limit cannot wrap round and pass the size
    // test.
    const u64 needed = static_cast<u64>(layout.pixelOffset) +
                       static_cast<u64>(layout.rowStride) * static_cast<u64>(layout.height - 1) +
                       lastRow;
    return needed <= size;
}

void bmp_row(const BmpLayout& layout, const u8* src, u32* dst) {
    const int w = layout.width;
    switch (layout.bitsPerPixel) {
    case 1:
    case 4:
    case 8: {
        const int bpp = layout.bitsPerPixel;
        const u32 indexMask = (1u << bpp) - 1u;
        const int perByte = 8 / bpp;
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel sits in the highest bits: at 4 bits, x = 0 shifts by 4 and x = 1
            // by 0.
            const int shift = 8 - bpp * (x % perByte + 1);
            const u32 index = (static_cast<u32>(src[x / perByte]) >> shift) & indexMask;
            dst[x] = layout.palette[index];
        }
        break;
    }
    case 16:
        for (int x = 0; x < w; ++x) {
            const u32 p = get_u16(src + 2 * x);
            dst[x] = xrgb(channel_value(layout.red, p), channel_value(layout.green, p),
                          channel_value(layout.blue, p));
        }
        break;
    case 24:
        for (int x = 0; x < w; ++x) {
            const u8* p = src + 3 * x;
            dst[x] = xrgb(p[2], p[1], p[0]);
        }
        break;
    default:
        // With no masks the word is already in XRGB order and only its top byte has to be cleared.
        if (layout.red.bits == 0 && layout.green.bits == 0 && layout.blue.bits == 0) {
            for (int x = 0; x < w; ++x) {
                dst[x] = get_u32(src + 4 * x) & 0x00FFFFFFu;
            }
        } else {
            for (int x = 0; x < w; ++x) {
                const u32 p = get_u32(src + 4 * x);
                dst[x] = xrgb(channel_value(layout.red, p), channel_value(layout.green, p),
                              channel_value(layout.blue, p));
            }
        }
        break;
    }
}

} // namespace

bool picture_decode_bmp(const u8* data, std::size_t size, Picture& picture) {
    picture = {};
    if (data == nullptr) {
        return false;
    }
    BmpLayout layout;
    if (!bmp_layout(data, size, layout)) {
        return false;
    }
    const auto w = static_cast<std::size_t>(layout.width);
    picture.pixels.resize(w * static_cast<std::size_t>(layout.height));
    for (int row = 0; row < layout.height; ++row) {
        // Rows are read in file order and placed by y: in a bottom-up picture of height 3, stored
        // rows 0, 1, 2 land on 2, 1, 0.
        const int y = layout.topDown ? row : layout.height - 1 - row;
        bmp_row(layout,
                data + layout.pixelOffset + layout.rowStride * static_cast<std::size_t>(row),
                picture.pixels.data() + w * static_cast<std::size_t>(y));
    }
    // The size is set only after all rows are written; a refused file leaves the picture as
    // emptied at the start.
    picture.width = layout.width;
    picture.height = layout.height;
    return true;
}

bool picture_decode(const u8* data, std::size_t size, Picture& picture) {
    picture = {};
    if (data == nullptr || size < 3) {
        return false;
    }
    if (data[0] == 'B' && data[1] == 'M') {
        return picture_decode_bmp(data, size, picture);
    }
    if (data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return picture_decode_jpeg(data, size, picture);
    }
    return false;
}

// Null pixels or a size below 1 give an empty vector. Otherwise pixels must hold width * height
// values.
std::vector<u8> picture_encode_bmp(const u32* pixels, int width, int height) {
    std::vector<u8> out;
    if (pixels == nullptr || width <= 0 || height <= 0) {
        return out;
    }
    const auto w = static_cast<std::size_t>(width);
    const std::size_t stride = (w * 3 + 3) / 4 * 4;
    const std::size_t imageSize = stride * static_cast<std::size_t>(height);
    out.reserve(54 + imageSize);
    out.push_back('B');
    out.push_back('M');
    put_u32(out, static_cast<u32>(54 + imageSize));
    put_u32(out, 0);
    // Pixel data starts right after the 14-byte and 40-byte headers, as 24-bit files carry no
    // palette.
    put_u32(out, 54);
    put_u32(out, INFO_HEADER_SIZE);
    put_u32(out, static_cast<u32>(width));
    // A positive height declares bottom-up rows, so the loop below must start with the last one.
    put_u32(out, static_cast<u32>(height));
    put_u16(out, 1);
    put_u16(out, 24);
    put_u32(out, COMPRESSION_NONE);
    put_u32(out, static_cast<u32>(imageSize));
    put_u32(out, 2835); // 72 dpi
    put_u32(out, 2835);
    put_u32(out, 0);
    put_u32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        const u32* row = pixels + w * static_cast<std::size_t>(y);
        for (std::size_t x = 0; x < w; ++x) {
            // Bytes go out blue, green, red; the top byte of the pixel is dropped.
            out.push_back(static_cast<u8>(row[x]));
            out.push_back(static_cast<u8>(row[x] >> 8));
            out.push_back(static_cast<u8>(row[x] >> 16));
        }
        for (std::size_t pad = w * 3; pad < stride; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}

namespace {

// Source sample positions for one axis in 1/256 pixel, centres aligned, clamped to the edge.
struct Tap {
    int i0 = 0;
    int i1 = 0;
    u32 frac = 0; // 0..255, weight of i1
};

// The centre of output i lies at (i + 0.5) * from / to - 0.5 in the source; 128 is that half pixel
// in 1/256 units. From 2 to 4 pixels the positions are -64, 64, 192 and 320, clamped to 0, 64, 192
// and 256.
std::vector<Tap> scale_taps(int from, int to) {
    std::vector<Tap> taps(static_cast<std::size_t>(to));
    for (int i = 0; i < to; ++i) {
        i64 pos = (static_cast<i64>(2 * i + 1) * from * 256) / (2 * static_cast<i64>(to)) - 128;
        pos = std::clamp<i64>(pos, 0, static_cast<i64>(from - 1) * 256);
        Tap& t = taps[static_cast<std::size_t>(i)];
        t.i0 = static_cast<int>(pos >> 8);
        // On the last source pixel both indices are equal, so blending never reads past the edge.
        t.i1 = std::min(t.i0 + 1, from - 1);
        t.frac = static_cast<u32>(pos & 255);
    }
    return taps;
}

} // namespace

// Returns an empty picture when either size is out of range. source.pixels must hold the full
// width * height of the source.
Picture picture_scale(const Picture& source, int width, int height) {
    Picture out;
    if (source.width <= 0 || source.height <= 0 || width <= 0 || height <= 0 ||
        width > PICTURE_MAX_SIDE || height > PICTURE_MAX_SIDE) {
        return out;
    }
    out.width = width;
    out.height = height;
    out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const std::vector<Tap> xs = scale_taps(source.width, width);
    const std::vector<Tap> ys = scale_taps(source.height, height);
    const auto sw = static_cast<std::size_t>(source.width);
    for (int y = 0; y < height; ++y) {
        const Tap& ty = ys[static_cast<std::size_t>(y)];
        const u32* r0 = source.pixels.data() + sw * static_cast<std::size_t>(ty.i0);
        const u32* r1 = source.pixels.data() + sw * static_cast<std::size_t>(ty.i1);
        u32* dst =
            out.pixels.data() + static_cast<std::size_t>(width) * static_cast<std::size_t>(y);
        for (int x = 0; x < width; ++x) {
            const Tap& tx = xs[static_cast<std::size_t>(x)];
            const u32 a = r0[tx.i0], b = r0[tx.i1], c = r1[tx.i0], d = r1[tx.i1];
            u32 pixel = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const u32 top =
                    ((a >> shift) & 255u) * (256u - tx.frac) + ((b >> shift) & 255u) * tx.frac;
                const u32 bottom =
                    ((c >> shift) & 255u) * (256u - tx.frac) + ((d >> shift) & 255u) * tx.frac;
                // The weights of both axes multiply to 65536, hence the shift by 16, with 32768
                // added for rounding. The largest sum, 255 * 65536 + 32768, fits in 32 bits and
                // still yields 255.
                const u32 v = (top * (256u - ty.frac) + bottom * ty.frac + 32768u) >> 16;
                pixel |= v << shift;
            }
            dst[x] = pixel;
        }
    }
    return out;
}

} // namespace brisko
