// The records reader on arbitrary bytes as "brisko.rec": whatever the file holds, the lap it
// hands the race is a valid entry, and a damaged file is replaced by a valid default table.

#include "fuzz/scratch_dir.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "records/records.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisko;
    headless_set_program_dir(fuzz_scratch_dir("records"));
    path_set_base(fuzz_scratch_dir("records"));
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
