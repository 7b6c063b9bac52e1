// The four cars of "cardata.zeb": body object files with painted textures and a brake-light
// overlay, wheel object files, car data, and the small side views of "title.zeb".
//
// Bodies are authored in the race's car frame: x right, y forward, z up, ground at z = 0,
// the car filling x -1.5..1.5 and y -6.0..0.75 (the collision rectangle). The file holds them
// as (-x, y + 2.5, -z + 0.25), which the loader's move by (0, -2.5, -0.25) and the race's
// angles (0, pi, -heading) turn back into that frame.

#include "common/canvas.h"
#include "common/noise.h"
#include "content/car_file.h"
#include "contentc/cars/car_content.h"
#include "contentc/cars/mesh.h"
#include "contentc/content_build.h"

#include <algorithm>
#include <cmath>

namespace brisko::tools {
namespace {

constexpr double WHEEL_RADIUS = 0.5;
constexpr double WHEEL_HALF_WIDTH = 0.24;
constexpr double WHEEL_X = 1.2;
constexpr double FRONT_AXLE = -0.6;
constexpr double REAR_AXLE = -4.85;
constexpr double ARCH_RADIUS = 0.58;
constexpr double FILE_DY = 2.5; // the loader moves the body by -2.5 in y
constexpr double FILE_DZ = 0.25;

struct CarStyle {
    const char* object;
    const char* car;
    u32 paint;
    u32 shadeTo; // the paint fades a little towards this colour lower down
    u32 accent;  // stripes
    int stripes; // 0 none, 1 side stripe, 2 twin hood stripes, 3 both
    double belt; // shoulder (window sill) height; raised into fenders over the wheels
    double roof; // roof height at its sides; the centre is 0.09 higher
    double cowl; // hood centre just in front of the windscreen
    double nose; // height of the nose top
    double tail; // height of the tail top
    double windshieldBase, windshieldTop, roofEnd, rearBase; // y stations of the cabin
    u32 rim;
    int spokes;
    // The deck rises into a lip at the tail: looking back from the cabin, the chase camera of
    // cars 0 and 1 sees the deck run up to it, where the flat deck was a bar across the screen.
    bool ducktail;
};

// The chase cameras sit at fixed points of the car frame: cars 0 and 1 over the hood just
// in front of the windscreen (1.2 up, 1.8 behind the nose reference) and, looking back,
// inside the cabin (1.15 up, 3.6 back); cars 2 and 3 behind the roof (1.75 up, 5.25 back)
// and, looking back, over the roof (car 2: 1.5 up, 3.6 back) or the hood (car 3: 1.75 up,
// 1.6 back). Hoods and roofs stay below those eyes, and the windscreens of cars 0 and 1
// start behind theirs.
const CarStyle STYLES[4] = {
    {"briskocar15", "briskocar", rgb(236, 168, 28), rgb(200, 90, 20), rgb(30, 34, 44), 1, 1.04,
     1.86, 1.06, 0.8, 1.02, -1.95, -2.85, -4.3, -5.35, rgb(200, 204, 210), 5, true},
    {"dreamcar5", "dreamcar", rgb(40, 98, 214), rgb(20, 40, 120), rgb(240, 240, 236), 2, 0.98, 1.72,
     1.02, 0.74, 0.98, -1.95, -2.9, -3.95, -5.2, rgb(60, 64, 72), 6, true},
    {"delta g-1_15", "dg-1", rgb(214, 218, 222), rgb(120, 130, 150), rgb(210, 40, 36), 3, 0.96, 1.3,
     0.98, 0.7, 0.98, -1.7, -2.75, -3.85, -4.95, rgb(226, 180, 60), 7, false},
    {"AM-1_11", "am-1", rgb(28, 108, 64), rgb(8, 30, 22), rgb(255, 150, 30), 3, 0.94, 1.36, 0.96,
     0.66, 0.96, -2.0, -3.05, -3.8, -5.1, rgb(40, 40, 44), 10, false},
};

double clamp01(double v) {
    return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v);
}

// Rim of an arch over a wheel: the height the body's lower edge must keep above the road.
double arch_height(double y) {
    double h = 0.0;
    for (double axle : {FRONT_AXLE, REAR_AXLE}) {
        const double dy = std::fabs(y - axle);
        if (dy < ARCH_RADIUS) {
            h = std::max(h, WHEEL_RADIUS + std::sqrt(ARCH_RADIUS * ARCH_RADIUS - dy * dy));
        }
    }
    return h;
}

double flare(double y) {
    double f = 0.0;
    for (double axle : {FRONT_AXLE, REAR_AXLE}) {
        const double d = (y - axle) / 0.9;
        f = std::max(f, 1.0 - d * d);
    }
    return f;
}

// Share of the cabin at station y: 0 on hood and deck, 1 under the roof.
double cabin(const CarStyle& s, double y) {
    if (y > s.windshieldBase || y < s.rearBase) {
        return 0.0;
    }
    if (y > s.windshieldTop) {
        return (s.windshieldBase - y) / (s.windshieldBase - s.windshieldTop);
    }
    if (y < s.roofEnd) {
        return (y - s.rearBase) / (s.roofEnd - s.rearBase);
    }
    return 1.0;
}

double smooth(double t) {
    return t * t * (3.0 - 2.0 * t);
}

// Half cross-section at station y, from the bottom centre up to the roof centre (x >= 0):
// underside, sill, side, shoulder, window sill, roof edge (or the hood's edge), crown, centre.
// Hood, roof and deck are flat between the centre and the crown and fall away to their
// edges outside it: seen from the cameras over them, the crown's edges are two lines that
// run into the distance and show the panel's shape.
constexpr std::size_t SECTION_POINTS = 8;
constexpr double CROWN_SHARE = 0.4; // of the panel's half width
constexpr double CROWN_DROP = 0.1;  // height the panel falls from its crown to its edge
constexpr double DUCKTAIL_START = -5.5;
constexpr double DUCKTAIL_RISE = 0.2;
std::array<V3, SECTION_POINTS> section(const CarStyle& s, double y) {
    const double front = clamp01((y + 0.9) / 1.65); // 0 behind the front axle, 1 at the nose
    const double back = clamp01((-5.0 - y) / 1.0);  // 1 at the tail
    const double arch = arch_height(y);
    double belt = s.belt + (s.nose - s.belt) * smooth(front) + (s.tail - s.belt) * back;
    belt = std::max(belt, arch + 0.08); // fenders over the wheels
    const double half = 1.38 + 0.12 * flare(y) - 0.16 * front * front - 0.08 * back * back;
    const double low = std::max(0.3 + 0.08 * front + 0.1 * back, arch);
    const double mid = std::max(0.55, arch + 0.02);
    const double c = cabin(s, y);
    // Hood and deck centre without the cabin: the hood falls from the cowl to the nose.
    double deck = s.tail + 0.04;
    double lip = 0.0;
    if (s.ducktail && y < DUCKTAIL_START) {
        lip = DUCKTAIL_RISE * smooth(clamp01((DUCKTAIL_START - y) / (DUCKTAIL_START + 6.0)));
        deck += lip;
    }
    if (y > s.windshieldBase) {
        deck = s.cowl + (s.nose + 0.06 - s.cowl) *
                            smooth(clamp01((y - s.windshieldBase) / (0.75 - s.windshieldBase)));
    }
    const double sill = belt + 0.06;
    const double edge = std::min(deck - CROWN_DROP, sill + 0.02 + lip);
    const double glassBase = half - 0.14;
    const double edgeX = glassBase - 0.3 - c * 0.06;
    // The crown on the hood and the roof, which the cameras look along; elsewhere it folds
    // onto the centre line and its faces fall away (the model's faces are counted).
    const bool hasCrown = y > s.windshieldBase || c >= 1.0;
    const double top = deck + c * (s.roof + 0.09 - deck);
    return {V3{0.0, y, low},
            V3{half - 0.16, y, low},
            V3{half, y, std::min(mid, belt - 0.02)},
            V3{half, y, belt},
            V3{glassBase, y, sill},
            V3{edgeX, y, edge + c * (s.roof - edge)},
            V3{hasCrown ? edgeX * CROWN_SHARE : 0.0, y, top},
            V3{0.0, y, top}};
}

V3 mirror(V3 p) {
    return {-p.x, p.y, p.z};
}

struct BodyTextures {
    i16 paint, paintStripe, paintHood, sill, glassSide, windshield, rearGlass;
    i16 nose, grille, tail, diffuser, glow;
};

Image scaled_layout(const Image& wide) {
    return image_scale(wide, 64, 64);
}

Image glass(bool windshield) {
    Image img(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            u32 c = colour_mix(rgb(70, 96, 128), rgb(14, 20, 34), y * 4);
            // A diagonal sheet of reflected sky.
            const int band = (x + y * (windshield ? 1 : 2)) % 64;
            if (band > 18 && band < 30) {
                c = colour_mix(c, rgb(190, 214, 236), windshield ? 90 : 60);
            }
            if (!windshield && (y < 4 || y > 59)) {
                c = rgb(18, 20, 24); // rubber seal along the top and bottom edges
            }
            img.at(x, y) = c;
        }
    }
    return img;
}

