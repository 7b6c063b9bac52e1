#include "archive/jc_parse.h"

#include "archive/jc_codec.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace brisko {

namespace {

constexpr u32 NONE = std::numeric_limits<u32>::max();
constexpr u32 INFINITE_COST = std::numeric_limits<u32>::max();
constexpr u32 HASH_BITS = 16;
constexpr u32 CHAIN_SIZE = 1u << 17; // more than the largest window, so no live link is reused
constexpr u32 MAX_MATCHES = 64;
// The parse runs over slices of the input so that its node table stays small and hot.
constexpr std::size_t SLICE = 1u << 16;

struct Match {
    u32 length;
    u32 distance;
};

struct LevelParams {
    u32 depth; // hash-chain links followed per position
    u32 nice;  // a match this long is taken without weighing the bytes it covers
};

LevelParams level_params(int level) {
    constexpr LevelParams PARAMS[9] = {{4, 32},   {6, 48},   {8, 64},   {12, 96}, {16, 128},
                                       {24, 160}, {32, 192}, {48, 256}, {64, 320}};
    return PARAMS[level >= 0 && level <= 8 ? level : 8];
}

std::size_t match_length(const u8* a, const u8* b, std::size_t limit) {
    std::size_t n = 0;
    while (n + 8 <= limit) {
        u64 x = 0;
        u64 y = 0;
        std::memcpy(&x, a + n, 8);
        std::memcpy(&y, b + n, 8);
        if (x != y) {
            return n + static_cast<std::size_t>(__builtin_ctzll(x ^ y) / 8);
        }
        n += 8;
    }
    while (n < limit && a[n] == b[n]) {
        ++n;
    }
    return n;
}

// Hash chains over 3-byte prefixes, plus the latest position of every 2-byte pair for the
// short matches that 3-byte hashing misses.
class MatchFinder {
public:
    MatchFinder(const u8* data, std::size_t length, std::size_t window, LevelParams params)
        : data_(data), length_(length), window_(window), params_(params),
          head3_(std::size_t{1} << HASH_BITS, NONE), head2_(std::size_t{1} << 16, NONE),
          chain_(CHAIN_SIZE, NONE) {}

    // Matches at `pos` by increasing length, each the nearest found of its length; `pos`
    // must be the next position not yet inserted.
    u32 find(std::size_t pos, Match* out) {
        u32 found = 0;
        const std::size_t limit = length_ - pos;
        if (limit < 2) {
            insert(pos);
            return 0;
        }
        const u8* cur = data_ + pos;
        std::size_t best = 1;
        if (limit >= 3) {
            u32 cand = head3_[hash3(pos)];
            for (u32 depth = params_.depth; depth > 0 && cand != NONE; --depth) {
                const std::size_t distance = pos - cand;
                if (distance > window_) {
                    break;
                }
                const u8* prior = data_ + cand;
                if (prior[best] == cur[best] && prior[0] == cur[0]) {
                    const std::size_t len = match_length(cur, prior, limit);
                    if (len > best) {
                        best = len;
                        out[found++] = {static_cast<u32>(len), static_cast<u32>(distance)};
                        if (len >= params_.nice || len == limit || found == MAX_MATCHES - 1) {
                            break;
                        }
                    }
                }
                cand = chain_[cand & (CHAIN_SIZE - 1)];
            }
        }
        const u32 pair = head2_[key2(pos)];
        if (pair != NONE) {
            const std::size_t distance = pos - pair;
            if (distance <= std::min<std::size_t>(window_, 638) &&
                (found == 0 || distance < out[0].distance)) {
                const auto len = static_cast<u32>(match_length(cur, data_ + pair, limit));
                u32 keep = 0;
                while (keep < found && out[keep].length <= len) {
                    ++keep;
                }
                std::memmove(out + 1, out + keep, (found - keep) * sizeof(Match));
                found = found - keep + 1;
                out[0] = {len, static_cast<u32>(distance)};
            }
        }
        insert(pos);
        return found;
    }

