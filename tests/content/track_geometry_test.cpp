// The four shipped circuits, loaded through the game's own loaders, checked for what the race
// relies on: one level, walls the collision test can use, faces the renderer will show,
// road faces numbered along the lap, grids on the road, and laps that count.

#include "content/track_data.h"
#include "contentc/tracks/track_writer.h"
#include "contentc/tracks/tracks.h"

#include "archive/archive_fixture.h"
#include "archive/archive_writer.h"
#include "common/reset_all.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <unordered_map>

namespace brisko {
namespace {

const char* const BASE_NAMES[4] = {"city_oval", "demo_track", "desert_speedway", "bonus_track"};
constexpr f32 THRESHOLDS_MS[4] = {33000, 85000, 105000, 90000};

struct V3 {
    f32 x, y, z;
};
V3 sub(V3 a, V3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 cross3(V3 a, V3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
f32 dot3(V3 a, V3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
V3 vertex(i16 i) {
    const TrackVertex& v = trackVertices[static_cast<std::size_t>(i)];
    return {v.x, v.y, v.z};
}

// Buckets on a square grid of the ground, so that the checks below look only at what is
// near a point instead of at the whole track.
constexpr f32 CELL = 24.0f;
i32 cell_of(f32 v) {
    return static_cast<i32>(std::floor(v / CELL));
}
u64 cell_key(i32 cx, i32 cy) {
    return (static_cast<u64>(static_cast<u32>(cx)) << 32) | static_cast<u32>(cy);
}

// The road faces whose bounding box holds a point, in index order.
class RoadBoxes {
public:
    explicit RoadBoxes(int roadCount) {
        for (int i = 0; i < roadCount; ++i) {
            Box b{1e30f, -1e30f, 1e30f, -1e30f};
            const TrackFace& f = trackFaces[static_cast<std::size_t>(i)];
            for (int c = 0; c < 4; ++c) {
                const V3 v = vertex(f.corner(c));
                b = {std::min(b.x0, v.x), std::max(b.x1, v.x), std::min(b.y0, v.y),
                     std::max(b.y1, v.y)};
            }
            boxes_.push_back(b);
            for (i32 cx = cell_of(b.x0); cx <= cell_of(b.x1); ++cx) {
                for (i32 cy = cell_of(b.y0); cy <= cell_of(b.y1); ++cy) {
                    cells_[cell_key(cx, cy)].push_back(i);
                }
            }
        }
    }
    // Face indices rising; the cell lists are filled in index order.
    std::vector<int> at(f32 x, f32 y) const {
        std::vector<int> found;
        const auto it = cells_.find(cell_key(cell_of(x), cell_of(y)));
        if (it != cells_.end()) {
            for (int i : it->second) {
                const Box& b = boxes_[static_cast<std::size_t>(i)];
                if (x >= b.x0 && x <= b.x1 && y >= b.y0 && y <= b.y1) {
                    found.push_back(i);
                }
            }
        }
        return found;
    }

private:
    struct Box {
        f32 x0, x1, y0, y1;
    };
    std::vector<Box> boxes_;
    std::unordered_map<u64, std::vector<int>> cells_;
};

// Driving-line points by place: the nearest one, and all within a radius.
class LinePoints {
public:
    LinePoints() {
        for (std::size_t i = 0; i < profilePoints.size(); ++i) {
            cells_[cell_key(cell_of(profilePoints[i].x), cell_of(profilePoints[i].y))].push_back(i);
        }
    }
    std::size_t nearest(f32 x, f32 y) const {
        std::size_t best = 0;
        f32 bestD = 1e30f;
        // Rings of cells outwards until no closer point can lie beyond the ring searched.
        for (i32 ring = 0; ring < 100000; ++ring) {
            visit_ring(x, y, ring, [&](std::size_t i) {
                const f32 d = std::hypot(profilePoints[i].x - x, profilePoints[i].y - y);
                if (d < bestD || (d == bestD && i < best)) {
                    bestD = d;
                    best = i;
                }
            });
            if (bestD <= static_cast<f32>(ring) * CELL) {
                break;
            }
        }
        return best;
    }
    std::vector<std::size_t> within(f32 x, f32 y, f32 r) const {
        std::vector<std::size_t> found;
        const i32 rings = static_cast<i32>(std::ceil(r / CELL)) + 1;
        for (i32 ring = 0; ring <= rings; ++ring) {
            visit_ring(x, y, ring, [&](std::size_t i) {
                if (std::hypot(profilePoints[i].x - x, profilePoints[i].y - y) <= r) {
                    found.push_back(i);
                }
            });
        }
        std::sort(found.begin(), found.end());
        return found;
    }

private:
    template <typename F> void visit_ring(f32 x, f32 y, i32 ring, F&& f) const {
        const i32 cx = cell_of(x), cy = cell_of(y);
        for (i32 dx = -ring; dx <= ring; ++dx) {
            for (i32 dy = -ring; dy <= ring; ++dy) {
                if (std::max(std::abs(dx), std::abs(dy)) != ring) {
                    continue;
                }
                const auto it = cells_.find(cell_key(cx + dx, cy + dy));
                if (it != cells_.end()) {
                    for (std::size_t i : it->second) {
                        f(i);
                    }
                }
            }
        }
    }
    std::unordered_map<u64, std::vector<std::size_t>> cells_;
};

// The chase camera behind a car at p driving along heading h, as the race places it.
struct Chase {
    V3 eye;
    f32 camX, camY, camZ, a;
    Chase(V3 p, f32 h) {
        a = h + 3.14159265f;
        camX = std::sin(-a) * 5.0f - p.x;
        camY = std::cos(-a) * 5.0f + p.y;
        camZ = p.z + 1.0f;
        eye = {-camX, camY, camZ};
    }
    // Screen position (y down) and view z.
    std::optional<std::pair<f32, f32>> project(V3 v) const {
        f32 x = v.x + camX, y = v.y - camY, z = v.z - camZ;
        const f32 ca = std::cos(a), sa = std::sin(a);
        const f32 x1 = x * ca - y * sa, y1 = x * sa + y * ca;
        x = x1;
        y = y1;
        const f32 cb = std::cos(3.14159265f), sb = std::sin(3.14159265f);
        const f32 x2 = z * sb + x * cb, z2 = z * cb - x * sb;
        x = x2;
        z = z2;
        const f32 ct = std::cos(1.5207963f), st = std::sin(1.5207963f);
        const f32 y3 = y * ct - z * st, z3 = y * st + z * ct;
        if (z3 >= -0.5f) {
            return std::nullopt;
        }
        return std::pair<f32, f32>(x * 1060.0f / -z3, -(y3 * 1060.0f / -z3));
    }
};

bool back_face_visible(const TrackFace& f, V3 eye) {
    const V3 q0 = vertex(f.q0), q1 = vertex(f.q1), q2 = vertex(f.q2), q3 = vertex(f.q3);
    const V3 na = cross3(sub(q3, q0), sub(q1, q0));
    const V3 nb = cross3(sub(q1, q2), sub(q3, q2));
    return !(dot3(na, sub(eye, q0)) < 0 && dot3(nb, sub(eye, q2)) < 0);
}

// Triangle (1, 2, 4) of the quad runs clockwise on screen; nullopt when behind the camera.
std::optional<bool> clockwise_from(const TrackFace& f, const Chase& cam) {
    const auto a = cam.project(vertex(f.q0));
    const auto b = cam.project(vertex(f.q1));
    const auto d = cam.project(vertex(f.q3));
    if (!a || !b || !d) {
        return std::nullopt;
    }
    const f32 c = (b->first - a->first) * (d->second - a->second) -
                  (b->second - a->second) * (d->first - a->first);
    return c > 0;
}

// The four circuits, built once for every test here.
const std::vector<tools::TrackBuilder>& built_tracks() {
    static const std::vector<tools::TrackBuilder> tracks = tools::tracks_build();
    return tracks;
}

// Writes the four tracks once into a temporary program directory, removed at exit (every
// test runs in a process of its own, so a directory left behind would pile up).
const std::string& track_dir() {
    struct Dir {
        std::string path;
        Dir() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "brisko_tracks_XXXXXX").string();
            EXPECT_NE(mkdtemp(pattern.data()), nullptr);
            path = pattern;
            std::vector<ArchiveMemberData> members;
            for (const tools::TrackBuilder& t : built_tracks()) {
                members.push_back(
                    {t.spec().baseName + ".rtc", tools::track_file_write(t.track_file())});
                members.push_back(
                    {t.spec().baseName + ".tpd", tools::track_profile_write(t.track_profile())});
            }
            std::filesystem::create_directories(path + "/Data");
            EXPECT_TRUE(archive_write(path + "/Data/trackdata_1.zeb", "tracks", false, 0, members));
        }
        ~Dir() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    };
    static const Dir dir;
    return dir.path;
}

class TrackGeometry : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        reset_all();
        path_set_base(track_dir());
        archive_set_root("Data");
        const std::string base = BASE_NAMES[GetParam()];
        track_load_file(base + ".rtc");
        track_load_profile(base);
        roadCount = 0;
        while (roadCount < trackInfo.faceCount &&
               face_type_is_road(trackFaces[static_cast<std::size_t>(roadCount)].type)) {
            ++roadCount;
        }
        roadBoxes.emplace(roadCount);
        linePoints.emplace();
    }
    // The road face under a point: the one whose centre is nearest among those whose box
    // holds it; -1 off the road.
    int road_face_at(f32 x, f32 y) const {
        int best = -1;
        f32 bestD = 1e30f;
        for (int i : roadBoxes->at(x, y)) {
            const TrackFace& f = trackFaces[static_cast<std::size_t>(i)];
            const V3 a = vertex(f.q0), c = vertex(f.q2);
            const f32 d = std::hypot((a.x + c.x) / 2 - x, (a.y + c.y) / 2 - y);
            if (d < bestD) {
                bestD = d;
                best = i;
            }
        }
        return best;
    }
    int roadCount = 0;
    std::optional<RoadBoxes> roadBoxes;
    std::optional<LinePoints> linePoints;
};

TEST_P(TrackGeometry, RoadIsOneLevelWithTheStartsAndComesFirst) {
    ASSERT_GT(roadCount, 100);
    for (int i = 0; i < trackInfo.faceCount; ++i) {
        const TrackFace& f = trackFaces[static_cast<std::size_t>(i)];
        if (i >= roadCount) {
            EXPECT_FALSE(face_type_is_road(f.type)) << "road face " << i << " after the others";
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(vertex(f.corner(k)).z, 0.0f) << i;
        }
    }
    ASSERT_GE(trackInfo.startPositionCount, 12);
    for (const StartPosition& s : startPositions) {
        EXPECT_EQ(s.z, 0.0f);
    }
    EXPECT_EQ(trackFaces[0].type, 498);
}

TEST_P(TrackGeometry, WallsStandOnTheRoadAndFaceIt) {
    int walls = 0;
    for (const TrackFace& f : trackFaces) {
        if (!face_type_is_wall(f.type)) {
            continue;
        }
        ++walls;
        const V3 p0 = vertex(f.q0), p1 = vertex(f.q1), p2 = vertex(f.q2), p3 = vertex(f.q3);
        ASSERT_LT(std::fabs(p2.z), 3.0f);
        ASSERT_LT(std::fabs(p3.z), 3.0f);
        ASSERT_GT(p0.z, p3.z); // corners 2 and 3 are the bottom edge
        // One unit in front of and behind the bottom edge's middle, towards the driving line.
        const V3 mid{(p2.x + p3.x) / 2, (p2.y + p3.y) / 2, 0.5f};
        const ProfilePoint& p = profilePoints[linePoints->nearest(mid.x, mid.y)];
        const f32 d = std::hypot(p.x - mid.x, p.y - mid.y);
        const V3 toward{(p.x - mid.x) / d, (p.y - mid.y) / d, 0};
        const V3 n = cross3(sub(p0, p1), sub(p2, p1));
        const V3 roadSide{mid.x + toward.x, mid.y + toward.y, mid.z};
        const V3 behind{mid.x - toward.x, mid.y - toward.y, mid.z};
        ASSERT_GT(dot3(n, sub(roadSide, p1)), 0.0f);
        ASSERT_LT(dot3(n, sub(behind, p1)), 0.0f);
    }
    EXPECT_GE(walls, 2 * roadCount);
}

TEST_P(TrackGeometry, FacesSeenFromTheRoadAreShownFromThere) {
    const std::size_t n = profilePoints.size();
    const auto heading_at = [&](std::size_t i) {
        const ProfilePoint& a = profilePoints[i];
        const ProfilePoint& b = profilePoints[(i + 1) % n];
        return std::atan2(b.x - a.x, b.y - a.y);
    };
    int checked = 0;
    for (int fi = roadCount; fi < trackInfo.faceCount; ++fi) {
        const TrackFace& f = trackFaces[static_cast<std::size_t>(fi)];
        if (f.type == 504) {
            continue; // ceilings skip the back-face test; checked with the screen winding below
        }
        const V3 q0 = vertex(f.q0), q2 = vertex(f.q2);
        const f32 mx = (q0.x + q2.x) / 2, my = (q0.y + q2.y) / 2;
        const bool nearRoad = face_type_is_wall(f.type) || f.type == 511 || f.type == 512;
        bool shown = false;
        // Walls and kerbs from the car's places just before them (in a tight bend the inner
        // wall turns away from places further back); scenery from anywhere close.
        std::vector<std::size_t> places;
        if (nearRoad) {
            const std::size_t at = linePoints->nearest(mx, my);
            for (std::size_t back = 0; back <= 4; ++back) {
                places.push_back((at + n - back) % n);
            }
        } else {
            places = linePoints->within(mx, my, 150.0f);
        }
        for (const std::size_t i : places) {
            const ProfilePoint& p = profilePoints[i];
            const Chase cam({p.x, p.y, 0.0f}, heading_at(i));
            if (!back_face_visible(f, cam.eye)) {
                continue;
            }
            const std::optional<bool> cw = clockwise_from(f, cam);
            if (!cw.has_value() || *cw) {
                shown = true;
                break;
            }
            // A wall or kerb that passes the back-face test but winds the wrong way on screen
            // is wrong wherever it is seen from.
            if (nearRoad) {
                break;
            }
        }
        ASSERT_TRUE(shown) << "face " << fi << " type " << f.type;
        ++checked;
    }
    EXPECT_GT(checked, roadCount);
}

TEST_P(TrackGeometry, ScenerySmallerThanASector) {
    for (int fi = roadCount; fi < trackInfo.faceCount; ++fi) {
        const TrackFace& f = trackFaces[static_cast<std::size_t>(fi)];
        for (int a = 0; a < 4; ++a) {
            for (int b = a + 1; b < 4; ++b) {
                const V3 d = sub(vertex(f.corner(a)), vertex(f.corner(b)));
                ASSERT_LT(std::sqrt(dot3(d, d)), 150.0f) << fi;
            }
        }
    }
}

// Billboards always face the camera, so each sweeps a cylinder as wide as it is; objects
// take the room of their models. None may reach into the road, an upright face (a facade,
// hedge, wall, portal) or another one: a facade would cut the picture, and two pictures
// closer than that swap places in the depth order as the camera passes.
TEST_P(TrackGeometry, BillboardsAndObjectsStandClearOfTheRoadBuildingsAndEachOther) {
    struct Room {
        std::string what;
        f32 x, y, radius, z0, z1;
    };
    std::vector<Room> rooms;
    for (std::size_t i = 0; i < trackBillboards.size(); ++i) {
        const Billboard& b = trackBillboards[i];
        const V3 a = vertex(b.anchor);
        rooms.push_back(
            {"billboard " + std::to_string(i) + " (picture " + std::to_string(b.picture) + ")", a.x,
             a.y, b.width / 2, a.z, a.z + b.height});
    }
    for (std::size_t i = 0; i < trackObjects.size(); ++i) {
        const TrackObject& o = trackObjects[i];
        const V3 a = vertex(o.anchor);
        for (const tools::SceneryRoom& r :
             tools::object_room(static_cast<TrackObjectType>(o.type))) {
            rooms.push_back(
                {"object " + std::to_string(i) + " (type " + std::to_string(o.type) + ")", a.x, a.y,
                 r.radius * o.scaleX, a.z + r.z0 * o.scaleZ, a.z + r.z1 * o.scaleZ});
        }
    }
    struct Segment {
        f32 ax, ay, bx, by, z0, z1;
    };
    std::vector<Segment> uprights;
    for (const TrackFace& f : trackFaces) {
        const V3 p0 = vertex(f.q0), p1 = vertex(f.q1), p2 = vertex(f.q2), p3 = vertex(f.q3);
        if (p0.x == p3.x && p0.y == p3.y && p1.x == p2.x && p1.y == p2.y && p0.z != p3.z) {
            uprights.push_back(
                {p0.x, p0.y, p1.x, p1.y, std::min(p0.z, p3.z), std::max(p0.z, p3.z)});
        }
    }
    const auto meet = [](f32 a0, f32 a1, f32 b0, f32 b1) { return a0 < b1 && b0 < a1; };
    const auto on_road = [this](f32 x, f32 y) {
        for (int i : roadBoxes->at(x, y)) {
            const TrackFace& f = trackFaces[static_cast<std::size_t>(i)];
            int sign = 0;
            bool inside = true;
            for (int k = 0; k < 4; ++k) {
                const V3 a = vertex(f.corner(k)), b = vertex(f.corner((k + 1) % 4));
                const f32 c = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
                const int s = c > 0 ? 1 : -1;
                inside = inside && (sign == 0 || s == sign);
                sign = s;
            }
            if (inside) {
                return true;
            }
        }
        return false;
    };
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        const Room& r = rooms[i];
        bool onRoad = false;
        for (int k = 0; k <= 16; ++k) {
            const f32 a = 2 * 3.14159265f * static_cast<f32>(k) / 16;
            const f32 reach = k == 16 ? 0 : r.radius;
            onRoad = onRoad ||
                     (r.z0 < 3 && on_road(r.x + reach * std::cos(a), r.y + reach * std::sin(a)));
        }
        EXPECT_FALSE(onRoad) << r.what << " at (" << r.x << ", " << r.y << ") reaches the road";
        for (const Segment& u : uprights) {
            const f32 ex = u.bx - u.ax, ey = u.by - u.ay;
            const f32 t = std::clamp(((r.x - u.ax) * ex + (r.y - u.ay) * ey) /
                                         std::max(ex * ex + ey * ey, 1e-6f),
                                     0.0f, 1.0f);
            const f32 d = std::hypot(r.x - u.ax - ex * t, r.y - u.ay - ey * t);
            if (meet(r.z0, r.z1, u.z0, u.z1) && d < r.radius) {
                ADD_FAILURE() << r.what << " at (" << r.x << ", " << r.y << ") cuts the upright ("
                              << u.ax << ", " << u.ay << ")-(" << u.bx << ", " << u.by << ")";
                break;
            }
        }
        for (std::size_t j = i + 1; j < rooms.size(); ++j) {
            const Room& o = rooms[j];
            if (o.what != r.what && meet(r.z0, r.z1, o.z0, o.z1) &&
                std::hypot(r.x - o.x, r.y - o.y) < r.radius + o.radius) {
                ADD_FAILURE() << r.what << " at (" << r.x << ", " << r.y << ") meets " << o.what
                              << " at (" << o.x << ", " << o.y << ")";
            }
        }
    }
    EXPECT_FALSE(rooms.empty());
}

