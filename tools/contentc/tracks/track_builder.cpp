/*
 * Turns a circuit spec into road geometry and a driving line. The constructor samples a closed
 * centre line, cuts it into evenly spaced stations, estimates a lap from their curvature and
 * rescales the layout until the lap comes near the target; then it lays road, walls, kerbs,
 * tunnels and start gantry into file_. Later steps read position, direction, curvature, tunnel
 * flag and speed from the stations, so the centre line must come before the speeds, and both
 * before the road. Uprights are also recorded in uprights_, which scenery placement checks for
 * free room. track_file and track_profile return results by value and leave the builder unchanged.
 */
#include "contentc/tracks/track_builder.h"

#include <algorithm>
#include <cmath>

namespace brisko::tools {

namespace {

constexpr f32 ACCELERATION = 0.35f; // km/h per frame the estimate allows
constexpr f32 BRAKING = 1.2f;       // km/h per frame
constexpr f32 KERB_WIDTH = 1.6f;
// Bends of radius 110 or tighter get kerbs: a radius of 80 gives a curvature of 0.0125, above this
// threshold of about 0.0091.
constexpr f32 KERB_CURVATURE = 1.0f / 110.0f;
// Also the step count written into each curved segment, so one step of the driving line covers one
// road face.
constexpr int PROFILE_STRIDE = 3; // road faces per driving-line segment

Point2 operator+(Point2 a, Point2 b) {
    return {a.x + b.x, a.y + b.y};
}
Point2 operator-(Point2 a, Point2 b) {
    return {a.x - b.x, a.y - b.y};
}
Point2 operator*(Point2 a, f32 s) {
    return {a.x * s, a.y * s};
}
f32 length(Point2 a) {
    return std::sqrt(a.x * a.x + a.y * a.y);
}
// A zero-length vector becomes (0, 1), so callers get a unit direction and no division by zero.
Point2 normalised(Point2 a) {
    const f32 l = length(a);
    return l > 0 ? a * (1.0f / l) : Point2{0, 1};
}
// Positive when b points to the left of a. Turn angles and curvature take their sign from this,
// which makes left bends positive throughout.
f32 cross(Point2 a, Point2 b) {
    return a.x * b.y - a.y * b.x;
}

// Centripetal Catmull-Rom between p1 and p2 (Barry-Goldman), t in 0..1.
Point2 catmull_rom(Point2 p0, Point2 p1, Point2 p2, Point2 p3, f32 t) {
    // The square root of the distance is what makes the knots centripetal. The floor keeps two
    // equal control points from giving equal knots, which would make lerp divide by zero;
    // layout_rounded yields such points for a corner that does not turn.
    const auto knot = [](Point2 a, Point2 b) { return std::sqrt(std::max(length(b - a), 1e-4f)); };
    const f32 t0 = 0;
    const f32 t1 = t0 + knot(p0, p1);
    const f32 t2 = t1 + knot(p1, p2);
    const f32 t3 = t2 + knot(p2, p3);
    // u runs from t1 to t2, so t = 0 gives p1 and t = 1 gives p2, and consecutive spans meet
    // without a gap.
    const f32 u = t1 + (t2 - t1) * t;
    const auto lerp = [](Point2 a, Point2 b, f32 ta, f32 tb, f32 x) {
        return a * ((tb - x) / (tb - ta)) + b * ((x - ta) / (tb - ta));
    };
    const Point2 a1 = lerp(p0, p1, t0, t1, u);
    const Point2 a2 = lerp(p1, p2, t1, t2, u);
    const Point2 a3 = lerp(p2, p3, t2, t3, u);
    const Point2 b1 = lerp(a1, a2, t0, t2, u);
    const Point2 b2 = lerp(a2, a3, t1, t3, u);
    return lerp(b1, b2, t1, t2, u);
}

// Side of the square cells that index the dense centre line. The stop rule in road_distance
// depends on the same size.
constexpr f32 DENSE_CELL = 32.0f;

// Floor, not truncation, keeps cells equally wide across zero: -1 falls in cell -1 and 1 in cell
// 0.
i32 dense_cell(f32 v) {
    return static_cast<i32>(std::floor(v / DENSE_CELL));
}
// Both indices go through u32 first; a negative cy widened directly to 64 bits would fill the
// upper half and overwrite cx.
u64 dense_key(i32 cx, i32 cy) {
    return (static_cast<u64>(static_cast<u32>(cx)) << 32) | static_cast<u32>(cy);
}

} // namespace

// A cubic Bezier over speed with four control values. Speeds outside 0 to the reference top speed
// are clamped, so the curve is not extrapolated.
f32 reference_steer_limit(f32 speed) {
    const f32 t = std::clamp(speed / REFERENCE_TOP_SPEED, 0.0f, 1.0f);
    const f32 u = 1.0f - t;
    const f32* p = REFERENCE_STEER_CURVE;
    return (p[0] * u * u * u + 3.0f * p[1] * t * u * u + 3.0f * p[2] * t * t * u +
            p[3] * t * t * t) *
           0.000075f;
}

f32 reference_corner_speed(f32 k) {
    // Turning radius grows with speed while the lock shrinks: walk down from the top speed to
    // the first speed whose turn per frame fits the margin of the lock.
    const f32 bend = std::fabs(k);
    // v / 70 is the distance covered per frame, so times the curvature it is the turn needed per
    // frame: at 140 km/h the car moves 2 units, and a bend of radius 100 asks for 0.02. A straight
    // passes on the first try; a bend too tight for any speed tried gets the floor of 20.
    for (f32 v = REFERENCE_TOP_SPEED; v > 20.0f; v -= 0.5f) {
        if (v / 70.0f * bend <= STEER_MARGIN * reference_steer_limit(v)) {
            return v;
        }
    }
    return 20.0f;
}

// Replaces each corner of the closed polygon by an arc that touches both legs, and fills the legs
// with intermediate points. Each leg has to be at least as long as the tangents of the corners at
// its ends together, or the line doubles back. The start is not repeated at the end, because the
// spline wraps round by itself.
std::vector<Point2> layout_rounded(Point2 start, const std::vector<Corner>& corners) {
    std::vector<Point2> out{start};
    const std::size_t n = corners.size();
    constexpr f32 LEG_STEP = 60.0f; // straight legs get points this far apart to stay straight
    Point2 from = start;
    // The extra pass at i == n has no corner; it only fills the last leg back to the start.
    for (std::size_t i = 0; i <= n; ++i) {
        Point2 arcStart, arcEnd;
        std::vector<Point2> arc;
        if (i < n) {
            const Corner& c = corners[i];
            const Point2 p{c.x, c.y};
            const Point2 prev = i == 0 ? start : Point2{corners[i - 1].x, corners[i - 1].y};
            const Point2 next = i + 1 < n ? Point2{corners[i + 1].x, corners[i + 1].y} : start;
            const Point2 a = normalised(p - prev);
            const Point2 b = normalised(next - p);
            // Signed angle between the incoming and outgoing directions, positive to the left. It
            // also sets the sweep direction of the arc below.
            const f32 turn = std::atan2(cross(a, b), a.x * b.x + a.y * b.y);
            // Distance from the corner to where the arc meets each leg. For a right angle it
            // equals the radius, so a radius of 30 cuts 30 units off both legs.
            const f32 tangent = c.radius * std::tan(std::fabs(turn) / 2.0f);
            arcStart = p - a * tangent;
            arcEnd = p + b * tangent;
            const Point2 left{-a.y, a.x};
            const f32 side = turn > 0 ? 1.0f : -1.0f;
            const Point2 centre = arcStart + left * (side * c.radius);
            // Steps of at most 0.2 radians: a right angle is 1.571, which gives 8 steps and 9
            // points. Both arc ends are included.
            const int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(turn) / 0.2f)));
            const f32 a0 = std::atan2(arcStart.y - centre.y, arcStart.x - centre.x);
            for (int k = 0; k <= steps; ++k) {
                const f32 ang = a0 + turn * static_cast<f32>(k) / static_cast<f32>(steps);
                arc.push_back(
                    {centre.x + c.radius * std::cos(ang), centre.y + c.radius * std::sin(ang)});
            }
        } else {
            arcStart = start;
        }
        const f32 leg = length(arcStart - from);
        const int pieces = std::max(1, static_cast<int>(std::ceil(leg / LEG_STEP)));
        // Starts at 1 and stops before the end, since from is already in the list and the arc adds
        // its own first point. A leg of 150 is cut in 3 pieces and gets points at 50 and 100.
        for (int k = 1; k < pieces; ++k) {
            out.push_back(from +
                          (arcStart - from) * (static_cast<f32>(k) / static_cast<f32>(pieces)));
        }
        out.insert(out.end(), arc.begin(), arc.end());
        from = i < n ? arcEnd : start;
    }
    return out;
}

