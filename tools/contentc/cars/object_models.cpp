// The track objects of "trackdata_3.zeb": wind turbine with its rotor, traffic light with its
// lamp drum, helicopter with one rotor member used as main and tail rotor.
//
// Authored with z up and the object's front towards -y, as the race shows them with a stored
// rotation of 0 (angles (x, y + pi, z + pi)); the file holds (x, -y, -z). The helicopter's
// nose is its front: it flies along its front as it circles. The turbine's rotor is at its +y
// end instead: the race turns the rotor counter-clockwise seen from -y, so from +y it turns
// clockwise, as turbines turn seen from upwind. Sizes are in world units at
// scale 1: turbine 62 high with a rotor radius of 24, traffic light 5.6 high, helicopter
// 14 long with a rotor radius of 7, its skids 14 above its origin.

#include "common/canvas.h"
#include "common/noise.h"
#include "contentc/cars/car_content.h"
#include "contentc/cars/mesh.h"
#include "contentc/content_build.h"

#include <cmath>

namespace brisko::tools {
namespace {

Image plain(u32 colour, u32 seed, int grain) {
    Image img(32, 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const int n = (noise_value(x, y, 4, 32, seed) >> 12) - 8;
            img.at(x, y) = colour_scale(colour, 256 + n * grain / 4);
        }
    }
    return img;
}

// A closed prism of `sides` faces around the z axis from z0 (radius r0) to z1 (radius r1).
void column(MeshBuilder& mb, double z0, double r0, double z1, double r1, int sides, i16 tex,
            double cx = 0.0, double cy = 0.0) {
    for (int i = 0; i < sides; ++i) {
        const double a0 = 2.0 * TOOL_PI * i / sides, a1 = 2.0 * TOOL_PI * (i + 1) / sides;
        const V3 b0{cx + r0 * tool_sin(a0), cy + r0 * tool_cos(a0), z0};
        const V3 b1{cx + r0 * tool_sin(a1), cy + r0 * tool_cos(a1), z0};
        const V3 t0{cx + r1 * tool_sin(a0), cy + r1 * tool_cos(a0), z1};
        const V3 t1{cx + r1 * tool_sin(a1), cy + r1 * tool_cos(a1), z1};
        mb.quad(t0, t1, b1, b0, tex, V3{cx, cy, (z0 + z1) * 0.5}, true);
    }
}

std::vector<u8> finish(const MeshBuilder& mb, const ObjectSection& section) {
    std::vector<u8> bytes = object_model_write(mb.model());
    object_section_write(section, bytes);
    return bytes;
}

std::vector<u8> child(const MeshBuilder& mb) {
    std::vector<u8> bytes = object_model_write(mb.model());
    object_section_write(ObjectSection{}, bytes);
    return bytes;
}

void turbine(ContentBuild& build) {
    MeshBuilder tower(ModelFrame::Object);
    const i16 white = tower.shaded("tower", plain(rgb(226, 228, 224), 11, 1), 88);
    column(tower, 0.0, 1.9, 58.0, 1.1, 10, white);
    tower.box(V3{-1.6, -6.0, 58.0}, V3{1.6, 2.8, 61.4}, white); // nacelle, rotor at +y
    ObjectSection section;
    section.childMember = "windkraftwerk03_rotor.prc";
    section.child = {0.0f, -3.4f, -59.7f}; // stored frame: y and up (z) negated
    build.add("trackdata_3.zeb", "windkraftwerk03.prc", finish(tower, section));

    MeshBuilder rotor(ModelFrame::Object);
    const i16 blade = rotor.shaded("blade", plain(rgb(236, 236, 232), 12, 1), 88);
    Image tipImage = plain(rgb(236, 236, 232), 13, 1);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 32; ++x) {
            tipImage.at(x, y) = rgb(210, 40, 36);
        }
    }
    const i16 tip = rotor.shaded("tip", tipImage, 88);
    rotor.box(V3{-1.0, -0.6, -1.0}, V3{1.0, 1.6, 1.0}, blade); // hub
    for (int b = 0; b < 3; ++b) {
        const double a = 2.0 * TOOL_PI * b / 3.0;
        const double s = tool_sin(a), c = tool_cos(a);
        // Blade in the x-z plane, about the rotor's y axis; the outer end picture on top.
        auto at = [&](double along, double across) {
            return V3{along * s + across * c, 0.9, along * c - across * s};
        };
        rotor.two_sided(at(24.0, -0.5), at(24.0, 0.5), at(1.0, 1.2), at(1.0, -1.2), tip, tip);
    }
    build.add("trackdata_3.zeb", "windkraftwerk03_rotor.prc", child(rotor));
    (void)blade;
}

