/*
 * The current camera is copied into viewFrame once per frame, and the transforms read it from
 * there. A model then passes through its view buffers in place: model_to_view moves them into view
 * space, model_mark_hidden tests the faces, and model_project replaces the positions with screen
 * offsets and depth. The hidden test has to come before projection, since it relies on the eye
 * being at the origin. Each step overwrites its input, so running one twice on the same buffer
 * contents transforms them twice.
 */
#include "render/view.h"

#include "content/model.h"
#include "state/camera.h"
#include "state/race_state.h"
#include "state/system_state.h"

#include <cmath>

namespace brisko {

ViewFrame viewFrame;

namespace {

// Uses the same signs as view_transform, and the two must stay in step. For a camera y of 50, a
// point at y 20 becomes 70 with the free camera and -30 with the others.
void camera_offset(f32& x, f32& y, f32& z) {
    x += viewFrame.cameraX;
    y = viewFrame.freeCamera ? y + viewFrame.cameraY : y - viewFrame.cameraY;
    z -= viewFrame.cameraZ;
}

struct Vec3 {
    f32 x, y, z;
};

Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

f32 dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

Vec3 corner(const Model& m, const ModelFace& face, int k) {
    const ModelVertex& v = m.viewVertices[model_corner_index(face.corners[k])];
    return {v.x, v.y, v.z};
}

// Facing away from the eye at the origin: the triangle's normal points away from it.
bool triangle_away(Vec3 a, Vec3 b, Vec3 c) {
    // The normal is compared with the direction from b to the eye. With b (0,0,-5), a (1,0,-5) and
    // c (0,1,-5) the dot product is 5, so the triangle faces the eye; swapping a and c gives -5. A
    // triangle without area gives 0 and counts as facing away.
    const Vec3 n = cross(a - b, c - b);
    return dot(n, Vec3{0.0f, 0.0f, 0.0f} - b) <= 0.0f;
}

} // namespace

void view_set(f32 cameraX, f32 cameraY, f32 cameraZ, bool freeCamera, f32 tilt, f32 bank,
              f32 heading, f32 focalLength, f32 centreX, f32 centreY) {
    viewFrame.cameraX = cameraX;
    viewFrame.cameraY = cameraY;
    viewFrame.cameraZ = cameraZ;
    viewFrame.freeCamera = freeCamera;
    viewFrame.sinTilt = std::sin(tilt);
    viewFrame.cosTilt = std::cos(tilt);
    viewFrame.sinBank = std::sin(bank);
    viewFrame.cosBank = std::cos(bank);
    viewFrame.sinHeading = std::sin(heading);
    viewFrame.cosHeading = std::cos(heading);
    viewFrame.focalLength = focalLength;
    viewFrame.centreX = centreX;
    viewFrame.centreY = centreY;
    // The function reads viewFrame when it is called, so it follows later camera changes.
    model_set_camera_offset(camera_offset);
}

void view_begin_frame() {
    const Camera* c = camera_get();
    // Without a camera the previous frame's values stay in force.
    if (c == nullptr) {
        return;
    }
    // The roll is added to a local copy, so it does not build up in the camera's own bank from
    // frame to frame.
    const f32 bank = camera_follows_body_roll() ? c->bank + carState.bodyRoll : c->bank;
    view_set(c->x, c->y, c->z, c->mode == CameraMode::Free, c->tilt, bank, c->heading,
             c->focalLength, static_cast<f32>(screenInfo.halfWidth),
             static_cast<f32>(screenInfo.halfHeight));
}

// Solves view_transform for the point that lands on zero, hence the negated x and the sign of y
// that depends on the mode.
ViewPoint view_eye() {
    const ViewFrame& v = viewFrame;
    return {-v.cameraX, v.freeCamera ? -v.cameraY : v.cameraY, v.cameraZ};
}

void model_to_view(i16 model, f32 px, f32 py, f32 pz) {
    Model* m = model_find(model);
    if (m == nullptr) {
        return;
    }
    for (i16 i = 0; i < m->vertexCount; ++i) {
        ModelVertex& v = m->viewVertices[i];
        const ViewPoint p = view_transform(v.x + px, v.y + py, v.z + pz);
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
    }
    for (i16 i = 0; i < m->attachmentCount; ++i) {
        ModelAttachment& a = m->viewPoints[i];
        const ViewPoint p = view_transform(a.x + px, a.y + py, a.z + pz);
        a.x = p.x;
        a.y = p.y;
        a.z = -p.z; // depth, positive in front
    }
}

void model_project(i16 model, f32 focalLength) {
    Model* m = model_find(model);
    if (m == nullptr) {
        return;
    }
    for (i16 i = 0; i < m->vertexCount; ++i) {
        ModelVertex& v = m->viewVertices[i];
        const f32 d = -v.z;
        // Faces with a corner at depth 0 or behind are skipped when drawing; the divisor
        // only keeps the stored position finite.
        const f32 divisor = d != 0.0f ? d : VIEW_FALLBACK_DEPTH;
        // With focal length 500, the view point (2, 1, -10) becomes (100, -50) with depth 10. The
        // screen centre is not added here, unlike in view_project.
        const f32 x = v.x * focalLength / divisor;
        const f32 y = -v.y * focalLength / divisor;
        v.x = x;
        v.y = y;
        v.z = d;
    }
}

void model_mark_hidden(i16 model) {
    Model* m = model_find(model);
    if (m == nullptr) {
        return;
    }
    for (i16 i = 0; i < m->faceCount; ++i) {
        ModelFace& face = m->faces[i];
        const Vec3 p1 = corner(*m, face, 0);
        const Vec3 p2 = corner(*m, face, 1);
        const Vec3 p3 = corner(*m, face, 2);
        const Vec3 p4 = corner(*m, face, 3);
        // The two triangles share the edge p2-p3, and a bent quad stays visible while either half
        // faces the eye. If p4 repeats p3, the second triangle has no area and the first alone
        // decides.
        face.hidden = triangle_away(p1, p2, p3) && triangle_away(p2, p3, p4) ? 1 : 0;
    }
}

void view_reset() {
    viewFrame = ViewFrame{};
}

} // namespace brisko