TrackBuilder::TrackBuilder(const CircuitSpec& spec) : spec_(spec) {
    build_centre_line();
    build_speeds();
    // Lap time grows with the size of the layout; a few proportional steps settle it.
    for (int round = 0; round < 20 && spec_.targetLapMs > 0; ++round) {
        // Above 1 when the lap is too short, so the layout grows. With a target of 60 s and a lap
        // of 50 s the ratio is 1.2 and the scale is multiplied by about 1.256.
        const f32 ratio = spec_.targetLapMs / lapMs_;
        if (std::fabs(ratio - 1.0f) < 0.002f) {
            break;
        }
        scale_ *= std::pow(ratio, 1.25f);
        build_centre_line();
        build_speeds();
    }
    file_.name = spec_.title;
    // Runs once, after the scale has settled: it appends to file_ and uprights_ without clearing
    // them, so a second call would duplicate the road.
    build_road();
}

// Rebuilds dense_, its cell index, the length and the stations from the spec at the current scale,
// so it can be called again after scale_ changes.
void TrackBuilder::build_centre_line() {
    std::vector<Point2> w;
    if (spec_.corners.empty()) {
        for (const Point2& p : spec_.waypoints) {
            w.push_back(p * scale_);
        }
    } else {
        // Only the positions are scaled. Corner radii stay as given, so a larger layout gets
        // longer straights and not wider bends.
        std::vector<Corner> corners = spec_.corners;
        for (Corner& c : corners) {
            c.x *= scale_;
            c.y *= scale_;
        }
        w = layout_rounded(spec_.start * scale_, corners);
    }
    const std::size_t n = w.size();
    dense_.clear();
    constexpr int SAMPLES = 48;
    for (std::size_t k = 0; k < n; ++k) {
        const Point2 p0 = w[(k + n - 1) % n];
        const Point2 p1 = w[k];
        const Point2 p2 = w[(k + 1) % n];
        const Point2 p3 = w[(k + 2) % n];
        for (int s = 0; s < SAMPLES; ++s) {
            dense_.push_back(catmull_rom(p0, p1, p2, p3, static_cast<f32>(s) / SAMPLES));
        }
    }
    // Distance along the lap at each sample. The extra last entry includes the closing piece back
    // to sample 0, which makes it the full lap length.
    std::vector<f32> along(dense_.size() + 1, 0.0f);
    for (std::size_t i = 0; i < dense_.size(); ++i) {
        along[i + 1] = along[i] + length(dense_[(i + 1) % dense_.size()] - dense_[i]);
    }
    length_ = along.back();
    denseCells_.clear();
    for (std::size_t i = 0; i < dense_.size(); ++i) {
        denseCells_[dense_key(dense_cell(dense_[i].x), dense_cell(dense_[i].y))].push_back(
            static_cast<u32>(i));
    }
    // Rounding to a whole number of faces lets them divide the lap exactly, without an odd piece
    // at the line. At 6 units per face, a lap of 1000 gets 167 stations 5.99 apart. The minimum of
    // 8 keeps the special faces in build_road distinct.
    const int count = std::max(8, static_cast<int>(std::lround(length_ / ROAD_FACE_LENGTH)));
    const f32 step = length_ / static_cast<f32>(count);
    stations_.assign(static_cast<std::size_t>(count), Station{});
    std::size_t seg = 0;
    for (int i = 0; i < count; ++i) {
        const f32 s = step * static_cast<f32>(i);
        // s only grows, so seg carries on from the previous station and samples of zero length are
        // skipped.
        while (seg + 1 < dense_.size() && along[seg + 1] <= s) {
            ++seg;
        }
        const Point2 a = dense_[seg];
        const Point2 b = dense_[(seg + 1) % dense_.size()];
        const f32 piece = along[seg + 1] - along[seg];
        const f32 t = piece > 0 ? (s - along[seg]) / piece : 0.0f;
        stations_[static_cast<std::size_t>(i)].centre = a + (b - a) * t;
    }
    const std::size_t m = stations_.size();
    for (std::size_t i = 0; i < m; ++i) {
        Station& st = stations_[i];
        const Point2 prev = stations_[(i + m - 1) % m].centre;
        const Point2 next = stations_[(i + 1) % m].centre;
        st.forward = normalised(next - prev);
        st.left = {-st.forward.y, st.forward.x};
    }
    // A separate loop, because curvature needs the forward vectors of both neighbours, and the
    // last station's neighbour is station 0. The cross product is the sine of the turn between
    // them, divided by their distance.
    for (std::size_t i = 0; i < m; ++i) {
        const Station& a = stations_[(i + m - 1) % m];
        const Station& b = stations_[(i + 1) % m];
        stations_[i].curvature = cross(a.forward, b.forward) / length(b.centre - a.centre);
    }
    for (std::size_t i = 0; i < m; ++i) {
        const f32 f = static_cast<f32>(i) / static_cast<f32>(m);
        bool inside = false;
        for (const auto& span : spec_.tunnels) {
            // Spans are fractions of the lap, start included and end excluded. One running from
            // 0.95 to 0.05 matches nothing; a tunnel across the line has to be given as two spans.
            inside = inside || (f >= span.first && f < span.second);
        }
        stations_[i].tunnel = inside;
    }
}

