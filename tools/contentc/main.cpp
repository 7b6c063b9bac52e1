// contentc OUTPUT_DIR [--loose]: builds every archive of the game's Data directory from code.
// With --loose the members are written as loose files in OUTPUT_DIR/<archive base>/ as well,
// which the game also reads and which is handy when reviewing the art.

#include "archive/archive_writer.h"
#include "contentc/content_build.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

constexpr const char* ARCHIVES[] = {"title.zeb",       "sounds.zeb",      "misc.zeb",
                                    "music.zeb",       "trackdata_1.zeb", "trackdata_2.zeb",
                                    "trackdata_3.zeb", "cardata.zeb"};

bool write_loose(const std::filesystem::path& dir, const std::string& archive,
                 const std::vector<brisko::tools::ContentMember>& members) {
    const auto base = dir / archive.substr(0, archive.size() - 4);
    std::filesystem::create_directories(base);
    for (const auto& m : members) {
        std::ofstream out(base / m.name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(m.bytes.data()),
                  static_cast<std::streamsize>(m.bytes.size()));
        if (!out) {
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '-') {
        std::fprintf(stderr, "usage: contentc OUTPUT_DIR [--loose]\n");
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    const bool loose = argc > 2 && std::strcmp(argv[2], "--loose") == 0;
    std::filesystem::create_directories(outDir);

    brisko::tools::ContentBuild build;
    for (const auto& [name, generator] : brisko::tools::content_generators()) {
        generator(build);
        if (build.failed()) {
            std::fprintf(stderr, "contentc: generator %s failed\n", name.c_str());
            return 1;
        }
    }
    for (const char* archive : ARCHIVES) {
        std::vector<brisko::ArchiveMemberData> members;
        auto it = build.archives().find(archive);
        if (it != build.archives().end()) {
            for (const auto& m : it->second) {
                members.push_back({m.name, m.bytes});
            }
            if (loose && !write_loose(outDir, archive, it->second)) {
                std::fprintf(stderr, "contentc: cannot write loose files of %s\n", archive);
                return 1;
            }
        }
        // Music stays plain: songs are streamed by the player straight from the archive.
        const bool packed = std::strcmp(archive, "music.zeb") != 0;
        std::string error;
        if (!brisko::archive_write((outDir / archive).string(), archive, packed, 8, members,
                                   &error)) {
            std::fprintf(stderr, "contentc: %s: %s\n", archive, error.c_str());
            return 1;
        }
    }
    return 0;
}
