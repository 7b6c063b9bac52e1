// Sequential little-endian reading and writing of open files.

#include "platform/system.h"

#include <bit>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace brisko {

// Gives the game its open-file handle: a C stream wrapped in a small heap object, through which
// numbers pass byte by byte, lowest first, so the format does not depend on the machine's byte
// order. Successful opens end in file_wrap, which allocates the object; file_close or
// file_close_read ends the stream and frees it, after which the pointer is dead. Reads and writes
// first pass through switch_to, which keeps an update stream legal when the direction changes.
// Typed values share read_le and write_le, and text lines are written as blocks.
struct File {
    std::FILE* handle = nullptr;
    // C streams opened for update need a seek between reading and writing.
    enum class Op : u8 { None, Read, Write } lastOp = Op::None;
    // Set before a write is attempted and never cleared, so file_close also checks a file whose
    // write failed.
    bool wrote = false;
};

namespace {

// Must run before each transfer. After reading 4 bytes, a write finds lastOp at Read, so the
// zero-distance seek comes first and the write lands at offset 4.
void switch_to(File* file, File::Op op) {
    if (file->lastOp != File::Op::None && file->lastOp != op) {
        std::fseek(file->handle, 0, SEEK_CUR);
    }
    file->lastOp = op;
}

// Takes over the stream. Null passes through, so openers can hand on a failed open unchecked.
File* file_wrap(std::FILE* handle) {
    if (handle == nullptr) {
        return nullptr;
    }
    return new File{handle};
}

// Opened by descriptor so that a link planted under the name is never followed.
File* open_for_writing(const char* name, int flags, const char* mode) {
    if (name == nullptr) {
        return nullptr;
    }
    const int fd = ::open(path_resolve(name).c_str(), flags | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        return nullptr;
    }
    // fdopen neither creates nor empties a file, whatever the mode says; the open flags above
    // decide that, and the mode must agree with their access.
    std::FILE* handle = ::fdopen(fd, mode);
    // A failed fdopen leaves the descriptor with us; after success fclose closes it.
    if (handle == nullptr) {
        ::close(fd);
    }
    return file_wrap(handle);
}

// Reads exactly N bytes or nothing usable: a short read leaves the caller's value alone.
template <std::size_t N> bool read_bytes(File* file, u8 (&bytes)[N]) {
    if (file == nullptr) {
        return false;
    }
    switch_to(file, File::Op::Read);
    // A short read still moves the stream: with 2 bytes left, a 4-byte read fails and those 2 are
    // consumed.
    return std::fread(bytes, 1, N, file->handle) == N;
}

// Bytes FE FF become 0xFE | 0xFF << 8 = 0xFFFE, which as i16 is -2. Collecting in the unsigned
// type keeps the sign out of the shifts.
template <typename T> T from_le(const u8* bytes) {
    std::make_unsigned_t<T> value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        value = static_cast<std::make_unsigned_t<T>>(
            value | (std::make_unsigned_t<T>(bytes[i]) << (8 * i)));
    }
    return static_cast<T>(value);
}

template <typename T> bool read_le(File* file, T& value) {
    u8 bytes[sizeof(T)];
    if (!read_bytes(file, bytes)) {
        return false;
    }
    value = from_le<T>(bytes);
    return true;
}

// The reverse of from_le: i16 -2 goes out as FE FF. True means the stream took the bytes; whether
// they reached the file shows in file_close.
template <typename T> bool write_le(File* file, T value) {
    if (file == nullptr) {
        return false;
    }
    switch_to(file, File::Op::Write);
    file->wrote = true;
    const auto bits = static_cast<std::make_unsigned_t<T>>(value);
    u8 bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<u8>(bits >> (8 * i));
    }
    return std::fwrite(bytes, 1, sizeof(T), file->handle) == sizeof(T);
}

} // namespace

File* file_open_read(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    return file_wrap(std::fopen(path_resolve(name).c_str(), "rb"));
}

File* file_open_write(const char* name) {
    return open_for_writing(name, O_WRONLY | O_CREAT | O_TRUNC, "wb");
}

File* file_create_new(const char* name) {
    return open_for_writing(name, O_WRONLY | O_CREAT | O_EXCL, "wb");
}

File* file_open_update(const char* name) {
    // Without O_TRUNC the existing content stays, and writing starts over it at offset 0.
    return open_for_writing(name, O_RDWR | O_CREAT, "r+b");
}

