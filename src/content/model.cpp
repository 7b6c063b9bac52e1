/*
 * Keeps the model list and runs every geometric operation through one template, which takes a
 * small function for a single point and applies it to vertices and attachment points alike.
 * Callers name models by list position, and model_find turns that into a pointer or nullptr, so
 * calls with an unknown position do nothing. The list holds only pointers to the vertex, face and
 * point blocks, not the blocks themselves. The camera hook and the sort buffer are shared by all
 * models and outlive a reset of the list.
 */
#include "content/model.h"

#include "platform/system.h"

#include <cmath>

namespace brisko {
namespace {

std::vector<Model> g_models;
ModelCameraOffset g_cameraOffset = nullptr;
std::vector<ModelSortEntry> g_sortBuffer;

ModelVertex* vertices_of(Model& m, ModelBuffer buffer) {
    return buffer == ModelBuffer::Loaded ? m.loadedVertices : m.viewVertices;
}

ModelAttachment* points_of(Model& m, ModelBuffer buffer) {
    return buffer == ModelBuffer::Loaded ? m.loadedPoints : m.viewPoints;
}

// Applies `op` to every vertex and then to the first attachmentCount points: reads x, y, z
// from src, writes the result to dst and copies the record's other fields with it.
template <typename Op> void model_transform(i16 model, ModelBuffer src, ModelBuffer dst, Op op) {
    // The source and destination may be the same buffer, because each point is read completely
    // before it is written. Going from Loaded to View leaves the loaded shape intact for the next
    // use, while Loaded to Loaded changes it for good.
    Model* m = model_find(model);
    if (m == nullptr) {
        return;
    }
    ModelVertex* from = vertices_of(*m, src);
    ModelVertex* to = vertices_of(*m, dst);
    if (from != nullptr && to != nullptr) {
        for (int i = 0; i < m->vertexCount; ++i) {
            // Packed fields cannot bind to references: work on aligned copies.
            f32 x = from[i].x, y = from[i].y, z = from[i].z;
            op(x, y, z);
            to[i].id = from[i].id;
            to[i].x = x;
            to[i].y = y;
            to[i].z = z;
        }
    }
    // Points get the same operation as the vertices, so attached models keep their place on the
    // parent. Copying the whole record also carries the child index over; points past
    // attachmentCount are left untouched in dst.
    ModelAttachment* pointsFrom = points_of(*m, src);
    ModelAttachment* pointsTo = points_of(*m, dst);
    if (pointsFrom != nullptr && pointsTo != nullptr) {
        for (int i = 0; i < m->attachmentCount; ++i) {
            ModelAttachment p = pointsFrom[i];
            f32 x = p.x, y = p.y, z = p.z;
            op(x, y, z);
            p.x = x;
            p.y = y;
            p.z = z;
            pointsTo[i] = p;
        }
    }
}

} // namespace

std::vector<Model>& model_list() {
    return g_models;
}

i16 model_count() {
    return static_cast<i16>(g_models.size());
}

// The pointer leads into the vector, so a later model_list_add may invalidate it. Negative
// positions, such as the -1 of a car without wheels, give nullptr.
Model* model_find(i16 model) {
    if (model < 0 || static_cast<std::size_t>(model) >= g_models.size()) {
        return nullptr;
    }
    return &g_models[static_cast<std::size_t>(model)];
}

// Copies the record with its pointers, so both copies address the same blocks.
i16 model_list_add(const Model& model) {
    g_models.push_back(model);
    return static_cast<i16>(g_models.size() - 1);
}

void model_list_reset() {
    g_models.clear();
}

// The three turns are applied one after another to the same point, and their order changes the
// result. With ax and ay both a quarter turn, (0, 1, 0) first becomes (0, 0, 1) and then (1, 0,
// 0); turning about y first would leave it at (0, 0, 1).
void model_rotate(i16 model, f32 ax, f32 ay, f32 az, ModelBuffer src, ModelBuffer dst) {
    const f32 sx = std::sin(ax), cx = std::cos(ax);
    const f32 sy = std::sin(ay), cy = std::cos(ay);
    const f32 sz = std::sin(az), cz = std::cos(az);
    model_transform(model, src, dst, [&](f32& x, f32& y, f32& z) {
        // Both new values need the old y and z, so neither is stored before both are computed.
        f32 ny = y * cx - z * sx;
        f32 nz = y * sx + z * cx;
        y = ny;
        z = nz;
        f32 nx = z * sy + x * cy;
        nz = z * cy - x * sy;
        x = nx;
        z = nz;
        nx = x * cz - y * sz;
        ny = x * sz + y * cz;
        x = nx;
        y = ny;
    });
}

void model_scale(i16 model, f32 sx, f32 sy, f32 sz, ModelBuffer src, ModelBuffer dst) {
    model_transform(model, src, dst, [&](f32& x, f32& y, f32& z) {
        x *= sx;
        y *= sy;
        z *= sz;
    });
}

void model_translate(i16 model, f32 dx, f32 dy, f32 dz, ModelBuffer src, ModelBuffer dst,
                     bool withCamera) {
    const ModelCameraOffset offset = withCamera ? g_cameraOffset : nullptr;
    model_transform(model, src, dst, [&](f32& x, f32& y, f32& z) {
        x += dx;
        y += dy;
        z += dz;
        // The hook sees the point after the move: x = 3 with dx = 2 reaches it as 5.
        if (offset != nullptr) {
            offset(x, y, z);
        }
    });
}

void model_set_camera_offset(ModelCameraOffset offset) {
    g_cameraOffset = offset;
}

// Writes the loaded points only; the view copy receives the new point with the next transform from
// Loaded to View. The child index is stored unchecked.
void model_attach(i16 parent, i16 child, f32 x, f32 y, f32 z, f32 e1, f32 e2, f32 e3) {
    Model* m = model_find(parent);
    if (m == nullptr || m->loadedPoints == nullptr) {
        return;
    }
    // The point block has room for exactly four records, so a write at index 4 would run past its
    // end.
    if (m->attachmentCount >= MODEL_MAX_ATTACHMENTS) {
        message_box("Warnung",
                    "Maximale Anzahl an Objektattachments wurde \xfc"
                    "berschritten!",
                    MessageIcon::Error);
        return;
    }
    // The count doubles as the next free slot and is raised only after the record is in place.
    m->loadedPoints[m->attachmentCount] = ModelAttachment{child, x, y, z, e1, e2, e3};
    ++m->attachmentCount;
}

void model_set_blend(i16 model, u8 src, u8 dst, u8 overlaySrc, u8 overlayDst) {
    if (Model* m = model_find(model)) {
        m->blendSrc = src;
        m->blendDst = dst;
        m->overlayBlendSrc = overlaySrc;
        m->overlayBlendDst = overlayDst;
    }
}

void model_set_alpha(i16 model, i16 alpha, i16 overlayAlpha) {
    if (Model* m = model_find(model)) {
        m->alpha = alpha;
        m->overlayAlpha = overlayAlpha;
    }
}

// Leaves both alpha values, depth sorting, child angles and sort scale as they were; those have
// their own setters.
void model_setup(i16 model, u8 blendSrc, u8 blendDst, u8 overlaySrc, u8 overlayDst, i16 key,
                 i16 texture, u8 drawAttachments, u8 backfaceTest) {
    if (Model* m = model_find(model)) {
        m->blendSrc = blendSrc;
        m->blendDst = blendDst;
        m->overlayBlendSrc = overlaySrc;
        m->overlayBlendDst = overlayDst;
        m->overlayKey = key;
        m->overlayTexture = texture;
        m->drawAttachments = drawAttachments;
        m->backfaceTest = backfaceTest;
    }
}

void model_set_sorted(i16 model, u8 flag) {
    if (Model* m = model_find(model)) {
        m->depthSorted = flag;
    }
}

void model_set_child_angles(i16 model, f32 x, f32 y, f32 z) {
    if (Model* m = model_find(model)) {
        m->childAngles = {x, y, z};
    }
}

void model_set_sort_scale(i16 model, f32 scale) {
    if (Model* m = model_find(model)) {
        m->sortScale = scale;
    }
}

void model_set_attachments(i16 model, u8 flag) {
    if (Model* m = model_find(model)) {
        m->drawAttachments = flag;
    }
}

// Reserves 903 entries in one block, 301 for each level, and clears them when called again.
void model_sort_buffer_allocate() {
    g_sortBuffer.assign(static_cast<std::size_t>(MODEL_SORT_ROWS * MODEL_SORT_LEVELS),
                        ModelSortEntry{0.0f, 0});
}

ModelSortEntry* model_sort_column(int level) {
    if (g_sortBuffer.empty() || level < 0 || level >= MODEL_SORT_LEVELS) {
        return nullptr;
    }
    // The rows of a level are contiguous, so level 2 starts at entry 602. The caller gets a bare
    // pointer and must stay below MODEL_SORT_ROWS itself.
    return g_sortBuffer.data() + static_cast<std::size_t>(level * MODEL_SORT_ROWS);
}

} // namespace brisko
