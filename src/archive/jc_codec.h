#pragma once

// The JC block codec: an LZ77-style bit stream with literals of 7 or 8 bits, short and long
// matches, offset reuse, near bytes and a zero-byte code, read as 32-bit words MSB first.

#include "platform/types.h"

#include <cstddef>
#include <vector>

namespace brisko {

// A block starts with "JC", the unpacked length and the checksum of the unpacked bytes.
constexpr std::size_t JC_HEADER_SIZE = 10;

// Checksum of the unpacked bytes stored in a block header (0 for fewer than 4 bytes).
u32 jc_checksum(const u8* data, std::size_t length);

// Window in bytes for a compression level (0..8; any other level gets the largest).
std::size_t jc_window_size(int level);

// Compresses `length` (>= 1) bytes into a complete block: "JC", length, checksum, bit
// stream. Returns an empty vector when the block would be longer than the input, in which
// case the caller stores the bytes plainly.
std::vector<u8> jc_compress(const u8* data, std::size_t length, int level);

// Decodes a complete block of `storedLength` bytes into `out` (capacity `length`). Returns
// false, without reading or writing outside either buffer, for a damaged block: bad
// signature, copy from before the output start, output past `length`, input past the end,
// index width 0, literal before any literal-width code. The checksum is not verified.
bool jc_decompress(const u8* block, std::size_t storedLength, u8* out, std::size_t length);

} // namespace brisko