// The three lamps sit side by side along the housing's y axis, at these fractions of its
// length from its -y end, in this order: red, amber, green.
constexpr double LAMP_AT[3] = {1.0 / 6.0, 0.5, 5.0 / 6.0};
constexpr u32 LAMP_COLOURS[3] = {rgb(255, 44, 26), rgb(255, 168, 22), rgb(50, 255, 96)};

Image lamp_glow(int lamp) {
    // One lit lamp on black: drawn additively, black adds nothing.
    Image img(192, 64, rgb(0, 0, 0));
    const double cx = 192.0 * LAMP_AT[lamp];
    canvas_paint_add(img, mask_blur(mask_of(192, 64, contour_circle(cx, 32, 22)), 5),
                     LAMP_COLOURS[lamp]);
    canvas_paint_add(img, mask_blur(mask_of(192, 64, contour_circle(cx, 32, 10)), 3),
                     rgb(150, 150, 120));
    return image_scale(img, 64, 64);
}

// The lamp side of the housing: three unlit lenses, each tinted like its lamp, in a hood;
// mirrored for a side whose picture runs from the housing's +y end.
Image housing_side(bool mirrored) {
    Image wide(192, 64, rgb(46, 52, 50));
    for (int i = 0; i < 3; ++i) {
        const double cx = 192.0 * (mirrored ? 1.0 - LAMP_AT[i] : LAMP_AT[i]);
        canvas_paint(wide, mask_of(192, 64, contour_circle(cx, 32, 28)), rgb(14, 15, 16));
        canvas_paint(wide, mask_of(192, 64, contour_circle(cx, 32, 23)),
                     colour_scale(LAMP_COLOURS[i], 70));
        canvas_paint(wide, mask_of(192, 64, contour_circle(cx - 7, 25, 6)),
                     colour_scale(LAMP_COLOURS[i], 130));
    }
    return image_scale(wide, 64, 64);
}

