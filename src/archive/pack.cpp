/*
 * Reads and writes a file of consecutive entries, each read as a result length, a stored length
 * and the stored bytes. One shared slot holds the open file and its mode: adding needs a
 * pack_create before it, reading a pack_open, and both close whatever was open. The slot owns the
 * entry last read, so its pointer lasts until the next read, open, create or close.
 */
#include "archive/pack.h"

#include "archive/archive_format.h"
#include "platform/system.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace brisko {

namespace {

enum class PackMode : u8 { Closed, Reading, Writing };

// The entry comes from calloc and must therefore go back through free, not delete.
struct FreeDeleter {
    void operator()(u8* p) const { std::free(p); }
};

struct PackSlot {
    File* file = nullptr;
    PackMode mode = PackMode::Closed;
    i64 fileSize = 0;
    std::unique_ptr<u8, FreeDeleter> entry;
    i32 lastLength = -1;
    bool lastDamaged = false;
};

PackSlot slot;

} // namespace

// Only closing a written file can report failure; with nothing open the result is true. The mode
// decides which close function is used, so it is reset afterwards.
bool pack_close() {
    bool ok = true;
    if (slot.file != nullptr) {
        if (slot.mode == PackMode::Writing) {
            ok = file_close(slot.file);
        } else {
            file_close_read(slot.file);
        }
    }
    slot.file = nullptr;
    slot.mode = PackMode::Closed;
    slot.fileSize = 0;
    slot.entry.reset();
    slot.lastLength = -1;
    slot.lastDamaged = false;
    return ok;
}

bool pack_create(const std::string& fileName) {
    pack_close();
    slot.file = file_open_write(fileName.c_str());
    if (slot.file == nullptr) {
        return false;
    }
    slot.mode = PackMode::Writing;
    return true;
}

bool pack_add_buffer(const u8* buffer, std::size_t length, int level) {
    // Lengths are read back as u32, so 4294967295 bytes is the largest input accepted; empty input
    // is refused.
    if (buffer == nullptr || length == 0 || slot.mode != PackMode::Writing ||
        length > 0xFFFFFFFFu) {
        return false;
    }
    std::vector<u8> bytes;
    pack_entry_encode(buffer, length, level, bytes);
    return file_write_block(slot.file, bytes.data(), bytes.size());
}

bool pack_add_file(const std::string& fileName, int level) {
    std::vector<u8> bytes;
    if (!file_read_all(fileName.c_str(), bytes)) {
        return false;
    }
    return pack_add_buffer(bytes.data(), bytes.size(), level);
}

bool pack_open(const std::string& fileName) {
    pack_close();
    slot.file = file_open_read(fileName.c_str());
    if (slot.file == nullptr) {
        return false;
    }
    slot.fileSize = file_size(fileName.c_str());
    slot.mode = PackMode::Reading;
    return true;
}

const u8* pack_read_next() {
    slot.entry.reset();
    slot.lastLength = -1;
    slot.lastDamaged = false;
    // Standing exactly at the end gives null with lastDamaged still false, which lets callers tell
    // a normal end from damage.
    if (slot.mode != PackMode::Reading || file_tell(slot.file) == slot.fileSize) {
        return nullptr;
    }
    // Every way out from here on without an entry is damage.
    slot.lastDamaged = true;
    u32 length = 0;
    u32 storedLength = 0;
    if (!file_read_u32(slot.file, length) || !file_read_u32(slot.file, storedLength)) {
        return nullptr;
    }
    // Taken after both length fields: in a 100-byte file the first entry has 92 bytes remaining. A
    // position outside the file counts as 0.
    const i64 position = file_tell(slot.file);
    const u64 remaining =
        position >= 0 && position <= slot.fileSize ? static_cast<u64>(slot.fileSize - position) : 0;
    // An i32 result length bounds the entry as well.
    if (!pack_entry_check(length, storedLength, remaining) || length > 0x7FFFFFFFu) {
        return nullptr;
    }
    // calloc: a block that stops short leaves zeros, and the pages of a big entry are only
    // touched as the decoder fills them.
    std::unique_ptr<u8, FreeDeleter> entry(static_cast<u8*>(std::calloc(length, 1)));
    if (!entry) {
        return nullptr;
    }
    // Equal lengths mark an entry stored as it is: 100 and 100 is read straight in, 100 and 60
    // goes through the decoder.
    if (storedLength == length) {
        if (file_read_block(slot.file, entry.get(), length) != length) {
            return nullptr;
        }
    } else {
        std::vector<u8> stored(storedLength);
        if (file_read_block(slot.file, stored.data(), storedLength) != storedLength ||
            !pack_entry_decode(stored.data(), storedLength, entry.get(), length)) {
            return nullptr;
        }
    }
    // Handed to the slot only when complete; on the earlier returns the local pointer frees the
    // block.
    slot.entry = std::move(entry);
    slot.lastLength = static_cast<i32>(length);
    slot.lastDamaged = false;
    return slot.entry.get();
}

bool pack_last_damaged() {
    return slot.lastDamaged;
}

i32 pack_last_length() {
    return slot.mode == PackMode::Reading ? slot.lastLength : -1;
}

} // namespace brisko