// Front panel: headlights at both ends, grille between; painted 256 x 48, stretched later.
Image nose_panel(const CarStyle& s, bool glowOnly) {
    Image img(256, 48, glowOnly ? rgb(0, 0, 0) : colour_scale(s.paint, 220));
    if (!glowOnly) {
        canvas_paint(img, mask_of(256, 48, contour_rounded_rect(70, 14, 186, 40, 8)),
                     rgb(16, 18, 22));
        for (int bar = 0; bar < 4; ++bar) {
            canvas_rect(img, 76, 18 + bar * 6, 104, 2, rgb(80, 84, 92));
        }
    }
    for (double cx : {34.0, 222.0}) {
        if (glowOnly) {
            canvas_paint_add(img, mask_blur(mask_of(256, 48, contour_circle(cx, 24, 16)), 6),
                             rgb(255, 240, 200));
            continue;
        }
        canvas_paint(img, mask_of(256, 48, contour_rounded_rect(cx - 28, 8, cx + 28, 40, 12)),
                     rgb(150, 156, 166));
        canvas_paint(img, mask_of(256, 48, contour_rounded_rect(cx - 25, 11, cx + 25, 37, 10)),
                     rgb(236, 240, 232));
        canvas_paint(img, mask_of(256, 48, contour_circle(cx, 24, 8)), rgb(255, 250, 210));
    }
    return img;
}

