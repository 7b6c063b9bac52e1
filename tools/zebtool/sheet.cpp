// zebtool sheet ARCHIVE OUT: one page with every picture member of an archive, for reviewing
// the art at a glance (OUT ending in ".png" writes PNG, anything else BMP).

#include "zebtool/zebtool.h"

#include "archive/archive.h"
#include "common/sheet.h"
#include "platform/system.h"

#include <filesystem>

namespace brisko::zebtool {

namespace {

int run_sheet(const Args& args) {
    if (args.size() != 2) {
        return fail("sheet needs ARCHIVE OUT.bmp");
    }
    ArchiveDirectory directory;
    if (archive_read_directory(args[0], directory) != ArchiveReadResult::Ok) {
        return fail("cannot read archive " + args[0]);
    }
    const std::string archiveName = std::filesystem::path(args[0]).filename().string();
    std::vector<tools::SheetPicture> pictures;
    for (const ArchiveEntry& entry : directory.entries) {
        std::vector<u8> bytes;
        tools::SheetPicture p;
        if (!archive_load_member(args[0], directory, entry, bytes) ||
            !tools::image_decode(bytes.data(), bytes.size(), p.image)) {
            continue; // sounds, tracks and other non-pictures
        }
        p.name = entry.name;
        p.keyed = tools::sheet_member_key(archiveName, entry.name, p.key);
        pictures.push_back(std::move(p));
    }
    const tools::Image page = tools::sheet_build(pictures);
    const std::string& out = args[1];
    const bool png = out.size() > 4 && out.compare(out.size() - 4, 4, ".png") == 0;
    const std::vector<u8> bytes = png ? tools::png_encode(page) : tools::bmp_encode(page);
    if (!file_write_all(out.c_str(), bytes.data(), bytes.size())) {
        return fail("cannot write " + out);
    }
    return 0;
}

const CommandRegistrar SHEET({"sheet", "ARCHIVE OUT.bmp", run_sheet});

} // namespace

} // namespace brisko::zebtool
