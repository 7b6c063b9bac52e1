/*
 * Turns authored corner points into the vertices, faces and pictures of one object model. Every
 * surface goes through quad, which settles the winding and brightness and hands over to emit; emit
 * resolves the corners through vertex, where offset and frame conversion are applied. Callers
 * register textures first, since faces store only the reference returned.
 */
#include "contentc/cars/mesh.h"

#include "common/canvas.h"
#include "common/noise.h"

#include <cmath>

namespace brisko::tools {

V3 operator+(V3 a, V3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V3 operator-(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 operator*(V3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
V3 cross(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
double length(V3 a) {
    return std::sqrt(dot(a, a));
}

int shade_level(V3 normal) {
    const double n = length(normal);
    // A zero normal has no direction, so it gets the middle level instead of a division by zero.
    if (n <= 0.0) {
        return 2;
    }
    const V3 light{-0.35, 0.45, 0.82};
    const double l = dot(normal, light) / (n * length(light)); // -1..1
    // Maps -0.6..1 to 0..1, so sides turned well away share level 0. Straight up gives l = 0.82, t
    // = 0.89 and level 4; l = 1 would give 5, hence the clamp.
    const double t = (l + 0.6) / 1.6;
    const int level = static_cast<int>(t * SHADE_LEVELS);
    return level < 0 ? 0 : (level >= SHADE_LEVELS ? SHADE_LEVELS - 1 : level);
}

i16 MeshBuilder::texture(const std::string& label, std::vector<u8> bytes) {
    ObjectTexture t;
    t.reference = nextReference_++;
    t.label = label;
    t.bytes = std::move(bytes);
    model_.textures.push_back(std::move(t));
    return model_.textures.back().reference;
}

// Relies on texture numbering its calls consecutively: quad reaches level k as the returned
// reference plus k, so no other texture may be registered within the loop.
i16 MeshBuilder::shaded(const std::string& label, const Image& base, int quality) {
    i16 first = 0;
    for (int level = 0; level < SHADE_LEVELS; ++level) {
        // Darkest 45 %, brightest 118 % of the painted colour.
        const int factor = 115 + level * (302 - 115) / (SHADE_LEVELS - 1);
        Image lit = base;
        for (u32& p : lit.pixels) {
            p = colour_scale(p, factor);
        }
        const i16 ref = texture(label + std::to_string(level), jpeg_of(lit, quality));
        if (level == 0) {
            first = ref;
        }
    }
    return first;
}

i16 MeshBuilder::vertex(V3 p) {
    p = p + offset_;
    ObjectVertex v;
    v.id = static_cast<i16>(model_.vertices.size() + 1);
    // Both conversions negate two axes, which is a half turn and not a mirroring, so the winding
    // chosen in quad survives.
    if (frame_ == ModelFrame::Car) {
        v.x = static_cast<f32>(-p.x);
        v.y = static_cast<f32>(p.y);
        v.z = static_cast<f32>(-p.z);
    } else {
        v.x = static_cast<f32>(p.x);
        v.y = static_cast<f32>(-p.y);
        v.z = static_cast<f32>(-p.z);
    }
    // Compared after rounding to f32, so corners that coincide in the stored model share one
    // vertex and v's new id goes unused.
    for (const ObjectVertex& old : model_.vertices) {
        if (old.x == v.x && old.y == v.y && old.z == v.z) {
            return old.id;
        }
    }
    model_.vertices.push_back(v);
    return v.id;
}

void MeshBuilder::emit(V3 a, V3 b, V3 c, V3 d, i16 texture) {
    ObjectFace f;
    // Ids start at 1, so the negative mark set by ground_quad is distinct for the first face too.
    f.id = static_cast<i16>(model_.faces.size() + 1);
    f.corners = {vertex(a), vertex(b), vertex(c), vertex(d)};
    f.texture = texture;
    model_.faces.push_back(f);
}

void MeshBuilder::quad(V3 a, V3 b, V3 c, V3 d, i16 texture, V3 inside, bool shadedBase) {
    // The visible side is the one towards which (a - b) x (c - b) points; the second
    // triangle counts as well, for quads folded along b-d.
    V3 n = cross(a - b, c - b) + cross(b - c, d - c);
    // For a flat quad this length is twice its area. A quad with two equal corners still passes as
    // a triangle.
    if (length(n) < 1e-9) {
        return;
    }
    const V3 centre = (a + b + c + d) * 0.25;
    if (dot(n, centre - inside) < 0.0) {
        // Reversed as (b, a, d, c): the picture mirrors but keeps its axes along the edges.
        std::swap(a, b);
        std::swap(c, d);
        // The normal must follow the swap, or shade_level would light the hidden side.
        n = n * -1.0;
    }
    const i16 ref = shadedBase ? static_cast<i16>(texture + shade_level(n)) : texture;
    emit(a, b, c, d, ref);
}

void MeshBuilder::ground_quad(V3 a, V3 b, V3 c, V3 d, i16 texture) {
    const std::size_t before = model_.faces.size();
    // The inside point lies one unit below the centre, so the face always ends up facing upwards.
    quad(a, b, c, d, texture, (a + b + c + d) * 0.25 + V3{0.0, 0.0, -1.0});
    // quad may have dropped a degenerate face; without this check an earlier face would be marked
    // instead.
    if (model_.faces.size() > before) {
        model_.faces.back().id = static_cast<i16>(-model_.faces.back().id);
    }
}

// The inside points lie on opposite sides of the surface, so one of the two quads is reversed and
// its picture mirrored. Both textures must be level-0 references of shaded sets.
void MeshBuilder::two_sided(V3 a, V3 b, V3 c, V3 d, i16 front, i16 back) {
    const V3 n = cross(a - b, c - b);
    const V3 centre = (a + b + c + d) * 0.25;
    quad(a, b, c, d, front, centre - n, true);
    quad(a, b, c, d, back, centre + n, true);
}

void MeshBuilder::box(V3 lo, V3 hi, i16 shadedTexture) {
    const V3 c = (lo + hi) * 0.5;
    // Corners 0-3 are the bottom ring and 4-7 the one above. The four upright sides start with
    // their upper edge, which keeps the picture's top at hi.z even when quad reverses them.
    const V3 p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z},
                     {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z},
                     {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    quad(p[4], p[5], p[6], p[7], shadedTexture, c, true); // top
    quad(p[3], p[2], p[1], p[0], shadedTexture, c, true); // bottom
    quad(p[4], p[5], p[1], p[0], shadedTexture, c, true); // -y
    quad(p[6], p[7], p[3], p[2], shadedTexture, c, true); // +y
    quad(p[7], p[4], p[0], p[3], shadedTexture, c, true); // -x
    quad(p[5], p[6], p[2], p[1], shadedTexture, c, true); // +x
}

Image paint_panel(u32 base, u32 shift, u32 seed) {
    Image img(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            // A soft vertical sheen and fine flakes: metallic paint.
            const int sheen = 230 + (32 - std::abs(y - 22)) / 2;
            const int flake = (noise_value(x, y, 2, 64, seed) >> 12) - 8;
            u32 c = colour_scale(base, sheen + flake);
            // The weight of shift grows from 0 in the top row to 39 in the bottom one, while the
            // sheen peaks at 246 in row 22.
            c = colour_mix(c, shift, (y * 40) / 64);
            img.at(x, y) = c;
        }
    }
    return img;
}

std::vector<u8> jpeg_of(const Image& image, int quality) {
    return jpeg_encode(image, quality);
}

} // namespace brisko::tools
