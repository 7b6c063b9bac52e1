#include "platform/raster/raster.h"

#include "platform/raster/span.h"

#include <algorithm>
#include <cmath>

namespace brisko::raster {
namespace {

constexpr int SUB_BITS = 8; // sub-pixel bits of the snapped corners
constexpr i64 ONE = i64{1} << SUB_BITS;
constexpr i64 HALF = ONE / 2;

// Texture coordinates of corners 1..4 and the two triangles of a quad.
constexpr f32 CORNER_U[4] = {0.0f, 1.0f, 1.0f, 0.0f};
constexpr f32 CORNER_V[4] = {0.0f, 0.0f, 1.0f, 1.0f};
constexpr int TRIANGLES[2][3] = {{0, 1, 3}, {1, 2, 3}};

constexpr int ROW_BLOCK_SHIFT = 3;
static_assert(ROW_BLOCK == 1 << ROW_BLOCK_SHIFT);

i64 floor_div(i64 n, i64 d) {
    i64 q = n / d;
    if ((n % d != 0) && ((n < 0) != (d < 0))) {
        --q;
    }
    return q;
}

i64 ceil_div(i64 n, i64 d) {
    return -floor_div(-n, d);
}

// Exact floor(F / d) for F stepping by a constant per row, d > 0.
struct Dda {
    i64 q = 0;
    i64 r = 0;
    i64 d = 1;
    i64 sq = 0;
    i64 sr = 0;

    void init(i64 f, i64 step, i64 divisor) {
        d = divisor;
        q = floor_div(f, d);
        r = f - q * d;
        sq = floor_div(step, d);
        sr = step - sq * d;
    }
    void advance() {
        q += sq;
        r += sr;
        if (r >= d) {
            r -= d;
            ++q;
        }
    }
};

struct Corner {
    i64 x; // 1/256 pixel
    i64 y;
    f64 w;
    f64 u; // sample position (texels, or 1/128 texel for bilinear), times w
    f64 v;
};

bool snap(f32 value, i64& out) {
    if (!(std::fabs(value) <= COORD_LIMIT)) {
        return false;
    }
    out = static_cast<i64>(std::nearbyint(static_cast<f64>(value) * static_cast<f64>(ONE)));
    return true;
}

// Gradient of a value given at the three corners, over screen pixels.
struct Plane {
    f64 at = 0.0; // value at corner a
    f64 dx = 0.0;
    f64 dy = 0.0;
};

Plane plane_make(f64 fa, f64 fb, f64 fc, f64 e1x, f64 e1y, f64 e2x, f64 e2y, f64 det) {
    Plane p;
    p.at = fa;
    p.dx = ((fb - fa) * e2y - (fc - fa) * e1y) / det;
    p.dy = ((fc - fa) * e1x - (fb - fa) * e2x) / det;
    return p;
}

// Largest gap between straight-line and true perspective positions over a run of the affine
// routines: for u = U / W, |u''| <= 2 |W'| |u'| / W, and the gap over a run of length L is at
// most L^2 / 8 |u''|.
f64 affine_error(const Plane& pu, const Plane& pw, const Corner* const v[3], bool useV,
                 int runPixels) {
    f64 wmin = v[0]->w;
    f64 smax = 0.0;
    for (int k = 0; k < 3; ++k) {
        wmin = std::min(wmin, v[k]->w);
        smax = std::max(smax, std::fabs((useV ? v[k]->v : v[k]->u) / v[k]->w));
    }
    const f64 run = runPixels - 1;
    const f64 dw = std::fabs(pw.dx) / wmin;
    const f64 slope = (std::fabs(pu.dx) + smax * std::fabs(pw.dx)) / wmin;
    return run * run / 4.0 * dw * slope;
}

// The rows one draw may touch: y0 <= j < y1, and of those only the blocks of ROW_BLOCK rows
// dealt to band when the blocks are dealt round-robin to bands.
struct Rows {
    int y0;
    int y1;
    int band;
    int bands;
};

// What the rows of one triangle need: the span routine and its setup, and the planes the row
// values come from.
struct TrianglePlan {
    SpanSetup st;
    SpanFn fn = nullptr;
    Plane pu;
    Plane pv;
    Plane pw;
    f64 ax = 0.0;
    f64 ay = 0.0;

