#pragma once

// Reads the little-endian fields of an archive member held in memory (track, object and car
// files). Every read checks the bytes left, so a damaged member is recognised instead of
// read past its end.

#include "platform/bytes.h"
#include "platform/types.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace brisko {

class MemberReader {
public:
    MemberReader(const u8* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t remaining() const { return size_ - pos_; }
    std::size_t position() const { return pos_; }
    const u8* here() const { return data_ + pos_; }

    bool skip(std::size_t n) {
        if (n > remaining()) {
            return false;
        }
        pos_ += n;
        return true;
    }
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
    bool read_u8(u8& value) {
        if (remaining() < 1) {
            return false;
        }
        value = data_[pos_++];
        return true;
    }
    bool read_i16(i16& value) {
        if (remaining() < 2) {
            return false;
        }
        value = get_i16(data_ + pos_);
        pos_ += 2;
        return true;
    }
    bool read_i32(i32& value) {
        if (remaining() < 4) {
            return false;
        }
        value = get_i32(data_ + pos_);
        pos_ += 4;
        return true;
    }
    bool read_f32(f32& value) {
        if (remaining() < 4) {
            return false;
        }
        value = get_f32(data_ + pos_);
        pos_ += 4;
        return true;
    }
    // A text field ends at NUL or LF; CR ends it and swallows the byte after it. The end of
    // the data also ends it, but a field needs at least one byte.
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
