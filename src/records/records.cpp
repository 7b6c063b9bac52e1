#include "records/records.h"

#include "archive/pack.h"
#include "platform/system.h"
#include "state/race_time.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <string>

namespace brisko {

RecordEntry bestLap;

namespace {

constexpr const char* DEFAULT_RECORDS_FILE = "brisko.rec";
constexpr const char* DEFAULT_RECORDS_TEMP = "records.tmp";

struct RecordsFiles {
    std::string file = DEFAULT_RECORDS_FILE;
    std::string temp = DEFAULT_RECORDS_TEMP;
    // The new pack is written here and renamed over the records file, so a crash in the
    // middle of a save leaves the previous records intact.
    std::string fresh = std::string(DEFAULT_RECORDS_FILE) + ".new";
};
RecordsFiles g_files;
static_assert(std::bit_cast<u32>(RecordEntry{}.averageSpeed) == 0x42C80083u,
              "the default speed must keep the bits of files written before");

int trackCount = RECORDS_DEFAULT_TRACK_COUNT;

RecordEntry default_entry() {
    return RecordEntry{};
}

i64 table_size() {
    return static_cast<i64>(RECORD_ENTRY_SIZE) * 2 * trackCount;
}

i64 entry_position(i8 track, i8 direction) {
    return static_cast<i64>(RECORD_ENTRY_SIZE) * track +
           static_cast<i64>(RECORD_ENTRY_SIZE) * direction * trackCount;
}

bool entry_in_table(i8 track, i8 direction) {
    return track >= 0 && track < trackCount && (direction == 0 || direction == 1);
}

void put_f32(u8* bytes, f32 value) {
    const u32 bits = std::bit_cast<u32>(value);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = static_cast<u8>(bits >> (8 * i));
    }
}

u32 get_u32(const u8* bytes) {
    return static_cast<u32>(bytes[0]) | (static_cast<u32>(bytes[1]) << 8) |
           (static_cast<u32>(bytes[2]) << 16) | (static_cast<u32>(bytes[3]) << 24);
}

void records_delete_temp() {
    file_delete(g_files.temp.c_str());
}

// A "records.tmp" left by a crash is never trusted: the table always comes from the pack.
void records_unpack() {
    records_delete_temp();
    if (!pack_open(g_files.file.c_str())) {
        return;
    }
    File* temp = file_open_write(g_files.temp.c_str());
    const u8* entry = pack_read_next();
    const i32 length = pack_last_length();
    if (temp != nullptr) {
        if (entry != nullptr && length > 0) {
            file_write_block(temp, entry, static_cast<std::size_t>(length));
        }
        file_close(temp);
    }
    pack_close();
}

void records_pack() {
    if (!pack_create(g_files.fresh.c_str())) {
        return;
    }
    const bool added = pack_add_file(g_files.temp.c_str(), 0);
    pack_close();
    if (!added || !file_rename(g_files.fresh.c_str(), g_files.file.c_str())) {
        file_delete(g_files.fresh.c_str());
    }
}

bool temp_table_valid() {
    if (file_size(g_files.temp.c_str()) != table_size()) {
        return false;
    }
    std::vector<u8> table;
    return file_read_all(g_files.temp.c_str(), table) && records_table_valid(table, trackCount);
}

bool write_default_table() {
    File* temp = file_open_write(g_files.temp.c_str());
    if (temp == nullptr) {
        return false;
    }
    u8 bytes[RECORD_ENTRY_SIZE];
    record_encode(default_entry(), bytes);
    bool ok = true;
    for (int i = 0; i < 2 * trackCount; ++i) {
        ok = file_write_block(temp, bytes, sizeof bytes) && ok;
    }
    file_close(temp);
    return ok;
}

} // namespace

void records_set_track_count(int count) {
    trackCount = count > 0 ? count : RECORDS_DEFAULT_TRACK_COUNT;
}

int records_track_count() {
    return trackCount;
}

