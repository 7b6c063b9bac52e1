// The contact shadow under a car body: three nested ground faces with one dark picture. The
// renderer draws ground faces first and translucent, so the road darkens in steps towards
// the middle under the car.

#include "common/canvas.h"
#include "contentc/cars/mesh.h"

namespace brisko::tools {
namespace {

constexpr double SHADOW_Z = 0.02; // just above the road, under the wheels' lowest point

// A rounded dark pad; the key cuts its corners.
Image shadow_picture() {
    constexpr int W = 32, H = 64;
    Image img(W, H, rgb(8, 8, 14));
    canvas_apply_key(img, mask_of(W, H, contour_rounded_rect(0, 0, W, H, 9)), KEY_MAGENTA);
    return img;
}

} // namespace

void add_contact_shadow(MeshBuilder& mb, double halfWidth, double rear, double front) {
    const i16 texture = mb.texture("shadow", bmp_encode(shadow_picture()));
    for (const double grow : {0.4, 0.2, 0.0}) {
        const double x = halfWidth + grow, r = rear - grow * 1.2, f = front + grow * 1.2;
        mb.ground_quad(V3{-x, f, SHADOW_Z}, V3{x, f, SHADOW_Z}, V3{x, r, SHADOW_Z},
                       V3{-x, r, SHADOW_Z}, texture);
    }
}

} // namespace brisko::tools
