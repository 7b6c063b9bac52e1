// Input starting with "JC": decoded as a block into a buffer of the length its header gives
// (capped), which must never read or write outside either buffer, and must give what the
// bit-by-bit reference decoder gives: the same verdict, and the same bytes when accepted.
// Any other input: its bytes after the first are compressed at level (first byte mod 10)
// and must decode to themselves through both decoders.

#include "archive/jc_codec.h"
#include "support/jc_reference.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t MAX_OUTPUT = std::size_t{1} << 20;

void decode_block(const std::uint8_t* data, std::size_t size) {
    std::size_t length = 0;
    if (size >= 6) {
        length = static_cast<std::size_t>(data[2]) | static_cast<std::size_t>(data[3]) << 8 |
                 static_cast<std::size_t>(data[4]) << 16 | static_cast<std::size_t>(data[5]) << 24;
    }
    if (length > MAX_OUTPUT) {
        length = MAX_OUTPUT;
    }
    // Exact-size copies so that the sanitizer sees any access past either end.
    std::vector<std::uint8_t> block(data, data + size);
    std::vector<std::uint8_t> out(length);
    std::vector<std::uint8_t> reference(length);
    const bool ok = brisko::jc_decompress(block.data(), block.size(), out.data(), out.size());
    if (ok != brisko::test::jc_reference_decompress(block.data(), block.size(), reference.data(),
                                                    reference.size()) ||
        (ok && out != reference)) {
        std::abort();
    }
}

void round_trip(const std::uint8_t* data, std::size_t size) {
    const int level = data[0] % 10;
    const std::uint8_t* input = data + 1;
    const std::size_t length = size - 1;
    if (length == 0) {
        return;
    }
    const std::vector<std::uint8_t> block = brisko::jc_compress(input, length, level);
    if (block.empty()) {
        return;
    }
    if (block.size() >= length) {
        std::abort();
    }
    std::vector<std::uint8_t> out(length);
    if (!brisko::jc_decompress(block.data(), block.size(), out.data(), out.size()) ||
        std::memcmp(out.data(), input, length) != 0) {
        std::abort();
    }
    if (!brisko::test::jc_reference_decompress(block.data(), block.size(), out.data(),
                                               out.size()) ||
        std::memcmp(out.data(), input, length) != 0) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size >= 2 && data[0] == 'J' && data[1] == 'C') {
        decode_block(data, size);
    } else if (size >= 1) {
        round_trip(data, size);
    }
    return 0;
}
