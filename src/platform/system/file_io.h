#pragma once

// The system calls behind the save path, reachable so that the headless backend can make
// them fail on purpose: tests prove that no fault on the way loses the old file.

#include <cstddef>

#include <sys/types.h>

namespace brisko::file_io {

struct Calls {
    ssize_t (*write)(int fd, const void* data, std::size_t size);
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* from, const char* to);
    int (*link)(const char* from, const char* to);
};

// The calls in use; the real ones unless a test replaced them.
Calls& calls();
// Back to the real calls.
void calls_reset();

} // namespace brisko::file_io