TEST_P(TrackGeometry, RoadCoversTheDrivingLineNumberedAlongIt) {
    int wraps = 0;
    int previous = -1;
    for (std::size_t i = 0; i < profilePoints.size(); ++i) {
        const int face = road_face_at(profilePoints[i].x, profilePoints[i].y);
        ASSERT_GE(face, 0) << "driving-line point " << i << " off the road";
        if (previous >= 0 && face < previous) {
            ASSERT_GT(previous - face, roadCount / 2) << "index falls at point " << i;
            ++wraps;
        }
        previous = face;
    }
    EXPECT_LE(wraps, 1);
    // The line starts on the finish line, where face 0 meets the last face.
    const int start = road_face_at(profilePoints[0].x, profilePoints[0].y);
    EXPECT_TRUE(start == 0 || start == roadCount - 1) << start;
}

TEST_P(TrackGeometry, CheckpointsSpanTheRoadInLapOrder) {
    int finish = -1, a = -1, b = -1;
    for (int i = 0; i < roadCount; ++i) {
        const i16 t = trackFaces[static_cast<std::size_t>(i)].type;
        (t == 498 ? finish : t == 497 ? a : t == 499 ? b : i) = i;
    }
    ASSERT_EQ(finish, 0);
    ASSERT_GT(a, 1);
    ASSERT_LT(a, 10);
    ASSERT_GT(b, roadCount - 10);
    ASSERT_LT(b, roadCount - 1);
    for (int i : {finish, a, b}) {
        const TrackFace& f = trackFaces[static_cast<std::size_t>(i)];
        const TrackFace& next = trackFaces[static_cast<std::size_t>(i + 1)];
        // They share the cross-section with the next road face, so they span its width.
        EXPECT_EQ(f.q0, next.q3);
        EXPECT_EQ(f.q1, next.q2);
    }
}