// Gives each station the highest speed its bend allows, then lowers speeds that could not be
// reached by braking or accelerating, and sets lapMs_. The stations must already be built.
void TrackBuilder::build_speeds() {
    const std::size_t m = stations_.size();
    const f32 ds = length_ / static_cast<f32>(m);
    std::vector<f32> v(m);
    for (std::size_t i = 0; i < m; ++i) {
        f32 k = 0;
        for (int d = -2; d <= 2; ++d) {
            // The sharpest curvature within two stations either way counts, so the car is already
            // slow at the edges of a bend. Adding m before the offset keeps the unsigned index
            // from going below zero.
            k = std::max(
                k,
                std::fabs(stations_[(i + m + static_cast<std::size_t>(d + 2) - 2) % m].curvature));
        }
        v[i] = std::min(spec_.topSpeed, reference_corner_speed(k));
    }
    // Walks the lap backwards, so a slow bend limits the approach to it. Crossing ds takes ds * 70
    // / v frames: at 70 km/h and 6 units that is 6 frames, so the station before may be 7.2 km/h
    // faster. The second round carries limits across the line.
    for (int loop = 0; loop < 2; ++loop) {
        for (std::size_t j = 0; j < m; ++j) {
            const std::size_t i = (m - j) % m;
            const std::size_t before = (i + m - 1) % m;
            v[before] = std::min(v[before], v[i] + BRAKING * ds * 70.0f / std::max(v[i], 20.0f));
        }
    }
    // The same forwards for acceleration: from 70 km/h the next station can gain at most 2.1 km/h
    // over 6 units.
    for (int loop = 0; loop < 2; ++loop) {
        for (std::size_t i = 0; i < m; ++i) {
            const std::size_t after = (i + 1) % m;
            v[after] = std::min(v[after], v[i] + ACCELERATION * ds * 70.0f / std::max(v[i], 20.0f));
        }
    }
    f32 frames = 0;
    for (std::size_t i = 0; i < m; ++i) {
        // Has to be stored before track_profile is called below, which turns these speeds into
        // percentages.
        stations_[i].speed = v[i];
        frames += ds / (v[i] / 70.0f);
    }
    lapMs_ = frames * RACE_FRAME_MS;
    // What counts is the driving line the game gets: the racing line cuts bends and its
    // speeds are whole percent, so measure the lap along it.
    const TrackProfile line = track_profile();
    const std::size_t n = line.segments.size();
    f32 lineFrames = 0;
    i16 percent = 100;
    for (std::size_t k = 0; k < n; ++k) {
        const ProfileSegment& a = line.segments[k];
        const ProfileSegment& b = line.segments[(k + 1) % n];
        // A target speed of 0 means unchanged, so the last percentage is carried on. The first
        // segment always states one, since track_profile clamps to at least 1.
        percent = a.targetSpeed > 0 ? a.targetSpeed : percent;
        const f32 speed = static_cast<f32>(percent) * spec_.topSpeed / 100.0f;
        lineFrames += length(Point2{b.x - a.x, b.y - a.y}) / (speed / 70.0f);
    }
    lapMs_ = lineFrames * RACE_FRAME_MS;
}