void traffic_light(ContentBuild& build) {
    MeshBuilder light(ModelFrame::Object);
    const i16 metal = light.shaded("pole", plain(rgb(96, 100, 104), 21, 2), 88);
    const i16 side = light.texture("lamps", jpeg_of(housing_side(false)));
    const i16 back = light.texture("lamps_back", jpeg_of(housing_side(true)));
    column(light, 0.0, 0.14, 4.2, 0.12, 6, metal);
    // A slim housing: the glows turn about its centre line, so the thinner it is, the less
    // they seem to slide off the lenses when the light is seen at an angle.
    constexpr double HALF_DEPTH = 0.12, HALF_LENGTH = 0.95;
    light.box(V3{-HALF_DEPTH, -HALF_LENGTH, 4.2}, V3{HALF_DEPTH, HALF_LENGTH, 4.95}, metal);
    // Lamp windows on both long sides, seen along the object's x axis. A card of the drum
    // keeps its glow at one place along y whichever side it faces, so the lenses lie in the
    // same order along y on both sides: the -x side's picture (whose left edge the winding
    // puts at +y) is the mirrored one.
    const double lens = HALF_DEPTH + 0.01;
    light.quad(V3{lens, -HALF_LENGTH, 4.93}, V3{lens, HALF_LENGTH, 4.93},
               V3{lens, HALF_LENGTH, 4.22}, V3{lens, -HALF_LENGTH, 4.22}, side, V3{0, 0, 4.6});
    light.quad(V3{-lens, -HALF_LENGTH, 4.93}, V3{-lens, HALF_LENGTH, 4.93},
               V3{-lens, HALF_LENGTH, 4.22}, V3{-lens, -HALF_LENGTH, 4.22}, back, V3{0, 0, 4.6});
    ObjectSection section;
    section.childMember = "ampel_lampe.prc";
    section.child = {0.0f, 0.0f, -4.575f};
    build.add("trackdata_3.zeb", "ampel.prc", finish(light, section));

    // The race turns this drum about its y axis, the housing's centre line, as the car turns.
    // It is four one-sided cards through that line, facing four ways a quarter turn apart:
    // a window shows the card that faces it, and while the drum turns, that card's glow
    // narrows about the lens's centre as the next one widens. Red, amber, green, amber: the
    // opposite windows show red and green, and both pass through amber between them.
    MeshBuilder drum(ModelFrame::Object);
    const i16 glows[3] = {drum.texture("red", jpeg_of(lamp_glow(0))),
                          drum.texture("amber", jpeg_of(lamp_glow(1))),
                          drum.texture("green", jpeg_of(lamp_glow(2)))};
    constexpr int CARD_LAMPS[4] = {0, 1, 2, 1};
    constexpr double CARD_HALF_HEIGHT = 0.33;
    for (int k = 0; k < 4; ++k) {
        const double a = TOOL_PI / 2.0 * k;
        const V3 facing{tool_cos(a), 0.0, tool_sin(a)};
        const V3 up = V3{-tool_sin(a), 0.0, tool_cos(a)} * CARD_HALF_HEIGHT;
        const V3 start{0.0, -HALF_LENGTH, 0.0}, end{0.0, HALF_LENGTH, 0.0};
        drum.quad(start + up, end + up, end - up, start - up, glows[CARD_LAMPS[k]], facing * -0.1);
    }
    build.add("trackdata_3.zeb", "ampel_lampe.prc", child(drum));
}