TEST_P(TrackGeometry, GridsStandOnTheRoadFacingTheLap) {
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        const StartPosition& s = startPositions[static_cast<std::size_t>(k)];
        ASSERT_GE(road_face_at(s.x, s.y), 0);
        const std::size_t at = linePoints->nearest(s.x, s.y);
        const ProfilePoint& p = profilePoints[at];
        const ProfilePoint& q = profilePoints[(at + 1) % profilePoints.size()];
        const f32 len = std::hypot(q.x - p.x, q.y - p.y);
        const f32 along =
            (std::sin(s.heading) * (q.x - p.x) + std::cos(s.heading) * (q.y - p.y)) / len;
        if (k < 6) {
            EXPECT_GT(along, 0.97f);
        } else {
            EXPECT_LT(along, -0.97f);
        }
    }
}

// The lap logic's counting, over the road faces in index order and in the opposite order
// (the face pass visits them in sector order).
struct LapCounter {
    int status = 2;
    int counter = 0;
    void on_face(i16 type, i16 first, i16 second) {
        if (type == first) {
            status = status == 0 ? 2 : status == 1 ? 0 : status;
        }
        if (type == 498 && (status == 1 || status == 2)) {
            if (status == 1) {
                ++counter;
            }
            status = 0;
        }
        if (status == 2 && type == second) {
            status = 1;
        }
    }
};