namespace {

// Gaussian smoothing around the closed lap, sigma in stations.
std::vector<f32> smoothed(const std::vector<f32>& v, f32 sigma) {
    const std::size_t m = v.size();
    // Three sigmas on each side: a sigma of 2.5 reaches 8 stations and uses 17 weights. Sigma has
    // to be positive.
    const int reach = static_cast<int>(std::ceil(3.0f * sigma));
    std::vector<f32> weights;
    f32 total = 0;
    for (int d = -reach; d <= reach; ++d) {
        const f32 x = static_cast<f32>(d) / sigma;
        weights.push_back(std::exp(-0.5f * x * x));
        total += weights.back();
    }
    std::vector<f32> out(m, 0.0f);
    for (std::size_t i = 0; i < m; ++i) {
        f32 sum = 0;
        for (int d = -reach; d <= reach; ++d) {
            // Adding four laps keeps the index positive before the modulo. That covers the widest
            // reach used here, 30 stations for a sigma of 10, even on the shortest lap of 8
            // stations.
            const auto j = static_cast<std::size_t>(
                (static_cast<i64>(i) + d + static_cast<i64>(m) * 4) % static_cast<i64>(m));
            sum += v[j] * weights[static_cast<std::size_t>(d + reach)];
        }
        // Dividing by the sum of the weights leaves a constant input unchanged.
        out[i] = sum / total;
    }
    return out;
}

} // namespace

std::vector<f32> TrackBuilder::racing_line_offsets() const {
    // Out, in, out: the curvature near a station less the curvature further around it is
    // positive at a bend's apex (the line moves to the inside) and negative before and after
    // it (to the outside); long bends keep some of their own curvature, so the line hugs
    // their inside too. A soft limit keeps it on the road, a rate limit makes it cross the
    // road gently, over many faces, never in a jink.
    const std::size_t m = stations_.size();
    // Largest offset from the centre, 2.5 units short of the road's edge. The road has to be wider
    // than 5 units, or the soft limit below divides by zero or changes sign.
    const f32 limit = spec_.roadWidth * 0.5f - 2.5f;
    std::vector<f32> k(m);
    for (std::size_t i = 0; i < m; ++i) {
        k[i] = stations_[i].curvature;
    }
    const std::vector<f32> near = smoothed(k, 2.5f);
    const std::vector<f32> wide = smoothed(k, 10.0f);
    std::vector<f32> offset(m);
    for (std::size_t i = 0; i < m; ++i) {
        // Positive moves the line to the left, matching the sign of curvature. In a long steady
        // bend near and wide agree and only the second term is left: a radius of 100 gives 110 *
        // 0.01 = 1.1.
        const f32 raw = 320.0f * (near[i] - wide[i]) + 110.0f * wide[i];
        const f32 u = raw / limit;
        // Nearly linear for small values and always short of the limit: with a limit of 5.5, a raw
        // 1.1 becomes about 1.08, while a raw 55 becomes about 5.47.
        offset[i] = limit * u / std::sqrt(1.0f + u * u);
    }
    offset = smoothed(offset, 3.0f);
    constexpr f32 MAX_STEP = 0.4f; // units sideways per road face (6 units along)
    // Each direction runs two laps so that a correction made near the line also reaches the
    // stations on the other side of it.
    for (int pass = 0; pass < 4; ++pass) {
        for (std::size_t j = 0; j < 2 * m; ++j) {
            const std::size_t i = j % m;
            const std::size_t before = (i + m - 1) % m;
            offset[i] = std::clamp(offset[i], offset[before] - MAX_STEP, offset[before] + MAX_STEP);
        }
        for (std::size_t j = 0; j < 2 * m; ++j) {
            const std::size_t i = (2 * m - j) % m;
            const std::size_t after = (i + 1) % m;
            offset[i] = std::clamp(offset[i], offset[after] - MAX_STEP, offset[after] + MAX_STEP);
        }
    }
    return offset;
}

