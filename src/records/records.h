#pragma once

// The local records file "brisko.rec": a one-entry pack holding the records table, the best
// lap of every track in both directions. It is edited in memory and saved whole through the
// crash-safe save, so a failed save leaves the previous file as it was.

#include "platform/types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace brisko {

struct RecordEntry {
    u8 minutes = 4;
    u8 seconds = 0;
    f32 milliseconds = 0.0f;     // 0 <= value < 1000
    f32 averageSpeed = 100.001f; // km/h; the default has the exact bits 0x42C80083
    u8 carIndex = 0;             // car catalogue index
    u8 automatic = 1;            // 1: automatic gearbox
    i32 recordId = 0;            // random identifier given when the lap was set
};

constexpr std::size_t RECORD_ENTRY_SIZE = 16;
constexpr int RECORDS_DEFAULT_TRACK_COUNT = 4;
// Cars a stored entry may name.
constexpr int RECORDS_CAR_COUNT = 4;

// The race-side copy of one entry, filled by records_load and written by records_save.
extern RecordEntry bestLap;

// The number of tracks fixes the table's size (2 entries per track); the catalogue sets it.
void records_set_track_count(int count);
int records_track_count();

// The records file ("brisko.rec" at start). An empty name keeps no file: loads give the
// default entry, saves write nothing.
void records_set_file(const std::string& name);

// Makes sure a valid table exists (a fresh default table otherwise), copies the entry of
// (track, direction) into bestLap and resets the race clocks. Never fails visibly.
void records_load(i8 track, i8 direction);
// Writes bestLap into the entry of (track, direction); false when the file could not be
// saved (it then keeps its previous contents).
bool records_save(i8 track, i8 direction);

// Lap time in milliseconds, as the unlock thresholds compare it.
f64 record_total_ms(const RecordEntry& entry);
void record_encode(const RecordEntry& entry, u8* bytes);
RecordEntry record_decode(const u8* bytes);
// Fields inside their ranges: seconds 0..59, milliseconds 0..<1000, a finite non-negative
// speed, a known car, a gearbox flag of 0 or 1.
bool record_valid(const RecordEntry& entry);
// A table of exactly 2 x trackCount valid entries.
bool records_table_valid(const std::vector<u8>& table, int trackCount);

void records_reset();

} // namespace brisko
