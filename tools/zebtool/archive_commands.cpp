// zebtool create / list / extract: archive files.

#include "zebtool/zebtool.h"

#include "archive/archive.h"
#include "archive/archive_format.h"
#include "archive/archive_writer.h"
#include "platform/system.h"

#include <cstdio>
#include <filesystem>

namespace brisko::zebtool {

namespace {

// Builds, lists and extracts from archives, with one handler per command whose return value
// becomes the exit status. Creating loads every input into memory and checks its name before
// archive_write runs, so an unreadable or colliding input stops the command before any output is
// written. Listing and extracting both start from read_directory, which prints its own message on
// failure, so they just return 1. The registrars at the end enter the handlers in the table that
// main searches.
int run_create(const Args& input) {
    Args args = input;
    int level = 8;
    std::string description;
    // Options are taken out before any position is read, so they may stand anywhere and args[0] is
    // then the output. This is why the handler works on a copy of its input.
    const bool packed = take_flag(args, "--packed");
    if (!take_level(args, level) || !take_option(args, "--description", description)) {
        return 1;
    }
    if (args.empty()) {
        return fail("create needs OUT.zeb");
    }
    const std::string out = args[0];
    // Without a description the output's file name serves, extension included: "out/cars.zeb"
    // gives "cars.zeb".
    if (description.empty()) {
        description = std::filesystem::path(out).filename().string();
    }
    std::vector<ArchiveMemberData> members;
    for (std::size_t i = 1; i < args.size(); ++i) {
        ArchiveMemberData member;
        // Directories are dropped from member names, so "a/x.bmp" and "b/x.bmp" both become
        // "x.bmp" and collide below.
        member.name = std::filesystem::path(args[i]).filename().string();
        if (!file_read_all(args[i].c_str(), member.bytes)) {
            return fail("cannot read " + args[i]);
        }
        for (const auto& earlier : members) {
            // The game would only ever find the first of two such names.
            if (archive_names_match(earlier.name, member.name)) {
                return fail("member names " + earlier.name + " and " + member.name + " collide");
            }
        }
        members.push_back(std::move(member));
    }
    std::string error;
    if (!archive_write(out, description, packed, level, members, &error)) {
        return fail(out + ": " + error);
    }
    return 0;
}

// Reads a directory or explains why not.
bool read_directory(const std::string& path, ArchiveDirectory& directory) {
    switch (archive_read_directory(path, directory)) {
    case ArchiveReadResult::Ok:
        return true;
    case ArchiveReadResult::Missing:
        fail("cannot open " + path);
        return false;
    case ArchiveReadResult::WrongFormat:
        fail("unknown format " + path);
        return false;
    case ArchiveReadResult::Damaged:
        fail("damaged archive " + path + ": the directory runs past the end of the file");
        return false;
    }
    // Reached only for a result outside the four cases; it counts as a failure, though without a
    // message.
    return false;
}

int run_list(const Args& args) {
    if (args.size() != 1) {
        return fail("list needs ARCHIVE");
    }
    ArchiveDirectory directory;
    if (!read_directory(args[0], directory)) {
        return 1;
    }
    for (const auto& entry : directory.entries) {
        std::printf("%s\t%u\t%u\t%u\n", entry.name.c_str(), entry.size, entry.storedSize,
                    entry.offset);
    }
    return 0;
}

int run_extract(const Args& args) {
    if (args.size() != 3) {
        return fail("extract needs ARCHIVE MEMBER OUTFILE");
    }
    ArchiveDirectory directory;
    if (!read_directory(args[0], directory)) {
        return 1;
    }
    const ArchiveEntry* entry = archive_find_in(directory.entries, args[1]);
    if (entry == nullptr) {
        return fail("no member " + args[1] + " in " + args[0]);
    }
    // The member is loaded completely before OUTFILE is touched, so a damaged member leaves an
    // existing file as it was.
    std::vector<u8> bytes;
    if (!archive_load_member(args[0], directory, *entry, bytes)) {
        return fail("damaged member " + entry->name + " in " + args[0]);
    }
    if (!file_write_all(args[2].c_str(), bytes.data(), bytes.size())) {
        return fail("cannot write " + args[2]);
    }
    return 0;
}

const CommandRegistrar
    CREATE({"create", "[--packed] [--level N] [--description TEXT] OUT.zeb FILE...", run_create});
const CommandRegistrar LIST({"list", "ARCHIVE", run_list});
const CommandRegistrar EXTRACT({"extract", "ARCHIVE MEMBER OUTFILE", run_extract});

} // namespace

} // namespace brisko::zebtool
