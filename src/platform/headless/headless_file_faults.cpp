// Fault injection on the save path: the real system calls, except the one a test armed.

#include "platform/headless/headless.h"
#include "platform/system/file_io.h"

#include <cerrno>

#include <unistd.h>

namespace brisko {
namespace {

FileFault g_fault = FileFault::None;
std::size_t g_budget = 0; // bytes a faulty write still lets through

ssize_t faulty_write(int fd, const void* data, std::size_t size) {
    if (g_budget == 0) {
        errno = ENOSPC;
        return -1;
    }
    const std::size_t part = size < g_budget ? size : g_budget;
    const ssize_t written = ::write(fd, data, part);
    if (written > 0) {
        g_budget -= static_cast<std::size_t>(written);
    }
    return written;
}

int failing_fsync(int /*fd*/) {
    errno = EIO;
    return -1;
}

// The descriptor is still closed: a close that reports an error has released it anyway.
int failing_close(int fd) {
    ::close(fd);
    errno = EIO;
    return -1;
}

int failing_rename(const char* /*from*/, const char* /*to*/) {
    errno = EIO;
    return -1;
}

} // namespace

void headless_file_fault(FileFault fault, std::size_t afterBytes) {
    file_io::calls_reset();
    g_fault = fault;
    g_budget = afterBytes;
    file_io::Calls& calls = file_io::calls();
    switch (g_fault) {
    case FileFault::None:
        break;
    case FileFault::Write:
        calls.write = faulty_write;
        break;
    case FileFault::Fsync:
        calls.fsync = failing_fsync;
        break;
    case FileFault::Close:
        calls.close = failing_close;
        break;
    case FileFault::Rename:
        calls.rename = failing_rename;
        calls.link = failing_rename;
        break;
    }
}

} // namespace brisko
