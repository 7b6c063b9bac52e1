#pragma once

// Building object-file models: quads authored in a frame with z up, wound so that they face
// outwards (clockwise seen from outside), shaded by picking one of several brightness
// levels of a texture from the face's normal, and converted to the stored model frame.

#include "common/image.h"
#include "content/object_format.h"

#include <array>
#include <string>
#include <vector>

namespace brisko::tools {

struct V3 {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};
V3 operator+(V3 a, V3 b);
V3 operator-(V3 a, V3 b);
V3 operator*(V3 a, double s);
V3 cross(V3 a, V3 b);
double dot(V3 a, V3 b);
double length(V3 a);

// How the authored frame (x right, z up) maps to the stored model frame.
enum class ModelFrame : u8 {
    Car,    // cars, wheels, the helicopter's parts: (-x, y, -z); +y forward
    Object, // turbine, traffic light, helicopter: (x, -y, -z); front towards -y
};

// Light for the baked shading: from above, front-left.
constexpr int SHADE_LEVELS = 5;
int shade_level(V3 normal);

class MeshBuilder {
public:
    explicit MeshBuilder(ModelFrame frame, V3 offset = {}) : frame_(frame), offset_(offset) {}

    // Adds a texture picture (encoded) and returns its reference.
    i16 texture(const std::string& label, std::vector<u8> bytes);
    // Adds a texture in SHADE_LEVELS brightness steps; returns the reference of level 0.
    i16 shaded(const std::string& label, const Image& base, int quality);
    // The quad a, b, c, d; corner a gets the picture's top-left. Wound to face away from
    // `inside`. When shadedBase is true, texture is the level-0 reference of a shaded set and
    // the level is chosen from the normal. Degenerate quads are left out.
    void quad(V3 a, V3 b, V3 c, V3 d, i16 texture, V3 inside, bool shadedBase = false);
    // A flat quad on the ground under the model, seen from above: the renderer draws such
    // faces (marked by a negative face id) first and translucent, as a contact shadow.
    void ground_quad(V3 a, V3 b, V3 c, V3 d, i16 texture);
    // Both sides of a thin surface.
    void two_sided(V3 a, V3 b, V3 c, V3 d, i16 front, i16 back);
    // An axis-aligned box between lo and hi with one texture per side (shaded sets).
    void box(V3 lo, V3 hi, i16 shadedTexture);

    int face_count() const { return static_cast<int>(model_.faces.size()); }
    const ObjectModel& model() const { return model_; }

private:
    i16 vertex(V3 p);
    void emit(V3 a, V3 b, V3 c, V3 d, i16 texture);

    ModelFrame frame_;
    V3 offset_;
    ObjectModel model_;
    i16 nextReference_ = 1;
};

// The contact shadow under a car whose footprint is x -halfWidth..halfWidth, y rear..front.
void add_contact_shadow(MeshBuilder& mb, double halfWidth, double rear, double front);

// Shared texture painting.
Image paint_panel(u32 base, u32 seedColourShift, u32 seed);
std::vector<u8> jpeg_of(const Image& image, int quality = 88);

} // namespace brisko::tools
