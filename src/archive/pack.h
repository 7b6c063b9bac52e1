#pragma once

// Pack files: a plain run of entries (length, stored length, stored bytes), each stored as it
// is or as one JC block. One pack slot serves reading and writing; one pack is open at a time.

#include "platform/types.h"

#include <cstddef>
#include <string>

namespace brisko {

// Closes any open pack, then creates (or empties) the file for writing.
bool pack_create(const std::string& fileName);
// Appends one entry; false without a buffer, for a length of 0, or when nothing is open for
// writing or the write fails.
bool pack_add_buffer(const u8* buffer, std::size_t length, int level);
// Appends the whole file as one entry; false when it cannot be read completely.
bool pack_add_file(const std::string& fileName, int level);
// Closes any open pack, then opens the file for reading.
bool pack_open(const std::string& fileName);
// The next entry's unpacked bytes, valid until the next read or pack_close; nullptr when no
// pack is open for reading, at the end, for a damaged entry, or when memory runs out.
const u8* pack_read_next();
// Length of the entry given by the last successful read; -1 otherwise.
i32 pack_last_length();
// True when the last pack_read_next gave none for a reason other than the end of the file.
bool pack_last_damaged();
// False when a pack being written did not reach its file completely.
bool pack_close();

} // namespace brisko