// Rear panel with the tail lamps (the overlay trigger), and the matching glow picture.
Image tail_panel(const CarStyle& s, bool glow) {
    Image img(256, 48, glow ? rgb(0, 0, 0) : colour_scale(s.paint, 200));
    if (!glow) {
        canvas_paint(img, mask_of(256, 48, contour_rect(96, 18, 160, 38)), rgb(236, 232, 210));
        canvas_rect(img, 100, 24, 56, 2, rgb(40, 40, 40));
        canvas_rect(img, 100, 30, 40, 2, rgb(40, 40, 40));
    }
    for (double cx : {36.0, 220.0}) {
        const Contour lamp = contour_rounded_rect(cx - 30, 10, cx + 30, 36, 8);
        if (glow) {
            canvas_paint_add(img, mask_blur(mask_of(256, 48, lamp), 5), rgb(255, 40, 20));
            canvas_paint_add(img, mask_blur(mask_of(256, 48, contour_circle(cx, 23, 9)), 4),
                             rgb(255, 150, 110));
        } else {
            canvas_paint(img, mask_of(256, 48, lamp), rgb(96, 10, 12));
            canvas_paint(img, mask_of(256, 48, contour_rounded_rect(cx - 26, 13, cx + 26, 33, 6)),
                         rgb(150, 20, 22));
        }
    }
    return img;
}