bool file_close(File* file) {
    if (file == nullptr) {
        return false;
    }
    // Buffered data reaches the file only now; a full disk reports here.
    bool ok = !file->wrote || (std::fflush(file->handle) == 0 && std::ferror(file->handle) == 0);
    // fclose stands before `ok` in the condition so that the stream is closed even when the flush
    // has already failed.
    ok = std::fclose(file->handle) == 0 && ok;
    delete file;
    return ok;
}

void file_close_read(File* file) {
    if (file != nullptr) {
        std::fclose(file->handle);
        delete file;
    }
}

bool file_read_u8(File* file, u8& value) {
    return read_le(file, value);
}
bool file_read_i16(File* file, i16& value) {
    return read_le(file, value);
}
bool file_read_u16(File* file, u16& value) {
    return read_le(file, value);
}
bool file_read_i32(File* file, i32& value) {
    return read_le(file, value);
}
bool file_read_u32(File* file, u32& value) {
    return read_le(file, value);
}

bool file_read_f32(File* file, f32& value) {
    // The float travels as its 32-bit pattern, since the shifts need an integer: 1.0 is
    // 0x3F800000, stored as 00 00 80 3F.
    u32 bits = 0;
    if (!read_le(file, bits)) {
        return false;
    }
    value = std::bit_cast<f32>(bits);
    return true;
}

// May return fewer bytes than asked, with that part already in the buffer; 0 stands for the end,
// an error or unusable arguments alike.
std::size_t file_read_block(File* file, void* buffer, std::size_t size) {
    if (file == nullptr || buffer == nullptr || size == 0) {
        return 0;
    }
    switch_to(file, File::Op::Read);
    return std::fread(buffer, 1, size, file->handle);
}

bool file_read_line(File* file, std::string& line) {
    if (file == nullptr) {
        return false;
    }
    switch_to(file, File::Op::Read);
    // The first byte is read ahead of the loop to tell the end of the file from an empty line,
    // which returns true with empty text.
    int c = std::fgetc(file->handle);
    if (c == EOF) {
        return false;
    }
    std::string text;
    // The end of the file also ends a line: "AB", CR, LF, "C" gives "AB", then "C", then false.
    while (c != EOF && c != '\0' && c != '\n') {
        if (c == '\r') {
            std::fgetc(file->handle); // swallowed whatever it is
            break;
        }
        text.push_back(static_cast<char>(c));
        c = std::fgetc(file->handle);
    }
    line = std::move(text);
    return true;
}

bool file_write_u8(File* file, u8 value) {
    return write_le(file, value);
}
bool file_write_i16(File* file, i16 value) {
    return write_le(file, value);
}
bool file_write_i32(File* file, i32 value) {
    return write_le(file, value);
}
bool file_write_u32(File* file, u32 value) {
    return write_le(file, value);
}
bool file_write_f32(File* file, f32 value) {
    return write_le(file, std::bit_cast<u32>(value));
}

bool file_write_block(File* file, const void* buffer, std::size_t size) {
    if (file == nullptr) {
        return false;
    }
    // Nothing to write succeeds even with a null buffer, so file_write_line can still end an empty
    // line.
    if (size == 0) {
        return true;
    }
    if (buffer == nullptr) {
        return false;
    }
    switch_to(file, File::Op::Write);
    file->wrote = true;
    return std::fwrite(buffer, 1, size, file->handle) == size;
}

bool file_write_line(File* file, const std::string& line) {
    return file_write_block(file, line.data(), line.size()) && file_write_block(file, "\r\n", 2);
}

bool file_seek(File* file, i64 position) {
    if (file == nullptr || position < 0) {
        return false;
    }
    // The seek below itself allows either direction next, so switch_to need not add another.
    file->lastOp = File::Op::None;
    return fseeko(file->handle, static_cast<off_t>(position), SEEK_SET) == 0;
}

i64 file_tell(File* file) {
    if (file == nullptr) {
        return -1;
    }
    return static_cast<i64>(ftello(file->handle));
}

bool file_at_end(File* file) {
    if (file == nullptr) {
        return true;
    }
    // The C end flag rises only after a read has failed, so one byte is read and pushed back. This
    // counts as a read: a write that follows gets its seek. A read error also reports the end.
    switch_to(file, File::Op::Read);
    const int c = std::fgetc(file->handle);
    if (c == EOF) {
        return true;
    }
    std::ungetc(c, file->handle);
    return false;
}

} // namespace brisko