    void insert(std::size_t pos) {
        if (pos + 2 <= length_) {
            head2_[key2(pos)] = static_cast<u32>(pos);
        }
        if (pos + 3 <= length_) {
            u32& head = head3_[hash3(pos)];
            chain_[pos & (CHAIN_SIZE - 1)] = head;
            head = static_cast<u32>(pos);
        }
    }

private:
    u32 hash3(std::size_t pos) const {
        const u32 v = static_cast<u32>(data_[pos]) | static_cast<u32>(data_[pos + 1]) << 8 |
                      static_cast<u32>(data_[pos + 2]) << 16;
        return (v * 2654435761u) >> (32 - HASH_BITS);
    }
    u32 key2(std::size_t pos) const {
        return static_cast<u32>(data_[pos]) | static_cast<u32>(data_[pos + 1]) << 8;
    }

    const u8* data_;
    std::size_t length_;
    std::size_t window_;
    LevelParams params_;
    std::vector<u32> head3_;
    std::vector<u32> head2_;
    std::vector<u32> chain_;
};

struct Node {
    u32 cost = INFINITE_COST; // bits from the slice start
    u32 from = 0;             // slice index the code starts at
    u32 length = 0;
    u32 distance = 0;
    u32 lastOffset = 1; // last offset after the code
    JcTokenKind kind = JcTokenKind::Literal;
};

u32 long_cost(u32 distance, u32 length, u32 indexWidth) {
    const u32 add = jc_length_addition(distance);
    if (length < add + 2) {
        return INFINITE_COST;
    }
    return 2 + jc_gamma_bits((static_cast<u64>(distance) >> indexWidth) + 3) + indexWidth +
           jc_gamma_bits(length - add);
}

u32 repeat_cost(u32 length) {
    return 4 + jc_gamma_bits(length);
}

class Parser {
public:
    Parser(const u8* data, std::size_t length, int level)
        : data_(data), length_(length), window_(jc_window_size(level)),
          params_(level_params(level)), finder_(data, length, window_, params_), nodes_(SLICE + 1) {
    }

    std::vector<JcToken> run() {
        jc_initial_width(data_, length_, width_, base_);
        tokens_.push_back({JcTokenKind::SetWidth, width_, base_});
        std::size_t start = 0;
        u32 lastOffset = 1;
        while (start < length_) {
            const std::size_t end = std::min(length_, start + SLICE);
            lastOffset = parse_slice(start, end, lastOffset);
            start = end;
        }
        return std::move(tokens_);
    }

private:
    bool literal_fits(u8 byte) const { return width_ == 8 || static_cast<u8>(byte - base_) < 128; }

    u32 literal_cost(u8 byte) const {
        // A byte outside a 7-bit range needs a switch to 8 bits and usually one back.
        return literal_fits(byte) ? 1 + width_ : 9 + 9 + 17;
    }

    void relax(std::size_t to, u32 cost, std::size_t from, JcTokenKind kind, u32 length,
               u32 distance, u32 lastOffset) {
        Node& node = nodes_[to];
        if (cost < node.cost) {
            node = {cost, static_cast<u32>(from), length, distance, lastOffset, kind};
        }
    }