    // Sets the row values of row j for the span left <= x < right.
    void row(i64 j, int left, int right) {
        const f64 cx = 0.5 - ax;
        const f64 cy = static_cast<f64>(j) + 0.5 - ay;
        st.rowU = static_cast<f32>(pu.at + pu.dx * cx + pu.dy * cy);
        st.rowV = static_cast<f32>(pv.at + pv.dx * cx + pv.dy * cy);
        st.rowW = static_cast<f32>(pw.at + pw.dx * cx + pw.dy * cy);
        st.spanX0 = left;
        st.spanX1 = right;
    }
};

// Plans the triangle and calls visit(plan, j, left, right) for each of its non-empty rows
// that belong to the band, top to bottom.
template <class Visit>
void walk_triangle(const Target& target, SpanSetup st, SpanPair fns, f64 tolerance, const Corner& a,
                   const Corner& b, const Corner& c, const Rows& rows, TrianglePlan& plan,
                   Visit&& visit) {
    const int y0 = rows.y0;
    const int y1 = rows.y1;
    const Corner* v[3] = {&a, &b, &c};
    const i64 area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    if (area <= 0) {
        return;
    }
    const i64 ymin = std::min({a.y, b.y, c.y});
    const i64 ymax = std::max({a.y, b.y, c.y});
    i64 jlo = std::max<i64>(ceil_div(ymin - HALF, ONE), y0);
    i64 jhi = std::min<i64>(floor_div(ymax - HALF, ONE), i64{y1} - 1);

    // Horizontal edges only cut rows: a top edge keeps centres on it, a bottom edge not.
    for (int k = 0; k < 3; ++k) {
        const Corner& p = *v[k];
        const Corner& q = *v[(k + 1) % 3];
        if (q.y == p.y) {
            const i64 first = ceil_div(p.y - HALF, ONE);
            if (q.x > p.x) {
                jlo = std::max(jlo, first);
            } else {
                jhi = std::min(jhi, first - 1);
            }
        }
    }
    if (jlo > jhi) {
        return;
    }
    // Small triangles often lie wholly in other bands' blocks: skip their set-up.
    const i64 firstBlock = jlo >> ROW_BLOCK_SHIFT;
    const i64 lastBlock = jhi >> ROW_BLOCK_SHIFT;
    if (lastBlock - firstBlock + 1 < rows.bands) {
        const i64 ahead = (rows.band - firstBlock % rows.bands + rows.bands) % rows.bands;
        if (firstBlock + ahead > lastBlock) {
            return;
        }
    }

    // Pixel i of row j is covered when every edge function at (i + 1/2, j + 1/2) is positive,
    // or zero on a top or left edge. Per edge this bounds i from one side; each bound is
    // stepped from row to row exactly.
    Dda lefts[3];
    Dda rights[3];
    int leftCount = 0;
    int rightCount = 0;
    const i64 py = jlo * ONE + HALF;
    for (int k = 0; k < 3; ++k) {
        const Corner& p = *v[k];
        const Corner& q = *v[(k + 1) % 3];
        const i64 dx = q.x - p.x;
        const i64 dy = q.y - p.y;
        if (dy < 0) {
            const i64 s = -dy; // left edge: centres on it are inside (t = 0)
            const i64 d = ONE * s;
            const i64 n = -dx * (py - p.y) - s * (HALF - p.x);
            lefts[leftCount++].init(n + d - 1, -ONE * dx, d);
        } else if (dy > 0) {
            const i64 d = ONE * dy; // right edge: centres on it are outside (t = 1)
            const i64 m = dx * (py - p.y) - dy * (HALF - p.x) - 1;
            rights[rightCount++].init(m, ONE * dx, d);
        }
    }

    const f64 ax = static_cast<f64>(a.x) / static_cast<f64>(ONE);
    const f64 ay = static_cast<f64>(a.y) / static_cast<f64>(ONE);
    const f64 e1x = static_cast<f64>(b.x - a.x) / static_cast<f64>(ONE);
    const f64 e1y = static_cast<f64>(b.y - a.y) / static_cast<f64>(ONE);
    const f64 e2x = static_cast<f64>(c.x - a.x) / static_cast<f64>(ONE);
    const f64 e2y = static_cast<f64>(c.y - a.y) / static_cast<f64>(ONE);
    const f64 det = e1x * e2y - e1y * e2x;
    plan.ax = ax;
    plan.ay = ay;
    plan.pu = plane_make(a.u, b.u, c.u, e1x, e1y, e2x, e2y, det);
    plan.pv = plane_make(a.v, b.v, c.v, e1x, e1y, e2x, e2y, det);
    plan.pw = plane_make(a.w, b.w, c.w, e1x, e1y, e2x, e2y, det);
    const Plane& pu = plan.pu;
    const Plane& pv = plan.pv;
    const Plane& pw = plan.pw;
    // The longest run that keeps within the tolerance, else a divide per pixel.
    SpanFn fn = fns.perspective;
    for (int run = MAX_AFFINE_RUN; run >= 16; run /= 2) {
        if (affine_error(pu, pw, v, false, run) <= tolerance &&
            affine_error(pv, pw, v, true, run) <= tolerance) {
            st.run = run;
            fn = fns.affine;
            break;
        }
    }
    st.dUdx = static_cast<f32>(pu.dx);
    st.dVdx = static_cast<f32>(pv.dx);
    st.dWdx = static_cast<f32>(pw.dx);
    plan.st = st;
    plan.fn = fn;

    const i64 width = target.width;
    // Owner of the current block of rows, kept by counting to spare a division per row.
    int owner = static_cast<int>((jlo >> ROW_BLOCK_SHIFT) % rows.bands);
    for (i64 j = jlo; j <= jhi; ++j) {
        if (j != jlo && (j & (ROW_BLOCK - 1)) == 0) {
            owner = owner + 1 == rows.bands ? 0 : owner + 1;
        }
        i64 left = 0;
        i64 right = width;
        for (int k = 0; k < leftCount; ++k) {
            left = std::max(left, lefts[k].q);
            lefts[k].advance();
        }
        for (int k = 0; k < rightCount; ++k) {
            right = std::min(right, rights[k].q + 1);
            rights[k].advance();
        }
        if (left >= right || owner != rows.band) {
            continue;
        }
        visit(plan, j, static_cast<int>(left), static_cast<int>(right));
    }
}

u32* target_row(const Target& target, i64 j) {
    return target.pixels + j * static_cast<i64>(target.pitch);
}

// Corners, routines and setup of a call; false when it draws nothing.
struct QuadPlan {
    Corner corners[4];
    SpanPair fns;
    SpanSetup st;
    f64 tolerance = 0.0;
};

bool quad_prepare(const QuadCall& call, QuadPlan& plan) {
    plan = QuadPlan{};
    if (call.texture == nullptr || call.texture->empty()) {
        return false;
    }
    Corner* corners = plan.corners;
    const Texture& tex = *call.texture;
    for (int k = 0; k < 4; ++k) {
        const f32 w = call.w[k];
        if (!(w > 0.0f) || !std::isfinite(w) || !snap(call.x[k], corners[k].x) ||
            !snap(call.y[k], corners[k].y)) {
            return false;
        }
        // Bilinear positions in 1/128 texel from the border texel's top-left corner.
        const f64 scale = call.bilinear ? 128.0 : 1.0;
        // Point positions lean by POINT_TIE_BIAS so that exact ties do not hang on rounding.
        const f64 shiftU = call.bilinear ? 0.5 : POINT_TIE_BIAS;
        const f64 shiftV = call.bilinear ? 0.5 : -POINT_TIE_BIAS;
        corners[k].w = w;
        corners[k].u = w * (CORNER_U[k] * static_cast<f64>(tex.width) + shiftU) * scale;
        corners[k].v = w * (CORNER_V[k] * static_cast<f64>(tex.height) + shiftV) * scale;
    }
    SpanPair& fns = plan.fns;
    fns = span_select(call);
    if (fns.perspective == nullptr) {
        return false;
    }
    if (!call.bilinear) {
        // Point sampling shows every rounding of the position as a different texel; it is
        // cheap enough to divide per pixel always.
        fns.affine = fns.perspective;
    }
    SpanSetup& st = plan.st;
    st.pitch = tex.pitch;
    if (call.bilinear) {
        st.texels = reinterpret_cast<const u32*>(tex.columns.data());
        st.minS = 64.0f;
        st.minT = 64.0f;
        st.maxS = (static_cast<f32>(tex.width) + 0.5f) * 128.0f;
        st.maxT = (static_cast<f32>(tex.height) + 0.5f) * 128.0f;
    } else {
        st.texels = tex.origin();
        // Just below the size, so floor gives the last texel and positions inside the last
        // texel stay as they are (the affine runs interpolate between clamped positions).
        st.maxS = std::nextafter(static_cast<f32>(tex.width), 0.0f);
        st.maxT = std::nextafter(static_cast<f32>(tex.height), 0.0f);
    }
    // A quarter texel, in the units of the sample positions.
    plan.tolerance = call.bilinear ? 32.0 : 0.25;
    st.opacity = call.opacity;
    st.blendSrc = call.blendSrc;
    st.blendDst = call.blendDst;
    return true;
}

bool rows_clip(const Target& target, Rows& rows) {
    rows.y0 = std::max(rows.y0, 0);
    rows.y1 = std::min(rows.y1, target.height);
    return rows.y0 < rows.y1 && target.pixels != nullptr && target.width > 0;
}

void draw_quad_in(const Target& target, const QuadCall& call, Rows rows) {
    QuadPlan quad;
    if (!rows_clip(target, rows) || !quad_prepare(call, quad)) {
        return;
    }
    TrianglePlan plan;
    for (const auto& tri : TRIANGLES) {
        walk_triangle(target, quad.st, quad.fns, quad.tolerance, quad.corners[tri[0]],
                      quad.corners[tri[1]], quad.corners[tri[2]], rows, plan,
                      [&](TrianglePlan& p, i64 j, int left, int right) {
                          p.row(j, left, right);
                          p.fn(p.st, target_row(target, j), left, right);
                      });
    }
}

// One bit per pixel of the band's rows: set where a later call overwrites the pixel.
struct CoverMask {
    std::vector<u64> bits;
    int words = 0; // per row

