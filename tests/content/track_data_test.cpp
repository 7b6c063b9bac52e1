/*
 * Feeds bytes made by the track tools' writers to the game's parsers and checks what arrives, both
 * for intact and for broken input. The helpers build a small track or profile in memory, a test
 * alters it if needed, and the written bytes go to the parser. The parsers return only a status;
 * the data lands in globals such as trackInfo, trackVertices and profilePoints, so a test must
 * read them before the next parse. The last group goes through an archive on disk and the loaders,
 * which end the process on bad data instead of returning a status.
 */
#include "content/track_data.h"
#include "contentc/tracks/track_writer.h"
#include "platform/system.h"

#include "archive/archive_fixture.h"
#include "archive/archive_writer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace brisko {
namespace {

using tools::ProfileSegment;
using tools::TrackFile;
using tools::TrackProfile;

TrackProfile straight_profile(const std::vector<std::pair<f32, f32>>& points,
                              const std::vector<i16>& speeds = {}) {
    TrackProfile p;
    p.name = "Test";
    for (std::size_t i = 0; i < points.size(); ++i) {
        ProfileSegment s;
        s.x = points[i].first;
        s.y = points[i].second;
        // Points beyond the end of the speed list get 50. The default must not be 0, because a
        // zero speed means "repeat the previous one" to the parser.
        s.targetSpeed = i < speeds.size() ? speeds[i] : 50;
        p.segments.push_back(s);
    }
    return p;
}

TrackFile small_track() {
    TrackFile t;
    t.name = "Small";
    t.vertices = {{0, 0, 0, 7}, {10, 0, 0, 7}, {10, 10, 0, 7}, {0, 10, 0, 7}};
    // The first face lists its corners backwards, so a reader that reordered them would be
    // noticed: corner 3 has to arrive as q0 and corner 0 as q3.
    t.faces = {{498, {3, 2, 1, 0}, 0}, {600, {0, 1, 2, 3}, 1}};
    t.billboards = {{702, 10.0f, 4.0f, 2}};
    t.objects = {{1, {0.1f, 0.2f, 0.3f}, {1, 2, 3}, 2}};
    t.startRecords = {{1, 2, 3, 4}};
    return t;
}

TrackParseResult parse_profile(const TrackProfile& p) {
    const std::vector<u8> bytes = tools::track_profile_write(p);
    return track_parse_profile(bytes.data(), bytes.size());
}

TEST(TrackParseFile, ReadsWhatTheWriterWrote) {
    // The globals outlive a test when several run in one process. Starting from a reset keeps a
    // driving line from an earlier test out of the check for zero profile points at the end.
    track_data_reset();
    const std::vector<u8> bytes = tools::track_file_write(small_track());
    ASSERT_EQ(track_parse_file(bytes.data(), bytes.size()), TrackParseResult::Ok);
    EXPECT_EQ(trackInfo.name, "Small");
    // The counts are asserted, not just expected, so that a wrong one stops the test before the
    // elements are indexed.
    ASSERT_EQ(trackInfo.vertexCount, 4);
    EXPECT_EQ(projectedVertices.size(), 4u);
    EXPECT_EQ(trackVertices[2].x, 10.0f);
    EXPECT_EQ(trackVertices[2].sector, 0);
    ASSERT_EQ(trackInfo.faceCount, 2);
    EXPECT_EQ(trackFaces[0].type, 498);
    EXPECT_EQ(trackFaces[0].q0, 3);
    EXPECT_EQ(trackFaces[0].q3, 0);
    EXPECT_EQ(trackFaces[1].animated, 1);
    ASSERT_EQ(trackInfo.billboardCount, 1);
    EXPECT_FLOAT_EQ(trackBillboards[0].width, 15.0f); // 1.5 x the file value
    EXPECT_FLOAT_EQ(trackBillboards[0].height, 6.0f);
    ASSERT_EQ(trackObjects.size(), 1u);
    EXPECT_EQ(trackObjects[0].type, 2);
    EXPECT_EQ(trackObjects[0].anchor, 1);
    EXPECT_FLOAT_EQ(trackObjects[0].rotationZ, 0.3f);
    EXPECT_FLOAT_EQ(trackObjects[0].scaleY, 2.0f);
    EXPECT_EQ(trackInfo.profilePointCount, 0);
}

TEST(TrackParseFile, RejectsEveryTruncationAndBadIndex) {
    const std::vector<u8> whole = tools::track_file_write(small_track());
    // Runs from the empty buffer up to one byte short of the whole, so each possible cut has to be
    // noticed, wherever in a record it falls.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(track_parse_file(whole.data(), n), TrackParseResult::Damaged);
    }
    struct Case {
        const char* name;
        void (*damage)(TrackFile&);
    };
    // The track has four vertices, so 0 to 3 are valid and 4 is the first index past them. Each
    // case damages one field of a fresh copy, so a refusal can only come from that field.
    const Case cases[] = {
        {"face corner past the vertices", [](TrackFile& t) { t.faces[1].corners[2] = 4; }},
        {"negative face corner", [](TrackFile& t) { t.faces[0].corners[0] = -1; }},
        {"billboard anchor", [](TrackFile& t) { t.billboards[0].anchor = 9; }},
        {"object anchor", [](TrackFile& t) { t.objects[0].anchor = -3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackFile t = small_track();
        c.damage(t);
        const std::vector<u8> bytes = tools::track_file_write(t);
        EXPECT_EQ(track_parse_file(bytes.data(), bytes.size()), TrackParseResult::Damaged);
    }
    // A count that claims more records than there are bytes.
    std::vector<u8> bytes = whole;
    // Comes to 14 + 1 + 5 + 6 = 26, where 5 is the length of "Small". Renaming the small track
    // moves the offset, and the bytes patched below would then no longer be the face count.
    const std::size_t counts = std::string("BRISKO TRACK 1").size() + 1 + 5 + 6;
    bytes[counts + 2] = 0xFF; // face count high byte: negative
    EXPECT_EQ(track_parse_file(bytes.data(), bytes.size()), TrackParseResult::Damaged);
    bytes[counts + 2] = 0x7F; // huge
    EXPECT_EQ(track_parse_file(bytes.data(), bytes.size()), TrackParseResult::Damaged);
}

TEST(TrackParseProfile, StraightSegmentsAreKeptExceptCloseOnes) {
    // Point 0 is never compared with point 1; 2 and 3 are 0.3 apart, so 2 goes.
    ASSERT_EQ(parse_profile(straight_profile({{0, 0}, {0.2f, 0}, {5, 0}, {5.3f, 0}, {9, 0}})),
              TrackParseResult::Ok);
    ASSERT_EQ(trackInfo.profilePointCount, 4);
    EXPECT_EQ(profilePoints[1].x, 0.2f);
    EXPECT_EQ(profilePoints[2].x, 5.3f);
    EXPECT_EQ(profilePoints[3].x, 9.0f);
    EXPECT_EQ(profilePoints[3].z, 0.0f);
}

// Neighbours are 0.2 apart, though the run from 5 to 5.6 spans 0.6. The last point of the run
// survives, not the first, which leaves 0 and 5.6.
TEST(TrackParseProfile, RunsOfCloseOnesCollapseBackwards) {
    ASSERT_EQ(parse_profile(straight_profile({{0, 0}, {5, 0}, {5.2f, 0}, {5.4f, 0}, {5.6f, 0}})),
              TrackParseResult::Ok);
    ASSERT_EQ(trackInfo.profilePointCount, 2);
    EXPECT_EQ(profilePoints[1].x, 5.6f);
}

TEST(TrackParseProfile, CurveWithFourStepsInsertsThreePoints) {
    TrackProfile p = straight_profile({{0, 0}, {40, 0}}, {60, 70});
    ProfileSegment& s = p.segments[1];
    s.curve = 1;
    s.steps = 4;
    s.c1x = 10;
    s.c1y = 20;
    s.c2x = 30;
    s.c2y = 20;
    ASSERT_EQ(parse_profile(p), TrackParseResult::Ok);
    ASSERT_EQ(trackInfo.profilePointCount, 5);
    for (int k = 1; k <= 3; ++k) {
        // The parameter runs from the end of the curve to its start, so t falls as k rises. For k
        // = 1, t is 0.75 and u is 0.25, giving x = 0.625 + 4.21875 + 4.21875 = 9.0625 and y =
        // 11.25. Terms for the start point, and for the end point's y, are zero and left out.
        const f32 t = 1.0f - 0.25f * static_cast<f32>(k);
        const f32 u = 1.0f - t;
        const f32 x = 40 * u * u * u + 3 * 30 * t * u * u + 3 * 10 * t * t * u;
        const f32 y = 3 * 20 * t * u * u + 3 * 20 * t * t * u;
        SCOPED_TRACE(k);
        EXPECT_NEAR(profilePoints[static_cast<std::size_t>(k)].x, x, 1e-4);
        EXPECT_NEAR(profilePoints[static_cast<std::size_t>(k)].y, y, 1e-4);
        // Inserted points take the speed of the segment they lead into, 70, not the 60 of the
        // point they leave.
        EXPECT_EQ(profilePoints[static_cast<std::size_t>(k)].targetSpeed, 70);
    }
    // One step, or none, inserts nothing; the first segment's flag is ignored.
    for (u8 steps : {u8{0}, u8{1}}) {
        p.segments[1].steps = steps;
        p.segments[0].curve = 1;
        ASSERT_EQ(parse_profile(p), TrackParseResult::Ok);
        EXPECT_EQ(trackInfo.profilePointCount, 2);
    }
}

TEST(TrackParseProfile, ZeroSpeedsRepeatThePreviousOne) {
    ASSERT_EQ(parse_profile(
                  straight_profile({{0, 0}, {5, 0}, {10, 0}, {15, 0}, {20, 0}}, {80, 0, 0, -1, 0})),
              TrackParseResult::Ok);
    // Only an exact zero is replaced. The -1 is kept as it is and then repeated by the zero after
    // it.
    const i16 expected[] = {80, 80, 80, -1, -1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(profilePoints[static_cast<std::size_t>(i)].targetSpeed, expected[i]) << i;
    }
}

TEST(TrackParseProfile, StartRecordsAreNegatedAndTurned) {
    TrackProfile p = straight_profile({{0, 0}, {5, 0}});
    p.scenerySet = 2;
    p.groundSet = 1;
    p.starts = {{3, 4, 0.5f, 314}, {0, -7, 0, 0}};
    ASSERT_EQ(parse_profile(p), TrackParseResult::Ok);
    EXPECT_EQ(trackInfo.scenerySet, 2);
    EXPECT_EQ(trackInfo.groundSet, 1);
    ASSERT_EQ(trackInfo.startPositionCount, 2);
    EXPECT_EQ(startPositions[0].x, 3.0f);
    EXPECT_EQ(startPositions[0].y, -4.0f);
    EXPECT_EQ(startPositions[0].z, 0.5f);
    // The file holds the heading in hundredths: 314 becomes 3.14, and half a turn is then
    // subtracted. A stored 0 therefore gives minus pi, with no wrapping into another range.
    EXPECT_EQ(startPositions[0].heading, 3.14f - 3.14159274f);
    EXPECT_NEAR(startPositions[0].heading, -0.0016f, 1e-4);
    EXPECT_EQ(startPositions[1].y, 7.0f);
    EXPECT_EQ(startPositions[1].heading, -3.14159274f);
}

// Well-formed profiles with no point or a single one report a missing driving line, while cut
// bytes, even an empty buffer, count as damaged.
TEST(TrackParseProfile, DamagedOrLinelessProfilesAreRefused) {
    EXPECT_EQ(parse_profile(straight_profile({})), TrackParseResult::NoDrivingLine);
    EXPECT_EQ(parse_profile(straight_profile({{1, 1}})), TrackParseResult::NoDrivingLine);
    TrackProfile p = straight_profile({{0, 0}, {5, 0}, {9, 9}});
    p.starts = {{1, 1, 0, 0}};
    const std::vector<u8> whole = tools::track_profile_write(p);
    for (std::size_t n = 0; n < whole.size(); ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(track_parse_profile(whole.data(), n), TrackParseResult::Damaged);
    }
}

class TrackLoadTest : public testing::ProgramDirTest {
protected:
    void put(const std::vector<ArchiveMemberData>& members) {
        std::filesystem::create_directories(path("Data"));
        // A failed assertion here leaves only this helper, before the archive root is set; the
        // calling test carries on.
        ASSERT_TRUE(
            archive_write(path("Data/trackdata_1.zeb").string(), "tracks", false, 0, members));
        archive_set_root("Data");
    }
};

TEST_F(TrackLoadTest, LoadsFileThenProfileThroughTheArchive) {
    TrackFile t = small_track();
    TrackProfile p = straight_profile({{0, 0}, {5, 0}, {10, 0}});
    p.name = "From the profile";
    put({{"small.rtc", tools::track_file_write(t)}, {"small.tpd", tools::track_profile_write(p)}});
    track_load_file("small.rtc");
    EXPECT_EQ(trackInfo.name, "Small");
    // The profile loader takes the base name without extension, unlike the file loader. It runs
    // second, so its name replaces "Small" while the faces already loaded stay.
    EXPECT_EQ(track_load_profile("small"), 1);
    EXPECT_EQ(trackInfo.name, "From the profile");
    EXPECT_EQ(trackInfo.faceCount, 2);
    EXPECT_EQ(trackInfo.profilePointCount, 3);
    EXPECT_FALSE(exists("zeb.temp"));
}

TEST_F(TrackLoadTest, DamagedMembersEndTheGameNamingThem) {
    std::vector<u8> cut = tools::track_file_write(small_track());
    cut.resize(cut.size() - 3);
    put({{"cut.rtc", cut},
         {"cut.tpd", {1, 2, 3}},
         {"one.tpd", tools::track_profile_write(straight_profile({{1, 2}}))}});
    // Each loader call ends the process, so it runs in a child process, and the exit code and
    // message are checked from outside. The third member parses but has a single point, hence its
    // different message.
    EXPECT_EXIT(track_load_file("cut.rtc"), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                testing::zeb_warning("Datei <cut.rtc> ist defekt!"));
    EXPECT_EXIT(track_load_profile("cut"), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                testing::zeb_warning("Datei <cut.tpd> ist defekt!"));
    EXPECT_EXIT(track_load_profile("one"), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                testing::zeb_warning("Streckenprofil <one.tpd> hat keine Fahrlinie!"));
}

} // namespace
} // namespace brisko