Image stripe(const Image& base, u32 accent, bool twin) {
    Image img = base;
    for (int y = 0; y < 64; ++y) {
        const bool on = twin ? ((y >= 36 && y < 46) || (y >= 50 && y < 54))
                             : (y >= 26 && y < 38 && !(y >= 30 && y < 34));
        if (on) {
            for (int x = 0; x < 64; ++x) {
                img.at(x, y) = colour_mix(img.at(x, y), accent, 230);
            }
        }
    }
    return img;
}

// The hood and the rear deck: each half is two strips, crown and flank, whose rows run from
// the strip's outer edge (row 0) inwards. A dark line just inside the outer edge (the flank's
// panel gap, the crease at the crown) and a band of reflected sky towards the inner edge.
Image hood_panel(const Image& base) {
    Image img = base;
    for (int y = 0; y < 64; ++y) {
        const int sheen = y >= 48 && y < 62 ? 44 - std::abs(y - 55) * 6 : 0;
        for (int x = 0; x < 64; ++x) {
            u32 c = colour_mix(img.at(x, y), rgb(214, 230, 246), sheen);
            if (y >= 4 && y < 6) {
                c = colour_scale(c, 120);
            } else if (y == 6) {
                c = colour_mix(c, rgb(255, 255, 255), 60);
            }
            img.at(x, y) = c;
        }
    }
    return img;
}

Image dark(u32 colour, u32 seed) {
    Image img(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            img.at(x, y) = colour_scale(colour, 220 + (noise_value(x, y, 4, 32, seed) >> 11));
        }
    }
    return img;
}

BodyTextures body_textures(MeshBuilder& mb, const CarStyle& s, u32 seed) {
    BodyTextures t{};
    const Image paint = paint_panel(s.paint, s.shadeTo, seed);
    t.paint = mb.shaded("paint", paint, 88);
    t.paintStripe =
        (s.stripes & 1) != 0 ? mb.shaded("stripe", stripe(paint, s.accent, false), 88) : t.paint;
    t.paintHood = mb.shaded(
        "hood", hood_panel((s.stripes & 2) != 0 ? stripe(paint, s.accent, true) : paint), 88);
    t.sill = mb.shaded("sill", paint_panel(colour_scale(s.paint, 150), s.shadeTo, seed + 1), 88);
    t.glassSide = mb.texture("glass", jpeg_of(glass(false)));
    t.windshield = mb.texture("windshield", jpeg_of(glass(true)));
    t.rearGlass = mb.texture("rearglass", jpeg_of(image_scale(glass(true), 64, 64)));
    t.nose = mb.texture("nose", jpeg_of(scaled_layout(nose_panel(s, false))));
    t.grille = mb.texture("grille", jpeg_of(dark(rgb(24, 26, 30), seed + 2)));
    t.tail = mb.texture("taillights", jpeg_of(scaled_layout(tail_panel(s, false))));
    t.diffuser = mb.texture("diffuser", jpeg_of(dark(rgb(20, 20, 24), seed + 3)));
    t.glow = mb.texture("brakeglow", jpeg_of(scaled_layout(tail_panel(s, true))));
    return t;
}

