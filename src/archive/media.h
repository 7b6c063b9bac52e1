#pragma once

// The media registry: which sprite, quad, sound and memory-block slots (media IDs) are in
// use, loading of pictures and sounds from the open archive into a named slot, free IDs, and
// releasing everything at once when a screen or race is left.

#include "platform/gfx.h"
#include "platform/types.h"

#include <string>
#include <vector>

namespace brisko {

// IDs the allocators never hand out: fixed slots of the loaders.
constexpr i16 MEDIA_FIXED_FIRST = 500;
constexpr i16 MEDIA_FIXED_LAST = 999;
// The loaders' scratch memory block.
constexpr i16 MEDIA_SCRATCH_BLOCK = 0;
// Returned by an allocator that has no free ID left.
constexpr i16 MEDIA_NO_ID = -1;

struct MediaLists {
    std::vector<i16> graphics; // sprites
    std::vector<i16> textures; // quads made from the sprite of the same ID
    std::vector<i16> sounds;
    std::vector<i16> memory; // memory blocks
};

extern MediaLists mediaLists;

// kind: "gfx" (or "bmp", "jpg") for pictures, "wav" for sounds. An ID already registered
// is not loaded again. Fatal on every failure except a missing picture, which becomes a
// checkerboard placeholder.
void media_load(const std::string& kind, i16 id, const std::string& fileName,
                SpriteMode mode = SpriteMode::Plain);
bool media_is_loaded(const std::string& kind, i16 id);
// kind: "gfx" (or "bmp", "jpg"), "3d" for quads, "wav".
void media_register(const std::string& kind, i16 id);
void media_free_all();
bool media_free_graphic(i16 id);
i16 media_new_graphics_id(bool reserve, bool alsoTexture);
i16 media_new_sound_id(bool reserve);
i16 media_new_memory_id();
void media_release_memory_id(i16 id);

// Empties the lists without freeing any slot; for tests.
void media_reset();

} // namespace brisko