// Distance to the nearest sample of the centre line, not to the road's edge, so callers add half
// the road width to their limits.
f32 TrackBuilder::road_distance(f32 x, f32 y) const {
    // Rings of cells outwards until nothing beyond the ring can be closer.
    f32 best = 1e30f;
    const i32 cx = dense_cell(x), cy = dense_cell(y);
    for (i32 ring = 0; ring < 64; ++ring) {
        for (i32 dx = -ring; dx <= ring; ++dx) {
            for (i32 dy = -ring; dy <= ring; ++dy) {
                // Only the outline of the square is new; its inside was searched by the smaller
                // rings.
                if (std::max(std::abs(dx), std::abs(dy)) != ring) {
                    continue;
                }
                const auto it = denseCells_.find(dense_key(cx + dx, cy + dy));
                if (it == denseCells_.end()) {
                    continue;
                }
                for (const u32 i : it->second) {
                    const f32 ex = dense_[i].x - x;
                    const f32 ey = dense_[i].y - y;
                    best = std::min(best, ex * ex + ey * ey);
                }
            }
        }
        // Cells of the next ring are at least ring * 32 units away, wherever in its own cell the
        // point lies. A hit at 40 found in ring 1 is not yet final, because ring 2 may hold one at
        // 35; after ring 2 the bound is 64 and the search ends.
        const f32 reach = static_cast<f32>(ring) * DENSE_CELL;
        if (best <= reach * reach) {
            break;
        }
    }
    if (best > 1e29f) {
        // Farther than the rings reach: look at every point.
        for (const Point2& p : dense_) {
            best = std::min(best, (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y));
        }
    }
    return std::sqrt(best);
}

// Smallest distance between the centres of two stretches of road that are not neighbours along the
// lap. Compares every pair of stations; a lap too short to have such a pair returns 1e30.
f32 TrackBuilder::min_separation() const {
    const std::size_t m = stations_.size();
    f32 best = 1e30f;
    // Road within 120 units along the lap is the same part of it: the two legs of a right-angle
    // corner come closer than the separation without being separate roads.
    const int window = static_cast<int>(120.0f / ROAD_FACE_LENGTH);
    for (std::size_t i = 0; i < m; ++i) {
        for (std::size_t j = i + 1; j < m; ++j) {
            // The shorter way round the lap, so stations on either side of the line count as
            // neighbours.
            const std::size_t gap = std::min(j - i, m - (j - i));
            if (gap <= static_cast<std::size_t>(window)) {
                continue;
            }
            best = std::min(best, length(stations_[i].centre - stations_[j].centre));
        }
    }
    return best;
}

// Tests a grid of points over a rectangle turned along axis, which need not have unit length. Each
// must be at least margin away from the road's edge.
bool TrackBuilder::area_clear(Point2 centre, f32 halfX, f32 halfY, Point2 axis, f32 margin) const {
    const Point2 ax = normalised(axis);
    const Point2 ay{-ax.y, ax.x};
    const f32 limit = spec_.roadWidth * 0.5f + margin;
    // A half size of 20 is sampled every 5 units, 9 points from edge to edge. The 0.01 keeps the
    // far edge from being lost to rounding, and the minimum step of 0.5 ends the loop when the
    // half size is 0.
    for (f32 u = -halfX; u <= halfX + 0.01f; u += std::max(halfX / 4.0f, 0.5f)) {
        for (f32 w = -halfY; w <= halfY + 0.01f; w += std::max(halfY / 4.0f, 0.5f)) {
            const Point2 p = centre + ax * u + ay * w;
            if (road_distance(p.x, p.y) < limit) {
                return false;
            }
        }
    }
    return true;
}

// Faces refer to vertices by this i16 index, so a track may hold at most 32768 vertices.
i16 TrackBuilder::add_vertex(f32 x, f32 y, f32 z) {
    file_.vertices.push_back({x, y, z, 0});
    return static_cast<i16>(file_.vertices.size() - 1);
}

// Corners run clockwise as seen from the shown side; passing them the other way round turns the
// face to look the opposite way.
void TrackBuilder::add_face(i16 type, i16 q0, i16 q1, i16 q2, i16 q3) {
    file_.faces.push_back({type, {q0, q1, q2, q3}, 0});
}

// Seen from the shown side, a is on the left and b on the right. The entry in uprights_ makes
// room_free keep later scenery away; faces added directly with add_face are not covered by that.
void TrackBuilder::add_upright(i16 type, Point2 a, Point2 b, f32 z0, f32 z1) {
    uprights_.push_back({a, b, z0, z1});
    const i16 tl = add_vertex(a.x, a.y, z1);
    const i16 tr = add_vertex(b.x, b.y, z1);
    const i16 br = add_vertex(b.x, b.y, z0);
    const i16 bl = add_vertex(a.x, a.y, z0);
    add_face(type, tl, tr, br, bl);
}

bool TrackBuilder::seen_from_road(Point2 a, Point2 b) const {
    // The shown side of an upright from a to b lies to the right of a -> b. It counts as seen
    // when a chase camera on the road, 5 units behind the car, stands clearly in front of it.
    const Point2 outward = normalised(Point2{(b - a).y, -(b - a).x});
    const Point2 mid = (a + b) * 0.5f;
    for (const Station& s : stations_) {
        const Point2 eye = s.centre - s.forward * 5.0f;
        const Point2 to = eye - mid;
        // Looks only at distance and side, not at what stands between. For an upright from (0, 0)
        // to (10, 0) the shown side faces negative y: an eye at (5, -10) scores 10 and sees it,
        // and the same upright from b to a scores -10.
        if (length(s.centre - mid) < 120.0f && to.x * outward.x + to.y * outward.y > 3.0f) {
            return true;
        }
    }
    return false;
}