std::vector<double> stations(const CarStyle& s) {
    // The ends and the cabin's stations always stay; the others only where they are not
    // too close to one already taken. A face with a corner behind a camera is not drawn:
    // the surfaces under the chase cameras' eyes are cut just in front of them (and again a
    // little further on, for the eye moving forward while the car drifts).
    std::vector<double> out = {-6.0,      0.75,      s.windshieldBase, s.windshieldTop,
                               s.roofEnd, s.rearBase};
    std::vector<double> extra = {-1.75, -1.55, -3.55, -5.2, -5.0, -5.8,
                                 0.55,  -3.0,  -2.1,  -1.3, 0.2};
    for (double axle : {FRONT_AXLE, REAR_AXLE}) {
        for (int k = 0; k <= 4; ++k) {
            extra.push_back(axle + ARCH_RADIUS * tool_cos(TOOL_PI * k / 4.0));
        }
    }
    for (double y : extra) {
        if (std::none_of(out.begin(), out.end(),
                         [&](double taken) { return std::fabs(y - taken) < 0.08; })) {
            out.push_back(y);
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

ObjectModel build_body(const CarStyle& s, u32 seed, i16& key, i16& overlay) {
    MeshBuilder mb(ModelFrame::Car, V3{0.0, 0.0, 0.0});
    add_contact_shadow(mb, 1.5, -6.0, 0.75);
    const BodyTextures t = body_textures(mb, s, seed);
    const std::vector<double> ys = stations(s);
    // Ring from the bottom centre around the right side over the roof and down the left.
    auto ring = [&](double y) {
        const auto h = section(s, y);
        std::vector<V3> r(h.begin(), h.end());
        for (std::size_t i = SECTION_POINTS - 2; i >= 1; --i) {
            r.push_back(mirror(h[i]));
        }
        return r;
    };
    const double pillar = (s.windshieldTop + s.roofEnd) * 0.5;
    for (std::size_t i = 0; i + 1 < ys.size(); ++i) {
        const double y0 = ys[i], y1 = ys[i + 1], ym = (y0 + y1) * 0.5;
        const std::vector<V3> a = ring(y0), b = ring(y1);
        const std::size_t n = a.size();
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t k1 = (k + 1) % n;
            // The mirror segment on the left side.
            const std::size_t half = SECTION_POINTS - 1;
            const std::size_t seg = k < half ? k : 2 * half - 1 - k;
            if (seg == 0) {
                // No camera looks at the underside, and the body is drawn without the
                // hidden-face test: seen from above, its faces sort against the hood's and
                // the roof's at nearly the same depth and would paint over them.
                continue;
            }
            const double c = cabin(s, ym);
            i16 tex = t.paint;
            bool shaded = true;
            switch (seg) {
            case 1:
                tex = t.sill;
                break;
            case 2:
                tex = t.paintStripe;
                break;
            case 4:
                if (c > 0.0 && std::fabs(ym - pillar) > 0.12 && ym < s.windshieldBase &&
                    ym > s.rearBase) {
                    tex = t.glassSide;
                    shaded = false;
                }
                break;
            case 5:
            case 6:
                if (ym > s.windshieldTop && ym < s.windshieldBase) {
                    tex = t.windshield;
                    shaded = false;
                } else if (ym < s.roofEnd && ym > s.rearBase) {
                    tex = t.rearGlass;
                    shaded = false;
                } else if (c == 0.0) {
                    tex = t.paintHood;
                }
                break;
            default:
                break;
            }
            // Which way is out: the sills face down and out (also where they form the top of
            // an arch), the sides out, the shoulders, windows, hood and roof up and out (some
            // fender slopes are nearly flat). The section's bottom rises into the wheel
            // arches, so it is no guide.
            const double insideZ =
                seg == 1 ? std::max(a[1].z, b[1].z) + 1.0 : (seg == 2 ? 0.6 : -2.0);
            const V3 inside{0.0, ym, insideZ};
            if (shaded && seg >= 4) {
                // The halves of hood, roof and deck meet on the centre line: both take the
                // right half's brightness, or the light from the left splits them there.
                const V3 ra = a[seg], rb = b[seg], rc = b[seg + 1];
                V3 normal = cross(ra - rb, rc - rb);
                if (dot(normal, (ra + rc) * 0.5 - inside) < 0.0) {
                    normal = normal * -1.0;
                }
                tex = static_cast<i16>(tex + shade_level(normal));
                shaded = false;
            }
            // Each face's picture runs from the lower ring point up, on the left half too, so
            // the halves' paint meets on the centre line without a seam.
            if (k < half) {
                mb.quad(a[k], b[k], b[k1], a[k1], tex, inside, shaded);
            } else {
                mb.quad(a[k1], b[k1], b[k], a[k], tex, inside, shaded);
            }
        }
    }
    // End caps, strips between the levels of the two halves.
    for (const bool frontCap : {true, false}) {
        const double y = frontCap ? ys.back() : ys.front();
        const auto h = section(s, y);
        const V3 inside{0.0, frontCap ? y - 1.0 : y + 1.0, 0.75};
        for (std::size_t k = 1; k + 1 < SECTION_POINTS; ++k) {
            i16 tex = t.paint;
            bool shaded = true;
            if (k == 1) {
                tex = frontCap ? t.grille : t.diffuser;
                shaded = false;
            } else if (k == 2) {
                tex = frontCap ? t.nose : t.tail;
                shaded = false;
            }
            // Seen from outside: the +x end at the left for the nose, at the right for the tail.
            const V3 topL = frontCap ? h[k + 1] : mirror(h[k + 1]);
            const V3 topR = frontCap ? mirror(h[k + 1]) : h[k + 1];
            const V3 botR = frontCap ? mirror(h[k]) : h[k];
            const V3 botL = frontCap ? h[k] : mirror(h[k]);
            mb.quad(topL, topR, botR, botL, tex, inside, shaded);
        }
    }
    key = t.tail;
    overlay = t.glow;
    ObjectModel m = mb.model();
    for (ObjectVertex& v : m.vertices) { // into the file's frame before the loader's move
        v.y = static_cast<f32>(v.y + FILE_DY);
        v.z = static_cast<f32>(v.z + FILE_DZ);
    }
    return m;
}

Image wheel_cap(const CarStyle& s) {
    Image img(64, 64, rgb(24, 24, 26));
    canvas_paint(img, mask_of(64, 64, contour_circle(32, 32, 31.5)), rgb(30, 30, 33));
    canvas_paint(img, mask_of(64, 64, contour_circle(32, 32, 27)), rgb(46, 46, 50));
    canvas_paint(img, mask_of(64, 64, contour_circle(32, 32, 22)), colour_scale(s.rim, 160));
    canvas_paint(img, mask_of(64, 64, contour_circle(32, 32, 20)), rgb(26, 26, 30));
    for (int i = 0; i < s.spokes; ++i) {
        const double a = 2.0 * TOOL_PI * i / s.spokes;
        const Vec2 p1{32 + 19 * tool_sin(a), 32 - 19 * tool_cos(a)};
        canvas_paint(img, mask_of(64, 64, contour_line({32, 32}, p1, s.spokes > 7 ? 3 : 5, true)),
                     s.rim);
    }
    canvas_paint(img, mask_of(64, 64, contour_circle(32, 32, 6)), colour_scale(s.rim, 300));
    canvas_paint(img, mask_of(64, 64, contour_circle(32, 32, 2.5)), rgb(40, 40, 44));
    canvas_apply_key(img, mask_of(64, 64, contour_circle(32, 32, 31.5)), KEY_MAGENTA);
    return img;
}

Image tread() {
    Image img(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const bool groove = (y % 8) < 2 || ((x + y / 8 * 4) % 16) < 2;
            img.at(x, y) = groove ? rgb(14, 14, 16) : rgb(40, 40, 44);
        }
    }
    return img;
}

// The wheel about the x axis through its centre; its caps carry the round picture.
ObjectModel build_wheel(const CarStyle& s) {
    MeshBuilder mb(ModelFrame::Car);
    const i16 cap = mb.texture("rim", bmp_encode(wheel_cap(s)));
    const i16 rubber = mb.texture("tread", jpeg_of(tread()));
    constexpr int SIDES = 14;
    const double r = WHEEL_RADIUS, w = WHEEL_HALF_WIDTH;
    for (int i = 0; i < SIDES; ++i) {
        const double a0 = 2.0 * TOOL_PI * i / SIDES, a1 = 2.0 * TOOL_PI * (i + 1) / SIDES;
        const V3 p0{0, r * tool_sin(a0), r * tool_cos(a0)},
            p1{0, r * tool_sin(a1), r * tool_cos(a1)};
        mb.quad(p0 + V3{-w, 0, 0}, p0 + V3{w, 0, 0}, p1 + V3{w, 0, 0}, p1 + V3{-w, 0, 0}, rubber,
                V3{0, 0, 0});
    }
    for (double x : {-w - 0.01, w + 0.01}) {
        // Picture upright: its top edge at +z; "inside" is the wheel's centre.
        mb.quad(V3{x, -r, r}, V3{x, r, r}, V3{x, r, -r}, V3{x, -r, -r}, cap, V3{0, 0, 0});
    }
    return mb.model();
}

std::array<f32, 3> wheel_position(double x, double y) {
    return {static_cast<f32>(-x), static_cast<f32>(y + FILE_DY),
            static_cast<f32>(-WHEEL_RADIUS + FILE_DZ)};
}

// Small side view for the records screen (black is transparent in "title.zeb").
Image side_view(const CarStyle& s) {
    Image img(48, 16, rgb(0, 0, 0));
    auto px = [](double y) { return 24.0 - (y + 2.625) * 6.4; }; // nose to the left
    auto pz = [](double z) { return 15.0 - z * 6.4; };
    Contour body;
    const std::vector<double> ys = stations(s);
    for (double y : ys) {
        body.push_back({px(y), pz(section(s, y)[SECTION_POINTS - 1].z)});
    }
    for (auto it = ys.rbegin(); it != ys.rend(); ++it) {
        body.push_back({px(*it), pz(0.32)});
    }
    canvas_paint(img, mask_of(48, 16, body), s.paint);
    Contour glassLine;
    for (double y : ys) {
        if (cabin(s, y) > 0.2) {
            glassLine.push_back({px(y), pz(section(s, y)[SECTION_POINTS - 1].z - 0.1)});
        }
    }
    for (auto it = ys.rbegin(); it != ys.rend(); ++it) {
        if (cabin(s, *it) > 0.2) {
            glassLine.push_back({px(*it), pz(s.belt + 0.12)});
        }
    }
    if (glassLine.size() > 2) {
        canvas_paint(img, mask_of(48, 16, glassLine), rgb(60, 84, 118));
    }
    for (double axle : {FRONT_AXLE, REAR_AXLE}) {
        canvas_paint(img, mask_of(48, 16, contour_circle(px(axle), pz(WHEEL_RADIUS), 3.3)),
                     rgb(22, 22, 26));
        canvas_paint(img, mask_of(48, 16, contour_circle(px(axle), pz(WHEEL_RADIUS), 1.6)), s.rim);
    }
    canvas_avoid_key(img, KEY_BLACK);
    canvas_apply_key(img, mask_of(48, 16, body), KEY_BLACK, 64);
    return img;
}

} // namespace