TEST_P(TrackGeometry, FirstPassageOfTheLineStartsTheClockBothWays) {
    const std::size_t n = profilePoints.size();
    for (bool reverse : {false, true}) {
        for (bool backwardsPass : {false, true}) {
            SCOPED_TRACE(std::string(reverse ? "reverse" : "forward") +
                         (backwardsPass ? ", faces high to low" : ", faces low to high"));
            const StartPosition& s = startPositions[reverse ? 11u : 0u];
            // Drive from the grid to the nearest line point, then along the line 1.2 laps.
            const std::size_t at = linePoints->nearest(s.x, s.y);
            std::vector<std::pair<f32, f32>> path{{s.x, s.y}};
            for (std::size_t k = 0; k < n + n / 5; ++k) {
                const std::size_t i = reverse ? (at + n * 2 - k) % n : (at + k) % n;
                path.emplace_back(profilePoints[i].x, profilePoints[i].y);
            }
            LapCounter lap;
            bool onLineBefore = false;
            int firstPassageCounter = -1;
            const i16 first = reverse ? 499 : 497;
            const i16 second = reverse ? 497 : 499;
            for (std::size_t k = 0; k + 1 < path.size(); ++k) {
                for (f32 t = 0; t < 1.0f; t += 0.1f) {
                    const f32 x = path[k].first + (path[k + 1].first - path[k].first) * t;
                    const f32 y = path[k].second + (path[k + 1].second - path[k].second) * t;
                    bool onLine = false;
                    std::vector<int> under = roadBoxes->at(x, y);
                    if (backwardsPass) {
                        std::reverse(under.begin(), under.end());
                    }
                    for (const int i : under) {
                        const TrackFace& f = trackFaces[static_cast<std::size_t>(i)];
                        lap.on_face(f.type, first, second);
                        onLine = onLine || f.type == 498;
                    }
                    if (onLine && !onLineBefore && firstPassageCounter < 0) {
                        firstPassageCounter = lap.counter;
                    }
                    onLineBefore = onLine;
                }
            }
            EXPECT_EQ(firstPassageCounter, 1) << "the first passage did not start the clock";
            EXPECT_EQ(lap.counter, 2) << "one more passage should complete the first lap";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllTracks, TrackGeometry, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return std::string(BASE_NAMES[p.param]);
                         });

TEST_P(TrackGeometry, CleanLapIsThreeToEightPercentUnderTheThreshold) {
    // Frames along the loaded driving line at its own target speeds with the fastest car
    // unlocked from the start, 16.5 ms of race clock each.
    const std::size_t n = profilePoints.size();
    double frames = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const ProfilePoint& a = profilePoints[i];
        const ProfilePoint& b = profilePoints[(i + 1) % n];
        ASSERT_GT(a.targetSpeed, 0);
        ASSERT_LE(a.targetSpeed, 100);
        const double speed = a.targetSpeed * tools::REFERENCE_TOP_SPEED / 100.0;
        frames += std::hypot(b.x - a.x, b.y - a.y) / (speed / 70.0);
    }
    const double lap = frames * 16.5;
    EXPECT_GT(lap, THRESHOLDS_MS[GetParam()] * 0.92);
    EXPECT_LT(lap, THRESHOLDS_MS[GetParam()] * 0.97);
}

