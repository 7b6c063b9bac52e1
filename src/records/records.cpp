/*
 * Keeps best laps as a table of fixed 16-byte entries inside a packed file, with one entry at a
 * time decoded into bestLap. Loading reads and checks the whole table, replacing an unusable one
 * with defaults; saving reads it again, swaps in one entry and writes everything back. The file
 * name and track count are shared by all of this, so both have to be set before the first load.
 */
#include "records/records.h"

#include "archive/archive_format.h"
#include "archive/pack.h"
#include "platform/bytes.h"
#include "platform/system.h"
#include "state/race_time.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace brisko {

RecordEntry bestLap;

namespace {

constexpr const char* DEFAULT_RECORDS_FILE = "brisko.rec";
constexpr const char* RECORDS_STALE_TEMP = "records.tmp";

std::string g_file = DEFAULT_RECORDS_FILE; // empty: no file is kept
static_assert(std::bit_cast<u32>(RecordEntry{}.averageSpeed) == 0x42C80083u,
              "the default speed must keep the bits of files written before");

int trackCount = RECORDS_DEFAULT_TRACK_COUNT;

RecordEntry default_entry() {
    return RecordEntry{};
}

// 4 tracks give 16 * 2 * 4 = 128 bytes.
i64 table_size() {
    return static_cast<i64>(RECORD_ENTRY_SIZE) * 2 * trackCount;
}

// All tracks of direction 0 come first, then all of direction 1. With 4 tracks, track 2 in
// direction 1 lies at 32 + 64 = 96. Nothing is checked here, so callers ask entry_in_table first.
i64 entry_position(i8 track, i8 direction) {
    return static_cast<i64>(RECORD_ENTRY_SIZE) * track +
           static_cast<i64>(RECORD_ENTRY_SIZE) * direction * trackCount;
}

bool entry_in_table(i8 track, i8 direction) {
    return track >= 0 && track < trackCount && (direction == 0 || direction == 1);
}

// "records.tmp" was the working copy of older versions; one left by a crash is never trusted.
void records_delete_stale_temp() {
    // With another file name set, the working directory's records.tmp is left alone.
    if (g_file == DEFAULT_RECORDS_FILE) {
        file_delete(RECORDS_STALE_TEMP);
    }
}

std::vector<u8> default_table() {
    std::vector<u8> table(static_cast<std::size_t>(table_size()));
    // The zero bytes from the constructor are not enough: an all-zero entry passes record_valid as
    // a lap of 0 ms.
    for (std::size_t at = 0; at < table.size(); at += RECORD_ENTRY_SIZE) {
        record_encode(default_entry(), table.data() + at);
    }
    return table;
}

// The stored table when it is valid; empty when the file is missing, damaged, of the wrong
// size or not a plain file.
std::vector<u8> read_table() {
    std::vector<u8> table;
    if (!file_exists(g_file.c_str())) {
        return table;
    }
    if (!file_is_regular(g_file.c_str())) {
        std::fprintf(stderr, "%s is not a plain file: the default records are used\n",
                     g_file.c_str());
        return table;
    }
    if (pack_open(g_file)) {
        const u8* entry = pack_read_next();
        const i32 length = pack_last_length();
        // The length has to match exactly before the copy, and the copy is made before pack_close,
        // so the table does not depend on the pack's own buffer.
        if (entry != nullptr && length == table_size()) {
            table.assign(entry, entry + length);
        }
    }
    pack_close();
    // One bad entry discards the whole table. A table that was never filled fails on its size and
    // stays empty.
    if (!records_table_valid(table, trackCount)) {
        table.clear();
    }
    return table;
}

bool write_table(const std::vector<u8>& table) {
    std::vector<u8> bytes;
    pack_entry_encode(table.data(), table.size(), 0, bytes);
    return file_write_all(g_file.c_str(), bytes.data(), bytes.size());
}

} // namespace

void records_set_track_count(int count) {
    // The count also decides which stored tables are accepted: a 128-byte table for 4 tracks is
    // refused once the count is 5, and the next load replaces it with defaults.
    trackCount = count > 0 ? count : RECORDS_DEFAULT_TRACK_COUNT;
}

int records_track_count() {
    return trackCount;
}