void cars_build(ContentBuild& build) {
    for (std::size_t i = 0; i < 4; ++i) {
        const CarStyle& s = STYLES[i];
        i16 key = 0, overlay = 0;
        ObjectModel body = build_body(s, 0x5EED0 + static_cast<u32>(i), key, overlay);
        std::vector<u8> bytes = object_model_write(body);
        CarSection car;
        car.name = s.car;
        car.overlayKey = key;
        car.overlayTexture = overlay;
        car.wheelMember = std::string(s.object) + "_wheel.prc";
        car.wheels = {wheel_position(-WHEEL_X, FRONT_AXLE), wheel_position(WHEEL_X, FRONT_AXLE),
                      wheel_position(-WHEEL_X, REAR_AXLE), wheel_position(WHEEL_X, REAR_AXLE)};
        car_section_write(car, bytes);
        build.add("cardata.zeb", std::string(s.object) + ".prc", std::move(bytes));

        std::vector<u8> wheel = object_model_write(build_wheel(s));
        wheel_section_write(WheelSection{}, wheel);
        build.add("cardata.zeb", car.wheelMember, std::move(wheel));

        build.add("cardata.zeb", std::string(s.car) + ".cpd", car_data_write(car_data_file(i)));
        build.add("title.zeb", "car" + std::to_string(i) + ".bmp", bmp_encode(side_view(s)));
    }
}

BRISKO_CONTENT_GENERATOR("cars", cars_build);

} // namespace brisko::tools