void TrackBuilder::add_patch(i16 type, const Point2 (&corners)[4], f32 z) {
    // Counter-clockwise footprint; seen from above the face runs clockwise.
    const i16 a = add_vertex(corners[3].x, corners[3].y, z);
    const i16 b = add_vertex(corners[2].x, corners[2].y, z);
    const i16 c = add_vertex(corners[1].x, corners[1].y, z);
    const i16 d = add_vertex(corners[0].x, corners[0].y, z);
    add_face(type, a, b, c, d);
}

// Builds everything fixed to the road in one pass over the stations. Face i spans stations i and i
// + 1, the last one closing onto station 0, and takes its type from station i.
void TrackBuilder::build_road() {
    const std::size_t m = stations_.size();
    const f32 hw = spec_.roadWidth * 0.5f;
    std::vector<Point2> left(m), right(m);
    for (std::size_t i = 0; i < m; ++i) {
        left[i] = stations_[i].centre + stations_[i].left * hw;
        right[i] = stations_[i].centre - stations_[i].left * hw;
    }
    std::vector<i16> lv(m), rv(m);
    for (std::size_t i = 0; i < m; ++i) {
        lv[i] = add_vertex(left[i].x, left[i].y, 0.0f);
        rv[i] = add_vertex(right[i].x, right[i].y, 0.0f);
    }
    for (std::size_t i = 0; i < m; ++i) {
        const std::size_t j = (i + 1) % m;
        i16 type = stations_[i].tunnel ? static_cast<i16>(FaceType::TunnelRoad)
                                       : static_cast<i16>(FaceType::Road);
        // The line and checkpoints replace the tunnel road type too. The grid slots in
        // track_profile are placed around these faces, so they have to move together.
        if (i == 0) {
            type = static_cast<i16>(FaceType::FinishLine);
        } else if (i == 2) {
            type = static_cast<i16>(FaceType::CheckpointA);
        } else if (i == m - 2) {
            type = static_cast<i16>(FaceType::CheckpointB);
        }
        add_face(type, lv[j], rv[j], rv[i], lv[i]);
    }
    // Walls share the road's edge vertices as their bottom corners; tunnel walls are taller,
    // so a station where the height changes gets its own top vertices on each side.
    std::vector<i16> lt(m), rt(m), ltt(m), rtt(m);
    for (std::size_t i = 0; i < m; ++i) {
        lt[i] = add_vertex(left[i].x, left[i].y, WALL_HEIGHT);
        rt[i] = add_vertex(right[i].x, right[i].y, WALL_HEIGHT);
        // A tunnel face needs tall vertices at both its ends, so the station after the last tunnel
        // station gets them as well. Elsewhere ltt and rtt stay 0, and the wall loop does not read
        // them there.
        if (stations_[i].tunnel || stations_[(i + m - 1) % m].tunnel) {
            ltt[i] = add_vertex(left[i].x, left[i].y, TUNNEL_HEIGHT);
            rtt[i] = add_vertex(right[i].x, right[i].y, TUNNEL_HEIGHT);
        }
    }
    for (std::size_t i = 0; i < m; ++i) {
        const std::size_t j = (i + 1) % m;
        const bool tunnel = stations_[i].tunnel;
        const i16 wall =
            tunnel ? static_cast<i16>(FaceType::TunnelWall) : static_cast<i16>(FaceType::Wall);
        const std::vector<i16>& ltop = tunnel ? ltt : lt;
        const std::vector<i16>& rtop = tunnel ? rtt : rt;
        // The left wall runs i to j and the right wall j to i, so both show their face to the
        // road.
        add_face(wall, ltop[i], ltop[j], lv[j], lv[i]);
        add_face(wall, rtop[j], rtop[i], rv[i], rv[j]);
    }
    if (!spec_.wallTop.empty() && spec_.wallTopHeight > 0.0f) {
        // On both walls, facing the road; not under a tunnel's roof.
        const f32 z = WALL_HEIGHT + spec_.wallTopHeight;
        std::vector<i16> lz(m), rz(m);
        for (std::size_t i = 0; i < m; ++i) {
            lz[i] = add_vertex(left[i].x, left[i].y, z);
            rz[i] = add_vertex(right[i].x, right[i].y, z);
        }
        for (std::size_t i = 0; i < m; ++i) {
            const std::size_t j = (i + 1) % m;
            if (stations_[i].tunnel || stations_[j].tunnel) {
                continue;
            }
            // The pictures repeat along the lap by station number: with 3 of them, station 7 takes
            // entry 1.
            const i16 type = spec_.wallTop[i % spec_.wallTop.size()];
            add_face(type, lz[i], lz[j], lt[j], lt[i]);
            add_face(type, rz[j], rz[i], rt[i], rt[j]);
        }
    }
    for (std::size_t i = 0; i < m; ++i) {
        const std::size_t j = (i + 1) % m;
        const f32 k = stations_[i].curvature;
        if (std::fabs(k) < KERB_CURVATURE || stations_[i].tunnel) {
            continue;
        }
        const i16 type = (i % 2 == 0) ? static_cast<i16>(FaceType::Stripes)
                                      : static_cast<i16>(FaceType::StripesDark);
        // A left bend has its inside on the left. The kerb lies on the road surface, from the
        // shared edge vertices 1.6 units inwards, and alternates its two types face by face.
        if (k > 0) {
            const Point2 ni = left[i] - stations_[i].left * KERB_WIDTH;
            const Point2 nj = left[j] - stations_[j].left * KERB_WIDTH;
            add_face(type, lv[j], add_vertex(nj.x, nj.y, 0), add_vertex(ni.x, ni.y, 0), lv[i]);
        } else {
            const Point2 ni = right[i] + stations_[i].left * KERB_WIDTH;
            const Point2 nj = right[j] + stations_[j].left * KERB_WIDTH;
            add_face(type, add_vertex(nj.x, nj.y, 0), rv[j], rv[i], add_vertex(ni.x, ni.y, 0));
        }
    }
    // Tunnel ceilings face down to the road; outside, the tube shows its shell and portals.
    for (std::size_t i = 0; i < m; ++i) {
        if (!stations_[i].tunnel) {
            continue;
        }
        const std::size_t j = (i + 1) % m;
        const std::size_t p = (i + m - 1) % m;
        // Corners in the reverse order of the road face, so the ceiling shows from below.
        add_face(static_cast<i16>(FaceType::TunnelCeiling),
                 add_vertex(left[j].x, left[j].y, TUNNEL_HEIGHT),
                 add_vertex(left[i].x, left[i].y, TUNNEL_HEIGHT),
                 add_vertex(right[i].x, right[i].y, TUNNEL_HEIGHT),
                 add_vertex(right[j].x, right[j].y, TUNNEL_HEIGHT));
        // The shell stands 1 unit outside the walls. The left side runs from j to i and the right
        // from i to j, so both face away from the road.
        const Point2 ol_i = left[i] + stations_[i].left * 1.0f;
        const Point2 ol_j = left[j] + stations_[j].left * 1.0f;
        const Point2 or_i = right[i] - stations_[i].left * 1.0f;
        const Point2 or_j = right[j] - stations_[j].left * 1.0f;
        if (seen_from_road(ol_j, ol_i)) {
            add_upright(TUNNEL_SHELL_TEXTURE, ol_j, ol_i, 0.0f, TUNNEL_HEIGHT + 1.0f);
        }
        if (seen_from_road(or_i, or_j)) {
            add_upright(TUNNEL_SHELL_TEXTURE, or_i, or_j, 0.0f, TUNNEL_HEIGHT + 1.0f);
        }
        // A portal stands only where the tunnel begins or ends, above the opening and facing out
        // of it. Its top at TUNNEL_HEIGHT + 3 is also the height below which room_free keeps
        // scenery off the road.
        if (!stations_[p].tunnel) {
            add_upright(TUNNEL_PORTAL_TEXTURE, ol_i, or_i, TUNNEL_HEIGHT, TUNNEL_HEIGHT + 3.0f);
        }
        if (!stations_[j].tunnel) {
            add_upright(TUNNEL_PORTAL_TEXTURE, or_j, ol_j, TUNNEL_HEIGHT, TUNNEL_HEIGHT + 3.0f);
        }
    }
    // The start gantry over the line, one banner for each direction.
    const Point2 gl = left[0] + stations_[0].left * 0.5f;
    const Point2 gr = right[0] - stations_[0].left * 0.5f;
    // Moves the second banner 0.3 units forward so that the two do not lie in the same plane.
    const Point2 shift = stations_[0].forward * 0.3f;
    add_upright(GANTRY_FORWARD_TEXTURE, gl, gr, 6.0f, 9.0f);
    add_upright(GANTRY_REVERSE_TEXTURE, gr + shift, gl + shift, 6.0f, 9.0f);
    build_gantry_frame(gl, gr, stations_[0].forward, stations_[0].left);
}

