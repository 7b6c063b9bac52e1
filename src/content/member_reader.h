#pragma once

// Reads the little-endian fields of an archive member held in memory. Every read checks
// the bytes left, so a damaged member can be recognised instead of read past its end.

#include "platform/types.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace brisko {

class MemberReader {
public:
    MemberReader(const u8* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t remaining() const { return size_ - pos_; }

    bool read_bytes(void* out, std::size_t n) {
        if (n > remaining()) {
            return false;
        }
        if (n > 0) {
            std::memcpy(out, data_ + pos_, n);
        }
        pos_ += n;
        return true;
    }
    bool skip(std::size_t n) {
        if (n > remaining()) {
            return false;
        }
        pos_ += n;
        return true;
    }
    bool read_u8(u8& value) { return read_bytes(&value, 1); }
    bool read_i16(i16& value) {
        u8 b[2];
        if (!read_bytes(b, 2)) {
            return false;
        }
        value = static_cast<i16>(static_cast<u16>(b[0] | (b[1] << 8)));
        return true;
    }
    bool read_f32(f32& value) {
        u8 b[4];
        if (!read_bytes(b, 4)) {
            return false;
        }
        const u32 bits = static_cast<u32>(b[0]) | (static_cast<u32>(b[1]) << 8) |
                         (static_cast<u32>(b[2]) << 16) | (static_cast<u32>(b[3]) << 24);
        std::memcpy(&value, &bits, 4);
        return true;
    }
    // A text field ends at NUL or LF; CR ends it and swallows the byte after it. False only
    // when no byte is left at all.
    bool read_text(std::string& text) {
        if (remaining() == 0) {
            return false;
        }
        text.clear();
        while (pos_ < size_) {
            const u8 c = data_[pos_++];
            if (c == 0 || c == '\n') {
                break;
            }
            if (c == '\r') {
                if (pos_ < size_) {
                    ++pos_;
                }
                break;
            }
            text.push_back(static_cast<char>(c));
        }
        return true;
    }

private:
    const u8* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

} // namespace brisko
