/*
 * Parses bounded integers, finds the executable's directory and provides a temporary directory
 * that later calls reuse. scratch_dir creates it on demand and records its path and creating
 * process in two file-level variables, which the exit hook reads to decide whether to delete it.
 * scratch_dir_with_data builds on the same directory by filling a Data folder with links.
 */
#include "common/cli.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <unistd.h>

namespace brisko::tools {

bool parse_int(const char* text, int low, int high, int& value) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Without digits end stays at text, and the x in "12x" leaves *end non-zero, so both are
    // refused.
    if (end == text || *end != '\0' || v < low || v > high) {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

std::string program_dir() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string(".") : self.parent_path().string();
}

namespace {

std::string g_scratch;
pid_t g_scratchOwner = 0;

void scratch_remove() {
    // A forked child (a death test) ends through exit too; the directory is its parent's.
    if (getpid() != g_scratchOwner) {
        return;
    }
    std::error_code error;
    // remove_all deletes the links under Data themselves, not the archives they point to.
    std::filesystem::remove_all(g_scratch, error);
}

} // namespace

std::string scratch_dir_with_data(const std::string& programDir) {
    const std::filesystem::path data = std::filesystem::path(scratch_dir()) / "Data";
    std::error_code error;
    std::filesystem::create_directories(data, error);
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(programDir) / "Data", error)) {
        const std::filesystem::path link = data / entry.path().filename();
        if (entry.path().filename() != "zeb.temp" && !std::filesystem::exists(link, error)) {
            // The target is made absolute because a relative one would be resolved from the link's
            // own directory.
            std::filesystem::create_symlink(std::filesystem::absolute(entry.path()), link, error);
        }
    }
    return scratch_dir();
}

std::string scratch_dir() {
    if (g_scratch.empty()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "brisko-scratch-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            return ".";
        }
        g_scratch = pattern;
        g_scratchOwner = getpid();
        std::atexit(scratch_remove);
    }
    return g_scratch;
}

} // namespace brisko::tools
