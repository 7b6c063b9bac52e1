/*
 * Times the race, counts laps and tells whether the car is driving the wrong way. lap_face follows
 * the car over checkpoints and finish line through lapStatus, and a valid crossing closes the lap,
 * compares it with the best and may end the race. race_clocks feeds the times and speed sums that
 * the closed lap takes over. trackPosition, written by lap_face, is what wrong_way_update collects
 * into its history. A better lap sets recordsChanged, which laps_save_records clears once the file
 * is written.
 */
#include "race/laps.h"

#include "content/catalogue.h"
#include "content/track_data.h"
#include "race/car_physics.h"
#include "records/records.h"
#include "state/race_state.h"
#include "state/race_time.h"
#include "state/settings.h"

#include <cstdlib>
#include <random>
#include <string_view>

namespace brisko {

namespace {

constexpr i32 MINUTE_MS = 60000;
// A clock stops here rather than run past what its fields can show.
constexpr u8 CLOCK_LAST_MINUTE = 99;
// Ids run from 100000 to 147583647, both included, which fits an i32.
constexpr i32 RECORD_ID_RANGE = 147483647;
constexpr i32 RECORD_ID_BASE = 100000;
// Position changes that jump this far cross the start of the face numbering.
constexpr int WRONG_WAY_JUMP = 100;

struct UnlockMessage {
    std::string_view baseName;
    std::string_view text;
};

constexpr UnlockMessage UNLOCK_MESSAGES[] = {
    {"city_oval", "Congratulations! You've unlocked track #4!"},
    {"demo_track", "Congratulations! You've unlocked track #3!"},
    {"desert_speedway", "Congratulations! You've unlocked car #3!"},
    {"bonus_track", "Congratulations! You've unlocked car #4!"},
};

std::mt19937 g_recordIds{std::random_device{}()};

// Carries at most one second per call, enough while a frame adds less than 1000 ms. For example
// 0:59 with 1005 ms becomes 1:00 with 5 ms.
void normalise(RaceTime& t) {
    if (!(t.milliseconds >= 1000.0f)) {
        return;
    }
    // Holds the clock at 99:59.999; later frames add their time and are cut back here again.
    if (t.minutes == CLOCK_LAST_MINUTE && t.seconds == 59) {
        t.milliseconds = 999.0f;
        return;
    }
    t.seconds = static_cast<u8>(t.seconds + 1);
    t.milliseconds -= 1000.0f;
    if (t.seconds == 60) {
        t.minutes = static_cast<u8>(t.minutes + 1);
        t.seconds = 0;
    }
}

i8 track_index() {
    return static_cast<i8>(settings.selectedTrack);
}

i8 direction() {
    return static_cast<i8>(raceState.reverse != 0 ? 1 : 0);
}

// The unlock threshold (ms) and message of the track being driven, or none.
const UnlockThreshold* unlock_threshold(const UnlockMessage*& message) {
    const std::size_t track = settings.selectedTrack;
    if (track >= trackList.size()) {
        return nullptr;
    }
    const std::string& baseName = trackList[track].baseName;
    for (const UnlockMessage& m : UNLOCK_MESSAGES) {
        if (m.baseName != baseName) {
            continue;
        }
        // sourceTrack is an index into the catalogue, so it is range-checked and then compared by
        // name. message is set only together with a returned threshold.
        for (const UnlockThreshold& t : UNLOCK_THRESHOLDS) {
            if (static_cast<std::size_t>(t.sourceTrack) < trackList.size() &&
                trackList[static_cast<std::size_t>(t.sourceTrack)].baseName == baseName) {
                message = &m;
                return &t;
            }
        }
    }
    return nullptr;
}

// Closes the lap held in lapTime, so it has to run before lap_face clears that clock.
void lap_complete() {
    CarState& c = carState;
    LapState& s = lapState;
    LapEntry entry{lapTime.minutes, lapTime.seconds, lapTime.milliseconds, 0.0f};
    // speedSum holds speed / 1000 per frame, so dividing by frames / 1000 gives the mean: three
    // frames at 100 make 0.3 / 0.003 = 100. Without frames the average stays 0.
    if (c.speedFrames > 0) {
        entry.averageSpeed = c.speedSum / (static_cast<f32>(c.speedFrames) / 1000.0f);
    }
    lapList.push_back(entry);
    c.speedSum = 0.0f;
    c.speedFrames = 0;

    const i32 lap = time_total_ms(lapTime);
    const i32 best = time_total_ms(bestLap.minutes, bestLap.seconds, bestLap.milliseconds);
    i32 difference = 0;
    if (lap < best) {
        const UnlockMessage* message = nullptr;
        const UnlockThreshold* threshold = nullptr;
        if (c.autopilot == 0 && raceState.reverse == 0) {
            threshold = unlock_threshold(message);
        }
        // The old best must not have been under the threshold yet, so the message comes only on
        // the lap that first gets below it. With a threshold of 60000 and a best of 61000, a lap
        // of 59500 unlocks; a following 59000 does not. This has to be worked out before bestLap
        // is overwritten.
        const bool unlocks = threshold != nullptr && lap < threshold->belowMs &&
                             threshold->belowMs <= static_cast<f64>(best);
        // The new lap goes into bestLap before anything is saved, so the file holds the lap
        // that the message announces.
        bestLap.minutes = lapTime.minutes;
        bestLap.seconds = lapTime.seconds;
        bestLap.milliseconds = lapTime.milliseconds;
        bestLap.averageSpeed = entry.averageSpeed;
        bestLap.carIndex = settings.selectedCar;
        bestLap.automatic = c.automatic;
        bestLap.recordId =
            std::uniform_int_distribution<i32>(0, RECORD_ID_RANGE)(g_recordIds) + RECORD_ID_BASE;
        // Only a lap driven without the autopilot asks for the records to be saved.
        if (c.autopilot == 0) {
            raceState.recordsChanged = 1;
        }
        if (unlocks) {
            raceState.messageTimer = UNLOCK_MESSAGE_FRAMES;
            raceState.messageText = std::string(message->text);
            laps_save_records();
        }
        s.diffSign = -1;
        difference = best - lap;
    } else if (lap > best) {
        s.diffSign = 1;
        difference = lap - best;
    } else {
        s.diffSign = 0;
    }
    if (s.diffSign != 0) {
        // For example 61250 ms splits into 1 minute, 1 second and 250 ms.
        s.diffTime.minutes = static_cast<u8>(difference / MINUTE_MS);
        s.diffTime.seconds = static_cast<u8>(difference % MINUTE_MS / 1000);
        s.diffTime.milliseconds = static_cast<f32>(difference % 1000);
    }
    s.diffBlinks = 0;
    s.diffFrame = 0;
}

// Clearing timing stops race_clocks, so totalTime is final when compared, and setting finished
// keeps lap_face from counting more laps.
void race_finish() {
    raceState.timing = 0;
    raceState.finished = 1;
    autopilot_engage();
    if (time_total_ms(totalTime) < time_total_ms(bestTotal)) {
        bestTotal = totalTime;
    }
}

// Tests the rectangle around the face's four corners in x and y, edges included and height
// ignored. Near a shared edge or a slanted face the car can therefore be on several faces at once.
bool car_on_face(const TrackFace& f) {
    f32 minX = 0.0f, maxX = 0.0f, minY = 0.0f, maxY = 0.0f;
    for (int k = 0; k < 4; ++k) {
        const TrackVertex& v = trackVertices[static_cast<std::size_t>(f.corner(k))];
        if (k == 0 || v.x < minX) {
            minX = v.x;
        }
        if (k == 0 || v.x > maxX) {
            maxX = v.x;
        }
        if (k == 0 || v.y < minY) {
            minY = v.y;
        }
        if (k == 0 || v.y > maxY) {
            maxY = v.y;
        }
    }
    const f32 x = carState.x, y = carState.y;
    return minX <= x && x <= maxX && minY <= y && y <= maxY;
}

} // namespace

// Nothing runs until the lap counter reaches 1. Total and lap time get the same step each frame,
// and a pause adds neither time nor speed samples.
void race_clocks() {
    if (lapState.lapCounter < 1 || raceState.timing != 1) {
        return;
    }
    const bool running = raceState.paused == 0;
    if (running) {
        totalTime.milliseconds += RACE_FRAME_MILLISECONDS;
        carState.speedSum += carState.speed / 1000.0f;
        ++carState.speedFrames;
    }
    normalise(totalTime);
    if (running) {
        lapTime.milliseconds += RACE_FRAME_MILLISECONDS;
    }
    normalise(lapTime);
}

// The index must be a valid face. If several faces hold the car, the last one passed in sets
// trackPosition.
void lap_face(i16 index) {
    const TrackFace& f = trackFaces[static_cast<std::size_t>(index)];
    if (!face_type_is_road(f.type) || !car_on_face(f)) {
        return;
    }
    LapState& s = lapState;
    carState.trackPosition = index;
    const bool reverse = raceState.reverse != 0;
    // Driving in reverse meets the checkpoints in the opposite order, so only their roles are
    // swapped.
    const i16 first = static_cast<i16>(reverse ? FaceType::CheckpointB : FaceType::CheckpointA);
    const i16 second = static_cast<i16>(reverse ? FaceType::CheckpointA : FaceType::CheckpointB);

    // lapStatus goes from 0 to 2 at the first checkpoint, to 1 at the second and back to 0 at the
    // finish line. Meeting the first again in state 1 drops the progress, so the second has to be
    // passed once more.
    if (f.type == first) {
        if (s.lapStatus == 0) {
            s.lapStatus = 2;
        } else if (s.lapStatus == 1) {
            s.lapStatus = 0;
        }
    }
    if (f.type == static_cast<i16>(FaceType::FinishLine) && raceState.finished == 0 &&
        (s.lapStatus == 1 || s.lapStatus == 2)) {
        if (s.lapStatus == 1) {
            s.lapStatus = 0;
            ++s.lapCounter;
            // The crossing that takes the counter to 1 only starts the first lap. With a limit of
            // 3 the race ends when the counter reaches 4.
            if (s.lapCounter > 1 && raceState.timing == 1) {
                lap_complete();
            }
            // Comes after lap_complete, because race_finish clears the timing flag tested above.
            // On the last crossing lapTime is kept rather than cleared.
            if (raceState.lapLimit != 0 && s.lapCounter > raceState.lapLimit) {
                race_finish();
            } else {
                lapTime = {};
            }
        } else {
            s.lapStatus = 0;
        }
    }
    if (s.lapStatus == 2 && f.type == second) {
        s.lapStatus = 1;
    }
}

void wrong_way_update() {
    LapState& s = lapState;
    CarState& c = carState;
    auto& h = s.positionHistory;
    // A face is recorded only when it changes, so a standing car keeps its last direction.
    // Shifting from the end up avoids overwriting entries not yet moved.
    if (h[0] != c.trackPosition) {
        for (std::size_t i = h.size() - 1; i > 0; --i) {
            h[i] = h[i - 1];
        }
        h[0] = c.trackPosition;
    }
    const i16 newest = h[0];
    const i16 oldest = h[h.size() - 1];
    // Leaves the flag as it was when the step is too large to mean a direction, as from face 299
    // to face 2, or while the oldest entry is still 0.
    if (std::abs(newest - oldest) >= WRONG_WAY_JUMP || oldest == 0) {
        return;
    }
    const bool falling = newest < oldest;
    // Face numbers rise along the normal direction: going from 57 down to 52 is wrong there but
    // right in reverse.
    const bool against = raceState.reverse != 0 ? !falling : falling;
    c.wrongWay = against ? 1 : 0;
    if (c.wrongWay == 0) {
        c.wrongWayBlink = 0;
    }
}

// trackPosition is cleared along with the lap state; otherwise the next wrong_way_update could put
// a face from the previous race into the history.
void laps_reset() {
    lap_state_reset();
    carState.trackPosition = 0;
    carState.wrongWay = 0;
    carState.wrongWayBlink = 0;
    carState.speedSum = 0.0f;
    carState.speedFrames = 0;
}

void laps_save_records() {
    if (raceState.recordsChanged == 0) {
        return;
    }
    // The flag survives a failed save, so the next call tries again.
    if (records_save(track_index(), direction())) {
        raceState.recordsChanged = 0;
    }
}

void laps_seed_record_ids(u32 seed) {
    g_recordIds.seed(seed);
}

} // namespace brisko
