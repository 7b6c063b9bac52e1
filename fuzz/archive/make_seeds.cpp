// Writes the seed corpora of the archive fuzz targets: fuzz_archive_seeds CORPUS_DIR.

#include "archive/archive_format.h"
#include "archive/archive_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using brisko::u32;
using brisko::u8;

std::vector<u8> text_bytes(const std::string& text) {
    return std::vector<u8>(text.begin(), text.end());
}

// A file that cannot be opened gives an empty vector, not an error.
std::vector<u8> read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<u8>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool write(const std::filesystem::path& path, const std::vector<u8>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Fixed pattern, so each run writes the same seeds. The shifted term changes every 32 bytes and
// keeps the 256-byte cycle of i * 7 from repeating exactly; for i = 40, 280 ^ 1 = 281, stored as
// 25.
std::vector<u8> sample(std::size_t size) {
    std::vector<u8> bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<u8>((i * 7) ^ (i >> 5));
    }
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_archive_seeds CORPUS_DIR\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    const auto dirs = root / "fuzz_archive_dir";
    const auto packs = root / "fuzz_pack_read";
    std::filesystem::create_directories(dirs);
    std::filesystem::create_directories(packs);

    // The first two names differ only in case, so a lookup that ignores case has two candidates.
    // The third starts with byte 0xC4, a capital A umlaut in Latin-1, which has a lower-case form
    // outside ASCII.
    const std::vector<brisko::ArchiveMemberData> members = {
        {"Titel.JPG", sample(300)},
        {"titel.jpg", text_bytes("second of the same name")},
        {"\xc4rger.txt", text_bytes("folded Latin-1 name\n")},
    };
    // This chain stops at the first archive that fails. The writes further down put the call
    // before "&& ok", so they still run after a failure and the result stays false.
    bool ok = brisko::archive_write((dirs / "plain.zeb").string(), "plain", false, 8, members) &&
              brisko::archive_write((dirs / "packed.zeb").string(), "packed", true, 8, members) &&
              brisko::archive_write((dirs / "empty.zeb").string(), "empty", false, 0, {});

    // Text fields ended by CR LF instead of NUL read the same.
    std::vector<u8> crlf = text_bytes("ZEB_KD531946\r\n");
    brisko::put_i16(crlf, 1);
    for (u8 b : text_bytes("crlf\r\n")) {
        crlf.push_back(b);
    }
    brisko::put_u32(crlf, 0);
    crlf.push_back('\n');
    crlf.push_back(0);
    for (u8 b : text_bytes("a.txt\r\n")) {
        crlf.push_back(b);
    }
    // Three 4-byte fields come between here and the member's data, hence the 12. The bytes so far
    // are 14 + 2 + 6 + 4 + 2 + 7 = 35, so the data starts at 47.
    const u32 offset = static_cast<u32>(crlf.size() + 12);
    // Matches the three bytes of "abc" appended after the record.
    brisko::put_u32(crlf, 3);
    brisko::put_u32(crlf, 0);
    brisko::put_u32(crlf, offset);
    for (u8 b : text_bytes("abc")) {
        crlf.push_back(b);
    }
    ok = write(dirs / "crlf.zeb", crlf) && ok;

    // A member count far beyond the records present.
    std::vector<u8> many = read(dirs / "plain.zeb");
    // The count follows the 12 characters of the first text field and its NUL, so it sits at
    // offset 13, low byte first: FF 7F is 32767. The records behind it stay as they were.
    many[13] = 0xFF;
    many[14] = 0x7F;
    ok = write(dirs / "count_32767.zeb", many) && ok;

    ok =
        write(packs / "two_entries.pack", brisko::pack_build({sample(5000), text_bytes("x")}, 8)) &&
        ok;
    ok = write(packs / "level0.pack", brisko::pack_build({sample(2000)}, 0)) && ok;
    // The entry's own content is the two letters that open a compressed block, so a reader could
    // take plain data for packed data.
    ok = write(packs / "plain_jc.pack", brisko::pack_build({text_bytes("JC")}, 8)) && ok;
    // 70000 equal bytes compress to very little and give a length that does not fit in 16 bits.
    ok = write(packs / "zeros.pack", brisko::pack_build({std::vector<u8>(70000, 0)}, 8)) && ok;
    std::vector<u8> text;
    for (int i = 0; i < 200; ++i) {
        for (u8 b : text_bytes("ABCDEFGHIJKLMNOPQRSTUVWXYZ " + std::to_string(i))) {
            text.push_back(b);
        }
    }
    // The text repeats the alphabet 200 times with only the number changing, so it holds few
    // distinct byte values and many long matches.
    ok = write(packs / "narrow.pack", brisko::pack_build({text}, 8)) && ok;
    if (!ok) {
        std::fprintf(stderr, "fuzz_archive_seeds: cannot write the corpus\n");
        return 1;
    }
    return 0;
}
