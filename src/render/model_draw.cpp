#include "render/model_draw.h"

#include "content/catalogue.h"
#include "content/model.h"
#include "platform/gfx.h"
#include "render/depth_sort.h"
#include "render/view.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <array>
#include <cmath>

namespace brisko {

namespace {

i16 g_lockedTexture = 0;

bool selected_car_locked() {
    const std::size_t car = settings.selectedCar;
    return g_lockedTexture != 0 && car < carList.size() && carList[car].locked != 0;
}

// Depths of the four corners after model_project (positive in front).
bool face_in_front(const Model& m, const ModelFace& face) {
    // By index: the face is packed, a range-for would bind references to misaligned corners.
    for (int k = 0; k < 4; ++k) { // NOLINT(modernize-loop-convert)
        const i32 offset = face.corners[k];
        if (!(m.viewVertices[model_corner_index(offset)].z > 0.0f)) {
            return false;
        }
    }
    return true;
}

f32 face_mean_depth(const Model& m, const ModelFace& face) {
    f32 sum = 0.0f;
    // By index: the face is packed, a range-for would bind references to misaligned corners.
    for (int k = 0; k < 4; ++k) { // NOLINT(modernize-loop-convert)
        const i32 offset = face.corners[k];
        sum += m.viewVertices[model_corner_index(offset)].z;
    }
    return sum / 4.0f;
}

void draw_face(const Model& m, const ModelFace& face, f32 cx, f32 cy, i16 alpha) {
    f32 sx[4];
    f32 sy[4];
    for (int k = 0; k < 4; ++k) {
        const ModelVertex& v = m.viewVertices[model_corner_index(face.corners[k])];
        sx[k] = v.x + cx;
        sy[k] = v.y + cy;
    }
    const auto w = static_cast<f32>(screenInfo.width);
    const auto h = static_cast<f32>(screenInfo.height);
    const auto all = [](const f32* values, auto test) {
        return test(values[0]) && test(values[1]) && test(values[2]) && test(values[3]);
    };
    if (all(sx, [](f32 x) { return x < 0.0f; }) || all(sx, [w](f32 x) { return x > w; }) ||
        all(sy, [](f32 y) { return y < 0.0f; }) || all(sy, [h](f32 y) { return y > h; })) {
        return;
    }
    for (int k = 0; k < 4; ++k) {
        sx[k] = std::nearbyint(sx[k]);
        sy[k] = std::nearbyint(sy[k]);
    }
    const i16 texture = selected_car_locked() ? g_lockedTexture : face.texture;
    quad_set_corners(texture, sx[0], sy[0], sx[1], sy[1], sx[2], sy[2], sx[3], sy[3]);
    quad_draw(texture, 0, 0, alpha);
    if (m.overlayKey != 0 && face.texture == m.overlayKey) {
        quad_set_blend(m.overlayBlendSrc, m.overlayBlendDst);
        quad_set_corners(m.overlayTexture, sx[0], sy[0], sx[1], sy[1], sx[2], sy[2], sx[3], sy[3]);
        quad_draw(m.overlayTexture, 0, 0, m.overlayAlpha);
        quad_set_blend(m.blendSrc, m.blendDst);
    }
}

// A face with a negative id lies on the ground under the model (a car's contact shadow): it
// is drawn before everything else of the model, translucent, so that it darkens the road and
// nothing of the model ends up under it, whatever the depth sort says.
constexpr u8 GROUND_BLEND_SRC = 5;
constexpr u8 GROUND_BLEND_DST = 6;
constexpr int GROUND_OPACITY_SHARE = 84; // of 255, times the model's opacity

bool is_ground_face(const ModelFace& face) {
    return face.id < 0;
}

void draw_ground_faces(const Model& m, f32 cx, f32 cy, i16 alpha) {
    bool any = false;
    for (i16 i = 0; i < m.faceCount; ++i) {
        const ModelFace& face = m.faces[i];
        if (is_ground_face(face) && face.hidden == 0 && face_in_front(m, face)) {
            if (!any) {
                quad_set_blend(GROUND_BLEND_SRC, GROUND_BLEND_DST);
                any = true;
            }
            draw_face(m, face, cx, cy, static_cast<i16>(alpha * GROUND_OPACITY_SHARE / 255));
        }
    }
}

struct DrawCall {
    f32 focalLength;
    i16 centreX, centreY;
    f32 ax, ay, az;
    f32 px, py, pz;
    u8 level;
    i16 alpha;
};

void draw_attachment(i16 model, const std::array<ModelAttachment, MODEL_MAX_ATTACHMENTS>& saved,
                     int j, const DrawCall& call) {
    const Model* parent = model_find(model);
    const i16 child = parent->loadedPoints[j].child;
    const Model* c = model_find(child);
    // Nesting deeper than the sort buffer's three columns is not drawn.
    if (c == nullptr || call.level + 1 >= MODEL_SORT_LEVELS) {
        return;
    }
    const std::array<f32, 3> angles = c->childAngles;
    model_rotate(child, angles[0], angles[1], angles[2], ModelBuffer::Loaded, ModelBuffer::View);
    const ModelAttachment& offset = saved[static_cast<std::size_t>(j)];
    model_draw(child, call.focalLength, call.centreX, call.centreY, 1, call.ax, call.ay, call.az,
               call.px + offset.x, call.py + offset.y, call.pz + offset.z,
               static_cast<u8>(call.level + 1), call.alpha);
    const Model* again = model_find(model);
    quad_set_blend(again->blendSrc, again->blendDst);
}

} // namespace

void model_draw_set_locked_texture(i16 quad) {
    g_lockedTexture = quad;
}

void model_draw(i16 model, f32 focalLength, i16 centreX, i16 centreY, u8 fromView, f32 ax, f32 ay,
                f32 az, f32 px, f32 py, f32 pz, u8 level, i16 alpha) {
    Model* m = model_find(model);
    if (m == nullptr || level >= MODEL_SORT_LEVELS) {
        return;
    }
    const i16 effective = alpha == -1 ? m->alpha : alpha;
    model_rotate(model, ax, ay, az, fromView != 0 ? ModelBuffer::View : ModelBuffer::Loaded,
                 ModelBuffer::View);
    // The rotated, still model-space attachment offsets; kept per call because drawing an
    // attached model draws its own attachments in between.
    std::array<ModelAttachment, MODEL_MAX_ATTACHMENTS> saved{};
    for (int j = 0; j < MODEL_MAX_ATTACHMENTS; ++j) {
        saved[static_cast<std::size_t>(j)] = m->viewPoints[j];
    }
    model_to_view(model, px, py, pz);
    if (m->backfaceTest != 0) {
        model_mark_hidden(model);
    }
    model_project(model, focalLength);

    const DrawCall call{focalLength, centreX, centreY, ax, ay, az, px, py, pz, level, effective};
    const auto cx = static_cast<f32>(centreX);
    const auto cy = static_cast<f32>(centreY);

    draw_ground_faces(*m, cx, cy, effective);
    if (m->depthSorted != 0) {
        ModelSortEntry* rows = model_sort_column(level);
        if (rows == nullptr) {
            return;
        }
        // A model with more faces and points than the column holds keeps the first ones.
        int n = 0;
        for (i16 i = 0; i < m->faceCount && n < MODEL_SORT_ROWS; ++i) {
            const ModelFace& face = m->faces[i];
            if (face.hidden == 0 && !is_ground_face(face) && face_in_front(*m, face)) {
                rows[n++] = {-face_mean_depth(*m, face), static_cast<i16>(i * MODEL_FACE_BYTES)};
            }
        }
        if (m->drawAttachments != 0) {
            for (i16 j = 0; j < m->attachmentCount && n < MODEL_SORT_ROWS; ++j) {
                rows[n++] = {-(m->viewPoints[j].z * m->sortScale), static_cast<i16>(-(j + 1))};
            }
        }
        depth_sort_rows(rows, 0, n - 1);
        for (int j = 0; j < MODEL_MAX_ATTACHMENTS; ++j) {
            m->viewPoints[j] = saved[static_cast<std::size_t>(j)];
        }
        quad_set_blend(m->blendSrc, m->blendDst);
        for (int r = 0; r < n; ++r) {
            // The column is reused by attached models only at deeper levels.
            const ModelSortEntry entry = rows[r];
            const Model* current = model_find(model);
            if (entry.reference >= 0) {
                draw_face(*current, current->faces[entry.reference / MODEL_FACE_BYTES], cx, cy,
                          effective);
            } else {
                draw_attachment(model, saved, -entry.reference - 1, call);
            }
        }
        return;
    }

    quad_set_blend(m->blendSrc, m->blendDst);
    for (i16 i = 0; i < m->faceCount; ++i) {
        const ModelFace& face = m->faces[i];
        if (face.hidden == 0 && !is_ground_face(face) && face_in_front(*m, face)) {
            draw_face(*m, face, cx, cy, effective);
        }
    }
    if (m->drawAttachments != 0) {
        for (i16 j = 0; j < m->attachmentCount; ++j) {
            if (model_find(model)->viewPoints[j].z > 0.0f) {
                draw_attachment(model, saved, j, call);
            }
        }
    }
}

} // namespace brisko
