#pragma once

// The byte-level rules of archives and packs that the reader, the writer and the tools share:
// name folding, entry headers and their validation, plain or JC-coded entry bytes. Nothing
// here touches files or the platform.

#include "platform/bytes.h"
#include "platform/types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace brisko {

constexpr const char* ARCHIVE_MAGIC = "ZEB_KD531946";

// Name comparison of members: A-Z and 0xC0-0xDF are folded to lower case (+0x20), nothing
// else is normalised.
u8 archive_fold_byte(u8 byte);
bool archive_names_match(const std::string& a, const std::string& b);

// Whether a member's stored bytes lie inside an archive file of `fileSize` bytes.
bool archive_member_in_file(u32 offset, u32 storedBytes, u64 fileSize);

// A text field may not hold its own terminators (NUL, LF, CR).
bool archive_text_field_ok(const std::string& text);

// An entry header is 8 bytes: length u32, stored length u32.
constexpr std::size_t PACK_ENTRY_HEADER = 8;
// Largest unpacked entry we agree to allocate. A JC block can describe far more than it
// stores, so the header's length alone must not decide an allocation.
constexpr u32 PACK_MAX_LENGTH = 256u * 1024u * 1024u;

// Whether an entry header can describe a readable entry when `remaining` bytes follow it.
bool pack_entry_check(u32 length, u32 storedLength, u64 remaining);

// Unpacks the stored bytes of one entry into `out` (capacity `length`): a copy when the
// stored length equals the length, a JC block otherwise. False for a damaged block.
bool pack_entry_decode(const u8* stored, u32 storedLength, u8* out, u32 length);

// Appends one entry (header and stored bytes) for `length` >= 1 bytes at `level`: the JC
// block when it is smaller, the bytes themselves otherwise.
void pack_entry_encode(const u8* data, std::size_t length, int level, std::vector<u8>& out);

} // namespace brisko
