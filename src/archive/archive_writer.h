#pragma once

// Writing archives and packs: used by the content compiler and zebtool only; the game
// itself never writes an archive.

#include "platform/types.h"

#include <string>
#include <vector>

namespace brisko {

struct ArchiveMemberData {
    std::string name;
    std::vector<u8> bytes;
};

// A complete pack file (one entry per buffer), compressed at `level`.
std::vector<u8> pack_build(const std::vector<std::vector<u8>>& entries, int level);

// Writes an archive file; with `packed` every member is stored as a one-entry pack.
// False (with a message in *error when given) when the file cannot be written.
bool archive_write(const std::string& path, const std::string& description, bool packed, int level,
                   const std::vector<ArchiveMemberData>& members, std::string* error = nullptr);

} // namespace brisko
