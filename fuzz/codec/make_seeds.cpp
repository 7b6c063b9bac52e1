// Writes the seed corpus of fuzz_jc_decode: compressed blocks of small typical inputs, and
// a few plain inputs for the round-trip mode. Usage: jc_make_seeds OUTDIR

#include "archive/jc_codec.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: jc_make_seeds OUTDIR\n");
        return 1;
    }
    const std::string dir = argv[1];
    std::vector<std::vector<std::uint8_t>> inputs;
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += "car" + std::to_string(i % 4) + " gear=" + std::to_string(i % 6) +
                " speed=" + std::to_string(i * 17 % 250) + "\n";
    }
    inputs.emplace_back(text.begin(), text.end());
    std::vector<std::uint8_t> table;
    for (int i = 0; i < 300; ++i) {
        // Values run from -500 to 499 and are stored low byte first as the first half of a 4-byte
        // record. The first one, -500, becomes 0C FE.
        const int v = (i * 37) % 1000 - 500;
        table.push_back(static_cast<std::uint8_t>(v));
        table.push_back(static_cast<std::uint8_t>(v >> 8));
        table.push_back(static_cast<std::uint8_t>(i));
        table.push_back(0);
    }
    inputs.push_back(table);
    std::vector<std::uint8_t> picture;
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) {
            picture.push_back(static_cast<std::uint8_t>(x * 8));
            picture.push_back(static_cast<std::uint8_t>(y * 10 + (x ^ y) % 3));
            picture.push_back(static_cast<std::uint8_t>(128));
        }
    }
    inputs.push_back(picture);
    std::vector<std::uint8_t> mixed(600);
    std::uint32_t seed = 5;
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The first 300 bytes come from the top byte of a generator that wraps at 32 bits, and the
        // rest copy them. Matches are therefore found only at a distance of 300 or in chance
        // repeats.
        mixed[i] = i < 300 ? static_cast<std::uint8_t>(seed >> 24) : mixed[i - 300];
    }
    inputs.push_back(mixed);

    // Both kinds of file share this counter, so no two get the same number: if both levels give a
    // block, the first input writes block0, block1 and plain2.
    int n = 0;
    for (const auto& input : inputs) {
        for (int level : {0, 8}) {
            const auto block = brisko::jc_compress(input.data(), input.size(), level);
            // An empty result means there is no block to store, and no number is used up.
            if (!block.empty()) {
                write_file(dir + "/block" + std::to_string(n++), block);
            }
        }
        // The target takes the first byte mod 10 as the level, so 8 selects level 8. It also keeps
        // the input from starting with "JC", which would send it to the block decoder instead.
        std::vector<std::uint8_t> plain = {8};
        plain.insert(plain.end(), input.begin(), input.end());
        write_file(dir + "/plain" + std::to_string(n++), plain);
    }
    std::printf("wrote %d seeds\n", n);
    return 0;
}