void records_set_file(const std::string& name) {
    g_file = name;
}

void records_load(i8 track, i8 direction) {
    if (g_file.empty()) {
        bestLap = default_entry();
        race_time_reset();
        return;
    }
    records_delete_stale_temp();
    std::vector<u8> table = read_table();
    if (table.empty()) {
        // A table of the wrong size or with an entry out of range is not ours to repair.
        table = default_table();
        // The result is ignored on purpose of play going on: the defaults in memory serve this
        // load even if the write fails.
        write_table(table);
    }
    // Set first, so a track or direction outside the table leaves the default lap instead of the
    // previous one.
    bestLap = default_entry();
    if (entry_in_table(track, direction)) {
        bestLap = record_decode(table.data() + entry_position(track, direction));
    }

    race_time_reset();
}

bool records_save(i8 track, i8 direction) {
    if (g_file.empty()) {
        // Having no file counts as success, since nothing could fail.
        return true;
    }
    records_delete_stale_temp();
    if (!entry_in_table(track, direction)) {
        return false;
    }
    // Without a valid table there is nothing to keep; start from defaults so the new lap is
    // not written into a file that the next load would throw away.
    std::vector<u8> table = read_table();
    if (table.empty()) {
        table = default_table();
    }
    record_encode(bestLap, table.data() + entry_position(track, direction));
    return write_table(table);
}

f64 record_total_ms(const RecordEntry& entry) {
    // The integer part cannot overflow, as 255 minutes and 255 seconds give 15555000. Example:
    // 1:23 and 456 ms give 83 * 1000 + 456 = 83456.
    return static_cast<f64>((entry.minutes * 60 + entry.seconds) * 1000) +
           static_cast<f64>(entry.milliseconds);
}

// The fields are packed without gaps, so the floats sit at the unaligned offsets 2 and 6 and are
// written bytewise. Copying the struct would bring in its padding. Any change here has to be
// mirrored in record_decode and breaks stored files.
void record_encode(const RecordEntry& entry, u8* bytes) {
    bytes[0] = entry.minutes;
    bytes[1] = entry.seconds;
    set_f32(bytes + 2, entry.milliseconds);
    set_f32(bytes + 6, entry.averageSpeed);
    bytes[10] = entry.carIndex;
    bytes[11] = entry.automatic;
    set_u32(bytes + 12, static_cast<u32>(entry.recordId));
}

RecordEntry record_decode(const u8* bytes) {
    RecordEntry entry;
    entry.minutes = bytes[0];
    entry.seconds = bytes[1];
    entry.milliseconds = get_f32(bytes + 2);
    entry.averageSpeed = get_f32(bytes + 6);
    entry.carIndex = bytes[10];
    entry.automatic = bytes[11];
    entry.recordId = get_i32(bytes + 12);
    return entry;
}

bool record_valid(const RecordEntry& entry) {
    // The isfinite test matters for the speed, which has no upper limit and would otherwise accept
    // infinity. Minutes and recordId may hold any value.
    return entry.seconds <= 59 && std::isfinite(entry.milliseconds) && entry.milliseconds >= 0.0f &&
           entry.milliseconds < 1000.0f && std::isfinite(entry.averageSpeed) &&
           entry.averageSpeed >= 0.0f && entry.carIndex < RECORDS_CAR_COUNT && entry.automatic <= 1;
}

bool records_table_valid(const std::vector<u8>& table, int count) {
    // The count is tested before its cast, which would turn a negative one into a huge size. The
    // exact size keeps each 16-byte decode below inside the table.
    if (count <= 0 || table.size() != RECORD_ENTRY_SIZE * 2 * static_cast<std::size_t>(count)) {
        return false;
    }
    for (std::size_t at = 0; at < table.size(); at += RECORD_ENTRY_SIZE) {
        if (!record_valid(record_decode(table.data() + at))) {
            return false;
        }
    }
    return true;
}

// Only the state in memory goes back to its start values; the file on disk is not touched.
void records_reset() {
    bestLap = default_entry();
    trackCount = RECORDS_DEFAULT_TRACK_COUNT;
    records_set_file(DEFAULT_RECORDS_FILE);
}

} // namespace brisko