void TrackBuilder::build_gantry_frame(Point2 gl, Point2 gr, Point2 forward, Point2 left) {
    // Lattice towers outside the walls carry a lattice beam over the banners; each face is
    // about one truss cell, so the lattice keeps its proportions.
    constexpr f32 HALF = 0.45f;
    constexpr f32 TOP = 9.9f;
    constexpr f32 BEAM = 9.0f;
    for (const auto& [foot, out] : {std::pair{gl, left}, std::pair{gr, left * -1.0f}}) {
        const Point2 c = foot + out * HALF;
        // Counter-clockwise from above, so each side from one corner to the next faces outwards.
        // The tower reaches from the foot to 0.9 units further out.
        const Point2 corners[4] = {
            c - forward * HALF - left * HALF, c + forward * HALF - left * HALF,
            c + forward * HALF + left * HALF, c - forward * HALF + left * HALF};
        // 9.9 / 11 = 0.9 high, equal to the tower's width of 2 * HALF, so the cells are square.
        // Changing TOP or HALF means changing this too.
        constexpr int CELLS = 11;
        for (int k = 0; k < 4; ++k) {
            if (!seen_from_road(corners[k], corners[(k + 1) % 4])) {
                continue;
            }
            for (int cell = 0; cell < CELLS; ++cell) {
                const f32 z0 = TOP * static_cast<f32>(cell) / CELLS;
                const f32 z1 = TOP * static_cast<f32>(cell + 1) / CELLS;
                add_upright(GANTRY_TRUSS_TEXTURE, corners[k], corners[(k + 1) % 4], z0, z1);
            }
        }
    }
    // The beam's two long sides, front and back of the banners.
    const Point2 a = gl + left * (2.0f * HALF), b = gr - left * (2.0f * HALF);
    const f32 span = length(b - a);
    // The beam is 0.9 high, so its length is cut into cells of about that size. A road 16 wide
    // gives a span of 18.8 and 21 cells of 0.895.
    const int cells = std::max(1, static_cast<int>(std::lround(span / (TOP - BEAM))));
    for (int cell = 0; cell < cells; ++cell) {
        const f32 t0 = static_cast<f32>(cell) / static_cast<f32>(cells);
        const f32 t1 = static_cast<f32>(cell + 1) / static_cast<f32>(cells);
        const Point2 p0 = a + (b - a) * t0, p1 = a + (b - a) * t1;
        const Point2 back = forward * -HALF, front = forward * HALF;
        for (const auto& [from, to] :
             {std::pair{p0 + back, p1 + back}, std::pair{p1 + front, p0 + front}}) {
            if (seen_from_road(from, to)) {
                add_upright(GANTRY_TRUSS_TEXTURE, from, to, BEAM, TOP);
            }
        }
    }
}

