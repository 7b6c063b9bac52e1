#pragma once
// Blend factors of a textured quad: the codes quad_set_blend takes and the rasterizer
// applies to the source texel and the destination pixel.
#include "platform/types.h"

namespace brisko {

enum class BlendCode : u8 {
    Zero = 1,
    One = 2,
    InvSrcColour = 4, // one minus the source colour, per channel (the cursor's shadow)
    SrcAlpha = 5,
    InvSrcAlpha = 6,
    SrcAlphaPair = 12, // source alpha for the source, its inverse for the destination
};

constexpr u8 blend_code(BlendCode code) {
    return static_cast<u8>(code);
}

} // namespace brisko
