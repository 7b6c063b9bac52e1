// Fuzzes the archive directory reader and member loading on arbitrary archive files.

#include "archive/archive.h"
#include "archive/archive_format.h"
#include "fuzz/scratch_dir.h"
#include "platform/system.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

// Enough members to cover the loops; more only repeat the same work.
constexpr std::size_t MAX_MEMBERS = 64;

const std::string& input_path() {
    static const std::string path = brisko::fuzz_scratch_dir("archive_dir") + "/input.zeb";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisko;
    const std::string& path = input_path();
    if (!file_write_all(path.c_str(), data, size)) {
        return 0;
    }
    ArchiveDirectory directory;
    if (archive_read_directory(path, directory) == ArchiveReadResult::Ok) {
        std::size_t count = 0;
        for (const auto& entry : directory.entries) {
            if (++count > MAX_MEMBERS) {
                break;
            }
            std::vector<u8> bytes;
            if (archive_load_member(path, directory, entry, bytes) && !directory.packed &&
                bytes.size() != entry.size) {
                __builtin_trap();
            }
            // Lookup must find an entry for every listed name, never one that differs.
            const ArchiveEntry* found = archive_find_in(directory.entries, entry.name);
            if (found == nullptr || !archive_names_match(found->name, entry.name)) {
                __builtin_trap();
            }
        }
    }
    file_delete(path.c_str());
    return 0;
}
