#include "platform/system.h"

#include <map>
#include <vector>

namespace brisko {
namespace {

std::map<i16, std::vector<u8>> g_blocks;

} // namespace

u8* memory_alloc(i16 slot, std::size_t size) {
    std::vector<u8>& block = g_blocks[slot];
    block.assign(size, 0);
    // A zero-sized block is still a block; give it a valid address.
    if (block.empty()) {
        block.reserve(1);
    }
    return block.data();
}

u8* memory_block(i16 slot) {
    auto it = g_blocks.find(slot);
    return it == g_blocks.end() ? nullptr : it->second.data();
}

std::size_t memory_size(i16 slot) {
    auto it = g_blocks.find(slot);
    return it == g_blocks.end() ? 0 : it->second.size();
}

void memory_free(i16 slot) {
    g_blocks.erase(slot);
}

void memory_reset() {
    g_blocks.clear();
}

} // namespace brisko
