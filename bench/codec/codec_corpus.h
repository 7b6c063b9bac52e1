#pragma once

// A deterministic stand-in for the game's content: pictures, JPEG-like bytes, binary track
// and model tables, and text, made here so the benchmark needs no data files.

#include <cstdint>
#include <string>
#include <vector>

namespace brisko {

enum class CorpusKind : std::uint8_t { Picture, Jpeg, Table, Text };

struct CorpusFile {
    std::string name;
    CorpusKind kind;
    std::vector<std::uint8_t> bytes;
};

std::vector<CorpusFile> codec_corpus();

} // namespace brisko
