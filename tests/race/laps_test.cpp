/*
 * Checks lap counting, the race clocks, wrong-way detection and lap records on a made-up road of
 * 15 faces. Laps works on the race state alone, while LapRecords adds the catalogue and a records
 * file under a temporary base path. Laps are driven by placing the car and running lap_face over
 * the whole road, so the outcome rests on the order of the faces stood on and not on physics. The
 * state is global, so tests with a table of cases call SetUp again for each case. bestLap is the
 * record in memory, and records_load replaces it with what the file holds.
 */
#include "archive/archive_fixture.h"
#include "content/catalogue.h"
#include "race/race_fixture.h"
#include "records/records.h"
#include "state/settings.h"

#include <filesystem>
#include <string>
#include <vector>

namespace brisko {
namespace {

// A straight road along +y of 6-unit faces from y = 0: the type of each face in order.
void build_road(const std::vector<i16>& types) {
    // An earlier road has to go first, because the vertex indices and the tests' face numbers
    // count from 0.
    track_data_reset();
    for (std::size_t i = 0; i < types.size(); ++i) {
        const auto y = static_cast<f32>(i) * 6.0f;
        // Index of the face's first corner. Neighbours share no vertices, so face 2 owns vertices
        // 8 to 11 and spans y 12 to 18.
        const auto v = static_cast<i16>(trackVertices.size());
        trackVertices.push_back({-6.0f, y, 0.0f});
        trackVertices.push_back({6.0f, y, 0.0f});
        trackVertices.push_back({6.0f, y + 6.0f, 0.0f});
        trackVertices.push_back({-6.0f, y + 6.0f, 0.0f});
        TrackFace f;
        f.type = types[i];
        f.q0 = v;
        f.q1 = static_cast<i16>(v + 1);
        f.q2 = static_cast<i16>(v + 2);
        f.q3 = static_cast<i16>(v + 3);
        trackFaces.push_back(f);
    }
}

constexpr i16 A = 497, F = 498, B = 499, R = 500;

class Laps : public testing::RaceTest {
protected:
    void SetUp() override {
        RaceTest::SetUp();
        raceState.timing = 1;
        raceState.lapLimit = 3;
        laps_reset();
        // Face 0 the finish line, 5 checkpoint A, 10 checkpoint B, plain road between.
        std::vector<i16> types(15, R);
        types[0] = F;
        types[5] = A;
        types[10] = B;
        build_road(types);
    }

