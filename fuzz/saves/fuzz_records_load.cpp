// The records reader on arbitrary bytes as "brisko.rec": whatever the file holds, the lap it
// hands the race is a valid entry, and a damaged file is replaced by a valid default table.

#include "platform/headless/headless.h"
#include "platform/system.h"
#include "records/records.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// One scratch directory per process, removed at exit.
struct ScratchDir {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("brisko_fuzz_records_" + std::to_string(::getpid()));
    ScratchDir() { std::filesystem::create_directories(path); }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::string& scratch_dir() {
    static const ScratchDir dir;
    static const std::string name = dir.path.string();
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisko;
    headless_set_program_dir(scratch_dir());
    path_set_base(scratch_dir());
    if (!file_write_all("brisko.rec", data, size)) {
        return 0;
    }
    records_reset();
    const i8 track = size > 0 ? static_cast<i8>(data[0] % 5) : 0;
    records_load(track, static_cast<i8>(size % 2));
    if (!record_valid(bestLap)) {
        std::abort();
    }
    // The table on disk is valid now: a second load must read what the first left.
    const RecordEntry first = bestLap;
    records_load(track, static_cast<i8>(size % 2));
    if (record_total_ms(bestLap) != record_total_ms(first)) {
        std::abort();
    }
    return 0;
}
