/*
 * Compares member names, checks ranges and entry headers, and converts entry bytes to and from
 * their stored form. A reader must have a header accepted by pack_entry_check before it calls
 * pack_entry_decode, whose plain path copies without any check of its own.
 */
#include "archive/archive_format.h"

#include "archive/jc_codec.h"

#include <cstring>

namespace brisko {

u8 archive_fold_byte(u8 byte) {
    // Both ranges move as a whole: 0x41 becomes 0x61 and 0xDF becomes 0xFF.
    if ((byte >= 0x41 && byte <= 0x5A) || (byte >= 0xC0 && byte <= 0xDF)) {
        return static_cast<u8>(byte + 0x20);
    }
    return byte;
}

bool archive_names_match(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (archive_fold_byte(static_cast<u8>(a[i])) != archive_fold_byte(static_cast<u8>(b[i]))) {
            return false;
        }
    }
    return true;
}

bool archive_member_in_file(u32 offset, u32 storedBytes, u64 fileSize) {
    // Added in 64 bits because 0xFFFFFFF0 + 0x20 would wrap to 0x10 in 32 and pass.
    return static_cast<u64>(offset) + storedBytes <= fileSize;
}

bool archive_text_field_ok(const std::string& text) {
    // The explicit 3 matters: without it the string would end at its leading NUL and match
    // nothing.
    return text.find_first_of(std::string("\0\n\r", 3)) == std::string::npos;
}

bool pack_entry_check(u32 length, u32 storedLength, u64 remaining) {
    if (length == 0 || storedLength == 0 || storedLength > remaining) {
        return false;
    }
    // Plain bytes need no cap, since `remaining` already bounds them.
    if (storedLength == length) {
        return true;
    }
    return length <= PACK_MAX_LENGTH;
}

bool pack_entry_decode(const u8* stored, u32 storedLength, u8* out, u32 length) {
    if (storedLength == length) {
        std::memcpy(out, stored, length);
        return true;
    }
    return jc_decompress(stored, storedLength, out, length);
}

void pack_entry_encode(const u8* data, std::size_t length, int level, std::vector<u8>& out) {
    const std::vector<u8> block = jc_compress(data, length, level);
    put_u32(out, static_cast<u32>(length));
    // A block as long as the data would read back as plain bytes.
    if (!block.empty() && block.size() < length) {
        put_u32(out, static_cast<u32>(block.size()));
        out.insert(out.end(), block.begin(), block.end());
    } else {
        put_u32(out, static_cast<u32>(length));
        out.insert(out.end(), data, data + length);
    }
}

} // namespace brisko
