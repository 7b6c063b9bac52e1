#pragma once

// The fixed catalogue of tracks and cars, with the locked flags that the player's best laps
// in the records file lift.

#include "platform/types.h"
#include "records/records.h"

#include <array>
#include <string>
#include <vector>

namespace brisko {

struct TrackEntry {
    std::string trackFile; // compiled track member in "trackdata_1.zeb"
    std::string baseName;  // prefix of the track's other members
    std::string title;
    std::string location;
    std::string difficulty;
    u8 locked = 0;                        // 1: not selectable
    std::array<RecordEntry, 2> records{}; // best lap forward (0) and reverse (1)
};

struct CarEntry {
    std::string objectName;  // object file objectName + ".prc" in "cardata.zeb"
    std::string carName;     // car data carName + ".cpd", prefix of the dashboard pictures
    std::string engineSound; // member of "sounds.zeb"
    u8 locked = 0;
};

// A track or car freed by a forward best lap on another track below a time.
struct UnlockThreshold {
    bool unlocksCar;
    int index; // the track or car unlocked
    int sourceTrack;
    f64 belowMs; // total lap time in milliseconds
};

constexpr std::array<UnlockThreshold, 4> UNLOCK_THRESHOLDS = {{
    {false, 2, 1, 85000.0},
    {false, 3, 0, 33000.0},
    {true, 2, 2, 105000.0},
    {true, 3, 3, 90000.0},
}};

extern std::vector<TrackEntry> trackList;
extern std::vector<CarEntry> carList;

void catalogue_build_tracks();
void catalogue_build_cars();
void catalogue_add_track(const std::string& trackFile, const std::string& baseName,
                         const std::string& title, const std::string& location,
                         const std::string& difficulty, u8 locked);
void catalogue_add_car(const std::string& objectName, const std::string& carName,
                       const std::string& engineSound, u8 locked);
// Whether a lap time beats a threshold, compared as the race compares it (time_total_ms).
bool catalogue_lap_unlocks(const RecordEntry& lap, const UnlockThreshold& threshold);

void catalogue_reset();

} // namespace brisko
