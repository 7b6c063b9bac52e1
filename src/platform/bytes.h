/*
 * Builds and splits little-endian values of 16 to 64 bits. The 16- and 32-bit code works byte by
 * byte with shifts, so host byte order and pointer alignment do not matter. The 64-bit pair copies
 * with memcpy and swaps on a big-endian host, and signed and float versions reinterpret the bits
 * of the unsigned one.
 */
#pragma once
// Little-endian fields, as every file of the game stores them: get_* reads at a pointer, set_*
// writes at a pointer, put_* appends to a byte vector. The caller has checked the length.
#include "platform/types.h"

#include <bit>
#include <cstring>
#include <vector>

namespace brisko {

inline u16 get_u16(const u8* p) {
    // The bytes 34 12 (hex) give 0x1234.
    return static_cast<u16>(p[0] | (p[1] << 8));
}
inline i16 get_i16(const u8* p) {
    return static_cast<i16>(get_u16(p));
}
inline u32 get_u32(const u8* p) {
    // Each byte is widened to u32 first: shifted as a plain int, a top byte of 0x80 or more would
    // run into the sign bit.
    return static_cast<u32>(p[0]) | (static_cast<u32>(p[1]) << 8) | (static_cast<u32>(p[2]) << 16) |
           (static_cast<u32>(p[3]) << 24);
}
inline i32 get_i32(const u8* p) {
    return static_cast<i32>(get_u32(p));
}
inline f32 get_f32(const u8* p) {
    return std::bit_cast<f32>(get_u32(p));
}
inline u64 get_u64(const u8* p) {
    u64 v = 0;
    // memcpy rather than a pointer cast, since p may be unaligned.
    std::memcpy(&v, p, 8);
    return std::endian::native == std::endian::little ? v : __builtin_bswap64(v);
}

inline void set_u16(u8* p, u16 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
}
inline void set_u32(u8* p, u32 v) {
    p[0] = static_cast<u8>(v);
    p[1] = static_cast<u8>(v >> 8);
    p[2] = static_cast<u8>(v >> 16);
    p[3] = static_cast<u8>(v >> 24);
}
inline void set_f32(u8* p, f32 v) {
    set_u32(p, std::bit_cast<u32>(v));
}
inline void set_u64(u8* p, u64 v) {
    v = std::endian::native == std::endian::little ? v : __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

inline void put_u8(std::vector<u8>& out, u8 v) {
    out.push_back(v);
}
inline void put_u16(std::vector<u8>& out, u16 v) {
    out.push_back(static_cast<u8>(v));
    out.push_back(static_cast<u8>(v >> 8));
}
inline void put_i16(std::vector<u8>& out, i16 v) {
    put_u16(out, static_cast<u16>(v));
}
inline void put_u32(std::vector<u8>& out, u32 v) {
    // Lowest byte first: 0x11223344 is appended as 44 33 22 11.
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<u8>(v >> shift));
    }
}
inline void put_i32(std::vector<u8>& out, i32 v) {
    put_u32(out, static_cast<u32>(v));
}
inline void put_f32(std::vector<u8>& out, f32 v) {
    put_u32(out, std::bit_cast<u32>(v));
}

} // namespace brisko
