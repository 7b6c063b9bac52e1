// Any bytes handed to the picture loaders: they must fail or succeed cleanly, and a loaded
// picture must survive becoming a quad texture and being scaled.

#include "platform/gfx.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisko;
    if (sprite_load_memory(1, data, size, SpriteMode::Texture)) {
        int width = 0;
        int height = 0;
        sprite_size(1, width, height);
        quad_create(1, 1);
        quad_free(1);
        sprite_free(1);
    }
    if (image_load_memory(data, size)) {
        image_scale(std::min(image_width() * 2, 33), std::min(image_height() * 2, 17));
    }
    gfx_reset();
    return 0;
}
