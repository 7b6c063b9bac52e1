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

// Wear of a driven road, for a tile that runs across the road in x and along it in y (it
// repeats along y): the two wheel tracks of each lane polished darker and smoother, a faint
// oil line between them, two faint sealed cracks. Tiles along y without a seam.
void add_road_wear(Image& img, u32 seed) {
    Rng rng(seed);
    const auto band = [](int x, int centre, int half) {
        const int d = std::abs(x - centre);
        return d >= half ? 0 : (half - d) * 256 / half;
    };
    for (int y = 0; y < T; ++y) {
        for (int x = 0; x < T; ++x) {
            // Wheel tracks at a quarter and three quarters of each half of the road.
            int polish = 0;
            for (const int c : {T * 3 / 16, T * 6 / 16, T * 10 / 16, T * 13 / 16}) {
                polish = std::max(polish, band(x, c, T / 14));
            }
            const int oil = std::max(band(x, T * 9 / 32, T / 40), band(x, T * 23 / 32, T / 40));
            u32 c = img.at(x, y);
            // Polished: darker, and the chippings' bright specks pressed towards the mean.
            c = colour_mix(c, colour_scale(rgb(88, 90, 94), 222), polish * 150 / 256);
            c = colour_scale(c, 256 - oil * 22 / 256);
            img.at(x, y) = c;
        }
    }
    // Sealed cracks: thin dark wandering lines, drawn again one tile up and down so that they
    // run on across the seam.
    Mask cracks(T, T);
    for (int k = 0; k < 2; ++k) {
        Vec2 p{static_cast<double>(rng.range(8, T - 8)), static_cast<double>(rng.range(0, T))};
        const bool across = rng.below(2) == 0;
        for (int step = 0; step < 9; ++step) {
            const Vec2 q{p.x + (across ? rng.range(6, 16) : rng.range(-5, 5)),
                         p.y + (across ? rng.range(-5, 5) : rng.range(6, 16))};
            for (const double shift : {-static_cast<double>(T), 0.0, static_cast<double>(T)}) {
                mask_fill(cracks, contour_line({p.x, p.y + shift}, {q.x, q.y + shift}, 1.4, true));
            }
            p = q;
            if (p.x < 4 || p.x > T - 4) {
                break;
            }
        }
    }
    canvas_paint(img, cracks, rgb(44, 44, 48), 110);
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
    Image road = asphalt(100, 1, rgb(88, 90, 94));
    add_road_wear(road, 5);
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

// Horizontal distance from a to b around the strip, -STRIP_W/2..STRIP_W/2.
int wrapped_dx(int a, int b) {
    int d = (b - a) % STRIP_W;
    if (d > STRIP_W / 2) {
        d -= STRIP_W;
    } else if (d < -STRIP_W / 2) {
        d += STRIP_W;
    }
    return d;
}

// One mesa or butte of the desert's horizon: a cap rock of `top` width, cliffs falling to a
// talus that spreads to `foot`, a step where the cap sits on the softer layers below.
struct Mesa {
    int centre, top, foot, height, step;
    bool butte;            // narrow, with a cap that overhangs a little
    int tier;              // height of a remnant of a higher layer on part of the top (0: none)
    int tierAt, tierWidth; // its offset from the centre and width
    int notch;             // offset of a gully cut into the cap (0: none)
};

// Height of the mesa's outline above the horizon at horizontal offset dx (0 outside).
int mesa_height(const Mesa& m, int dx, int x) {
    const int a = std::abs(dx);
    const int rough = noise_value(x, 0, 4, STRIP_W, 611u + static_cast<u32>(m.centre)) * 4 / 65536;
    if (a <= m.top / 2) {
        int h = m.height - rough / 2;
        const int t = std::abs(dx - m.tierAt);
        if (m.tier > 0 && t <= m.tierWidth / 2 + 3) {
            // The remnant's own little cliffs.
            h += t <= m.tierWidth / 2 ? m.tier : m.tier * (m.tierWidth / 2 + 3 - t) / 3;
        }
        const int g = std::abs(dx - m.notch);
        if (m.notch != 0 && g < 6) {
            h -= (6 - g) * 2; // a V-shaped gully in the cap rock
        }
        return h;
    }
    const int cliff = m.butte ? 3 : 6;
    if (a <= m.top / 2 + cliff) {
        // The cliff drops to the step, the softer layers below it.
        return m.height - (m.height - m.step) * (a - m.top / 2) / cliff - rough;
    }
    if (a >= m.foot / 2) {
        return 0;
    }
    // Talus: a concave slope from the step to the plain.
    const int span = std::max(1, m.foot / 2 - m.top / 2 - cliff);
    const int t = (a - m.top / 2 - cliff) * 256 / span; // 0..256
    const int fall = 256 - (256 - t) * (256 - t) / 256;
    return std::max(0, m.step - m.step * fall / 256 - rough);
}

// Layered sandstone: bands of uneven thickness by altitude (pixels above the horizon).
class Strata {
public:
    explicit Strata(u32 seed) {
        static constexpr u32 BANDS[6] = {rgb(178, 96, 62),   rgb(206, 138, 90), rgb(164, 84, 56),
                                         rgb(226, 172, 122), rgb(192, 112, 72), rgb(140, 74, 50)};
        Rng rng(seed);
        while (colours_.size() < 260) {
            const u32 c = colour_scale(BANDS[rng.below(6)], rng.range(236, 276));
            const int thick = rng.range(2, 10);
            for (int i = 0; i < thick; ++i) {
                // Each band darkens a little towards its foot, as weathered layers do.
                colours_.push_back(colour_scale(c, 256 - i * 6));
            }
        }
    }
    u32 at(int x, int alt) const {
        const int wobble = noise_value(x, 0, 64, STRIP_W, 612) * 6 / 65536;
        return colours_[static_cast<std::size_t>(std::clamp(alt + wobble, 0, 259))];
    }

private:
    std::vector<u32> colours_;
};

Image desert_panorama() {
    Image img = sky(rgb(64, 118, 196), rgb(232, 206, 170));
    add_clouds(img, 201, 120);
    Rng rng(202);
    const Strata layers(615);
    // Two rows, far then near; each mesa drawn over what lies behind it.
    for (int row = 0; row < 2; ++row) {
        std::vector<Mesa> mesas;
        for (int x = rng.range(0, 60); x < STRIP_W - 100;
             x += rng.range(row == 0 ? 120 : 220, row == 0 ? 260 : 420)) {
            Mesa m{};
            m.butte = rng.below(4) == 0;
            m.centre = x;
            m.top = m.butte ? rng.range(10, 22) : rng.range(50, 170);
            m.height = (row == 0 ? rng.range(34, 60) : rng.range(48, 92)) + (m.butte ? 20 : 0);
            m.step = m.height * rng.range(40, 62) / 100;
            m.foot = m.top + (m.butte ? rng.range(50, 90) : rng.range(90, 170));
            if (!m.butte && rng.below(2) == 0) {
                m.tier = rng.range(6, 16);
                m.tierWidth = rng.range(m.top / 5, m.top / 2);
                m.tierAt = rng.range(-(m.top - m.tierWidth) / 2, (m.top - m.tierWidth) / 2);
            }
            if (!m.butte && m.top > 70 && rng.below(2) == 0) {
                m.notch = rng.range(-m.top / 3, m.top / 3) | 1;
            }
            mesas.push_back(m);
        }
        const u32 haze = rgb(226, 196, 164);
        const int hazeShare = row == 0 ? 120 : 40;
        for (const Mesa& m : mesas) {
            for (int dx = -m.foot / 2; dx <= m.foot / 2; ++dx) {
                const int x = ((m.centre + dx) % STRIP_W + STRIP_W) % STRIP_W;
                const int h = mesa_height(m, dx, x);
                if (h <= 0) {
                    continue;
                }
                // Lit from the left: the left cliff and talus bright, the right ones in shade,
                // vertical runnels of shade down the cliff face.
                const int runnel = noise_value(x, 0, 4, STRIP_W, 613) * 28 / 65536 - 14;
                int light = dx < -m.top / 2
                                ? 290
                                : (dx > m.top / 2
                                       ? 170
                                       : 262 - (dx + m.top / 2) * 50 / std::max(1, m.top) + runnel);
                if (std::abs(dx) > m.top / 2 && std::abs(dx) < m.top / 2 + 8) {
                    light = dx < 0 ? 310 : 150; // the cliff edges catch or lose the sun
                }
                for (int y = HORIZON - h; y < HORIZON + 2; ++y) {
                    const int alt = HORIZON - y;
                    const bool talus = alt < m.step - 2 && std::abs(dx) > m.top / 2 + 4;
                    u32 c = layers.at(x, alt);
                    if (talus) {
                        // Scree: the layers' colours washed down, streaked.
                        c = colour_mix(c, rgb(204, 150, 104), 150);
                        c = colour_scale(c, 256 + static_cast<int>(noise_hash(x, y, 614) & 15) - 8);
                    }
                    int shade = light;
                    if (y == HORIZON - h) {
                        shade = std::max(shade, 300); // the cap's rim
                    }
                    c = colour_scale(c, shade);
                    img.at(x, y) = colour_mix(c, haze, hazeShare);
                }
            }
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

// A range of peaks: tent-shaped summits with rough flanks; lit from the left, so a flank
// rising to the right faces the sun. Snow lies above a snow line that climbs on steep rock
// and reaches down the gullies.
struct Peak {
    int x, height, leftSlope, rightSlope; // slopes in 1/16 pixel of height per pixel
};

void paint_range(Image& img, Rng& rng, int peaks, int minH, int maxH, int snowLine, u32 rockLit,
                 u32 rockShade, u32 haze, int hazeShare, u32 seed) {
    std::vector<Peak> list;
    for (int i = 0; i < peaks; ++i) {
        const Peak main{i * STRIP_W / peaks + rng.range(-40, 40), rng.range(minH, maxH),
                        rng.range(9, 24), rng.range(9, 24)};
        list.push_back(main);
        // Shoulders and lesser summits on the main peak's flanks.
        for (int k = rng.range(1, 3); k > 0; --k) {
            const int side = rng.below(2) == 0 ? -1 : 1;
            list.push_back({main.x + side * rng.range(30, 90),
                            main.height * rng.range(45, 80) / 100, rng.range(10, 28),
                            rng.range(10, 28)});
        }
    }
    std::vector<int> height(STRIP_W, 0);
    for (int x = 0; x < STRIP_W; ++x) {
        int h = 0;
        for (const Peak& p : list) {
            const int d = wrapped_dx(p.x, x);
            const int slope = d < 0 ? p.leftSlope : p.rightSlope;
            h = std::max(h, p.height - std::abs(d) * slope / 16);
        }
        const int rough = noise_fbm(x, 0, 64, STRIP_W, 5, seed) * 26 / 65536 - 13;
        height[static_cast<std::size_t>(x)] = std::max(4, h + rough);
    }
    for (int x = 0; x < STRIP_W; ++x) {
        const auto at = [&](int xx) {
            return height[static_cast<std::size_t>((xx % STRIP_W + STRIP_W) % STRIP_W)];
        };
        const int h = at(x);
        const int top = HORIZON - h;
        for (int y = std::max(0, top); y < HORIZON + 2; ++y) {
            const int depth = y - top;
            // The flank's slope where a ridge line running down from the crest passes: spurs
            // and gullies slant away from the summits.
            const int lean = depth / 2;
            const int slope = at(x + 2 - lean / 3) - at(x - 2 - lean / 3) +
                              (noise_fbm(x, y, 16, STRIP_W, 3, seed + 1) - 32768) / 5000;
            const int lit = std::clamp(128 + slope * 26, 0, 255);
            u32 c = colour_mix(rockShade, rockLit, lit);
            // Snow above a line that climbs where the rock is steep and dips in gullies.
            const int alt = HORIZON - y;
            const int gully = (noise_fbm(x, y / 2, 16, STRIP_W, 3, seed + 2) - 32768) / 1200;
            const int line = snowLine + std::abs(slope) * 2 + gully;
            if (alt > line && depth < h / 2 + 6) {
                c = colour_mix(rgb(150, 166, 196), rgb(250, 252, 255),
                               std::clamp(96 + slope * 30, 0, 255));
            }
            // Lower down the rock fades into the valley haze.
            const int low = std::clamp((y - (HORIZON - 40)) * 4, 0, 160);
            c = colour_mix(c, haze, std::max(hazeShare, low));
            img.at(x, y) = c;
        }
    }
}

Image mountain_panorama() {
    Image img = sky(rgb(58, 104, 180), rgb(196, 214, 230));
    add_clouds(img, 401, 140);
    Rng rng(402);
    // A far, hazy range and a nearer, darker one; then green hills.
    paint_range(img, rng, 9, 120, 220, 118, rgb(150, 158, 180), rgb(76, 86, 118),
                rgb(170, 190, 214), 70, 403);
    paint_range(img, rng, 12, 60, 140, 84, rgb(150, 136, 120), rgb(58, 58, 70), rgb(140, 160, 176),
                20, 406);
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
