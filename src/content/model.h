#pragma once

// The 3D model record: vertices, quad faces and up to four attachment points held in memory
// blocks as packed records, and the load-time operations on them (rotate, scale, move, attach,
// draw settings). The loaders fill the list; the renderer transforms the view buffers every
// frame and draws them.

#include "platform/types.h"

#include <array>
#include <vector>

namespace brisko {

// Packed records as they lie in the memory blocks. Access them through the typed pointers
// of `Model`; the structs have alignment 1, so no field may be bound to a reference or taken
// by address.
#pragma pack(push, 1)
struct ModelVertex {
    i16 id; // from the object file
    f32 x;
    f32 y;
    f32 z;
};

struct ModelFace {
    i16 id;
    i32 corners[4]; // byte offsets of the corner vertices: vertex index * MODEL_VERTEX_BYTES
    i16 texture;    // quad slot
    u8 hidden;      // 1 = found facing away by the hidden-face test
};

struct ModelAttachment {
    i16 child; // position of the attached model in the model list
    f32 x;     // offset of the child's origin in the parent's model space
    f32 y;
    f32 z;
    f32 e1; // stored, not used in drawing
    f32 e2;
    f32 e3;
};
#pragma pack(pop)

constexpr int MODEL_VERTEX_BYTES = 14;
constexpr int MODEL_FACE_BYTES = 21;
constexpr int MODEL_ATTACHMENT_BYTES = 26;
constexpr int MODEL_MAX_ATTACHMENTS = 4;
static_assert(sizeof(ModelVertex) == MODEL_VERTEX_BYTES);
static_assert(sizeof(ModelFace) == MODEL_FACE_BYTES);
static_assert(sizeof(ModelAttachment) == MODEL_ATTACHMENT_BYTES);

// One entry of the model list. The pointers address the memory blocks named by the IDs
// beside them; they stay valid until model_free_all.
struct Model {
    i16 loadedVerticesId = 0;
    i16 viewVerticesId = 0;
    i16 facesId = 0;
    i16 loadedPointsId = 0;
    i16 viewPointsId = 0;
    i16 texturesId = 0;
    i16 vertexCount = 0;
    i16 faceCount = 0;
    i16 textureCount = 0;
    i16 attachmentCount = 0;                 // 0..4
    ModelVertex* loadedVertices = nullptr;   // vertexCount records, model space as loaded
    ModelVertex* viewVertices = nullptr;     // same layout, overwritten by each frame's transforms
    ModelFace* faces = nullptr;              // faceCount records
    ModelAttachment* loadedPoints = nullptr; // 4 records
    ModelAttachment* viewPoints = nullptr;   // 4 records, working copy
    i16* textures = nullptr;                 // textureCount quad slots, for freeing
    f32 sortScale = 1.0f; // factor on the depth of attachment points when sorting
    u8 blendSrc = 0;
    u8 blendDst = 0;
    u8 overlayBlendSrc = 0;
    u8 overlayBlendDst = 0;
    i16 alpha = 0;                    // 0..255
    i16 overlayAlpha = 0;             // 0..255
    i16 overlayKey = 0;               // texture whose faces get the overlay pass; 0 = none
    i16 overlayTexture = 0;           // quad slot drawn in the overlay pass
    std::array<f32, 3> childAngles{}; // rotation (x, y, z) given before the parent's rotation
    u8 depthSorted = 0;
    u8 drawAttachments = 0;
    u8 backfaceTest = 0;
};

enum class ModelBuffer : u8 { Loaded = 0, View = 1 };

// The model list: ordered, addressed by 0-based position, grown at the end.
std::vector<Model>& model_list();
i16 model_count();
// nullptr when the index is outside the list.
Model* model_find(i16 model);
// Appends an entry and returns its index.
i16 model_list_add(const Model& model);
// Empties the list without releasing any media; model_free_all releases them.
void model_list_reset();

// Vertex index of a face corner reference.
constexpr i32 model_corner_index(i32 cornerOffset) {
    return cornerOffset / MODEL_VERTEX_BYTES;
}

// Transforms of all vertices and then the first attachmentCount attachment points, read
// from src and written to dst. Rotation is about x, then y, then z.
void model_rotate(i16 model, f32 ax, f32 ay, f32 az, ModelBuffer src, ModelBuffer dst);
void model_scale(i16 model, f32 sx, f32 sy, f32 sz, ModelBuffer src, ModelBuffer dst);
// With withCamera the camera offset hook (set by the view code) is applied to every point
// after the move; without a hook only the move is made.
void model_translate(i16 model, f32 dx, f32 dy, f32 dz, ModelBuffer src, ModelBuffer dst,
                     bool withCamera);
using ModelCameraOffset = void (*)(f32& x, f32& y, f32& z);
void model_set_camera_offset(ModelCameraOffset offset);

// Appends an attachment point; a fifth one shows the "Warnung" box and is refused.
void model_attach(i16 parent, i16 child, f32 x, f32 y, f32 z, f32 e1, f32 e2, f32 e3);

// Draw settings.
void model_set_blend(i16 model, u8 src, u8 dst, u8 overlaySrc, u8 overlayDst);
void model_set_alpha(i16 model, i16 alpha, i16 overlayAlpha);
void model_setup(i16 model, u8 blendSrc, u8 blendDst, u8 overlaySrc, u8 overlayDst, i16 key,
                 i16 texture, u8 drawAttachments, u8 backfaceTest);
void model_set_sorted(i16 model, u8 flag);
void model_set_child_angles(i16 model, f32 x, f32 y, f32 z);
void model_set_sort_scale(i16 model, f32 scale);
void model_set_attachments(i16 model, u8 flag);

// Model sort buffer: 301 rows for each of the three attachment nesting levels.
struct ModelSortEntry {
    f32 depth;     // sort key
    i16 reference; // >= 0: face byte offset (index * 21); < 0: attachment point -r - 1
};
constexpr int MODEL_SORT_ROWS = 301;
constexpr int MODEL_SORT_LEVELS = 3;
void model_sort_buffer_allocate();
// The rows of one level (0..2); nullptr before model_sort_buffer_allocate or out of range.
ModelSortEntry* model_sort_column(int level);

} // namespace brisko
