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
// Chains span more than the largest window, so no live link is ever overwritten.
constexpr u32 CHAIN_BITS = 17;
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
                                       {24, 160}, {32, 192}, {32, 256}, {32, 192}};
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
    // Tables shrink with small inputs, which are common in archives.
    MatchFinder(const u8* data, std::size_t length, std::size_t window, LevelParams params)
        : data_(data), length_(length), window_(window), params_(params),
          hashBits_(table_bits(length, HASH_BITS)), head3_(std::size_t{1} << hashBits_, NONE),
          head2_(std::size_t{1} << hashBits_, NONE),
          chainMask_((std::size_t{1} << table_bits(length, CHAIN_BITS)) - 1),
          chain_(chainMask_ + 1, NONE) {}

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
                cand = chain_[cand & chainMask_];
            }
        }
        const u32 pair = head2_[key2(pos)];
        if (pair != NONE && data_[pair] == cur[0] && data_[pair + 1] == cur[1]) {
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
            chain_[pos & chainMask_] = head;
            head = static_cast<u32>(pos);
        }
    }

private:
    u32 hash3(std::size_t pos) const {
        const u32 v = static_cast<u32>(data_[pos]) | static_cast<u32>(data_[pos + 1]) << 8 |
                      static_cast<u32>(data_[pos + 2]) << 16;
        return (v * 2654435761u) >> (32 - hashBits_);
    }
    u32 key2(std::size_t pos) const {
        const u32 v = static_cast<u32>(data_[pos]) | static_cast<u32>(data_[pos + 1]) << 8;
        return hashBits_ >= 16 ? v : (v * 2246822519u) >> (32 - hashBits_);
    }
    static u32 table_bits(std::size_t length, u32 most) {
        u32 bits = 10;
        while (bits < most && (std::size_t{1} << bits) < length) {
            ++bits;
        }
        return bits;
    }

    const u8* data_;
    std::size_t length_;
    std::size_t window_;
    LevelParams params_;
    u32 hashBits_;
    std::vector<u32> head3_;
    std::vector<u32> head2_;
    std::size_t chainMask_;
    std::vector<u32> chain_;
};

struct Node {
    u32 cost = INFINITE_COST; // weighed bits from the slice start
    u32 from = 0;             // slice index the code starts at
    u32 length = 0;
    u32 distance = 0;
    u32 lastOffset = 1; // last offset after the code
    JcTokenKind kind = JcTokenKind::Literal;
    u8 fromSlot = 0; // state at `from` the code continues
};

// States kept per position: the cheapest arrival, and the cheapest with another last offset,
// so that a dearer path whose last offset pays later (match, literals, repeat) survives.
constexpr std::size_t SLOTS = 2;
constexpr u32 SECOND_SLOT_MARGIN = 24;

// Codes weigh more than the bits they take: the decoder's time goes by codes more than by
// bits, so of two parses of nearly the same size the one with fewer codes wins (raw blocks
// over long literal runs above all). A code that copies weighs more than one that stores a
// byte, as it costs the decoder more. Together a few tenths of a percent in size.
constexpr u32 BYTE_CODE_WEIGHT = 1;
constexpr u32 COPY_CODE_WEIGHT = 2;