void records_set_file(const std::string& name) {
    g_files.file = name;
    g_files.temp = name == DEFAULT_RECORDS_FILE ? DEFAULT_RECORDS_TEMP : name + ".tmp";
    g_files.fresh = name + ".new";
}

void records_load(i8 track, i8 direction) {
    if (g_files.file.empty()) {
        bestLap = default_entry();
        race_time_reset();
        return;
    }
    records_unpack();
    // A table of the wrong size or with an entry out of range is not ours to repair.
    if (!temp_table_valid()) {
        records_delete_temp();
    }
    File* temp = file_open_read(g_files.temp.c_str());
    if (temp == nullptr) {
        if (write_default_table()) {
            records_pack();
        }
    } else {
        file_close(temp);
    }

    // Without a readable table (no write access) the lap to beat is the default one.
    bestLap = default_entry();
    temp = file_open_read(g_files.temp.c_str());
    if (temp != nullptr) {
        u8 bytes[RECORD_ENTRY_SIZE];
        if (entry_in_table(track, direction) && file_seek(temp, entry_position(track, direction)) &&
            file_read_block(temp, bytes, sizeof bytes) == sizeof bytes) {
            bestLap = record_decode(bytes);
        }
        file_close(temp);
    }

    race_time_reset();
    records_delete_temp();
}

void records_save(i8 track, i8 direction) {
    if (g_files.file.empty()) {
        return;
    }
    records_unpack();
    if (!entry_in_table(track, direction)) {
        records_delete_temp();
        return;
    }
    // Without a valid table there is nothing to keep; start from defaults so the new lap is
    // not written into a file that the next load would throw away.
    if (!temp_table_valid() && !write_default_table()) {
        records_delete_temp();
        return;
    }
    File* temp = file_open_update(g_files.temp.c_str());
    if (temp == nullptr) {
        records_delete_temp();
        return;
    }
    u8 bytes[RECORD_ENTRY_SIZE];
    record_encode(bestLap, bytes);
    const bool written = file_seek(temp, entry_position(track, direction)) &&
                         file_write_block(temp, bytes, sizeof bytes);
    file_close(temp);
    if (written) {
        records_pack();
    }
    records_delete_temp();
}

f64 record_total_ms(const RecordEntry& entry) {
    return static_cast<f64>((entry.minutes * 60 + entry.seconds) * 1000) +
           static_cast<f64>(entry.milliseconds);
}

void record_encode(const RecordEntry& entry, u8* bytes) {
    bytes[0] = entry.minutes;
    bytes[1] = entry.seconds;
    put_f32(bytes + 2, entry.milliseconds);
    put_f32(bytes + 6, entry.averageSpeed);
    bytes[10] = entry.carIndex;
    bytes[11] = entry.automatic;
    const auto id = static_cast<u32>(entry.recordId);
    for (int i = 0; i < 4; ++i) {
        bytes[12 + i] = static_cast<u8>(id >> (8 * i));
    }
}

RecordEntry record_decode(const u8* bytes) {
    RecordEntry entry;
    entry.minutes = bytes[0];
    entry.seconds = bytes[1];
    entry.milliseconds = std::bit_cast<f32>(get_u32(bytes + 2));
    entry.averageSpeed = std::bit_cast<f32>(get_u32(bytes + 6));
    entry.carIndex = bytes[10];
    entry.automatic = bytes[11];
    entry.recordId = static_cast<i32>(get_u32(bytes + 12));
    return entry;
}

bool record_valid(const RecordEntry& entry) {
    return entry.seconds <= 59 && std::isfinite(entry.milliseconds) && entry.milliseconds >= 0.0f &&
           entry.milliseconds < 1000.0f && std::isfinite(entry.averageSpeed) &&
           entry.averageSpeed >= 0.0f && entry.carIndex < RECORDS_CAR_COUNT && entry.automatic <= 1;
}

bool records_table_valid(const std::vector<u8>& table, int count) {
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

void records_reset() {
    bestLap = default_entry();
    trackCount = RECORDS_DEFAULT_TRACK_COUNT;
    records_set_file(DEFAULT_RECORDS_FILE);
}

} // namespace brisko
