// Whole-file operations, directory listing and the base directory of relative names.

#include "platform/backend.h"
#include "platform/system.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

namespace brisko {
namespace {

std::string g_base; // empty: the program's directory, asked for on first use

namespace fs = std::filesystem;

bool write_fully(int fd, const u8* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

} // namespace

std::string path_base() {
    if (g_base.empty()) {
        g_base = backend::program_dir();
    }
    return g_base;
}

void path_set_base(const std::string& directory) {
    g_base = directory;
}

std::string path_resolve(const char* name) {
    if (name == nullptr) {
        return path_base();
    }
    // Names in the game's data use backslashes as separators.
    std::string path(name);
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    std::string base = path_base();
    if (path.empty()) {
        return base;
    }
    if (!base.empty() && base.back() != '/') {
        base.push_back('/');
    }
    return base + path;
}

i64 file_size(const char* name) {
    std::error_code error;
    const fs::path path = path_resolve(name);
    if (!fs::is_regular_file(path, error)) {
        return -1;
    }
    const auto size = fs::file_size(path, error);
    return error ? -1 : static_cast<i64>(size);
}

bool file_exists(const char* name) {
    std::error_code error;
    return fs::exists(fs::path(path_resolve(name)), error) && !error;
}

bool file_copy(const char* from, const char* to) {
    std::vector<u8> bytes;
    return file_read_all(from, bytes) && file_write_all(to, bytes.data(), bytes.size());
}

bool file_delete(const char* name) {
    std::error_code error;
    const fs::path path = path_resolve(name);
    return !fs::is_directory(path, error) && fs::remove(path, error) && !error;
}

bool file_rename(const char* from, const char* to) {
    return std::rename(path_resolve(from).c_str(), path_resolve(to).c_str()) == 0;
}

bool file_read_all(const char* name, std::vector<u8>& bytes) {
    std::FILE* handle = std::fopen(path_resolve(name).c_str(), "rb");
    if (handle == nullptr) {
        return false;
    }
    std::vector<u8> content;
    u8 chunk[65536];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, handle)) > 0) {
        content.insert(content.end(), chunk, chunk + got);
    }
    const bool ok = std::ferror(handle) == 0;
    std::fclose(handle);
    if (ok) {
        bytes = std::move(content);
    }
    return ok;
}

bool file_write_all(const char* name, const u8* data, std::size_t size) {
    if (data == nullptr && size > 0) {
        return false;
    }
    // A crash or full disk mid-write must never leave a half-written file behind: write a
    // sibling, flush it to the disk, then rename it over the old one.
    const std::string path = path_resolve(name);
    const std::string temp = path + ".tmp~";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        return false;
    }
    bool ok = write_fully(fd, data, size) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    ok = ok && std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
    }
    return ok;
}

bool dir_list(const char* directory, std::vector<DirEntry>& entries) {
    std::error_code error;
    fs::directory_iterator it(fs::path(path_resolve(directory)), error);
    if (error) {
        return false;
    }
    std::vector<DirEntry> found;
    for (const fs::directory_iterator end; it != end; it.increment(error)) {
        if (error) {
            return false;
        }
        DirEntry entry;
        entry.name = it->path().filename().string();
        std::error_code entryError;
        entry.isDirectory = it->is_directory(entryError);
        if (!entry.isDirectory) {
            const auto size = it->file_size(entryError);
            entry.size = entryError ? 0 : static_cast<i64>(size);
        }
        found.push_back(std::move(entry));
    }
    std::sort(found.begin(), found.end(),
              [](const DirEntry& a, const DirEntry& b) { return a.name < b.name; });
    entries = std::move(found);
    return true;
}

} // namespace brisko