inline u32 long_cost(u32 distance, u32 length, u32 indexWidth) {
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

// Lengths the parse weighs for one match: every length up to DENSE_LENGTHS, then only the
// longest, since a long match cut short rarely pays and each weighed length costs time.
constexpr u32 DENSE_LENGTHS = 32;

inline u32 next_length(u32 len, u32 top, u32 dense = DENSE_LENGTHS) {
    return len < dense || len == top ? len + 1 : std::min(top, len + 8);
}

// The planning pass only settles literal widths and the index width, and weighs fewer
// lengths.
constexpr u32 PLANNING_DENSE_LENGTHS = 8;

struct WidthRun {
    u32 start; // slice index of the run's first literal
    u32 width;
    u32 base;
};

// Literal runs shorter than this do not pay for the two width changes around them.
constexpr u32 MIN_NARROW_RUN = 24;
constexpr u32 WIDE_OUTLIER_COST = 9 + 9 + 17;

class Parser {
public:
    Parser(const u8* data, std::size_t length, int level)
        : data_(data), length_(length), window_(jc_window_size(level)),
          params_(level_params(level)), twoPasses_(level >= 5),
          finder_(data, length, window_, params_), nodes_((std::min(length, SLICE) + 1) * SLOTS),
          literalCost_(std::min(length, SLICE)), matchStart_(std::min(length, SLICE) + 1) {}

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
    static bool fits(u32 width, u32 base, u8 byte) {
        return width == 8 || static_cast<u8>(byte - base) < 128;
    }

    // Slot 0 holds the cheapest arrival at a position, slot 1 the cheapest whose last offset
    // differs from slot 0's.
    void relax(std::size_t to, u32 cost, std::size_t from, u8 fromSlot, JcTokenKind kind,
               u32 length, u32 distance, u32 lastOffset) {
        Node* const first = &nodes_[to * SLOTS];
        Node* const second = first + 1;
        const bool byte =
            kind == JcTokenKind::Literal || kind == JcTokenKind::Zero || kind == JcTokenKind::Near;
        cost += byte ? BYTE_CODE_WEIGHT : COPY_CODE_WEIGHT;
        const Node node{cost, static_cast<u32>(from), length, distance, lastOffset, kind, fromSlot};
        if (first->cost != INFINITE_COST && first->lastOffset == lastOffset) {
            if (cost < first->cost) {
                *first = node;
            }
        } else if (second->cost != INFINITE_COST && second->lastOffset == lastOffset) {
            if (cost < second->cost) {
                *second = node;
                if (cost < first->cost) {
                    std::swap(*first, *second);
                }
            }
        } else if (cost < first->cost) {
            *second = *first;
            *first = node;
        } else if (cost < second->cost) {
            *second = node;
        }
    }

    // Matches of every position of the slice, found once for both passes. A match of at
    // least `nice` bytes is taken as it is, so the positions it covers are not searched.
    void find_matches(std::size_t start, std::size_t count) {
        matches_.clear();
        Match found[MAX_MATCHES];
        std::size_t skipUntil = 0;
        for (std::size_t i = 0; i < count; ++i) {
            matchStart_[i] = static_cast<u32>(matches_.size());
            if (i < skipUntil) {
                finder_.insert(start + i);
                continue;
            }
            const u32 n = finder_.find(start + i, found);
            matches_.insert(matches_.end(), found, found + n);
            if (n > 0 && found[n - 1].length >= params_.nice) {
                skipUntil = i + found[n - 1].length;
            }
        }
        matchStart_[count] = static_cast<u32>(matches_.size());
    }

    // `slots` states per position are expanded: the planning pass makes do with one.
    void run_pass(std::size_t start, std::size_t count, u32 lastOffset, u32 slots) {
        const u32 dense = slots == 1 && twoPasses_ ? PLANNING_DENSE_LENGTHS : DENSE_LENGTHS;
        for (std::size_t i = 0; i < (count + 1) * SLOTS; ++i) {
            nodes_[i].cost = INFINITE_COST;
        }
        nodes_[0].cost = 0;
        nodes_[0].lastOffset = lastOffset;
        std::size_t skipUntil = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (i < skipUntil || nodes_[i * SLOTS].cost == INFINITE_COST) {
                continue;
            }
            const std::size_t pos = start + i;
            const u8 byte = data_[pos];
            const std::size_t room = count - i;
            u32 near = 0;
            if (byte != 0) {
                const std::size_t nearLimit = std::min<std::size_t>(JC_NEAR_MAX_DISTANCE, pos);
                for (std::size_t k = 1; k <= nearLimit; ++k) {
                    if (data_[pos - k] == byte) {
                        near = static_cast<u32>(k);
                        break;
                    }
                }
            }
            bool takeNext = true;
            for (u8 slot = 0; slot < slots; ++slot) {
                const Node& here = nodes_[i * SLOTS + slot];
                // A second state far dearer than the first would need a long repeat to win.
                if (here.cost == INFINITE_COST ||
                    (slot != 0 && here.cost >= nodes_[i * SLOTS].cost + SECOND_SLOT_MARGIN)) {
                    break;
                }
                const u32 base = here.cost;
                const u32 rep = here.lastOffset;
                relax(i + 1, base + literalCost_[i], i, slot, JcTokenKind::Literal, 1, 0, rep);
                if (byte == 0) {
                    relax(i + 1, base + 7, i, slot, JcTokenKind::Zero, 1, 0, rep);
                } else if (near != 0) {
                    relax(i + 1, base + 7, i, slot, JcTokenKind::Near, 1, near, rep);
                }
                if (room >= JC_RAW_BLOCK) {
                    relax(i + JC_RAW_BLOCK, base + 2057, i, slot, JcTokenKind::Raw, JC_RAW_BLOCK, 0,
                          rep);
                }
                if (rep <= pos) {
                    const auto repLength =
                        static_cast<u32>(match_length(data_ + pos, data_ + pos - rep, room));
                    if (repLength >= params_.nice) {
                        relax(i + repLength, base + repeat_cost(repLength), i, slot,
                              JcTokenKind::Repeat, repLength, 0, rep);
                        if (slot == 0) {
                            skipUntil = i + repLength;
                            takeNext = false;
                        }
                        continue;
                    }
                    for (u32 len = 2; len <= repLength; len = next_length(len, repLength, dense)) {
                        relax(i + len, base + repeat_cost(len), i, slot, JcTokenKind::Repeat, len,
                              0, rep);
                    }
                }
            }
            if (takeNext) {
                if (const u32 taken = relax_new_offsets(i, room, dense); taken != 0) {
                    skipUntil = i + taken;
                }
            }
        }
        path_.clear();
        for (std::size_t at = count * SLOTS; at >= SLOTS;) {
            path_.push_back(static_cast<u32>(at));
            const Node& node = nodes_[at];
            at = node.from * SLOTS + node.fromSlot;
        }
        std::reverse(path_.begin(), path_.end());
    }

    // Matches with a new offset leave the same state whatever came before, so only the
    // cheapest state at `i` takes them. Returns the length of a match taken as it is, or 0.
    u32 relax_new_offsets(std::size_t i, std::size_t room, u32 dense) {
        const Node& here = nodes_[i * SLOTS];
        const u32 base = here.cost;
        const u32 rep = here.lastOffset;
        u32 covered = 1;
        for (u32 m = matchStart_[i]; m < matchStart_[i + 1]; ++m) {
            const u32 distance = matches_[m].distance;
            const u32 top = static_cast<u32>(std::min<std::size_t>(matches_[m].length, room));
            if (distance == rep) {
                covered = std::max(covered, top);
                continue;
            }
            if (top >= params_.nice) {
                relax(i + top, base + long_cost(distance, top, index_), i, 0, JcTokenKind::Long,
                      top, distance, distance);
                return top;
            }
            if (distance <= JC_SHORT_MAX_DISTANCE) {
                const u32 shortTop = std::min(top, JC_SHORT_MAX_LENGTH);
                for (u32 len = covered + 1; len <= shortTop; ++len) {
                    relax(i + len, base + 12, i, 0, JcTokenKind::Short, len, distance, distance);
                }
            }
            const u32 add = jc_length_addition(distance);
            const u32 offsetCost =
                base + 2 + jc_gamma_bits((static_cast<u64>(distance) >> index_) + 3) + index_;
            for (u32 len = std::max(covered + 1, add + 2); len <= top;
                 len = next_length(len, top, dense)) {
                relax(i + len, offsetCost + jc_gamma_bits(len - add), i, 0, JcTokenKind::Long, len,
                      distance, distance);
            }
            covered = std::max(covered, top);
        }
        return 0;
    }

    // Literal width runs over the literals of the last pass: greedy stretches whose values
    // span less than 128 get 7 bits when they are long enough to pay for the changes.
    void plan_widths(std::size_t start) {
        runs_.clear();
        literals_.clear();
        for (u32 end : path_) {
            const Node& node = nodes_[end];
            if (node.kind == JcTokenKind::Literal) {
                literals_.push_back(node.from);
            }
        }
        std::size_t i = 0;
        while (i < literals_.size()) {
            u8 low = data_[start + literals_[i]];
            u8 high = low;
            std::size_t j = i + 1;
            for (; j < literals_.size(); ++j) {
                const u8 b = data_[start + literals_[j]];
                if (std::max(high, b) - std::min(low, b) >= 128) {
                    break;
                }
                low = std::min(low, b);
                high = std::max(high, b);
            }
            const bool narrow = j - i >= MIN_NARROW_RUN;
            const u32 width = narrow ? 7 : 8;
            const u32 base = narrow ? low : 0;
            if (!runs_.empty() && runs_.back().width == 8 && width == 8) {
                // Merge neighbouring wide runs.
            } else {
                runs_.push_back({literals_[i], width, base});
            }
            i = j;
        }
        if (runs_.empty()) {
            runs_.push_back({0, width_, base_});
        }
        runs_.front().start = 0;
    }

    void plan_literal_costs(std::size_t start, std::size_t count) {
        std::size_t run = 0;
        for (std::size_t i = 0; i < count; ++i) {
            while (run + 1 < runs_.size() && runs_[run + 1].start <= i) {
                ++run;
            }
            const WidthRun& r = runs_[run];
            literalCost_[i] = static_cast<u8>(
                fits(r.width, r.base, data_[start + i]) ? 1 + r.width : WIDE_OUTLIER_COST);
        }
    }

    // One index width per slice, the cheapest for the new offsets of the last pass.
    u32 plan_index_width() const {
        u64 best = 0;
        u32 bestWidth = index_;
        for (u32 x = 1; x <= 16; ++x) {
            u64 total = x == index_ ? 0 : jc_index_change_bits(x);
            for (u32 end : path_) {
                const Node& node = nodes_[end];
                if (node.kind == JcTokenKind::Long) {
                    total += jc_gamma_bits((node.distance >> x) + 3) + x;
                }
            }
            if (x == 1 || total < best) {
                best = total;
                bestWidth = x;
            }
        }
        return bestWidth;
    }

    u32 parse_slice(std::size_t start, std::size_t end, u32 lastOffset) {
        const std::size_t count = end - start;
        find_matches(start, count);
        std::fill(literalCost_.begin(), literalCost_.begin() + static_cast<std::ptrdiff_t>(count),
                  u8{9});
        run_pass(start, count, lastOffset, twoPasses_ ? 1 : SLOTS);
        if (twoPasses_) {
            plan_widths(start);
            plan_literal_costs(start, count);
            const u32 index = plan_index_width();
            if (index != index_) {
                index_ = index;
                tokens_.push_back({JcTokenKind::SetIndex, index, 0});
            }
            run_pass(start, count, lastOffset, SLOTS);
        }
        plan_widths(start);
        emit_slice(start);
        return nodes_[path_.back()].lastOffset;
    }

    void emit_slice(std::size_t start) {
        std::size_t run = 0;
        for (u32 end : path_) {
            const Node& node = nodes_[end];
            if (node.kind == JcTokenKind::Literal) {
                while (run + 1 < runs_.size() && runs_[run + 1].start <= node.from) {
                    ++run;
                }
                emit_literal(data_[start + node.from], runs_[run]);
            } else if (node.kind == JcTokenKind::Raw && tokens_.back().kind == JcTokenKind::Raw) {
                tokens_.back().length += node.length;
            } else {
                tokens_.push_back({node.kind, node.length, node.distance});
            }
        }
    }

    void emit_literal(u8 byte, const WidthRun& planned) {
        const bool keep = fits(width_, base_, byte) && !(width_ == 8 && planned.width == 7 &&
                                                         fits(planned.width, planned.base, byte));
        if (!keep) {
            if (fits(planned.width, planned.base, byte)) {
                width_ = planned.width;
                base_ = planned.base;
            } else {
                width_ = 8;
                base_ = 0;
            }
            tokens_.push_back({JcTokenKind::SetWidth, width_, base_});
        }
        tokens_.push_back({JcTokenKind::Literal, 1, 0});
    }

    const u8* data_;
    std::size_t length_;
    std::size_t window_;
    LevelParams params_;
    bool twoPasses_;
    MatchFinder finder_;
    std::vector<Node> nodes_;
    std::vector<u8> literalCost_;
    std::vector<u32> matchStart_;
    std::vector<Match> matches_;
    std::vector<u32> path_;
    std::vector<u32> literals_;
    std::vector<WidthRun> runs_;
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