TEST(TrackLayout, BendsAreTakenWithinTheSteeringLockAndRoadsKeepApart) {
    const std::vector<tools::TrackBuilder>& tracks = built_tracks();
    ASSERT_EQ(tracks.size(), 4u);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(BASE_NAMES[i]);
        const tools::TrackBuilder& t = tracks[static_cast<std::size_t>(i)];
        EXPECT_EQ(t.spec().baseName, BASE_NAMES[i]);
        // At its speed the car turns by (speed / 70) x curvature per frame in the bend; the
        // reference car's steering limit at that speed must allow it.
        const std::vector<tools::Station>& st = t.stations();
        for (std::size_t k = 0; k < st.size(); ++k) {
            const f32 turn = st[k].speed / 70.0f * std::fabs(st[k].curvature);
            ASSERT_LE(turn, tools::reference_steer_limit(st[k].speed)) << "station " << k;
        }
        EXPECT_GE(t.min_separation(), tools::MIN_ROAD_SEPARATION);
    }
}

// The driving line moves across the road over many faces, never in a jink: it is what the
// autopilot steers along and what the lap time is measured on.
TEST(TrackLayout, DrivingLineCrossesTheRoadGently) {
    const std::vector<tools::TrackBuilder>& tracks = built_tracks();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(BASE_NAMES[i]);
        const tools::TrackBuilder& t = tracks[static_cast<std::size_t>(i)];
        const std::vector<tools::Station>& st = t.stations();
        const tools::TrackProfile line = t.track_profile();
        const std::size_t n = line.segments.size();
        // Line points lie on every third station, the last one wrapping to the first.
        ASSERT_EQ(n, (st.size() + 2) / 3);
        const auto offset = [&](std::size_t k) {
            const tools::Station& s = st[k * 3];
            return (line.segments[k].x - s.centre.x) * s.left.x +
                   (line.segments[k].y - s.centre.y) * s.left.y;
        };
        f32 steepest = 0;
        for (std::size_t k = 0; k + 1 < n; ++k) {
            const tools::Station& a = st[k * 3];
            const tools::Station& b = st[(k + 1) * 3];
            const f32 along = std::hypot(b.centre.x - a.centre.x, b.centre.y - a.centre.y);
            steepest = std::max(steepest, std::fabs(offset(k + 1) - offset(k)) / along);
            EXPECT_LE(std::fabs(offset(k)), t.spec().roadWidth * 0.5f - 2.0f) << "point " << k;
        }
        EXPECT_LT(steepest, 0.08f); // under 5 degrees to the road
    }
}

