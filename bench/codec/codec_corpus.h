#pragma once

// The benchmark's inputs: members of the game's built archives (or a directory of loose
// member files), or a deterministic stand-in made here when no data is present.

#include <cstdint>
#include <string>
#include <vector>

namespace brisko {

enum class CorpusKind : std::uint8_t { Picture, Jpeg, Table, Text, Music };

struct CorpusFile {
    std::string name;
    CorpusKind kind;
    std::vector<std::uint8_t> bytes;
};

// The generated stand-in: pictures, JPEG-like bytes, binary track and model tables, text.
std::vector<CorpusFile> codec_corpus();

// Members of every "*.zeb" archive in `dataDir`, or every file below `dataDir` when it holds
// loose member files, chosen by codec_corpus_select. Empty when nothing is found.
std::vector<CorpusFile> codec_corpus_load(const std::string& dataDir);

} // namespace brisko
