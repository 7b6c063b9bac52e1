#pragma once

// Contact sheets for reviewing generated art: every picture on one page, its key colour shown
// as a checkerboard and its member name underneath.

#include "common/image.h"

#include <string>
#include <vector>

namespace brisko::tools {

struct SheetPicture {
    std::string name;
    Image image;
    bool keyed = false;
    u32 key = 0;
    // Width over height of the surface the game shows it on (textures are stored square);
    // 0 shows the picture as stored.
    double aspect = 0.0;
};

// Pictures are shown at their aspect, and larger than maxCell pixels shrunk to fit; the page
// is about `pageWidth` wide.
Image sheet_build(const std::vector<SheetPicture>& pictures, int pageWidth = 1400,
                  int maxCell = 256);
// The key colour the game loads a member with: black in "title.zeb" and for the pictures the
// race loads with a black key, magenta for other BMPs; JPEGs are shown without a key.
bool sheet_member_key(const std::string& archive, const std::string& member, u32& key);

// PNG (8-bit RGB, zlib) for viewers that do not read BMP.
std::vector<u8> png_encode(const Image& image);

} // namespace brisko::tools