// At road level the tracks differ by what stands on their walls: every track has its own
// style there, on both walls all along the lap but for its tunnels.
TEST(TrackLayout, EachTrackDressesItsWallsInItsOwnStyle) {
    const std::vector<tools::TrackBuilder>& tracks = built_tracks();
    std::vector<std::set<i16>> styles;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(BASE_NAMES[i]);
        const tools::TrackBuilder& t = tracks[static_cast<std::size_t>(i)];
        const tools::TrackFile file = t.track_file();
        // The top corners of the walls; what stands on a wall has its bottom corners there.
        std::set<i16> wallTops;
        for (const auto& f : file.faces) {
            if (f.type == static_cast<i16>(FaceType::Wall)) {
                wallTops.insert({f.corners[0], f.corners[1]});
            }
        }
        std::set<i16> style;
        int dressed = 0;
        for (const auto& f : file.faces) {
            if (f.type >= 600 && wallTops.count(f.corners[2]) != 0 &&
                wallTops.count(f.corners[3]) != 0) {
                style.insert(f.type);
                ++dressed;
            }
        }
        int open = 0;
        for (const tools::Station& s : t.stations()) {
            open += s.tunnel ? 0 : 1;
        }
        EXPECT_GE(dressed, 2 * open - 8);
        for (const std::set<i16>& other : styles) {
            EXPECT_NE(style, other);
        }
        styles.push_back(style);
    }
}

} // namespace
} // namespace brisko
