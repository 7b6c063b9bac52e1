/*
 * Turns the bytes of two archive members, a compiled track and its profile, into the global track
 * records. Each loader extracts its member, reads it into memory and hands the bytes to a parser,
 * which tests a record count against the bytes left before it reads the records. Vertices come
 * first, because faces, billboards and objects refer to them by index and are rejected when an
 * index is out of range. The track file has to be loaded before the profile: parsing it overwrites
 * the name and sets the profile point count back to zero.
 */
#include "content/track_data.h"

#include "archive/archive.h"
#include "archive/fatal.h"
#include "content/member_reader.h"
#include "platform/system.h"

#include <cmath>

namespace brisko {

TrackInfo trackInfo;
std::vector<TrackVertex> trackVertices;
// Sized together with trackVertices, so one vertex index is valid in both.
std::vector<ProjectedVertex> projectedVertices;
std::vector<TrackFace> trackFaces;
std::vector<Billboard> trackBillboards;
std::vector<TrackObject> trackObjects;
std::vector<StartPosition> startPositions;
std::vector<ProfilePoint> profilePoints;

namespace {

// Sizes of the records in the file, not of the structs in memory. They must equal what the read
// loops consume: a vertex is a 2-byte word and three 4-byte floats, which makes 14.
constexpr std::size_t VERTEX_BYTES = 14;
constexpr std::size_t FACE_BYTES = 20;
constexpr std::size_t BILLBOARD_BYTES = 12;
constexpr std::size_t OBJECT_BYTES = 28;
constexpr std::size_t START_RECORD_BYTES = 16;
constexpr std::size_t START_POSITION_BYTES = 14;
constexpr std::size_t SEGMENT_BYTES = 30;
constexpr f32 BILLBOARD_SCALE = 1.5f;
constexpr f32 THINNING_DISTANCE = 0.5f;

// A count read from the file is only believed when its records fit in what is left, so a
// damaged member can never make us allocate or read past its end.
bool count_fits(const MemberReader& in, i32 count, std::size_t recordBytes) {
    // The sign is tested first, since a negative count cast to size_t would become huge. A count
    // of 0 passes and gives an empty section. With 30 bytes left, two 14-byte records fit and
    // three do not.
    return count >= 0 && static_cast<std::size_t>(count) * recordBytes <= in.remaining();
}

bool vertex_valid(i16 index, i16 vertexCount) {
    return index >= 0 && index < vertexCount;
}

// One stretch of the driving line: its end point and two control points that matter only when
// curve is 1. It starts at the end point of the segment before.
struct Segment {
    f32 x = 0, y = 0;
    f32 c1x = 0, c1y = 0;
    f32 c2x = 0, c2y = 0;
    u8 steps = 0;
    i16 targetSpeed = 0;
    u8 curve = 0;
};

struct WorkPoint {
    f32 x = 0, y = 0;
    i16 targetSpeed = 0;
};

// Keeps each segment's end point and, for a curve, puts points of a cubic Bezier curve in front of
// it. Segment 0 has no predecessor to start from, so it adds just its own point.
std::vector<WorkPoint> profile_expand_curves(const std::vector<Segment>& segments) {
    std::vector<WorkPoint> points;
    points.reserve(segments.size());
    for (std::size_t k = 0; k < segments.size(); ++k) {
        const Segment& s = segments[k];
        if (k > 0 && s.curve == 1) {
            const Segment& p0 = segments[k - 1];
            const f32 d = 1.0f / static_cast<f32>(s.steps);
            // t falls from 1 at the previous end point towards 0 at this one, and both ends are
            // left out because they are pushed as end points. With 4 steps t takes 0.75, 0.5 and
            // 0.25, so three points go in. With 1 step t starts at 0 and the loop adds nothing.
            f32 t = 1.0f - d;
            while (t > 0.0f) {
                const f32 u = 1.0f - t;
                const f32 a = u * u * u;
                const f32 b = 3.0f * t * u * u;
                const f32 c = 3.0f * t * t * u;
                const f32 e = t * t * t;
                // c2 pulls near this segment's end and c1 near the previous one. At t = 0.25 the
                // weights are 0.421875 for s, 0.421875 for c2, 0.140625 for c1 and 0.015625 for
                // p0, which add up to 1.
                points.push_back({s.x * a + s.c2x * b + s.c1x * c + p0.x * e,
                                  s.y * a + s.c2y * b + s.c1y * c + p0.y * e, s.targetSpeed});
                t -= d;
            }
        }
        points.push_back({s.x, s.y, s.targetSpeed});
    }
    return points;
}

// Point 0 is never compared with point 1; after a removal the point before is compared
// with the later one.
void profile_thin(std::vector<WorkPoint>& points) {
    std::size_t i = 1;
    while (i + 1 < points.size()) {
        const f32 dx = points[i + 1].x - points[i].x;
        const f32 dy = points[i + 1].y - points[i].y;
        // The earlier point of a close pair is dropped, so the first and last points survive.
        // Points at x = 0, 1, 1.2 and 5 on a straight line become 0, 1.2 and 5.
        if (std::sqrt(dx * dx + dy * dy) < THINNING_DISTANCE) {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
            if (i > 1) {
                --i;
            }
        } else {
            ++i;
        }
    }
}

[[noreturn]] void track_member_damaged(const std::string& member) {
    archive_fatal("Datei <" + member + "> ist defekt!");
}

bool track_read_vertices(MemberReader& in, i16 count) {
    if (!count_fits(in, count, VERTEX_BYTES)) {
        return false;
    }
    trackVertices.assign(static_cast<std::size_t>(count), TrackVertex{});
    projectedVertices.assign(static_cast<std::size_t>(count), ProjectedVertex{});
    for (TrackVertex& v : trackVertices) {
        i16 fileWord = 0;
        // This word is read only to move on to the coordinates. The results of the reads are
        // ignored because count_fits has already shown that the bytes are there.
        in.read_i16(fileWord);
        in.read_f32(v.x);
        in.read_f32(v.y);
        in.read_f32(v.z);
        v.sector = 0;
    }
    return true;
}

bool track_read_faces(MemberReader& in, i16 count, i16 vertexCount) {
    if (!count_fits(in, count, FACE_BYTES)) {
        return false;
    }
    trackFaces.assign(static_cast<std::size_t>(count), TrackFace{});
    for (TrackFace& f : trackFaces) {
        in.read_i16(f.type);
        in.skip(8);
        in.read_i16(f.q0);
        in.read_i16(f.q1);
        in.read_i16(f.q2);
        in.read_i16(f.q3);
        in.skip(1);
        in.read_u8(f.animated);
        for (int k = 0; k < 4; ++k) {
            if (!vertex_valid(f.corner(k), vertexCount)) {
                return false;
            }
        }
    }
    return true;
}

bool track_read_billboards(MemberReader& in, i16 count, i16 vertexCount) {
    if (!count_fits(in, count, BILLBOARD_BYTES)) {
        return false;
    }
    trackBillboards.assign(static_cast<std::size_t>(count), Billboard{});
    for (Billboard& b : trackBillboards) {
        in.read_i16(b.picture);
        in.read_f32(b.width);
        in.read_f32(b.height);
        in.read_i16(b.anchor);
        // The stored size is enlarged once, here: a width of 10 in the file becomes 15 track
        // units.
        b.width *= BILLBOARD_SCALE;
        b.height *= BILLBOARD_SCALE;
        if (!vertex_valid(b.anchor, vertexCount)) {
            return false;
        }
    }
    return true;
}

bool track_read_objects(MemberReader& in, i16 count, i16 vertexCount) {
    trackObjects.clear();
    if (!count_fits(in, count, OBJECT_BYTES)) {
        return false;
    }
    for (i16 i = 0; i < count; ++i) {
        TrackObject o;
        in.read_i16(o.anchor);
        in.read_f32(o.rotationX);
        in.read_f32(o.rotationY);
        in.read_f32(o.rotationZ);
        in.read_f32(o.scaleX);
        in.read_f32(o.scaleY);
        in.read_f32(o.scaleZ);
        in.read_i16(o.type);
        o.reserved = 0;
        if (!vertex_valid(o.anchor, vertexCount)) {
            return false;
        }
        // Appended after the anchor check, so the list holds no object with an anchor outside the
        // vertices.
        trackObjects.push_back(o);
    }
    return true;
}

} // namespace

TrackParseResult track_parse_file(const u8* data, std::size_t size) {
    MemberReader in(data, size);
    trackInfo.profilePointCount = 0;
    std::string ignored;
    u8 skipped[5] = {};
    i16 v = 0, f = 0, b = 0, o = 0, s = 0;
    if (!in.read_text(ignored) || !in.read_bytes(skipped, sizeof skipped) ||
        !in.read_text(trackInfo.name) || !in.read_i16(v) || !in.read_i16(f) || !in.read_i16(b) ||
        !in.read_i16(o) || !in.read_i16(s)) {
        return TrackParseResult::Damaged;
    }
    if (!track_read_vertices(in, v)) {
        return TrackParseResult::Damaged;
    }
    // A section's count is stored only once the section has been accepted, and v is also the limit
    // for the indices in the sections that follow.
    trackInfo.vertexCount = v;
    if (!track_read_faces(in, f, v)) {
        return TrackParseResult::Damaged;
    }
    trackInfo.faceCount = f;
    if (!track_read_billboards(in, b, v)) {
        return TrackParseResult::Damaged;
    }
    trackInfo.billboardCount = b;
    if (!track_read_objects(in, o, v)) {
        return TrackParseResult::Damaged;
    }
    // The start records are superseded by the profile's; they only have to be there.
    return count_fits(in, s, START_RECORD_BYTES) ? TrackParseResult::Ok : TrackParseResult::Damaged;
}

TrackParseResult track_parse_profile(const u8* data, std::size_t size) {
    MemberReader in(data, size);
    std::string ignored;
    i16 ignoredWord = 0;
    u8 starts = 0;
    if (!in.read_text(ignored) || !in.read_text(trackInfo.name) || !in.read_text(ignored) ||
        !in.read_u8(trackInfo.scenerySet) || !in.read_u8(trackInfo.groundSet) ||
        !in.read_i16(ignoredWord) || !in.read_u8(starts) ||
        !count_fits(in, starts, START_POSITION_BYTES)) {
        return TrackParseResult::Damaged;
    }
    startPositions.assign(starts, StartPosition{});
    for (StartPosition& p : startPositions) {
        i16 heading = 0;
        in.read_f32(p.x);
        in.read_f32(p.y);
        in.read_f32(p.z);
        in.read_i16(heading);
        // Start positions are mirrored in y, while the segment points below are used as read. The
        // heading is stored in hundredths of a radian with an offset of pi, so 314 becomes roughly
        // 0.
        p.y = -p.y;
        p.heading = static_cast<f32>(heading) / 100.0f - PI;
    }
    trackInfo.startPositionCount = starts;

    i16 m = 0;
    if (!in.read_i16(m) || !count_fits(in, m, SEGMENT_BYTES)) {
        return TrackParseResult::Damaged;
    }
    std::vector<Segment> segments(static_cast<std::size_t>(m));
    for (Segment& g : segments) {
        i16 reserved = 0;
        in.read_f32(g.x);
        in.read_f32(g.y);
        in.read_f32(g.c1x);
        in.read_f32(g.c1y);
        in.read_f32(g.c2x);
        in.read_f32(g.c2y);
        in.read_u8(g.steps);
        in.read_i16(g.targetSpeed);
        in.read_i16(reserved);
        in.read_u8(g.curve);
    }
    // Fewer than two end points make no line. The start positions have already been replaced when
    // this returns.
    if (segments.size() < 2) {
        return TrackParseResult::NoDrivingLine;
    }

    std::vector<WorkPoint> points = profile_expand_curves(segments);
    // Thinning has to follow the expansion, because inserted curve points can lie close together
    // too.
    profile_thin(points);
    // Inserted curve points could in principle run past what an i16 count can hold.
    if (points.size() > 32767) {
        return TrackParseResult::Damaged;
    }
    profilePoints.assign(points.size(), ProfilePoint{});
    for (std::size_t i = 0; i < points.size(); ++i) {
        profilePoints[i] = {points[i].x, points[i].y, 0.0f, points[i].targetSpeed};
        // Going forwards lets a speed carry over a whole run of zeros: 80, 0, 0, 60 becomes 80,
        // 80, 80, 60. A zero at point 0 stays, and -1 counts as a value and is carried on as well.
        if (i > 0 && profilePoints[i].targetSpeed == 0) {
            profilePoints[i].targetSpeed = profilePoints[i - 1].targetSpeed;
        }
    }
    trackInfo.profilePointCount = static_cast<i16>(points.size());
    return TrackParseResult::Ok;
}

void track_load_file(const std::string& trackFile) {
    archive_open(TRACK_ARCHIVE);
    archive_extract(trackFile);
    std::vector<u8> bytes;
    const bool read = file_read_all(archive_extracted_name(), bytes);
    // Deleted before the bytes are judged, because a damaged member ends the program below.
    archive_delete_extracted();
    if (!read || track_parse_file(bytes.data(), bytes.size()) != TrackParseResult::Ok) {
        track_member_damaged(trackFile);
    }
}

int track_load_profile(const std::string& baseName) {
    const std::string member = baseName + ".tpd";
    archive_open(TRACK_ARCHIVE);
    archive_extract(member);
    std::vector<u8> bytes;
    if (!file_read_all(archive_extracted_name(), bytes)) {
        message_box("FEHLER:", "Kein Streckenprofil gefunden", MessageIcon::None);
        platform_exit(EXIT_AFTER_ERROR);
    }
    archive_delete_extracted();
    const TrackParseResult result = track_parse_profile(bytes.data(), bytes.size());
    // Tested before the general check, so that a readable profile without a line gets its own
    // message instead of being reported as damaged.
    if (result == TrackParseResult::NoDrivingLine) {
        archive_fatal("Streckenprofil <" + member + "> hat keine Fahrlinie!");
    }
    if (result != TrackParseResult::Ok) {
        track_member_damaged(member);
    }
    return 1;
}

void track_data_reset() {
    // The counts are cleared along with the vectors they describe.
    trackInfo = TrackInfo{};
    trackVertices.clear();
    projectedVertices.clear();
    trackFaces.clear();
    trackBillboards.clear();
    trackObjects.clear();
    startPositions.clear();
    profilePoints.clear();
}

} // namespace brisko
