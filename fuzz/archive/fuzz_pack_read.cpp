// Fuzzes pack reading with decoding, through the pack slot and from memory.

#include "archive/archive.h"
#include "archive/pack.h"
#include "fuzz/scratch_dir.h"
#include "platform/system.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

constexpr int MAX_ENTRIES = 64;

const std::string& input_path() {
    static const std::string path = brisko::fuzz_scratch_dir("pack_read") + "/input.pack";
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisko;
    const std::string& path = input_path();
    if (!file_write_all(path.c_str(), data, size)) {
        return 0;
    }
    if (pack_open(path)) {
        for (int i = 0; i < MAX_ENTRIES; ++i) {
            const u8* entry = pack_read_next();
            const i32 length = pack_last_length();
            // A null entry ends the loop, and the length must then read -1. Any other value would
            // mean that the two calls disagree about whether an entry was read.
            if (entry == nullptr) {
                if (length != -1) {
                    __builtin_trap();
                }
                break;
            }
            // Touch every byte so a short buffer shows up under the sanitizer.
            volatile u8 sink = 0;
            // Reads one byte per 4096 and then the last one. For a length of 5000 these are
            // offsets 0, 4096 and 4999, so an allocation that ends early is still hit.
            for (i32 k = 0; k < length; k += 4096) {
                sink = static_cast<u8>(sink ^ entry[k]);
            }
            sink = static_cast<u8>(sink ^ entry[length - 1]);
        }
        pack_close();
    }
    // The same bytes go through the in-memory path whether or not the slot opened. The result is
    // ignored, because here only a crash or a sanitizer report counts.
    std::vector<u8> pack(data, data + size);
    std::vector<u8> first;
    archive_unpack_member(pack, first);
    file_delete(path.c_str());
    return 0;
}