TrackFile TrackBuilder::track_file() const {
    // Works on a copy, so repeated calls do not pile up start records.
    TrackFile f = file_;
    // The track file's own start records are not used by the game; they mirror the grid.
    for (const ProfileStart& s : track_profile().starts) {
        f.startRecords.push_back({s.x, s.y, s.z, static_cast<f32>(s.heading)});
    }
    return f;
}

TrackProfile TrackBuilder::track_profile() const {
    TrackProfile p;
    p.name = spec_.title;
    p.comment = spec_.baseName;
    p.scenerySet = spec_.scenerySet;
    p.groundSet = spec_.groundSet;
    const std::size_t m = stations_.size();
    const f32 hw = spec_.roadWidth * 0.5f;

    // Grids on face centres: 0..5 behind checkpoint B, 11..6 beyond checkpoint A facing the
    // other way, so that each direction crosses its second checkpoint before the line.
    const auto grid_slot = [&](std::size_t face, f32 side, bool reverse) {
        const Station& a = stations_[face % m];
        const Station& b = stations_[(face + 1) % m];
        const Point2 centre = (a.centre + b.centre) * 0.5f;
        const Point2 fwd = normalised(b.centre - a.centre);
        const Point2 lft{-fwd.y, fwd.x};
        // Slots lie 45 percent of the half width off the centre: 3.6 units on a road 16 wide.
        const Point2 at = centre + lft * (side * hw * 0.45f);
        const Point2 dir = reverse ? fwd * -1.0f : fwd;
        // Hundredths of a radian, wrapped to below a full turn: driving towards positive y gives
        // 314, towards positive x 471. The start's y is negated, while the segments further down
        // keep the sign of the stations.
        f32 heading = std::atan2(dir.x, dir.y) + PI;
        if (heading < 0) {
            heading += 2 * PI;
        }
        if (heading >= 2 * PI) {
            heading -= 2 * PI;
        }
        return ProfileStart{at.x, -at.y, 0.0f, static_cast<i16>(std::lround(heading * 100.0f))};
    };
    std::vector<ProfileStart> starts(12);
    for (std::size_t k = 0; k < 6; ++k) {
        const f32 side = (k % 2 == 0) ? 1.0f : -1.0f;
        // Forward slots go back from face m - 4, reverse slots on from face 4, two faces apart
        // with sides alternating. The subtraction needs at least 14 stations. Negating the side
        // puts the first car of either direction on its own left.
        starts[k] = grid_slot(m - 4 - 2 * k, side, false);
        starts[11 - k] = grid_slot(4 + 2 * k, -side, true);
    }
    p.starts = starts;

    const std::vector<f32> offset = racing_line_offsets();
    std::vector<Point2> points;
    std::vector<i16> speeds;
    for (std::size_t i = 0; i < m; i += PROFILE_STRIDE) {
        points.push_back(stations_[i].centre + stations_[i].left * offset[i]);
        const f32 percent = stations_[i].speed / spec_.topSpeed * 100.0f;
        // At least 1, because 0 in a segment means the speed is unchanged. The long literals match
        // the type lround returns, as std::clamp needs.
        speeds.push_back(static_cast<i16>(std::clamp(std::lround(percent), 1L, 100L)));
    }
    const std::size_t n = points.size();
    for (std::size_t k = 0; k < n; ++k) {
        ProfileSegment s;
        s.x = points[k].x;
        s.y = points[k].y;
        s.targetSpeed = (k > 0 && speeds[k] == speeds[k - 1]) ? 0 : speeds[k];
        // The first segment only places the start of the line; each later one is a curve from the
        // previous point to its own.
        if (k > 0) {
            const Point2 pm = points[(k + n - 2) % n];
            const Point2 p0 = points[k - 1];
            const Point2 p1 = points[k];
            const Point2 p2 = points[(k + 1) % n];
            // A sixth of the distance between a point's two neighbours gives Bezier control points
            // for a Catmull-Rom curve, so adjoining curves share a tangent. On a straight with
            // points at -18, 0, 18 and 36, the curve from 0 to 18 gets its control points at 6 and
            // 12.
            const Point2 c1 = p0 + (p1 - pm) * (1.0f / 6.0f);
            const Point2 c2 = p1 - (p2 - p0) * (1.0f / 6.0f);
            s.c1x = c1.x;
            s.c1y = c1.y;
            s.c2x = c2.x;
            s.c2y = c2.y;
            s.steps = PROFILE_STRIDE;
            s.curve = 1;
        }
        p.segments.push_back(s);
    }
    return p;
}

} // namespace brisko::tools
