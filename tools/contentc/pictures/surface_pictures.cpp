// "trackdata_2.zeb": the fixed track textures, the ground tiles at their three scales and the
// three 360-degree panoramas.

#include "contentc/pictures/surface_pictures.h"

#include "common/noise.h"
#include "contentc/pictures/picture_style.h"

#include <algorithm>

namespace brisko::tools {

namespace {

constexpr const char* TRACKDATA = "trackdata_2.zeb";
constexpr int T = 256;

// Grain: colour c varied by tileable noise of the given cell size and strength (in 1/256).
Image grain(int size, u32 c, int cell, int octaves, int strength, u32 seed) {
    Image img(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int n = noise_fbm(x, y, cell, size, octaves, seed) - 32768;
            const int fine = static_cast<int>(noise_hash(x, y, seed ^ 0x51u) & 0xFFu) - 128;
            img.at(x, y) = colour_scale(c, 256 + n * strength / 32768 + fine * strength / 512);
        }
    }
    return img;
}

Image asphalt(int fineStrength, u32 seed, u32 base) {
    Image img = grain(T, base, 64, 4, 22, seed);
    Rng rng(seed);
    // Light chippings.
    for (int i = 0; i < 900 * fineStrength / 100; ++i) {
        const int x = rng.below(T);
        const int y = rng.below(T);
        img.at(x, y) = colour_scale(img.at(x, y), 256 + rng.range(20, 60));
    }
    return img;
}

Image far_version(const Image& near) {
    Image far = near;
    canvas_blur(far, 3, true);
    return far;
}

Image checker_finish() {
    Image img = asphalt(100, 11, rgb(74, 76, 80));
    constexpr int CELLS = 8;
    for (int y = 0; y < T; ++y) {
        for (int x = 0; x < T; ++x) {
            const int cx = x * CELLS / T;
            const int cy = y * CELLS / T;
            if (cy >= 2 && cy < 6) {
                const bool white = (cx + cy) % 2 == 0;
                const u32 base = white ? rgb(232, 232, 228) : rgb(30, 32, 36);
                img.at(x, y) = colour_mix(base, img.at(x, y), 40);
            }
        }
    }
    return img;
}

Image stripes(bool dark) {
    Image img(T, T);
    const u32 red = dark ? rgb(120, 24, 22) : rgb(210, 40, 34);
    const u32 white = dark ? rgb(120, 120, 118) : rgb(236, 236, 232);
    const Image g = grain(T, rgb(255, 255, 255), 32, 3, 14, dark ? 23u : 22u);
    for (int y = 0; y < T; ++y) {
        for (int x = 0; x < T; ++x) {
            const u32 c = ((y / 64) % 2 == 0) ? red : white;
            img.at(x, y) = colour_scale(c, red_of(g.at(x, y)));
        }
    }
    return img;
}

Image concrete_wall(u32 base, bool stripe, u32 seed) {
    Image img = grain(T, base, 32, 4, 26, seed);
    // Panel joints every 64 pixels and a yellow-black warning band along the bottom.
    for (int y = 0; y < T; ++y) {
        for (int x = 0; x < T; ++x) {
            if (x % 128 < 2) {
                img.at(x, y) = colour_scale(img.at(x, y), 150);
            }
            if (stripe && y >= 200 && y < 232) {
                const bool yellow = ((x + y) / 24) % 2 == 0;
                img.at(x, y) =
                    colour_mix(img.at(x, y), yellow ? rgb(232, 180, 30) : rgb(36, 36, 36), 210);
            }
        }
    }
    return img;
}

Image tunnel_ceiling() {
    Image img = grain(T, rgb(70, 72, 76), 32, 4, 20, 41);
    // A row of lamps down the middle.
    Mask lamps(T, T);
    for (int i = 0; i < 2; ++i) {
        mask_fill(lamps, contour_rounded_rect(112, 20 + i * 128, 144, 108 + i * 128, 6));
    }
    canvas_paint(img, mask_blur(mask_dilate(lamps, 6), 10), rgb(200, 190, 150), 120);
    canvas_paint(img, lamps, rgb(255, 248, 220));
    return img;
}

void add_track_textures(ContentBuild& build) {
    const Image road = asphalt(100, 1, rgb(88, 90, 94));
    add_jpg(build, TRACKDATA, "track.jpg", road, 90, false);
    add_jpg(build, TRACKDATA, "track_hi.jpg", far_version(road), 90, false);
    add_jpg(build, TRACKDATA, "track_fin.jpg", checker_finish(), 90, false);
    const Image tunnelRoad = asphalt(60, 2, rgb(62, 62, 64));
    add_jpg(build, TRACKDATA, "track_tnl.jpg", tunnelRoad, 90, false);
    add_jpg(build, TRACKDATA, "track_tnl_hi.jpg", far_version(tunnelRoad), 90, false);
    add_jpg(build, TRACKDATA, "track_tnlwl.jpg", concrete_wall(rgb(112, 110, 104), false, 31), 90,
            false);
    add_jpg(build, TRACKDATA, "track_tnlcl.jpg", tunnel_ceiling(), 90, false);
    add_jpg(build, TRACKDATA, "track_wl.jpg", concrete_wall(rgb(170, 168, 160), true, 32), 90,
            false);
    add_jpg(build, TRACKDATA, "track_wld.jpg", concrete_wall(rgb(116, 114, 110), true, 33), 90,
            false);
    add_jpg(build, TRACKDATA, "track_streifen.jpg", stripes(false), 90, false);
    add_jpg(build, TRACKDATA, "track_streifen_dunkel.jpg", stripes(true), 90, false);
}

// Ground: a tile of 10 units; the 30- and 90-unit tiles are the same ground seen from
// further away (3 x 3 and 9 x 9 fine tiles averaged), with a little large-scale variation.
struct GroundSet {
    const char* name;
    u32 base;
    u32 second; // patches
    int grainStrength;
    u32 seed;
    bool joints;
};

Image ground_fine(const GroundSet& s) {
    Image img = grain(T, s.base, 32, 5, s.grainStrength, s.seed);
    for (int y = 0; y < T; ++y) {
        for (int x = 0; x < T; ++x) {
            const int patch = noise_fbm(x, y, 32, T, 3, s.seed + 5);
            const int t = std::clamp((patch - 30000) / 40, 0, 255);
            img.at(x, y) = colour_mix(img.at(x, y), s.second, t * 2 / 5);
            // Concrete is laid in slabs: a joint along two tile edges.
            if (s.joints && (x < 2 || y < 2)) {
                img.at(x, y) = colour_scale(img.at(x, y), 170);
            }
        }
    }
    return img;
}

Image ground_coarse(const Image& fine, int repeats, const GroundSet& s, u32 seed) {
    // Box-average `repeats` x `repeats` copies of the fine tile down to one tile.
    Image tiled(T * repeats, T * repeats);
    for (int y = 0; y < tiled.height; ++y) {
        for (int x = 0; x < tiled.width; ++x) {
            tiled.at(x, y) = fine.at(x % T, y % T);
        }
    }
    Image img = image_scale(tiled, T, T, true);
    for (int y = 0; y < T; ++y) {
        for (int x = 0; x < T; ++x) {
            const int n = noise_fbm(x, y, 128, T, 3, seed) - 32768;
            img.at(x, y) = colour_scale(img.at(x, y), 256 + n * 18 / 32768);
        }
    }
    (void)s;
    return img;
}

void add_ground(ContentBuild& build) {
    const GroundSet sets[] = {{"desert", rgb(196, 162, 112), rgb(176, 138, 92), 30, 101, false},
                              {"beton", rgb(150, 150, 146), rgb(132, 132, 128), 24, 102, true},
                              {"grass", rgb(86, 132, 54), rgb(104, 124, 52), 34, 103, false}};
    for (const GroundSet& s : sets) {
        const Image x1 = ground_fine(s);
        const Image x3 = ground_coarse(x1, 3, s, s.seed + 11);
        const Image x9 = ground_coarse(x1, 9, s, s.seed + 12);
        const std::string base = std::string("_pf_") + s.name;
        add_jpg(build, TRACKDATA, base + "_x1.jpg", x1, 90, false);
        add_jpg(build, TRACKDATA, base + "_x3.jpg", x3, 90, false);
        add_jpg(build, TRACKDATA, base + "_x9.jpg", x9, 90, false);
    }
}

// Panoramas: 16 parts of PART_W x PART_H joined into one 360-degree strip.
constexpr int PART_W = 160;
constexpr int PART_H = 320;
constexpr int HORIZON = 305; // the race draws a part's bottom 15 pixels below the horizon
constexpr int STRIP_W = PART_W * 16;

// Height above the horizon of a ridge at column x: sum of tileable 1-D noise.
int ridge(int x, int cell, int amplitude, u32 seed) {
    return noise_fbm(x, 0, cell, STRIP_W, 4, seed) * amplitude / 65536;
}

Image sky(u32 top, u32 low) {
    return gradient_vertical(STRIP_W, PART_H, {{0, top}, {HORIZON, low}, {PART_H - 1, low}});
}

void paint_layer(Image& img, int baseHeight, int cell, int amplitude, u32 seed, u32 colTop,
                 u32 colBottom) {
    for (int x = 0; x < STRIP_W; ++x) {
        const int h = baseHeight + ridge(x, cell, amplitude, seed);
        const int top = HORIZON - h;
        for (int y = std::max(0, top); y < PART_H; ++y) {
            const int t = std::clamp((y - top) * 255 / std::max(1, HORIZON - top), 0, 255);
            img.at(x, y) = colour_mix(colTop, colBottom, t);
        }
    }
}

void add_clouds(Image& img, u32 seed, int alpha) {
    for (int y = 0; y < HORIZON - 40; ++y) {
        for (int x = 0; x < STRIP_W; ++x) {
            const int n = noise_fbm(x, y * 3, 128, STRIP_W, 4, seed);
            const int t = std::clamp((n - 36000) / 60, 0, 255) * alpha / 255;
            const int fade = std::min(255, y * 4);
            img.at(x, y) = colour_mix(img.at(x, y), rgb(250, 250, 252), t * fade / 255);
        }
    }
}

Image desert_panorama() {
    Image img = sky(rgb(64, 118, 196), rgb(232, 206, 170));
    add_clouds(img, 201, 120);
    // Far mesas: flat tops from a quantised ridge.
    for (int x = 0; x < STRIP_W; ++x) {
        const int r = ridge(x, 160, 120, 202);
        const int h = r > 62 ? 30 + (r - 62) * 2 / 3 + 20 : r / 3;
        for (int y = HORIZON - h; y < PART_H; ++y) {
            img.at(x, y) = colour_mix(rgb(190, 130, 96), rgb(214, 170, 124),
                                      (y - (HORIZON - h)) * 255 / std::max(1, h + 15));
        }
    }
    paint_layer(img, 6, 80, 26, 203, rgb(200, 160, 110), rgb(196, 162, 112));
    return img;
}

Image city_panorama() {
    Image img = sky(rgb(86, 120, 170), rgb(214, 206, 196));
    add_clouds(img, 301, 90);
    Rng rng(302);
    // Two rows of blocks: far (hazy) and near (darker, with windows).
    for (int layer = 0; layer < 2; ++layer) {
        int x = 0;
        while (x < STRIP_W) {
            const int w = rng.range(14, 40);
            const int h = layer == 0 ? rng.range(40, 130) : rng.range(20, 80);
            const u32 c = layer == 0
                              ? rgb(150, 158, 172)
                              : colour_mix(rgb(70, 78, 94), rgb(110, 112, 118), rng.below(255));
            for (int xx = x; xx < std::min(STRIP_W, x + w); ++xx) {
                for (int y = HORIZON - h; y < PART_H; ++y) {
                    u32 p = c;
                    if (layer == 1 && (xx - x) % 6 >= 2 && (xx - x) % 6 < 4 &&
                        (y - (HORIZON - h)) % 8 >= 3 && (y - (HORIZON - h)) % 8 < 6 && xx - x > 1 &&
                        xx < x + w - 2 && y < HORIZON - 4) {
                        p = (noise_hash(xx / 6, y / 8, 303) & 3) == 0 ? rgb(236, 214, 150)
                                                                      : colour_scale(c, 200);
                    }
                    img.at(xx, y) = p;
                }
            }
            x += w + (layer == 0 ? rng.range(0, 6) : rng.range(2, 18));
        }
    }
    // Ground strip in concrete grey.
    for (int y = HORIZON - 3; y < PART_H; ++y) {
        for (int x = 0; x < STRIP_W; ++x) {
            img.at(x, y) = rgb(150, 150, 146);
        }
    }
    return img;
}

Image mountain_panorama() {
    Image img = sky(rgb(58, 104, 180), rgb(196, 214, 230));
    add_clouds(img, 401, 140);
    // Far snowy peaks, then green hills.
    for (int x = 0; x < STRIP_W; ++x) {
        const int h = 40 + ridge(x, 320, 180, 402) + ridge(x, 40, 24, 403);
        const int top = HORIZON - h;
        const int snow = top + std::max(6, h / 4);
        for (int y = std::max(0, top); y < PART_H; ++y) {
            const int t = std::clamp((y - top) * 255 / std::max(1, h), 0, 255);
            u32 c = colour_mix(rgb(120, 130, 150), rgb(150, 160, 176), t);
            const int edge = (static_cast<int>(noise_hash(x, y, 404) & 7)) - 3;
            if (y < snow + edge) {
                c = rgb(238, 242, 248);
            }
            img.at(x, y) = c;
        }
    }
    paint_layer(img, 12, 160, 60, 405, rgb(70, 116, 56), rgb(86, 132, 54));
    return img;
}

void add_panorama(ContentBuild& build, const std::string& set, const Image& strip) {
    for (int n = 1; n <= 16; ++n) {
        add_jpg(build, TRACKDATA, set + "_part" + std::to_string(n) + ".jpg",
                image_crop(strip, (n - 1) * PART_W, 0, PART_W, PART_H), 90, false);
    }
}

void generate_surfaces(ContentBuild& build) {
    add_track_textures(build);
    add_ground(build);
    add_panorama(build, "desert", desert_panorama());
    add_panorama(build, "city", city_panorama());
    add_panorama(build, "mountain", mountain_panorama());
}

} // namespace

void pictures_surfaces(ContentBuild& build) {
    generate_surfaces(build);
}

BRISKO_CONTENT_GENERATOR("pictures_surfaces", generate_surfaces);

} // namespace brisko::tools
