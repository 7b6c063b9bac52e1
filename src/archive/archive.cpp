/*
 * Finds members in an archive file, or in a directory of loose files when the archive cannot be
 * opened, and delivers their bytes. The game's path runs over shared state: archive_set_root comes
 * first, archive_open then fills archiveState and archiveEntries, and archive_extract looks a
 * member up there and writes it to a temporary file; failures on this path end the program. The
 * other path, archive_read_directory followed by archive_load_member, takes its path and directory
 * as arguments, leaves that state alone, returns bytes in memory and reports failure through its
 * result.
 */
#include "archive/archive.h"

#include "archive/archive_format.h"
#include "archive/fatal.h"
#include "archive/pack.h"
#include "platform/system.h"

namespace brisko {

ArchiveState archiveState;
std::vector<ArchiveEntry> archiveEntries;

namespace {

// Named per process so that two copies of the game started together never share it.
const std::string& extracted_name() {
    // Built on the first call and kept from then on, so process 1234 uses "zeb.temp.1234" for its
    // whole run.
    static const std::string name = "zeb.temp." + std::to_string(process_id());
    return name;
}

std::string join(const std::string& directory, const std::string& name) {
    return directory + "/" + name;
}

// The file order is name, size, stored size, offset, which is not the order of the struct's
// fields. The chain stops at the first failed read, so a false result can leave the entry partly
// filled.
bool read_entry(File* file, ArchiveEntry& entry) {
    return file_read_line(file, entry.name) && file_read_u32(file, entry.size) &&
           file_read_u32(file, entry.storedSize) && file_read_u32(file, entry.offset);
}

// The caller must have set directory.fileSize, since every entry is checked against it here.
ArchiveReadResult read_header(File* file, ArchiveDirectory& directory) {
    std::string magic;
    // A file too short to hold the magic line counts as a wrong format, not as damage.
    if (!file_read_line(file, magic) || magic != ARCHIVE_MAGIC) {
        return ArchiveReadResult::WrongFormat;
    }
    i16 count = 0;
    u32 reserved = 0;
    std::string ignored;
    if (!file_read_i16(file, count) || !file_read_line(file, directory.description) ||
        !file_read_u32(file, reserved) || !file_read_line(file, ignored) ||
        !file_read_u8(file, directory.packed)) {
        return ArchiveReadResult::Damaged;
    }
    // With a count of 0 the loop does not run, and the empty directory is still Ok.
    for (i16 i = 0; i < count; ++i) {
        ArchiveEntry entry;
        if (!read_entry(file, entry)) {
            return ArchiveReadResult::Damaged;
        }
        // The range check needs the bytes occupied in the file, which for a packed archive is not
        // the member's length. With offset 100, 50 stored bytes and a file of 149 bytes, the end
        // at 150 makes the whole directory Damaged.
        const u32 stored = archive_stored_bytes(entry, directory.packed != 0);
        if (!archive_member_in_file(entry.offset, stored, directory.fileSize)) {
            return ArchiveReadResult::Damaged;
        }
        directory.entries.push_back(std::move(entry));
    }
    return ArchiveReadResult::Ok;
}

void open_directory_mode(const std::string& archiveName) {
    // Drops the last four characters, whatever they are: "title.zeb" becomes "title". A shorter
    // name gives an empty base.
    const std::string base =
        archiveName.size() >= 4 ? archiveName.substr(0, archiveName.size() - 4) : std::string();
    archiveState.archiveName = base;
    std::vector<DirEntry> listing;
    if (!dir_list(join(archiveState.rootDirectory, base).c_str(), listing)) {
        archive_fatal("Archiv <" + base + ".zeb> und Verzeichniss <" + base + "> nicht gefunden!");
    }
    for (const auto& item : listing) {
        // Subdirectories are skipped. Offset and stored size keep their zeros, as a loose file is
        // read whole.
        if (!item.isDirectory) {
            ArchiveEntry entry;
            entry.name = item.name;
            entry.size = static_cast<u32>(item.size);
            archiveEntries.push_back(std::move(entry));
        }
    }
    archiveState.fromFile = 0;
}

[[noreturn]] void unpack_failed(const std::string& memberName) {
    archive_fatal("Fehler beim entpacken von <" + memberName + ">!");
}

} // namespace

u32 archive_stored_bytes(const ArchiveEntry& entry, bool packed) {
    return packed ? entry.storedSize : entry.size;
}

// Whatever the outcome, the old contents of `directory` are replaced. After a failure the entry
// list is empty, though other fields may hold what was read before the damage.
ArchiveReadResult archive_read_directory(const std::string& path, ArchiveDirectory& directory) {
    directory = ArchiveDirectory{};
    File* file = file_open_read(path.c_str());
    if (file == nullptr) {
        return ArchiveReadResult::Missing;
    }
    const i64 size = file_size(path.c_str());
    // An unknown size becomes 0, so an entry that ends anywhere past byte 0 is then reported as
    // damage.
    directory.fileSize = size > 0 ? static_cast<u64>(size) : 0;
    const ArchiveReadResult result = read_header(file, directory);
    file_close_read(file);
    if (result != ArchiveReadResult::Ok) {
        directory.entries.clear();
    }
    return result;
}

bool archive_read_at(const std::string& path, u32 offset, u32 count, u8* destination) {
    const i64 size = file_size(path.c_str());
    // The range is checked before the file is opened, so a bad offset or count never reaches the
    // seek or the destination.
    if (size < 0 || !archive_member_in_file(offset, count, static_cast<u64>(size))) {
        return false;
    }
    File* file = file_open_read(path.c_str());
    if (file == nullptr) {
        return false;
    }
    // A count of 0 skips the read, which lets callers pass the data pointer of an empty vector,
    // possibly null.
    const bool ok = file_seek(file, offset) &&
                    (count == 0 || file_read_block(file, destination, count) == count);
    file_close_read(file);
    return ok;
}

// `bytes` stays untouched when the header is rejected, but already has its new size when decoding
// fails, so callers must go by the result.
bool archive_unpack_member(const std::vector<u8>& pack, std::vector<u8>& bytes) {
    if (pack.size() < PACK_ENTRY_HEADER) {
        return false;
    }
    const u32 length = get_u32(pack.data());
    const u32 storedLength = get_u32(pack.data() + 4);
    // Must pass before the assign below, which allocates whatever length the header claims. A pack
    // of 20 bytes leaves 12 after the header, so a stored length of 13 is refused.
    if (!pack_entry_check(length, storedLength, pack.size() - PACK_ENTRY_HEADER)) {
        return false;
    }
    bytes.assign(length, 0);
    return pack_entry_decode(pack.data() + PACK_ENTRY_HEADER, storedLength, bytes.data(), length);
}

bool archive_load_member(const std::string& path, const ArchiveDirectory& directory,
                         const ArchiveEntry& entry, std::vector<u8>& bytes) {
    const bool packed = directory.packed != 0;
    // Allocated before archive_read_at checks the range. For an entry from archive_read_directory
    // the size is already known to fit inside the file.
    std::vector<u8> stored(archive_stored_bytes(entry, packed));
    if (!archive_read_at(path, entry.offset, static_cast<u32>(stored.size()), stored.data())) {
        return false;
    }
    if (!packed) {
        bytes = std::move(stored);
        return true;
    }
    return archive_unpack_member(stored, bytes);
}

void archive_set_root(const std::string& directory) {
    std::vector<DirEntry> listing;
    // The listing only proves that the directory can be read; its contents are dropped.
    if (directory.empty() || !dir_list(directory.c_str(), listing)) {
        archive_fatal("root-verzeichniss ist ungültig!");
    }
    archiveState.rootDirectory = directory;
}

void archive_open(const std::string& archiveName) {
    if (archiveState.rootDirectory.empty()) {
        archive_fatal("kein root-verzeichniss angegeben!");
    }
    // The name must be stored before the read, because archive_file_path builds the path from it.
    // Clearing the rest also gives directory mode an empty list and packed 0 to start from.
    archiveState.archiveName = archiveName;
    archiveState.description.clear();
    archiveState.packed = 0;
    archiveEntries.clear();

    ArchiveDirectory directory;
    switch (archive_read_directory(archive_file_path(), directory)) {
    case ArchiveReadResult::Ok:
        archiveState.description = directory.description;
        archiveState.packed = directory.packed;
        archiveEntries = std::move(directory.entries);
        archiveState.fromFile = 1;
        return;
    // This case and the next need no break, since both calls end the program.
    case ArchiveReadResult::WrongFormat:
        archive_fatal("unbekanntes Format <" + archiveName + ">!");
    case ArchiveReadResult::Damaged:
        // No message names a damaged directory; it cannot be unpacked, so say that.
        unpack_failed(archiveName);
    // Only a file that could not be opened leads to the loose files; one that opens but is
    // malformed does not.
    case ArchiveReadResult::Missing:
        break;
    }
    open_directory_mode(archiveName);
}

bool archive_has_member(const std::string& memberName) {
    return archive_find_member(memberName) != nullptr;
}

// The pointer leads into archiveEntries and goes stale when archive_open or archive_reset changes
// that list.
const ArchiveEntry* archive_find_member(const std::string& memberName) {
    return archive_find_in(archiveEntries, memberName);
}

const ArchiveEntry* archive_find_in(const std::vector<ArchiveEntry>& entries,
                                    const std::string& memberName) {
    for (const auto& entry : entries) {
        if (archive_names_match(entry.name, memberName)) {
            return &entry;
        }
    }
    return nullptr;
}

// A loose file and a plain member are copied straight to the extracted file. A packed member takes
// two steps: its stored bytes go to an intermediate file, which the pack reader opens and unpacks.
void archive_extract(const std::string& memberName) {
    const ArchiveEntry* found = archive_find_member(memberName);
    if (found == nullptr) {
        archive_fatal("Datei <" + memberName + "> nicht in der Medienliste vorhanden!");
    }
    const ArchiveEntry entry = *found;
    if (archiveState.fromFile == 0) {
        std::vector<u8> bytes;
        if (!file_read_all(archive_loose_path(entry).c_str(), bytes) ||
            !archive_write_temporary(extracted_name(), bytes.data(), bytes.size())) {
            unpack_failed(memberName);
        }
        return;
    }
    const u32 count = archive_stored_bytes(entry, archiveState.packed != 0);
    std::vector<u8> stored(count);
    if (!archive_read_at(archive_file_path(), entry.offset, count, stored.data())) {
        unpack_failed(memberName);
    }
    if (archiveState.packed == 0) {
        if (!archive_write_temporary(extracted_name(), stored.data(), stored.size())) {
            unpack_failed(memberName);
        }
        return;
    }

    // Beside the extracted member, not in "Data", which an installed game cannot write to.
    const std::string intermediate = archive_pack_intermediate_name();
    bool ok = archive_write_temporary(intermediate, stored.data(), stored.size()) &&
              pack_open(intermediate);
    if (ok) {
        // The length belongs to the entry just read, so it is asked for after the read. The result
        // is written out while the pack is still open.
        const u8* bytes = pack_read_next();
        const i32 length = pack_last_length();
        ok = bytes != nullptr &&
             archive_write_temporary(extracted_name(), bytes, static_cast<std::size_t>(length));
    }
    // Close and delete run on success and failure alike, and before the check below, because
    // unpack_failed does not return and would leave the intermediate file behind.
    pack_close();
    file_delete(intermediate.c_str());
    if (!ok) {
        unpack_failed(memberName);
    }
}

bool archive_write_temporary(const std::string& path, const u8* data, std::size_t size) {
    // A leftover of this process under the name goes first; the new file is created
    // exclusively, so nothing planted there in between is followed.
    file_delete(path.c_str());
    File* file = file_create_new(path.c_str());
    if (file == nullptr) {
        return false;
    }
    const bool written = size == 0 || file_write_block(file, data, size);
    // The close comes first in the condition so that it also happens after a failed write; both
    // must succeed.
    return file_close(file) && written;
}

std::string archive_pack_intermediate_name() {
    return extracted_name() + ".pack";
}

// The pointer stays valid while the program runs, as the string behind it is static and never
// changed.
const char* archive_extracted_name() {
    return extracted_name().c_str();
}

void archive_delete_extracted() {
    file_delete(extracted_name().c_str());
}

std::string archive_file_path() {
    return join(archiveState.rootDirectory, archiveState.archiveName);
}

// Relies on directory mode having cut archiveName to its base: root "Data", base "title" and entry
// "a.wav" give "Data/title/a.wav".
std::string archive_loose_path(const ArchiveEntry& entry) {
    return join(join(archiveState.rootDirectory, archiveState.archiveName), entry.name);
}

// The root goes too, so archive_set_root must run again before the next archive_open.
void archive_reset() {
    archiveState = ArchiveState{};
    archiveEntries.clear();
}

} // namespace brisko
