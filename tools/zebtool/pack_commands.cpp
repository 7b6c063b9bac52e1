// zebtool pack / unpack: pack files, one entry per file.

#include "zebtool/zebtool.h"

#include "archive/pack.h"
#include "platform/system.h"

#include <filesystem>

namespace brisko::zebtool {

namespace {

// Packs files into numbered entries and unpacks them again. The pack functions take no handle:
// they work on one current pack, so each successful pack_create or pack_open must be matched by
// pack_close on every way out. Packing creates the output before reading any input, so each later
// failure also deletes the partial file. Unpacking keeps the files it wrote before a failure.
int run_pack(const Args& input) {
    Args args = input;
    int level = 8;
    if (!take_level(args, level)) {
        return 1;
    }
    if (args.size() < 2) {
        return fail("pack needs OUT.pack and at least one FILE");
    }
    const std::string out = args[0];
    if (!pack_create(out)) {
        return fail("cannot create " + out);
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        std::vector<u8> bytes;
        // Collects the reason for any of the three failures, so that they share one cleanup below.
        std::string problem;
        if (!file_read_all(args[i].c_str(), bytes)) {
            problem = "cannot read " + args[i];
        } else if (bytes.empty()) {
            problem = args[i] + " is empty; a pack entry holds at least one byte";
        } else if (!pack_add_buffer(bytes.data(), bytes.size(), level)) {
            problem = "cannot write " + out;
        }
        if (!problem.empty()) {
            pack_close();
            file_delete(out.c_str());
            return fail(problem);
        }
    }
    // Closing can fail as well, so success is reported only after it.
    if (!pack_close()) {
        file_delete(out.c_str());
        return fail("cannot write " + out);
    }
    return 0;
}

int run_unpack(const Args& args) {
    if (args.size() != 2) {
        return fail("unpack needs IN.pack and OUTDIR");
    }
    const std::string& in = args[0];
    const std::filesystem::path outDir = args[1];
    if (!pack_open(in)) {
        return fail("cannot open " + in);
    }
    std::error_code error;
    std::filesystem::create_directories(outDir, error);
    int count = 0;
    for (;;) {
        const u8* entry = pack_read_next();
        if (entry == nullptr) {
            break;
        }
        // Files are named by position, starting at "0" in OUTDIR.
        const std::string name = (outDir / std::to_string(count)).string();
        if (!file_write_all(name.c_str(), entry, static_cast<std::size_t>(pack_last_length()))) {
            pack_close();
            return fail("cannot write " + name);
        }
        ++count;
    }
    // A null entry ends the loop both at the end of the pack and at damage; this tells them apart,
    // and is asked before the pack is closed.
    const bool damaged = pack_last_damaged();
    pack_close();
    // Count equals the index of the entry that failed: after writing 0 and 1 it is 2.
    if (damaged) {
        return fail("damaged pack " + in + ": entry " + std::to_string(count) + " cannot be read");
    }
    if (count == 0) {
        return fail("damaged pack " + in + ": no entries");
    }
    return 0;
}

const CommandRegistrar PACK({"pack", "[--level N] OUT.pack FILE...", run_pack});
const CommandRegistrar UNPACK({"unpack", "IN.pack OUTDIR", run_unpack});

} // namespace

} // namespace brisko::zebtool
