#pragma once
// Drawing of one 3D model with its attached models as textured quads, faces and attachments
// ordered far to near by a per-model depth sort. Call between quad_begin and quad_end.
#include "platform/types.h"

namespace brisko {

// fromView: 0 rotates the loaded vertices, 1 the view vertices again (attached models,
// whose own rotation is already there). level: model sort column (0 for a top-level model).
// alpha: 0..255, or -1 for the model's own alpha.
void model_draw(i16 model, f32 focalLength, i16 centreX, i16 centreY, u8 fromView, f32 ax, f32 ay,
                f32 az, f32 px, f32 py, f32 pz, u8 level, i16 alpha);

// The picture a locked car shows in the menu's preview (0: the faces' own textures).
void model_draw_set_locked_texture(i16 quad);

} // namespace brisko
