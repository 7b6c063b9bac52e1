#pragma once

// A directory of the fuzz target's own for the files it writes, removed at exit; named by
// the process so that targets running side by side never share one.

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace brisko {

inline const std::string& fuzz_scratch_dir(const char* name) {
    struct Dir {
        std::filesystem::path path;
        explicit Dir(const char* n)
            : path(std::filesystem::temp_directory_path() /
                   (std::string("brisko_fuzz_") + n + "_" + std::to_string(::getpid()))) {
            std::filesystem::create_directories(path);
        }
        ~Dir() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Dir dir(name);
    static const std::string text = dir.path.string();
    return text;
}

} // namespace brisko
