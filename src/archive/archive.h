#pragma once

// Archives of the game's data: the member directory of one open archive (or of a loose-file
// directory standing in for it), and extraction of a member to "zeb.temp".

#include "platform/types.h"

#include <string>
#include <vector>

namespace brisko {

struct ArchiveState {
    std::string rootDirectory; // relative to the program directory ("Data")
    std::string archiveName;   // "title.zeb"; in directory mode the base ("title")
    std::string description;   // kept, used nowhere else
    u8 packed = 0;             // every member is a one-entry pack
    u8 fromFile = 0;           // 1: directory read from an archive file; 0: loose files
};

struct ArchiveEntry {
    std::string name;
    u32 offset = 0;     // absolute position of the stored bytes (0 in directory mode)
    u32 size = 0;       // member length
    u32 storedSize = 0; // bytes stored at offset in a packed archive (0 in directory mode)
};

extern ArchiveState archiveState;
extern std::vector<ArchiveEntry> archiveEntries;

// Fatal when the directory cannot be listed.
void archive_set_root(const std::string& directory);
// Reads the member directory of root + "/" + name, or lists root + "/" + base when the file
// cannot be opened. Fatal for a wrong format, a damaged directory or neither being present.
void archive_open(const std::string& archiveName);
bool archive_has_member(const std::string& memberName);
// The first entry in directory order whose name matches; nullptr when there is none.
const ArchiveEntry* archive_find_member(const std::string& memberName);
// Writes the member's bytes to the extracted file (archive_extracted_name) in the program
// directory; fatal when it is missing or cannot be read.
void archive_extract(const std::string& memberName);
// "zeb.temp" with this process's number: the file archive_extract writes.
const char* archive_extracted_name();
// The stored bytes of a packed member on their way to being unpacked, in the same directory.
std::string archive_pack_intermediate_name();
void archive_delete_extracted();
// Writes a temporary file that is read back and deleted at once: no flush to the disk and no
// rename, which a file meant to survive a crash would need. False on failure.
bool archive_write_temporary(const std::string& path, const u8* data, std::size_t size);

// Paths of the open archive file and of a loose member in directory mode.
std::string archive_file_path();
std::string archive_loose_path(const ArchiveEntry& entry);

void archive_reset();

// The non-fatal core that the game and the tools share.
enum class ArchiveReadResult : u8 { Ok, Missing, WrongFormat, Damaged };

struct ArchiveDirectory {
    std::string description;
    u8 packed = 0;
    std::vector<ArchiveEntry> entries;
    u64 fileSize = 0;
};

// Damaged: the header or directory ends early, or a member's stored bytes lie outside the file.
ArchiveReadResult archive_read_directory(const std::string& path, ArchiveDirectory& directory);
// The first entry of a directory whose name matches under the member name folding.
const ArchiveEntry* archive_find_in(const std::vector<ArchiveEntry>& entries,
                                    const std::string& memberName);
// A member's bytes read from an archive file, unpacked when the archive is packed.
bool archive_load_member(const std::string& path, const ArchiveDirectory& directory,
                         const ArchiveEntry& entry, std::vector<u8>& bytes);
// Bytes a member occupies in the archive file: stored size when packed, size otherwise.
u32 archive_stored_bytes(const ArchiveEntry& entry, bool packed);
// Reads `count` bytes at `offset` with one seek and one read; false when they are not all
// inside the file.
bool archive_read_at(const std::string& path, u32 offset, u32 count, u8* destination);
// The first entry of a pack held in memory (a packed member's stored bytes).
bool archive_unpack_member(const std::vector<u8>& pack, std::vector<u8>& bytes);

} // namespace brisko
