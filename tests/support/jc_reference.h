#pragma once
// A second reading of the JC block format, written for clarity only: one bit at a time, no
// tables, no slack. The fuzz target and the codec tests hold the fast decoder to it.
#include "platform/types.h"

#include <cstddef>

namespace brisko::test {

// The same contract as jc_decompress: false for a damaged block; on success `out` holds the
// decoded bytes followed by zeros up to `length`.
bool jc_reference_decompress(const u8* block, std::size_t storedLength, u8* out,
                             std::size_t length);

} // namespace brisko::test