    // The car stands on face `face` for one face pass, which visits every face.
    static void stand_on(int face) {
        // The middle of the face, clear of both edges: face 5 spans y 30 to 36 and the car stands
        // at 33.
        carState.x = 0.0f;
        carState.y = static_cast<f32>(face) * 6.0f + 3.0f;
        for (std::size_t i = 0; i < trackFaces.size(); ++i) {
            lap_face(static_cast<i16>(i));
        }
    }
    // The faces of the test road carrying type t.
    static int face_of(i16 t) {
        // The first match wins. A type the road lacks gives -1, which stand_on turns into y = -3,
        // before the start of the road.
        for (std::size_t i = 0; i < trackFaces.size(); ++i) {
            if (trackFaces[i].type == t) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    // Stands on the faces in the order given; going forward, {B, F} is enough to start the clock.
    static void pass(const std::vector<i16>& faces) {
        for (i16 t : faces) {
            stand_on(face_of(t));
        }
    }
};

// The counter runs one ahead of the completed laps, since the first valid passage of the line sets
// it to 1 and adds no lap. In "a whole lap", B and F give 1, then A, B and F give 2 and one entry
// in lapList.
TEST_F(Laps, CountsOnlyCheckpointsPassedInOrder) {
    const struct {
        const char* name;
        bool reverse;
        std::vector<i16> passages;
        int counter;
        std::size_t laps;
    } cases[] = {
        {"grid before B: the first line starts the clock", false, {B, F}, 1, 0},
        {"grid behind the line: the line alone counts nothing", false, {F, A, B, F}, 1, 0},
        {"a whole lap", false, {B, F, A, B, F}, 2, 1},
        {"the line twice", false, {B, F, F, F}, 1, 0},
        {"A straight to the line", false, {B, F, A, F}, 1, 0},
        {"A again after B cancels", false, {B, F, A, B, A, F}, 1, 0},
        {"B before A", false, {B, F, B, A, F}, 1, 0},
        {"reverse swaps the checkpoints", true, {A, F, B, A, F}, 2, 1},
        {"reverse in the forward order", true, {B, F, A, B, F}, 0, 0},
        {"three laps and the finish", false, {B, F, A, B, F, A, B, F, A, B, F}, 4, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework runs SetUp once per test, so each further case needs its own to clear the
        // counter and the lap list.
        SetUp();
        raceState.reverse = c.reverse ? 1 : 0;
        pass(c.passages);
        EXPECT_EQ(lapState.lapCounter, c.counter);
        EXPECT_EQ(lapList.size(), c.laps);
        // With a limit of 3 the race ends when the counter reaches 4, because its first step was
        // only the start.
        EXPECT_EQ(raceState.finished, c.counter > 3 ? 1 : 0);
    }
}

TEST_F(Laps, FinishHandsOverToTheAutopilotAndStopsTheClocks) {
    raceState.lapLimit = 1;
    pass({B, F});
    // 100 frames of 16.5 ms make 1650 ms, the 1 s and 650 ms expected of bestTotal below.
    for (int i = 0; i < 100; ++i) {
        race_clocks();
    }
    // This lap takes the counter to 2, past the limit of 1, which ends the race.
    pass({A, B, F});
    EXPECT_EQ(raceState.finished, 1);
    EXPECT_EQ(raceState.timing, 0);
    EXPECT_EQ(carState.autopilot, 1);
    EXPECT_EQ(carState.automatic, 1);
    EXPECT_EQ(bestTotal.seconds, 1);
    EXPECT_FLOAT_EQ(bestTotal.milliseconds, 650.0f);
    // Timing is off by now, so one more clock frame must leave the total as it was.
    const RaceTime total = totalTime;
    race_clocks();
    EXPECT_EQ(totalTime.milliseconds, total.milliseconds);
    pass({A, B, F}); // the autopilot's laps count nothing
    EXPECT_EQ(lapState.lapCounter, 2);
    EXPECT_EQ(lapList.size(), 1u);
}

TEST_F(Laps, FreeRunCountsPastAnyByteWidth) {
    // A limit of 0 is a free run that no lap ends. The start and 300 laps bring the counter to
    // 301, more than the 255 a byte can hold.
    raceState.lapLimit = 0;
    pass({B, F});
    for (int lap = 0; lap < 300; ++lap) {
        race_clocks();
        pass({A, B, F});
    }
    EXPECT_EQ(lapState.lapCounter, 301);
    EXPECT_EQ(lapList.size(), 300u);
    EXPECT_EQ(raceState.timing, 1);
    // The clock must still run after the last lap. 16.5 is exact in binary, so the sum can be
    // compared without a tolerance.
    const f32 ms = lapTime.milliseconds;
    race_clocks();
    EXPECT_EQ(lapTime.milliseconds, ms + 16.5f);
}

TEST_F(Laps, TrackWithoutCheckpointsNeverStartsTheClocks) {
    // Replaces the road from SetUp with plain faces only, so the line is never passed and the
    // clocks stay at zero although a clock frame follows each step.
    build_road(std::vector<i16>(15, R));
    for (int i = 0; i < 15; ++i) {
        stand_on(i);
        race_clocks();
    }
    EXPECT_EQ(lapState.lapCounter, 0);
    EXPECT_EQ(totalTime.milliseconds, 0.0f);
    EXPECT_EQ(lapTime.milliseconds, 0.0f);
    // The track position is followed even without a lap: it ends at 14, the last face stood on.
    EXPECT_EQ(carState.trackPosition, 14);
}

TEST_F(Laps, ClocksCountSixteenAndAHalfMillisecondsAFrame) {
    race_clocks();
    EXPECT_EQ(totalTime.milliseconds, 0.0f); // not before the first passage
    pass({B, F});
    // 61 frames of 16.5 ms make 1006.5 ms, which carries into 1 s and 6.5 ms.
    for (int i = 0; i < 61; ++i) {
        race_clocks();
    }
    EXPECT_EQ(totalTime.seconds, 1);
    EXPECT_FLOAT_EQ(totalTime.milliseconds, 6.5f);
    EXPECT_EQ(lapTime.seconds, 1);
    raceState.paused = 1;
    race_clocks();
    EXPECT_FLOAT_EQ(totalTime.milliseconds, 6.5f);
    // Still 61, so the paused frame above was left out of the speed average too.
    EXPECT_EQ(carState.speedFrames, 61);
    // The total clock stops at 99:59.999.
    raceState.paused = 0;
    // 990 + 16.5 would carry past 99:59, so the clock is held at 999 ms; the second call shows
    // that it stays there.
    totalTime = {99, 59, 990.0f};
    race_clocks();
    race_clocks();
    EXPECT_EQ(totalTime.minutes, 99);
    EXPECT_EQ(totalTime.seconds, 59);
    EXPECT_EQ(totalTime.milliseconds, 999.0f);
    // Below the limit the same step carries through: 0:59.990 plus 16.5 ms is 1:00.0065.
    totalTime = {0, 59, 990.0f};
    race_clocks();
    EXPECT_EQ(totalTime.minutes, 1);
    EXPECT_EQ(totalTime.seconds, 0);
}

TEST_F(Laps, WrongWayFromTheLastTwentyPositions) {
    const struct {
        const char* name;
        bool reverse;
        int from, step;
        u8 wrongWay; // 2: left as it was
    } cases[] = {
        {"forward, rising", false, 30, 1, 0},
        {"forward, falling", false, 80, -1, 1},
        {"reverse, falling", true, 80, -1, 0},
        {"reverse, rising", true, 30, 1, 1},
        {"jumps of 100 or more are ignored", false, 3000, -120, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        raceState.reverse = c.reverse ? 1 : 0;
        // Starts from the opposite of the expected value, so a case passes only if the update
        // really flips the flag. For the ignored jumps it starts at 1 and must stay 1.
        carState.wrongWay = c.wrongWay == 2 ? 1 : static_cast<u8>(1 - c.wrongWay);
        carState.wrongWayBlink = 7;
        for (int i = 0; i < 25; ++i) {
            // Steps of 1 run from 30 up to 54 or from 80 down to 56. The jumps go from 3000 down
            // to 120, so the position never turns negative.
            carState.trackPosition = static_cast<i16>(c.from + c.step * i);
            wrong_way_update();
            wrong_way_update(); // standing still changes nothing
        }
        EXPECT_EQ(carState.wrongWay, c.wrongWay == 2 ? 1 : c.wrongWay);
        // Driving the right way clears the blink counter; otherwise the 7 set above must survive.
        EXPECT_EQ(carState.wrongWayBlink, c.wrongWay == 0 ? 0 : 7);
    }
}

// Laps with the records file in a temporary program directory.
class LapRecords : public testing::ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        reset_all();
        // Has to come before the catalogue is built, because the track locks depend on the records
        // found under this path.
        path_set_base(dir_.string());
        catalogue_build_tracks();
        catalogue_build_cars();
        settings.selectedTrack = 0; // city_oval, unlock below 0:33.000
        settings.selectedCar = 1;
        raceState.timing = 1;
        raceState.lapLimit = 0;
        laps_reset();
        car_reset();
        carState.automatic = 0;
        std::vector<i16> types(15, R);
        types[0] = F;
        types[5] = A;
        types[10] = B;
        build_road(types);
    }
    // Clears the globals this fixture filled before the base class ends the test.
    void TearDown() override {
        track_data_reset();
        catalogue_reset();
        records_reset();
        ProgramDirTest::TearDown();
    }

    // Sets only y, so x must already lie within the road's -6 to 6.
    static void stand_on(int face) {
        carState.y = static_cast<f32>(face) * 6.0f + 3.0f;
        for (std::size_t i = 0; i < trackFaces.size(); ++i) {
            lap_face(static_cast<i16>(i));
        }
    }
    // Starts the clock, then completes a lap timed at the given time.
    static void drive_lap(RaceTime time) {
        // Reverse passes checkpoint B first, then A.
        const int first = raceState.reverse != 0 ? 10 : 5;
        const int second = raceState.reverse != 0 ? 5 : 10;
        // Before the first start the car needs the second checkpoint and the line to get the clock
        // going. On later calls the last lap's line passage has already begun the new lap.
        if (lapState.lapCounter == 0) {
            stand_on(second);
            stand_on(0);
        }
        // No clock frames run here, so the speed figures are set by hand. The record's average is
        // expected to be 100, a thousand times the plain quotient of 100 and 1000.
        carState.speedSum = 100.0f;
        carState.speedFrames = 1000;
        stand_on(first);
        stand_on(second);
        // Set just before the line, so that the passage which completes the lap reads exactly this
        // time.
        lapTime = time;
        stand_on(0);
    }
    // Overwrites bestLap with the file's entry, so a test that still needs the best in memory must
    // copy it first.
    static RecordEntry stored(int track, int direction) {
        records_load(static_cast<i8>(track), static_cast<i8>(direction));
        return bestLap;
    }
    // Loads the entry before changing its time, so the other fields keep their loaded values when
    // it is written back.
    static void store(int track, RaceTime time) {
        records_load(static_cast<i8>(track), 0);
        bestLap.minutes = time.minutes;
        bestLap.seconds = time.seconds;
        bestLap.milliseconds = time.milliseconds;
        ASSERT_TRUE(records_save(static_cast<i8>(track), 0));
    }
};

TEST_F(LapRecords, FirstLapUnderTheThresholdUnlocksAndIsSavedAtOnce) {
    records_load(0, 0);
    drive_lap({0, 32, 500.0f});
    EXPECT_EQ(raceState.messageText, "Congratulations! You've unlocked track #4!");
    EXPECT_EQ(raceState.messageTimer, 450);
    // The file already holds the announced lap, so nothing is left to save.
    EXPECT_EQ(raceState.recordsChanged, 0);
    const RecordEntry saved = stored(0, 0);
    EXPECT_EQ(saved.seconds, 32);
    EXPECT_EQ(saved.milliseconds, 500.0f);
    EXPECT_EQ(saved.carIndex, 1);
    EXPECT_EQ(saved.automatic, 0);
    EXPECT_FLOAT_EQ(saved.averageSpeed, 100.0f);
    EXPECT_GE(saved.recordId, 100000);
    // The locks are worked out when the catalogue is built, so it is built again to see the new
    // record; index 3 is track #4.
    catalogue_build_tracks();
    EXPECT_EQ(trackList[3].locked, 0);
    // A negative sign means faster. The best before this lap was 4:00.000, and 4:00.000 - 0:32.500
    // = 3:27.500.
    EXPECT_EQ(lapState.diffSign, -1);
    EXPECT_EQ(lapState.diffTime.minutes, 3);
    EXPECT_EQ(lapState.diffTime.seconds, 27);
    EXPECT_EQ(lapState.diffTime.milliseconds, 500.0f);
    EXPECT_EQ(lapState.diffBlinks, 0);
}

TEST_F(LapRecords, RaceAndCatalogueAgreeOnEveryUnlock) {
    const struct {
        // Times count in whole milliseconds: 999.4 rounds to 999, which is below 33.000, while
        // 999.5 rounds to 1000 and reaches it. The message in the race and the lock in the
        // catalogue must round alike.
        f32 milliseconds;
        bool unlocks;
    } cases[] = {{999.0f, true}, {999.4f, true}, {999.5f, false}, {999.9f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.milliseconds));
        // Ends the case before, or the framework's own SetUp on the first pass, so that each time
        // starts without a record.
        TearDown();
        SetUp();
        records_load(0, 0);
        drive_lap({0, 32, c.milliseconds});
        EXPECT_EQ(!raceState.messageText.empty(), c.unlocks);
        laps_save_records();
        catalogue_build_tracks();
        EXPECT_EQ(trackList[3].locked == 0, c.unlocks);
    }
}

TEST_F(LapRecords, BestBelowTheThresholdAlreadyShowsNoMessageAndWaitsForTheSave) {
    store(0, {0, 32, 800.0f});
    records_load(0, 0);
    // The stored 32.800 is already below 33.000, so this lap unlocks nothing new and the record is
    // only marked for a later save.
    drive_lap({0, 32, 100.0f});
    EXPECT_TRUE(raceState.messageText.empty());
    EXPECT_EQ(raceState.recordsChanged, 1);
    // Copied because stored() below reloads bestLap from the file, which still holds 32.800.
    const RecordEntry best = bestLap;
    EXPECT_EQ(stored(0, 0).milliseconds, 800.0f);
    records_load(0, 0);
    drive_lap({0, 32, 800.0f}); // as fast as the best: no record, no difference
    EXPECT_EQ(lapState.diffSign, 0);
    // Slower by exactly one second, 33.800 against 32.800, which gives a positive sign.
    drive_lap({0, 33, 800.0f});
    EXPECT_EQ(lapState.diffSign, 1);
    EXPECT_EQ(lapState.diffTime.seconds, 1);
    EXPECT_EQ(lapState.diffTime.milliseconds, 0.0f);
    // Puts the 32.100 record back, so that this is what the save writes.
    bestLap = best;
    laps_save_records();
    EXPECT_EQ(raceState.recordsChanged, 0);
    EXPECT_EQ(stored(0, 0).milliseconds, 100.0f);
}

TEST_F(LapRecords, NoUnlockInReverseAndNoRecordForTheAutopilot) {
    // Set before drive_lap, which picks the order of the checkpoints from it.
    raceState.reverse = 1;
    records_load(0, 1);
    carState.x = 0.0f;
    // 20 seconds is well below the threshold, so only the direction can hold back the unlock
    // message.
    drive_lap({0, 20, 0.0f});
    EXPECT_TRUE(raceState.messageText.empty());
    EXPECT_EQ(raceState.recordsChanged, 1);
    laps_save_records();
    EXPECT_EQ(stored(0, 1).seconds, 20);
    // Each direction has its own entry: the forward one still has its initial four minutes.
    EXPECT_EQ(stored(0, 0).minutes, 4);

    TearDown();
    SetUp();
    records_load(0, 0);
    carState.autopilot = 1;
    drive_lap({0, 20, 0.0f});
    EXPECT_TRUE(raceState.messageText.empty());
    EXPECT_EQ(raceState.recordsChanged, 0);
    EXPECT_EQ(bestLap.seconds, 20); // the race shows it, the file never holds it
}

TEST_F(LapRecords, DifferenceOfAMinuteAndRecordsAtTheLimit) {
    store(0, {99, 59, 999.0f});
    records_load(0, 0);
    EXPECT_EQ(bestLap.minutes, 99);
    // 99:59.999 - 98:59.999 is exactly 1:00.000, so the difference must carry into minutes and
    // leave no 60 seconds behind.
    drive_lap({98, 59, 999.0f});
    EXPECT_EQ(lapState.diffSign, -1);
    EXPECT_EQ(lapState.diffTime.minutes, 1);
    EXPECT_EQ(lapState.diffTime.seconds, 0);
    EXPECT_EQ(lapState.diffTime.milliseconds, 0.0f);
    laps_save_records();
    EXPECT_EQ(stored(0, 0).minutes, 98);
}

TEST_F(LapRecords, UnwritableRecordsFileKeepsTheRecordMarked) {
    records_load(0, 0);
    // The disk is full: the save cannot finish.
    headless_file_fault(FileFault::Write);
    // An unlocking lap saves at once, so the fault is already in place here. The message still
    // appears, but the change flag stays set.
    drive_lap({0, 32, 0.0f});
    EXPECT_FALSE(raceState.messageText.empty());
    EXPECT_EQ(raceState.recordsChanged, 1);
    laps_save_records();
    EXPECT_EQ(raceState.recordsChanged, 1);
    drive_lap({0, 31, 0.0f}); // the race goes on
    EXPECT_EQ(lapList.size(), 2u);
    headless_file_fault(FileFault::None);
    // With the flag still set, a later save can succeed, and it writes the better second lap of 31
    // seconds.
    laps_save_records();
    EXPECT_EQ(raceState.recordsChanged, 0);
    EXPECT_EQ(stored(0, 0).seconds, 31);
}

} // namespace
} // namespace brisko
