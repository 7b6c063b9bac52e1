/*
 * Turns a member name into a filled slot: the entry is looked up, its bytes come from the archive
 * file or a loose file, and the ID is listed once the sprite or sound is there. The lists in
 * mediaLists are the shared state: they stop a second load, steer the search for free IDs and tell
 * media_free_all what to release. Each successful read_member needs its finish_member, since both
 * work on the one scratch block and, for packed archives, the one pack slot.
 */
#include "archive/media.h"

#include "archive/archive.h"
#include "archive/fatal.h"
#include "archive/pack.h"
#include "platform/system.h"
#include "state/system_state.h"

#include <algorithm>
#include <limits>

namespace brisko {

MediaLists mediaLists;

namespace {

constexpr int PLACEHOLDER_SIZE = 128;
constexpr int PLACEHOLDER_SQUARE = 8;

bool contains(const std::vector<i16>& list, i16 id) {
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Keeps IDs unique within a list, which is why remove can stop at the first match and
// media_free_all frees each listed slot once.
void add(std::vector<i16>& list, i16 id) {
    if (!contains(list, id)) {
        list.push_back(id);
    }
}

bool remove(std::vector<i16>& list, i16 id) {
    const auto it = std::find(list.begin(), list.end(), id);
    if (it == list.end()) {
        return false;
    }
    list.erase(it);
    return true;
}

bool is_graphics_kind(const std::string& kind) {
    return kind == "gfx" || kind == "bmp" || kind == "jpg";
}

// The smallest free ID in first..499, then from 1000 up; fixed slots are never handed out.
i16 first_free(const std::vector<i16>& list, int first) {
    // The counter is an int because an i16 could never exceed its own maximum, so the loop would
    // not end once all IDs are taken.
    for (int id = first; id <= std::numeric_limits<i16>::max(); ++id) {
        // The jump happens before the test, so with 3..499 taken the next candidate is 1000. It
        // needs a start at or below 500; the callers pass 3 and 1.
        if (id == MEDIA_FIXED_FIRST) {
            id = MEDIA_FIXED_LAST + 1;
        }
        if (!contains(list, static_cast<i16>(id))) {
            return static_cast<i16>(id);
        }
    }
    return MEDIA_NO_ID;
}

// The picture is 128 by 128, or 16 by 16 squares, so it already meets the shape rules of
// make_texture and goes to quad_create directly.
void make_placeholder(i16 id, SpriteMode mode) {
    sprite_create(id, PLACEHOLDER_SIZE, PLACEHOLDER_SIZE, mode);
    draw_begin(id);
    const int squares = PLACEHOLDER_SIZE / PLACEHOLDER_SQUARE;
    for (int j = 0; j < squares; ++j) {
        for (int i = 0; i < squares; ++i) {
            // Neighbours differ in the parity of i + j: square (0,0) gets the first colour, (1,0)
            // and (0,1) get black.
            if ((i + j) % 2 == 0) {
                draw_colour(255, 0, 240);
            } else {
                draw_colour(0, 0, 0);
            }
            draw_box(i * PLACEHOLDER_SQUARE, j * PLACEHOLDER_SQUARE, PLACEHOLDER_SQUARE,
                     PLACEHOLDER_SQUARE);
        }
    }
    draw_end();
    add(mediaLists.graphics, id);
    if (mode == SpriteMode::Texture) {
        quad_create(id, id);
        add(mediaLists.textures, id);
    }
}

// The sprite must be loaded first, as its size is checked here. 64x64 passes, 64x32 fails the
// first check, and 100x100 fails the second because 100 % 8 is 4. The quad shares the sprite's ID.
void make_texture(i16 id, const std::string& fileName) {
    int width = 0;
    int height = 0;
    sprite_size(id, width, height);
    if (width != height) {
        archive_fatal("Textur kann nicht erstellt werden (Verhältnisfehler x!=y)!");
    }
    if (width % 8 != 0) {
        archive_fatal("Textur kann nicht erstellt werden (Divisionsfehler 8!=0)!");
    }
    if (!quad_create(id, id)) {
        archive_fatal("Textur kann nicht erstellt werden <" + fileName + ">!");
    }
    add(mediaLists.textures, id);
}

// The member's bytes in memory: memory block 0, or the pack slot's entry for a packed
// archive (the pack stays open until finish_member).
struct MemberBytes {
    // Borrowed, not owned: it points into the scratch block or the pack slot's entry and is dead
    // after finish_member. An empty intermediate name marks the unpacked case.
    const u8* data = nullptr;
    std::size_t size = 0;
    std::string intermediate;
};

MemberBytes read_member(const ArchiveEntry& entry, const std::string& fileName) {
    const bool packed = archiveState.packed != 0;
    const u32 count = archive_stored_bytes(entry, packed);
    // An empty member still requests one byte, so a zero-sized block is never asked for.
    u8* block = memory_alloc(MEDIA_SCRATCH_BLOCK, std::max<u32>(count, 1));
    const std::string unpackError = "Fehler beim entpacken von Datei <" + fileName + ">!";
    if (block == nullptr || !archive_read_at(archive_file_path(), entry.offset, count, block)) {
        memory_free(MEDIA_SCRATCH_BLOCK);
        archive_fatal(unpackError);
    }
    MemberBytes bytes;
    if (!packed) {
        bytes.data = block;
        bytes.size = count;
        return bytes;
    }
    // The name is kept in the result because finish_member needs it to delete the file after the
    // data has been used.
    bytes.intermediate = archive_pack_intermediate_name();
    if (archive_write_temporary(bytes.intermediate, block, count) &&
        pack_open(bytes.intermediate)) {
        bytes.data = pack_read_next();
        bytes.size = bytes.data != nullptr ? static_cast<std::size_t>(pack_last_length()) : 0;
    }
    // Null data covers a failed write, a failed open and an unreadable entry alike. Everything is
    // released before the fatal call, with the pack closed before its file is deleted.
    if (bytes.data == nullptr) {
        pack_close();
        file_delete(bytes.intermediate.c_str());
        memory_free(MEDIA_SCRATCH_BLOCK);
        archive_fatal(unpackError);
    }
    return bytes;
}

// Closing the pack also frees the entry that data points to, so call this only after the sprite or
// sound has been built from it.
void finish_member(const MemberBytes& bytes) {
    if (!bytes.intermediate.empty()) {
        pack_close();
        file_delete(bytes.intermediate.c_str());
    }
    memory_free(MEDIA_SCRATCH_BLOCK);
}

} // namespace

// The order of the early exits matters: without sound a "wav" request returns even with a negative
// ID, while an unknown kind is ignored only after its ID has been checked.
void media_load(const std::string& kindName, i16 id, const std::string& fileName, SpriteMode mode) {
    const std::string kind = is_graphics_kind(kindName) ? std::string("gfx") : kindName;
    if (kind == "wav" && systemState.soundAvailable == 0) {
        return;
    }
    if (id < 0) {
        archive_fatal("Ungültige Medien-ID (" + kind + "=" + std::to_string(id) + ")!");
    }
    if (kind != "gfx" && kind != "wav") {
        return;
    }
    if (media_is_loaded(kind, id)) {
        return;
    }
    const ArchiveEntry* found = archive_find_member(fileName);
    if (found == nullptr) {
        if (kind == "gfx") {
            make_placeholder(id, mode);
            return;
        }
        archive_fatal("Datei <" + fileName + "> nicht in der Medienliste vorhanden!");
    }
    // Copied so that the later steps do not depend on the pointer staying valid.
    const ArchiveEntry entry = *found;
    const bool fromFile = archiveState.fromFile != 0;
    MemberBytes bytes;
    if (fromFile) {
        bytes = read_member(entry, fileName);
    }
    const std::string loosePath = archive_loose_path(entry);

    // The scratch copy goes before any message, so a fatal end leaves no intermediate file.
    if (kind == "gfx") {
        const bool loaded = fromFile ? sprite_load_memory(id, bytes.data, bytes.size, mode)
                                     : sprite_load(id, loosePath.c_str(), mode);
        if (fromFile) {
            finish_member(bytes);
        }
        if (!loaded) {
            archive_fatal("Fehler beim laden von Sprite <" + fileName + ">!");
        }
        add(mediaLists.graphics, id);
        if (mode == SpriteMode::Texture) {
            make_texture(id, fileName);
        }
        return;
    }
    const bool loaded = fromFile ? sound_load_memory(id, bytes.data, bytes.size)
                                 : sound_load(id, loosePath.c_str());
    if (fromFile) {
        finish_member(bytes);
    }
    if (!loaded) {
        archive_fatal("Fehler beim laden von Sound <" + fileName + ">!");
    }
    add(mediaLists.sounds, id);
}

// Looks at sprites and sounds only; "3d" gives false even when a quad is listed under that ID.
bool media_is_loaded(const std::string& kind, i16 id) {
    if (is_graphics_kind(kind)) {
        return contains(mediaLists.graphics, id);
    }
    if (kind == "wav") {
        return contains(mediaLists.sounds, id);
    }
    return false;
}

void media_register(const std::string& kind, i16 id) {
    if (is_graphics_kind(kind)) {
        add(mediaLists.graphics, id);
    } else if (kind == "3d") {
        add(mediaLists.textures, id);
    } else if (kind == "wav") {
        add(mediaLists.sounds, id);
    }
}

// The lists are walked directly, so nothing in these loops may change them; they are emptied only
// at the end. The scratch block is never listed and is not freed here.
void media_free_all() {
    for (i16 id : mediaLists.graphics) {
        sprite_free(id);
    }
    for (i16 id : mediaLists.textures) {
        quad_free(id);
    }
    for (i16 id : mediaLists.sounds) {
        sound_free(id);
    }
    for (i16 id : mediaLists.memory) {
        memory_free(id);
    }
    media_reset();
}

// An ID may be in both lists, as a textured sprite is, so both are tried. True means that at least
// one slot was released.
bool media_free_graphic(i16 id) {
    bool found = false;
    if (remove(mediaLists.graphics, id)) {
        sprite_free(id);
        found = true;
    }
    if (remove(mediaLists.textures, id)) {
        quad_free(id);
        found = true;
    }
    return found;
}

i16 media_new_graphics_id(bool reserve, bool alsoTexture) {
    const i16 id = first_free(mediaLists.graphics, 3);
    // Reserving lists the ID before any sprite exists. From then on media_is_loaded reports it,
    // and media_load returns early for it.
    if (reserve && id != MEDIA_NO_ID) {
        add(mediaLists.graphics, id);
        if (alsoTexture) {
            add(mediaLists.textures, id);
        }
    }
    return id;
}

i16 media_new_sound_id(bool reserve) {
    const i16 id = first_free(mediaLists.sounds, 1);
    if (reserve && id != MEDIA_NO_ID) {
        add(mediaLists.sounds, id);
    }
    return id;
}

// Always reserves, unlike the other allocators, and does not skip 500..999. Starting at 2 keeps it
// off the scratch block.
i16 media_new_memory_id() {
    for (int id = 2; id <= std::numeric_limits<i16>::max(); ++id) {
        if (!contains(mediaLists.memory, static_cast<i16>(id))) {
            mediaLists.memory.push_back(static_cast<i16>(id));
            return static_cast<i16>(id);
        }
    }
    return MEDIA_NO_ID;
}

// The block is freed even if the ID was not listed.
void media_release_memory_id(i16 id) {
    memory_free(id);
    remove(mediaLists.memory, id);
}

void media_reset() {
    mediaLists = MediaLists{};
}

} // namespace brisko
