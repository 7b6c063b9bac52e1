/*
 * Builds the track and car lists from fixed entries, then clears locked flags by comparing stored
 * forward laps with UNLOCK_THRESHOLDS. The thresholds address both lists by position, so the order
 * of the add calls matters as much as their content. Laps arrive through the shared bestLap, which
 * each records_load call refills, so a lap must be copied out before the next load.
 */
#include "content/catalogue.h"

#include "state/race_time.h"

namespace brisko {

std::vector<TrackEntry> trackList;
std::vector<CarEntry> carList;

namespace {

// The forward best lap of a track, read from the records file.
RecordEntry forward_record(int track) {
    // Returns a copy, but bestLap itself stays changed for whoever reads it afterwards.
    records_load(static_cast<i8>(track), 0);
    return bestLap;
}

} // namespace

void catalogue_add_track(const std::string& trackFile, const std::string& baseName,
                         const std::string& title, const std::string& location,
                         const std::string& difficulty, u8 locked) {
    TrackEntry entry;
    entry.trackFile = trackFile;
    entry.baseName = baseName;
    entry.title = title;
    entry.location = location;
    entry.difficulty = difficulty;
    entry.locked = locked;
    trackList.push_back(std::move(entry));
}

void catalogue_add_car(const std::string& objectName, const std::string& carName,
                       const std::string& engineSound, u8 locked) {
    carList.push_back({objectName, carName, engineSound, locked});
}

bool catalogue_lap_unlocks(const RecordEntry& lap, const UnlockThreshold& threshold) {
    // The comparison is strict: with a limit of 85000 ms, a lap of 1:24.999 unlocks and one of
    // 1:25.000 does not.
    return time_total_ms(lap.minutes, lap.seconds, lap.milliseconds) < threshold.belowMs;
}

void catalogue_build_tracks() {
    trackList.clear();
    catalogue_add_track("city_oval.rtc", "city_oval", "City Oval", "City", "Easy", 0);
    catalogue_add_track("demo_track.rtc", "demo_track", "Demo Track", "Countryside", "Hard", 0);
    catalogue_add_track("desert_speedway.rtc", "desert_speedway", "Desert Speedway", "Desert",
                        "Medium", 1);
    catalogue_add_track("bonus_track.rtc", "bonus_track", "Bonus Track", "City/Countryside",
                        "Medium", 1);
    // The count comes from the finished list and is passed on before the first records_load below.
    records_set_track_count(static_cast<int>(trackList.size()));

    // Car thresholds are skipped before their lap is loaded. The first entry frees track 2 when
    // the forward lap on track 1 is below its limit, the second frees track 3 through track 0.
    for (const auto& threshold : UNLOCK_THRESHOLDS) {
        if (!threshold.unlocksCar &&
            catalogue_lap_unlocks(forward_record(threshold.sourceTrack), threshold)) {
            trackList[static_cast<std::size_t>(threshold.index)].locked = 0;
        }
    }
    // Both directions are kept per track, though only the forward one counts for unlocking. The
    // loop ends with the reverse lap of the last track in bestLap.
    for (std::size_t t = 0; t < trackList.size(); ++t) {
        for (int direction = 0; direction < 2; ++direction) {
            records_load(static_cast<i8>(t), static_cast<i8>(direction));
            trackList[t].records[static_cast<std::size_t>(direction)] = bestLap;
        }
    }
}

void catalogue_build_cars() {
    carList.clear();
    catalogue_add_car("briskocar15", "briskocar", "autox_1_plus5db.wav", 0);
    catalogue_add_car("dreamcar5", "dreamcar", "autox_1_plus5db.wav", 0);
    catalogue_add_car("delta g-1_15", "dg-1", "engine_dg-1.wav", 1);
    catalogue_add_car("AM-1_11", "am-1", "engine_dg-1.wav", 1);
    // Indices 2 and 3 are the two cars added as locked above; inserting a car before them would
    // make the thresholds free the wrong ones.
    for (const auto& threshold : UNLOCK_THRESHOLDS) {
        if (threshold.unlocksCar &&
            catalogue_lap_unlocks(forward_record(threshold.sourceTrack), threshold)) {
            carList[static_cast<std::size_t>(threshold.index)].locked = 0;
        }
    }
}

void catalogue_reset() {
    trackList.clear();
    carList.clear();
}

} // namespace brisko
