/*
 * Lays pictures out in rows on one labelled page and packs an image as a PNG. sheet_member_key
 * supplies the key colour that a caller can store in a SheetPicture; sheet_build then works in two
 * passes, first scaling and placing the pictures, then drawing them once the page height is known.
 * png_encode is independent of the layout and takes any Image.
 */
#include "common/sheet.h"

#include "common/canvas.h"
#include "common/font.h"

#include <algorithm>
#include <cctype>
#include <zlib.h>

namespace brisko::tools {

namespace {

std::string lower(std::string s) {
    for (char& c : s) {
        // tolower is undefined for negative values other than EOF, so a signed char goes through
        // unsigned char first.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

void put_u32_be(std::vector<u8>& out, u32 v) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<u8>(v >> shift));
    }
}

// The length counts the data alone, while the CRC covers the four type bytes and the data, which
// is why both are joined in body first.
void put_chunk(std::vector<u8>& out, const char* type, const std::vector<u8>& data) {
    put_u32_be(out, static_cast<u32>(data.size()));
    std::vector<u8> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put_u32_be(out, static_cast<u32>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

} // namespace

bool sheet_member_key(const std::string& archive, const std::string& member, u32& key) {
    const std::string m = lower(member);
    const std::string a = lower(archive);
    // Tested before the archive name, so a JPEG in "title.zeb" has no key either; key is left
    // untouched.
    if (ends_with(m, ".jpg")) {
        return false;
    }
    // The archive is matched by its ending, which allows a path in front; the member names must
    // match whole, in lower case.
    if (ends_with(a, "title.zeb") || m == "playerlocation.bmp" || m == "tacho zeiger.bmp" ||
        m == "am-1_zeiger.bmp" || m == "bb_706") {
        key = KEY_BLACK;
        return true;
    }
    key = KEY_MAGENTA;
    return true;
}

Image sheet_build(const std::vector<SheetPicture>& pictures, int pageWidth, int maxCell) {
    const Font font = font_open(FONT_BOLD_PATH);
    constexpr int LABEL = 14;
    constexpr int GAP = 6;
    struct Placed {
        int x, y;
        Image image;
    };
    std::vector<Placed> placed;
    int x = GAP;
    int y = GAP;
    int rowH = 0;
    std::vector<int> labelWidths;
    for (const SheetPicture& p : pictures) {
        Image img = p.image;
        // Checker behind the key colour, so transparency is visible.
        for (int yy = 0; yy < img.height; ++yy) {
            for (int xx = 0; xx < img.width; ++xx) {
                // Squares of 4 pixels: (5, 2) gives 1 + 0, which is odd, so it turns light. This
                // is done before scaling, while key pixels still have their exact colour.
                if (p.keyed && img.at(xx, yy) == p.key) {
                    img.at(xx, yy) =
                        ((xx / 4 + yy / 4) & 1) ? rgb(200, 200, 200) : rgb(120, 120, 120);
                }
            }
        }
        if (p.aspect > 0.0) {
            // Stretched the way the game stretches it over its surface; the sides of a tower
            // (58 x 1) at most 8 : 1, so that their picture can still be seen.
            const double aspect = std::clamp(p.aspect, 1.0 / 8.0, 8.0);
            // The stretch only enlarges: a 256 x 256 picture at aspect 58 is held to 8 and becomes
            // 2048 x 256, then 256 x 32 below when maxCell is 256.
            const bool wide = aspect >= 1.0;
            const int w = wide ? static_cast<int>(img.height * aspect + 0.5) : img.width;
            const int h = wide ? img.height : static_cast<int>(img.width / aspect + 0.5);
            img = image_scale(img, std::clamp(w, 1, 4096), std::clamp(h, 1, 4096));
        }
        const int big = std::max(img.width, img.height);
        if (big > maxCell) {
            img = image_scale(img, std::max(1, img.width * maxCell / big),
                              std::max(1, img.height * maxCell / big));
        }
        const int labelW = font ? font_text_width(font, p.name, 9) : 0;
        const int cellW = std::max(img.width, labelW);
        // A picture too wide for the page stays on its row if it is the first there, so no empty
        // row is made. At the default width, five cells of 256 fit before the sixth wraps.
        if (x + cellW + GAP > pageWidth && x > GAP) {
            x = GAP;
            y += rowH + LABEL + GAP;
            rowH = 0;
        }
        placed.push_back({x, y, img});
        labelWidths.push_back(cellW);
        x += cellW + GAP;
        rowH = std::max(rowH, img.height);
    }
    // Adds the last row, which no wrap has closed; an empty list still gives a page 26 pixels
    // high.
    const int pageH = y + rowH + LABEL + GAP;
    Image page(pageWidth, pageH, rgb(40, 44, 56));
    Mask text(pageWidth, pageH);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const Placed& p = placed[i];
        canvas_blit(page, p.image, p.x, p.y);
        if (font) {
            // placed and pictures share their order, so index i finds the name. Labels gather in
            // one mask and are painted in a single colour after the pictures.
            font_text_mask(text, font, pictures[i].name, 9, p.x, p.y + p.image.height + 10);
        }
    }
    canvas_paint(page, text, rgb(235, 235, 235));
    return page;
}

std::vector<u8> png_encode(const Image& image) {
    std::vector<u8> raw;
    raw.reserve(static_cast<std::size_t>(image.height) *
                (static_cast<std::size_t>(image.width) * 3 + 1));
    for (int y = 0; y < image.height; ++y) {
        // Each PNG row starts with a filter byte; 0 means the pixels follow unfiltered.
        raw.push_back(0);
        for (int x = 0; x < image.width; ++x) {
            const u32 c = image.at(x, y);
            raw.push_back(red_of(c));
            raw.push_back(green_of(c));
            raw.push_back(blue_of(c));
        }
    }
    // packedSize goes in as the buffer's capacity and comes back as the bytes used, hence the
    // resize afterwards.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<u8> packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
    packed.resize(packedSize);
    std::vector<u8> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<u8> header;
    put_u32_be(header, static_cast<u32>(image.width));
    put_u32_be(header, static_cast<u32>(image.height));
    // 8 bits per channel, colour type 2 (RGB), then standard compression, standard filtering and
    // no interlace.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", {});
    return out;
}

} // namespace brisko::tools