void helicopter(ContentBuild& build) {
    // Pitched nose-up a little: the race tilts it 0.6 rad nose-down as it flies.
    constexpr double PITCH = 0.3;
    constexpr double LIFT = 14.0;
    const double ps = tool_sin(PITCH), pc = tool_cos(PITCH);
    MeshBuilder body(ModelFrame::Object);
    const i16 paint = body.shaded("paint", paint_panel(rgb(200, 40, 34), rgb(90, 16, 16), 31), 88);
    const i16 glassTex = body.texture("canopy", jpeg_of(plain(rgb(60, 90, 124), 32, 3)));
    const i16 dark = body.shaded("skid", plain(rgb(60, 62, 66), 33, 2), 88);
    // Nose (-y) up about the x axis through the rotor mast, and lifted: the race flies it
    // 3.5 below its anchor vertex, so the model floats well above its origin.
    auto tilt = [&](V3 p) {
        return V3{p.x, p.y * pc + (p.z - 1.5) * ps, -p.y * ps + (p.z - 1.5) * pc + 1.5 + LIFT};
    };
    // Fuselage: stations along y from the nose (-5) to the tail (+9): half width, bottom, top.
    struct Station {
        double y, w, z0, z1;
    };
    const Station st[] = {{-5.0, 0.3, 0.9, 1.6},  {-4.4, 0.95, 0.5, 2.3}, {-3.2, 1.25, 0.35, 2.8},
                          {-1.0, 1.3, 0.35, 2.9}, {1.2, 1.2, 0.45, 2.8},  {2.6, 0.7, 1.3, 2.3},
                          {5.0, 0.35, 1.6, 2.1},  {8.2, 0.25, 1.7, 2.1},  {9.0, 0.2, 1.75, 2.0}};
    constexpr int N = sizeof st / sizeof st[0];
    auto ring = [&](const Station& s) {
        return std::array<V3, 6>{tilt({0, s.y, s.z0}),           tilt({s.w, s.y, s.z0 + 0.2}),
                                 tilt({s.w, s.y, s.z1 - 0.35}),  tilt({0, s.y, s.z1}),
                                 tilt({-s.w, s.y, s.z1 - 0.35}), tilt({-s.w, s.y, s.z0 + 0.2})};
    };
    for (int i = 0; i + 1 < N; ++i) {
        const auto a = ring(st[i]), b = ring(st[i + 1]);
        const V3 inside = tilt({0, (st[i].y + st[i + 1].y) * 0.5,
                                (st[i].z0 + st[i].z1 + st[i + 1].z0 + st[i + 1].z1) * 0.25});
        for (int k = 0; k < 6; ++k) {
            const int k1 = (k + 1) % 6;
            const bool canopy = i < 2 && k != 0 && k != 5;
            body.quad(a[static_cast<std::size_t>(k)], b[static_cast<std::size_t>(k)],
                      b[static_cast<std::size_t>(k1)], a[static_cast<std::size_t>(k1)],
                      canopy ? glassTex : paint, inside, !canopy);
        }
    }
    for (int cap : {0, N - 1}) {
        const auto r = ring(st[cap]);
        const V3 inside = tilt({0, st[cap].y + (cap == 0 ? 1.0 : -1.0), 1.8});
        body.quad(r[0], r[1], r[2], r[3], paint, inside, true);
        body.quad(r[3], r[4], r[5], r[0], paint, inside, true);
    }
    // Tail fin and skids.
    body.two_sided(tilt({0, 8.0, 2.0}), tilt({0, 9.0, 2.0}), tilt({0, 9.2, 3.4}),
                   tilt({0, 8.6, 3.4}), paint, paint);
    for (double x : {-1.1, 1.1}) {
        body.box(tilt({x - 0.08, -3.6, 0.0}), tilt({x + 0.08, 1.6, 0.14}), dark);
        body.box(tilt({x - 0.06, -2.4, 0.14}), tilt({x + 0.06, -2.2, 0.5}), dark);
        body.box(tilt({x - 0.06, 0.6, 0.14}), tilt({x + 0.06, 0.8, 0.5}), dark);
    }
    body.box(tilt({-0.2, -0.2, 2.85}), tilt({0.2, 0.2, 3.3}), dark); // mast
    ObjectSection section;
    section.childMember = "helikopter_rotor.prc";
    const V3 mast = tilt({0, 0, 3.35});
    const V3 tail = tilt({0.32, 8.7, 2.5});
    section.child = {static_cast<f32>(mast.x), static_cast<f32>(-mast.y),
                     static_cast<f32>(-mast.z)};
    section.hasSecond = true;
    section.second = {static_cast<f32>(tail.x), static_cast<f32>(-tail.y),
                      static_cast<f32>(-tail.z)};
    build.add("trackdata_3.zeb", "helikopter_10.prc", finish(body, section));

    // Rotor: two blades along y in the x-y plane, about its z axis. The tail rotor is this
    // member turned to the y-z plane and squashed by the loader, y by 0.25 and z by 0.5:
    // blades along y keep it a straight two-blade rotor a quarter of the main one, where
    // blades across y would come out twice as long as those along it.
    MeshBuilder rotor(ModelFrame::Object);
    const i16 blade = rotor.shaded("blade", plain(rgb(44, 46, 50), 34, 2), 88);
    rotor.box(V3{-0.3, -0.3, -0.12}, V3{0.3, 0.3, 0.12}, blade);
    for (int b = 0; b < 2; ++b) {
        const double a = TOOL_PI * b;
        const double s = tool_sin(a), c = tool_cos(a);
        auto at = [&](double along, double across) {
            return V3{along * s + across * c, along * c - across * s, 0.05};
        };
        rotor.two_sided(at(7.0, -0.22), at(7.0, 0.22), at(0.3, 0.22), at(0.3, -0.22), blade, blade);
    }
    build.add("trackdata_3.zeb", "helikopter_rotor.prc", child(rotor));
}

} // namespace

void objects_build(ContentBuild& build) {
    turbine(build);
    traffic_light(build);
    helicopter(build);
}

BRISKO_CONTENT_GENERATOR("cars_objects", objects_build);

} // namespace brisko::tools
