// Whole-file operations, directory listing and the base directory of relative names.

#include "platform/backend.h"
#include "platform/system.h"
#include "platform/system/file_io.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace brisko {

namespace file_io {
namespace {

ssize_t real_write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}

const Calls REAL_CALLS = {real_write, ::fsync, ::close, std::rename, ::link};
Calls g_calls = REAL_CALLS;

} // namespace

Calls& calls() {
    return g_calls;
}

void calls_reset() {
    g_calls = REAL_CALLS;
}

} // namespace file_io

namespace {

std::string g_base; // empty: chosen on first use
// The program's directory while the written files go elsewhere ("Data" is still read there).
std::string g_dataHome;

constexpr const char* DATA_DIRECTORY = "Data";

// Whether files can be made in a directory: tried, since permissions alone say nothing for
// root or a read-only mount.
bool directory_writable(const std::string& directory) {
    const std::string probe = directory + "/.brisko-write-test-" + std::to_string(::getpid());
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

// $XDG_DATA_HOME/brisko, by default ~/.local/share/brisko; empty when neither is known.
std::string user_data_directory() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string root;
    if (xdg != nullptr && xdg[0] == '/') {
        root = xdg;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        root = std::string(home) + "/.local/share";
    } else {
        return {};
    }
    return root + "/brisko";
}

// Whether a relative name lies under "Data" (any case, either separator).
bool names_data(const std::string& path) {
    const std::size_t n = std::strlen(DATA_DIRECTORY);
    if (path.size() < n || (path.size() > n && path[n] != '/')) {
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(path[i])) !=
            std::tolower(static_cast<unsigned char>(DATA_DIRECTORY[i]))) {
            return false;
        }
    }
    return true;
}
unsigned g_tempCounter = 0;

namespace fs = std::filesystem;

bool write_fully(int fd, const u8* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = file_io::calls().write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = ENOSPC;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool save_failed(const std::string& path, const char* step) {
    std::fprintf(stderr, "Could not save %s: %s failed (%s)\n", path.c_str(), step,
                 std::strerror(errno));
    return false;
}

std::string parent_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// After a rename the new name is durable only once its directory is synced.
void sync_directory(const std::string& path) {
    const int fd = ::open(parent_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Only a plain file of ours may be replaced: never a directory, a link or a device.
bool target_replaceable(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT;
    }
    if (!S_ISREG(info.st_mode)) {
        errno = EEXIST;
        return false;
    }
    return true;
}

// A sibling of a name no other process (or second copy of the game) uses, created
// exclusively, so that nothing planted under it is followed or reused.
int create_sibling(const std::string& path, std::string& temp) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        temp = path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(g_tempCounter++);
        const int fd =
            ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// Writes, syncs and closes the temporary; removes it on failure.
bool write_sibling(const std::string& path, const u8* data, std::size_t size, std::string& temp) {
    if (data == nullptr && size > 0) {
        errno = EINVAL;
        return save_failed(path, "writing");
    }
    const int fd = create_sibling(path, temp);
    if (fd < 0) {
        return save_failed(path, "creating the temporary file");
    }
    const char* failed = nullptr;
    if (!write_fully(fd, data, size)) {
        failed = "writing";
    } else if (file_io::calls().fsync(fd) != 0) {
        failed = "syncing";
    }
    const int savedErrno = errno;
    if (file_io::calls().close(fd) != 0 && failed == nullptr) {
        failed = "closing";
    } else {
        errno = savedErrno;
    }
    if (failed != nullptr) {
        const int reason = errno;
        ::unlink(temp.c_str());
        errno = reason;
        return save_failed(path, failed);
    }
    return true;
}

} // namespace

std::string path_base() {
    if (g_base.empty()) {
        // An installed game lives in a directory its player cannot write to: its files then
        // go to the player's data directory, and "Data" is still read beside the program.
        const std::string program = backend::program_dir();
        g_base = program;
        g_dataHome.clear();
        if (!directory_writable(program)) {
            const std::string user = user_data_directory();
            std::error_code error;
            if (!user.empty() && (fs::create_directories(user, error) || fs::is_directory(user)) &&
                directory_writable(user)) {
                g_base = user;
                g_dataHome = program;
            }
        }
    }
    return g_base;
}

void path_set_base(const std::string& directory) {
    g_base = directory;
    g_dataHome.clear();
}

std::string path_data_home() {
    path_base();
    return g_dataHome.empty() ? g_base : g_dataHome;
}

std::string path_resolve(const char* name) {
    if (name == nullptr) {
        return path_base();
    }
    // Names in the game's data use backslashes as separators; a name on this system (from
    // the file browser) may hold a backslash as an ordinary character.
    std::string path(name);
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    std::replace(path.begin(), path.end(), '\\', '/');
    if (!path.empty() && path.front() == '/') {
        return path;
    }
    std::string base = path_base();
    if (path.empty()) {
        return base;
    }
    if (!g_dataHome.empty() && names_data(path)) {
        base = g_dataHome;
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

u32 process_id() {
    return static_cast<u32>(::getpid());
}

bool file_is_regular(const char* name) {
    struct stat info {};
    return ::lstat(path_resolve(name).c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool file_write_all(const char* name, const u8* data, std::size_t size) {
    const std::string path = path_resolve(name);
    if (!target_replaceable(path)) {
        return save_failed(path, "checking that it is a plain file");
    }
    std::string temp;
    if (!write_sibling(path, data, size, temp)) {
        return false;
    }
    if (file_io::calls().rename(temp.c_str(), path.c_str()) != 0) {
        const int reason = errno;
        ::unlink(temp.c_str());
        errno = reason;
        return save_failed(path, "renaming");
    }
    sync_directory(path);
    return true;
}

SaveResult file_write_new(const char* name, const u8* data, std::size_t size) {
    const std::string path = path_resolve(name);
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        return SaveResult::Exists;
    }
    std::string temp;
    if (!write_sibling(path, data, size, temp)) {
        return SaveResult::Failed;
    }
    // A hard link fails where the name exists, so two writers never take the same name.
    const int linked = file_io::calls().link(temp.c_str(), path.c_str());
    const int reason = errno;
    ::unlink(temp.c_str());
    if (linked != 0) {
        if (reason == EEXIST) {
            return SaveResult::Exists;
        }
        errno = reason;
        save_failed(path, "linking");
        return SaveResult::Failed;
    }
    sync_directory(path);
    return SaveResult::Saved;
}

std::string path_home() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* user = ::getpwuid(::getuid()); user != nullptr && user->pw_dir != nullptr) {
        return user->pw_dir;
    }
    return {};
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
        entry.isRegular = !entry.isDirectory && it->is_regular_file(entryError);
        if (entry.isRegular) {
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