    u32 parse_slice(std::size_t start, std::size_t end, u32 lastOffset) {
        const std::size_t count = end - start;
        for (std::size_t i = 0; i <= count; ++i) {
            nodes_[i].cost = INFINITE_COST;
        }
        nodes_[0].cost = 0;
        nodes_[0].lastOffset = lastOffset;
        std::size_t skipUntil = 0;
        Match matches[MAX_MATCHES];
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t pos = start + i;
            if (i < skipUntil) {
                finder_.insert(pos);
                continue;
            }
            u32 found = finder_.find(pos, matches);
            const Node here = nodes_[i];
            if (here.cost == INFINITE_COST) {
                continue;
            }
            const u32 base = here.cost;
            const u32 rep = here.lastOffset;
            const u8 byte = data_[pos];
            const std::size_t room = count - i;

            relax(i + 1, base + literal_cost(byte), i, JcTokenKind::Literal, 1, 0, rep);
            if (byte == 0) {
                relax(i + 1, base + 7, i, JcTokenKind::Zero, 1, 0, rep);
            } else {
                const std::size_t nearLimit = std::min<std::size_t>(JC_NEAR_MAX_DISTANCE, pos);
                for (std::size_t k = 1; k <= nearLimit; ++k) {
                    if (data_[pos - k] == byte) {
                        relax(i + 1, base + 7, i, JcTokenKind::Near, 1, static_cast<u32>(k), rep);
                        break;
                    }
                }
            }
            if (room >= JC_RAW_BLOCK) {
                relax(i + JC_RAW_BLOCK, base + 2057, i, JcTokenKind::Raw, JC_RAW_BLOCK, 0, rep);
            }

            if (rep <= pos) {
                const std::size_t repLength = match_length(data_ + pos, data_ + pos - rep, room);
                if (repLength >= params_.nice) {
                    relax(i + repLength, base + repeat_cost(static_cast<u32>(repLength)), i,
                          JcTokenKind::Repeat, static_cast<u32>(repLength), 0, rep);
                    skipUntil = i + repLength;
                    continue;
                }
                for (u32 len = 2; len <= repLength; ++len) {
                    relax(i + len, base + repeat_cost(len), i, JcTokenKind::Repeat, len, 0, rep);
                }
            }

            u32 covered = 1;
            for (u32 m = 0; m < found; ++m) {
                const u32 distance = matches[m].distance;
                const u32 top = static_cast<u32>(std::min<std::size_t>(matches[m].length, room));
                if (top >= params_.nice) {
                    relax(i + top, base + long_cost(distance, top, index_), i, JcTokenKind::Long,
                          top, distance, distance);
                    skipUntil = i + top;
                    break;
                }
                for (u32 len = covered + 1; len <= top; ++len) {
                    if (distance <= JC_SHORT_MAX_DISTANCE && len <= JC_SHORT_MAX_LENGTH) {
                        relax(i + len, base + 12, i, JcTokenKind::Short, len, distance, distance);
                    }
                    const u32 cost = long_cost(distance, len, index_);
                    if (cost != INFINITE_COST) {
                        relax(i + len, base + cost, i, JcTokenKind::Long, len, distance, distance);
                    }
                }
                covered = std::max(covered, top);
            }
        }
        emit_slice(start, count);
        return nodes_[count].lastOffset;
    }

    void emit_slice(std::size_t start, std::size_t count) {
        path_.clear();
        for (std::size_t at = count; at > 0; at = nodes_[at].from) {
            path_.push_back(static_cast<u32>(at));
        }
        for (std::size_t k = path_.size(); k-- > 0;) {
            const Node& node = nodes_[path_[k]];
            if (node.kind == JcTokenKind::Literal) {
                emit_literal(data_[start + node.from]);
            } else if (node.kind == JcTokenKind::Raw && !tokens_.empty() &&
                       tokens_.back().kind == JcTokenKind::Raw) {
                tokens_.back().length += node.length;
            } else {
                tokens_.push_back({node.kind, node.length, node.distance});
            }
        }
    }

    void emit_literal(u8 byte) {
        if (!literal_fits(byte)) {
            width_ = 8;
            base_ = 0;
            tokens_.push_back({JcTokenKind::SetWidth, 8, 0});
        }
        tokens_.push_back({JcTokenKind::Literal, 1, 0});
    }

    const u8* data_;
    std::size_t length_;
    std::size_t window_;
    LevelParams params_;
    MatchFinder finder_;
    std::vector<Node> nodes_;
    std::vector<u32> path_;
    std::vector<JcToken> tokens_;
    u32 width_ = 8;
    u32 base_ = 0;
    u32 index_ = JC_INITIAL_INDEX_WIDTH;
};

} // namespace

void jc_initial_width(const u8* data, std::size_t length, u32& width, u32& base) {
    const std::size_t span = std::min<std::size_t>(length, 1024);
    u8 low = 255;
    u8 high = 0;
    for (std::size_t i = 0; i < span; ++i) {
        low = std::min(low, data[i]);
        high = std::max(high, data[i]);
    }
    if (span == 0 || low == high || high - low >= 128) {
        width = 8;
        base = 0;
    } else {
        width = 7;
        base = low;
    }
}

std::vector<JcToken> jc_parse(const u8* data, std::size_t length, int level) {
    return Parser(data, length, level).run();
}

} // namespace brisko