    void reset(const Target& target) {
        words = (target.width + 63) / 64;
        bits.assign(static_cast<std::size_t>(words) * static_cast<std::size_t>(target.height), 0);
    }
    u64* row(i64 j) { return bits.data() + j * words; }
};

// First x in [from, end) whose bit equals set, else end.
int bit_find(const u64* bits, int from, int end, bool set) {
    int x = from;
    while (x < end) {
        const int word = x >> 6;
        u64 v = set ? bits[word] : ~bits[word];
        v &= ~u64{0} << (x & 63);
        if (v != 0) {
            return std::min(end, (word << 6) + __builtin_ctzll(v));
        }
        x = (word + 1) << 6;
    }
    return end;
}

void bit_set(u64* bits, int from, int end) {
    for (int x = from; x < end;) {
        const int word = x >> 6;
        const int stop = std::min(end, (word + 1) << 6);
        const int count = stop - x;
        const u64 ones = count == 64 ? ~u64{0} : ((u64{1} << count) - 1);
        bits[word] |= ones << (x & 63);
        x = stop;
    }
}

} // namespace

// A visible piece of a triangle's row: pixels x0 <= x < x1 of row j, inside the span
// spanX0 <= x < spanX1.
struct BandDrawer::Piece {
    i32 j;
    i32 x0;
    i32 x1;
    i32 spanX0;
    i32 spanX1;
};

struct BandDrawer::Planned {
    TrianglePlan plan;
    std::size_t first; // pieces
    std::size_t count;
};

struct BandDrawer::State {
    CoverMask cover;
    std::vector<Planned> triangles; // last call first
    std::vector<Piece> pieces;
};

BandDrawer::BandDrawer() : state_(std::make_unique<State>()) {}
BandDrawer::~BandDrawer() = default;

// Calls are walked from the last to the first: the pixels of a call that later copies
// overwrite are left out, and a copy marks its own. Then the visible pieces are drawn in
// order, each with the positions of its whole span, so the pixels are those of drawing
// everything; only the hidden work is saved.
void BandDrawer::draw(const Target& target, const std::vector<QuadCall>& calls, int band,
                      int bands) {
    Rows rows{0, target.height, band, bands};
    if (bands < 1 || band < 0 || band >= bands || !rows_clip(target, rows)) {
        return;
    }
    State& s = *state_;
    s.cover.reset(target);
    s.triangles.clear();
    s.pieces.clear();
    QuadPlan quad;
    TrianglePlan plan;
    for (std::size_t n = calls.size(); n-- > 0;) {
        const QuadCall& call = calls[n];
        if (!quad_prepare(call, quad)) {
            continue;
        }
        const bool overwrites = span_overwrites(call);
        for (int t = 1; t >= 0; --t) {
            const int* tri = TRIANGLES[t];
            const std::size_t first = s.pieces.size();
            walk_triangle(target, quad.st, quad.fns, quad.tolerance, quad.corners[tri[0]],
                          quad.corners[tri[1]], quad.corners[tri[2]], rows, plan,
                          [&](TrianglePlan&, i64 j, int left, int right) {
                              u64* bits = s.cover.row(j);
                              for (int x = bit_find(bits, left, right, false); x < right;) {
                                  const int stop = bit_find(bits, x, right, true);
                                  s.pieces.push_back({static_cast<i32>(j), x, stop, left, right});
                                  x = bit_find(bits, stop, right, false);
                              }
                              if (overwrites) {
                                  bit_set(bits, left, right);
                              }
                          });
            if (s.pieces.size() > first) {
                s.triangles.push_back({plan, first, s.pieces.size() - first});
            }
        }
    }
    for (std::size_t n = s.triangles.size(); n-- > 0;) {
        Planned& tri = s.triangles[n];
        for (std::size_t k = tri.first; k < tri.first + tri.count; ++k) {
            const Piece& piece = s.pieces[k];
            tri.plan.row(piece.j, piece.spanX0, piece.spanX1);
            tri.plan.fn(tri.plan.st, target_row(target, piece.j), piece.x0, piece.x1);
        }
    }
}

Texture texture_make(const u32* xrgb, int width, int height, bool keyed, u32 keyXrgb) {
    Texture tex;
    if (xrgb == nullptr || width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        return tex;
    }
    tex.width = width;
    tex.height = height;
    tex.pitch = width + 2;
    tex.keyed = keyed;
    tex.opaque = true;
    tex.texels.assign(static_cast<std::size_t>(tex.pitch) * static_cast<std::size_t>(height + 2),
                      0u);
    for (int y = -1; y <= height; ++y) {
        const int sy = std::clamp(y, 0, height - 1);
        u32* out = tex.texels.data() +
                   static_cast<std::size_t>(y + 1) * static_cast<std::size_t>(tex.pitch);
        for (int x = -1; x <= width; ++x) {
            const int sx = std::clamp(x, 0, width - 1);
            const u32 c = xrgb[static_cast<std::size_t>(sy) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(sx)] &
                          0x00FFFFFFu;
            const bool clear = keyed && c == (keyXrgb & 0x00FFFFFFu);
            out[x + 1] = clear ? 0u : (c | 0xFF000000u);
            tex.opaque = tex.opaque && !clear;
        }
    }
    tex.columns.assign(static_cast<std::size_t>(tex.pitch) * static_cast<std::size_t>(height + 1),
                       0u);
    for (int y = 0; y <= height; ++y) {
        const u32* upper =
            tex.texels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(tex.pitch);
        const u32* lower = upper + tex.pitch;
        u64* out =
            tex.columns.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(tex.pitch);
        for (int x = 0; x < tex.pitch; ++x) {
            u64 entry = 0;
            for (int c = 0; c < 4; ++c) {
                const u64 a = (upper[x] >> (8 * c)) & 0xFFu;
                const u64 b = (lower[x] >> (8 * c)) & 0xFFu;
                entry |= (a << (16 * c)) | (b << (16 * c + 8));
            }
            out[x] = entry ^ 0x8080808080808080ull;
        }
    }
    return tex;
}

void draw_quad_rows(const Target& target, const QuadCall& call, int y0, int y1) {
    draw_quad_in(target, call, Rows{y0, y1, 0, 1});
}

void draw_quad_band(const Target& target, const QuadCall& call, int band, int bands) {
    if (bands < 1 || band < 0 || band >= bands) {
        return;
    }
    draw_quad_in(target, call, Rows{0, target.height, band, bands});
}

void draw_quad(const Target& target, const QuadCall& call) {
    draw_quad_rows(target, call, 0, target.height);
}

void fill_band(const Target& target, u32 xrgb, int band, int bands) {
    if (target.pixels == nullptr || bands < 1 || band < 0 || band >= bands) {
        return;
    }
    for (int y0 = band * ROW_BLOCK; y0 < target.height; y0 += bands * ROW_BLOCK) {
        const int y1 = std::min(y0 + ROW_BLOCK, target.height);
        for (int y = y0; y < y1; ++y) {
            u32* row = target.pixels + static_cast<i64>(y) * target.pitch;
            std::fill(row, row + target.width, xrgb);
        }
    }
}

} // namespace brisko::raster
