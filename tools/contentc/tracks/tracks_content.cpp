// The four circuits of the game: layouts, lap lengths and scenery.

#include "contentc/tracks/track_builder.h"
#include "contentc/tracks/track_pictures.h"
#include "contentc/tracks/tracks.h"

#include <algorithm>
#include <cmath>

namespace brisko::tools {

namespace {

Point2 offset_point(const Station& s, f32 side, f32 along) {
    return {s.centre.x + s.left.x * side + s.forward.x * along,
            s.centre.y + s.left.y * side + s.forward.y * along};
}

// Footprint corners, counter-clockwise, of a rectangle centred at c with its x side along f.
void rectangle(Point2 c, Point2 f, f32 hx, f32 hy, Point2 (&out)[4]) {
    const Point2 l{-f.y, f.x};
    out[0] = {c.x - f.x * hx - l.x * hy, c.y - f.y * hx - l.y * hy};
    out[1] = {c.x + f.x * hx - l.x * hy, c.y + f.y * hx - l.y * hy};
    out[2] = {c.x + f.x * hx + l.x * hy, c.y + f.y * hx + l.y * hy};
    out[3] = {c.x - f.x * hx + l.x * hy, c.y - f.y * hx + l.y * hy};
}

void city_block(TrackBuilder& b, SceneryRng& rng, const Station& s, f32 side) {
    const f32 hw = b.spec().roadWidth * 0.5f;
    const f32 hx = rng.uniform(9.0f, 15.0f);
    const f32 hy = rng.uniform(7.0f, 12.0f);
    const f32 setback = rng.uniform(5.0f, 9.0f);
    const Point2 c = offset_point(s, side * (hw + setback + hy), 0.0f);
    if (!b.area_clear(c, hx, hy, s.forward, 3.0f)) {
        return;
    }
    static constexpr i16 FACADES[4] = {FACADE_OFFICE_TEXTURE, FACADE_BRICK_TEXTURE,
                                       FACADE_SHOP_TEXTURE, FACADE_GLASS_TEXTURE};
    const i16 t = FACADES[rng.below(4)];
    const i16 sideTexture = FACADES[rng.below(4)];
    Point2 corners[4];
    rectangle(c, s.forward, hx, hy, corners);
    const i16 textures[4] = {t, sideTexture, t, sideTexture};
    b.add_box(corners, rng.uniform(12.0f, 36.0f), textures);
}

void country_patch(TrackBuilder& b, SceneryRng& rng, const Station& s, f32 side) {
    const f32 hw = b.spec().roadWidth * 0.5f;
    const f32 hx = rng.uniform(12.0f, 20.0f);
    const f32 hy = rng.uniform(10.0f, 18.0f);
    const Point2 c = offset_point(s, side * (hw + rng.uniform(8.0f, 14.0f) + hy), 0.0f);
    if (!b.area_clear(c, hx + 1.0f, hy + 1.0f, s.forward, 3.0f)) {
        return;
    }
    Point2 corners[4];
    rectangle(c, s.forward, hx, hy, corners);
    static constexpr i16 FIELDS[3] = {FIELD_WHEAT_TEXTURE, FIELD_GREEN_TEXTURE,
                                      FIELD_PLOUGHED_TEXTURE};
    b.add_patch(FIELDS[rng.below(3)], corners, 0.05f);
    // A hedge along the road side of the field, trees at its corners.
    b.add_screen(HEDGE_TEXTURE, corners[0], corners[1], 2.2f);
    // The tree stands just past the hedge's end, clear of it.
    const i16 tree = rng.below(2) == 0 ? TREE_PICTURE : PINE_PICTURE;
    const f32 treeWidth = rng.uniform(9.0f, 13.0f);
    const f32 treeHeight = rng.uniform(12.0f, 18.0f);
    const f32 past = (treeWidth * 0.5f + SCENERY_CLEARANCE + 0.5f) / (2.0f * hx);
    const Point2 foot{corners[1].x + (corners[1].x - corners[0].x) * past,
                      corners[1].y + (corners[1].y - corners[0].y) * past};
    b.add_billboard(tree, foot, treeWidth, treeHeight);
    if (rng.below(3) == 0) {
        Point2 house[4];
        const Point2 hc = offset_point(s, side * (hw + 8.0f + 2.0f * hy + 10.0f), 0.0f);
        if (b.area_clear(hc, 7.0f, 6.0f, s.forward, 6.0f)) {
            rectangle(hc, s.forward, 7.0f, 6.0f, house);
            const i16 walls[4] = {FARMHOUSE_TEXTURE, FARMHOUSE_TEXTURE, FARMHOUSE_TEXTURE,
                                  FARMHOUSE_TEXTURE};
            b.add_box(house, 8.0f, walls);
        }
    }
}

void roadside_billboard(TrackBuilder& b, SceneryRng& rng, const Station& s, f32 side, i16 picture,
                        f32 distance, f32 w, f32 h) {
    const f32 hw = b.spec().roadWidth * 0.5f;
    const Point2 at = offset_point(s, side * (hw + distance + w * 0.5f), 0.0f);
    if (b.road_distance(at.x, at.y) > hw + w * 0.5f + 1.0f) {
        b.add_billboard(picture, at, w * rng.uniform(0.85f, 1.15f), h * rng.uniform(0.85f, 1.15f));
    }
}

// Every turbine of a wind farm faces the same wind, give or take a little.
constexpr f32 WIND_HEADING = 0.6f; // radians

void turbine(TrackBuilder& b, SceneryRng& rng, const Station& s, f32 side) {
    // Well off the road, where a turbine stands on open ground and its rotor clears everything.
    const Point2 at = offset_point(s, side * rng.uniform(90.0f, 150.0f), 0.0f);
    if (b.road_distance(at.x, at.y) > 75.0f) {
        b.add_object(TrackObjectType::WindTurbine, at, 0.0f,
                     WIND_HEADING + rng.uniform(-0.12f, 0.12f), 1.0f);
    }
}

bool traffic_light(TrackBuilder& b, const Station& s, f32 side) {
    const Point2 at = offset_point(s, side * (b.spec().roadWidth * 0.5f + 2.5f), 0.0f);
    // The lamp windows look along the model's x axis, so turn it onto the road's direction:
    // one side faces the oncoming cars, the other those driving the lap in reverse.
    return b.add_object(TrackObjectType::TrafficLight, at, 0.0f,
                        std::atan2(s.forward.y, s.forward.x), 1.0f);
}

// Scenery along the whole lap; `town` says which stations are in the city.
template <typename TownTest>
void scenery_city_country(TrackBuilder& b, u32 seed, TownTest town, int lights) {
    SceneryRng rng(seed);
    const auto& st = b.stations();
    const int n = static_cast<int>(st.size());
    int placedLights = 0;
    // Traffic lights at the town's street corners, on the outside in the middle of the turn,
    // where the car looks at them while it turns the lamp drum through its colours. They
    // come first, so the blocks make room for them.
    for (int i = 8; i < n - 8 && placedLights < lights; ++i) {
        const Station& s = st[static_cast<std::size_t>(i)];
        const Station& before = st[static_cast<std::size_t>(i - 1)];
        constexpr f32 STREET_CORNER = 1.0f / 45.0f;
        if (std::fabs(s.curvature) > STREET_CORNER &&
            std::fabs(before.curvature) <= STREET_CORNER && town(s) && !s.tunnel) {
            int end = i;
            while (end + 1 < n &&
                   std::fabs(st[static_cast<std::size_t>(end + 1)].curvature) > STREET_CORNER) {
                ++end;
            }
            const Station& at = st[static_cast<std::size_t>((i + end) / 2)];
            if (traffic_light(b, at, s.curvature > 0 ? -1.0f : 1.0f)) {
                ++placedLights;
            }
        }
    }
    for (int i = 8; i < n - 8; i += 4) {
        const Station& s = st[static_cast<std::size_t>(i)];
        // The tunnel's own block stands over it; keep the others clear of it.
        bool nearTunnel = false;
        for (int d = -6; d <= 6; ++d) {
            nearTunnel = nearTunnel || st[static_cast<std::size_t>((i + d + n) % n)].tunnel;
        }
        if (nearTunnel) {
            continue;
        }
        for (f32 side : {1.0f, -1.0f}) {
            if (town(s)) {
                // An advert hoarding first: the block that would stand in its way is left
                // out, so it stands in a gap of the street front instead of in a facade.
                if (rng.below(7) == 0) {
                    roadside_billboard(b, rng, s, side,
                                       rng.below(2) == 0 ? ADVERT_BRISKO_PICTURE
                                                         : ADVERT_COLA_PICTURE,
                                       3.0f, 14.0f, 12.0f);
                }
                city_block(b, rng, s, side);
            } else if (i % 8 == 0) {
                country_patch(b, rng, s, side);
                if (rng.below(6) == 0) {
                    turbine(b, rng, s, side);
                }
            }
        }
    }
}

void upright_if_seen(TrackBuilder& b, i16 type, Point2 a, Point2 c, f32 z0, f32 z1) {
    if (b.seen_from_road(a, c)) {
        b.add_upright(type, a, c, z0, z1);
    }
}

// A town block built over a straight tunnel: its end facades have an opening for the tube,
// the wall above the portal closes the facade over it.
void tunnel_block(TrackBuilder& b, SceneryRng& rng) {
    const auto& st = b.stations();
    const std::size_t n = st.size();
    std::size_t first = 0;
    while (first < n && !st[first].tunnel) {
        ++first;
    }
    std::size_t last = first;
    while (last + 1 < n && st[last + 1].tunnel) {
        ++last;
    }
    if (first == n) {
        return;
    }
    const Station& in = st[first];
    const Station& out = st[last + 1];
    const f32 hw = b.spec().roadWidth * 0.5f;
    const f32 shell = hw + 1.0f; // the tube's outer side, as the road builder puts it
    const f32 halfWidth = hw + 16.0f;
    const f32 height = rng.uniform(22.0f, 30.0f);
    const f32 overPortal = TUNNEL_HEIGHT + 3.0f;
    static constexpr i16 FACADES[2] = {FACADE_BRICK_TEXTURE, FACADE_OFFICE_TEXTURE};
    // Each end seen by the cars driving into it: forwards at the entry, in reverse at the exit.
    for (const auto& [s, facing] : {std::pair{&in, 1.0f}, std::pair{&out, -1.0f}}) {
        const i16 t = FACADES[facing > 0 ? 0 : 1];
        // Left and right as seen from the car in front of this end.
        const Point2 l{s->left.x * facing, s->left.y * facing};
        const Point2 c = s->centre;
        const auto at = [&](f32 side) { return Point2{c.x + l.x * side, c.y + l.y * side}; };
        upright_if_seen(b, t, at(halfWidth), at(shell), 0.0f, height);
        upright_if_seen(b, t, at(shell), at(-shell), overPortal, height);
        upright_if_seen(b, t, at(-shell), at(-halfWidth), 0.0f, height);
    }
    // The long sides, where another part of the road looks at them.
    const Point2 inL = offset_point(in, halfWidth, 0.0f), inR = offset_point(in, -halfWidth, 0.0f);
    const Point2 outL = offset_point(out, halfWidth, 0.0f),
                 outR = offset_point(out, -halfWidth, 0.0f);
    upright_if_seen(b, FACADE_SHOP_TEXTURE, inR, outR, 0.0f, height);
    upright_if_seen(b, FACADE_SHOP_TEXTURE, outL, inL, 0.0f, height);
}

void scenery_desert(TrackBuilder& b, u32 seed) {
    SceneryRng rng(seed);
    const auto& st = b.stations();
    const int n = static_cast<int>(st.size());
    for (int i = 8; i < n - 8; i += 3) {
        const Station& s = st[static_cast<std::size_t>(i)];
        for (f32 side : {1.0f, -1.0f}) {
            const int pick = rng.below(10);
            if (pick < 4) {
                roadside_billboard(b, rng, s, side, CACTUS_PICTURE, rng.uniform(4.0f, 25.0f), 5.0f,
                                   10.0f);
            } else if (pick < 6) {
                roadside_billboard(b, rng, s, side, ROCK_PICTURE, rng.uniform(5.0f, 30.0f), 9.0f,
                                   7.0f);
            } else if (pick == 6 && i % 12 == 0) {
                const f32 hx = rng.uniform(12.0f, 24.0f);
                const f32 hy = rng.uniform(10.0f, 20.0f);
                const Point2 c = offset_point(
                    s, side * (b.spec().roadWidth * 0.5f + rng.uniform(30.0f, 60.0f) + hy), 0.0f);
                if (b.area_clear(c, hx, hy, s.forward, 10.0f)) {
                    Point2 corners[4];
                    rectangle(c, s.forward, hx, hy, corners);
                    const i16 walls[4] = {SANDSTONE_TEXTURE, SANDSTONE_TEXTURE, SANDSTONE_TEXTURE,
                                          SANDSTONE_TEXTURE};
                    b.add_box(corners, rng.uniform(18.0f, 40.0f), walls);
                }
            } else if (pick == 7 && rng.below(6) == 0) {
                roadside_billboard(b, rng, s, side, ADVERT_BRISKO_PICTURE, 3.0f, 14.0f, 12.0f);
            }
        }
    }
}

CircuitSpec spec_city_oval() {
    CircuitSpec c;
    c.baseName = "city_oval";
    c.title = "City Oval";
    c.scenerySet = 2;
    c.groundSet = 2;
    c.roadWidth = 12.0f;
    c.targetLapMs = 33000.0f * 0.945f;
    c.wallTop = {WALL_CATCH_FENCE_TEXTURE}; // a street circuit's catch fence
    c.wallTopHeight = 2.6f;
    // Up the start street, two half turns onto the top avenue, a square turn and a step down
    // a side street, the long sweeping boulevard down the east side, and a left-right flick
    // between the blocks on the way back west.
    c.start = {0, 0};
    c.corners = {{0, 240, 24},    {90, 330, 40},    {260, 330, 24},  {260, 200, 22},
                 {540, 220, 150}, {580, -120, 110}, {380, -160, 22}, {300, -100, 20},
                 {220, -160, 20}, {0, -160, 30}};
    return c;
}

CircuitSpec spec_demo_track() {
    CircuitSpec c;
    c.baseName = "demo_track";
    c.title = "Demo Track";
    c.scenerySet = 0;
    c.groundSet = 0;
    c.roadWidth = 12.0f;
    c.targetLapMs = 85000.0f * 0.945f;
    c.wallTop = {WALL_WOOD_RAIL_TEXTURE}; // country roads: a painted post-and-rail fence
    c.wallTopHeight = 1.1f;
    // Esses and a switchback after the first corner, a double-apex right, esses down the east
    // side into a chicane, steps and a hairpin along the bottom: the lap time comes from slow
    // corners of many radii, not from length.
    c.start = {0, 0};
    c.corners = {{0, 450, 30},     {200, 450, 50},   {300, 560, 50},  {560, 560, 25},
                 {560, 380, 22},   {380, 380, 30},   {380, 200, 30},  {540, 200, 30},
                 {540, 40, 40},    {720, 40, 40},    {720, 300, 55},  {800, 380, 55},
                 {1000, 380, 35},  {1000, 600, 35},  {1150, 600, 35}, {1150, 470, 40},
                 {1260, 360, 40},  {1260, 220, 40},  {1160, 120, 40}, {1160, -100, 18},
                 {1100, -160, 18}, {1100, -320, 70}, {780, -320, 30}, {780, -470, 30},
                 {450, -470, 40},  {450, -150, 40},  {370, -150, 40}, {370, -320, 30},
                 {250, -320, 45},  {100, -450, 30},  {0, -450, 30}};
    return c;
}

// A closed loop around the origin whose distance from it swells and shrinks with the angle:
// long sweepers of changing radius; `hooks` pull it in sharply at a few angles for the slower
// sections. Around angle 0 it runs straight along x = r(0), the finish straight.
struct Lobe {
    f32 amplitude, phase; // share of the base radius; radians
};
struct Hook {
    f32 angle, depth, width; // radians, share of the base radius, radians
};

std::vector<Point2> loop_waypoints(f32 base, const std::vector<Lobe>& lobes,
                                   const std::vector<Hook>& hooks, int count) {
    const auto radius = [&](f32 a) {
        f32 r = 1.0f;
        for (std::size_t k = 0; k < lobes.size(); ++k) {
            r += lobes[k].amplitude * std::cos(static_cast<f32>(k + 2) * a + lobes[k].phase);
        }
        for (const Hook& h : hooks) {
            f32 d = std::fabs(a - h.angle);
            d = std::min(d, TWO_PI - d);
            r -= h.depth * std::exp(-(d * d) / (h.width * h.width));
        }
        return base * r;
    };
    const f32 straight = radius(0.0f);
    std::vector<Point2> out;
    for (int i = 0; i < count; ++i) {
        f32 a = TWO_PI * static_cast<f32>(i) / static_cast<f32>(count);
        if (a > TWO_PI / 2) {
            a -= TWO_PI;
        }
        const f32 r = radius(a);
        Point2 p{r * std::cos(a), r * std::sin(a)};
        // Blend into the finish straight near angle 0.
        const f32 t = std::clamp((std::fabs(a) - 0.16f) / 0.3f, 0.0f, 1.0f);
        const f32 w = 1.0f - t * t * (3.0f - 2.0f * t);
        const Point2 line{straight, straight * std::tan(a)};
        p = {p.x + (line.x - p.x) * w, p.y + (line.y - p.y) * w};
        out.push_back(p);
    }
    return out;
}

CircuitSpec spec_desert_speedway() {
    CircuitSpec c;
    c.baseName = "desert_speedway";
    c.title = "Desert Speedway";
    c.scenerySet = 1;
    c.groundSet = 1;
    c.roadWidth = 14.0f;
    c.targetLapMs = 105000.0f * 0.945f;
    c.wallTop = {WALL_GUARD_RAIL_TEXTURE}; // a speedway's steel guard rail
    c.wallTopHeight = 0.9f;
    // Sweepers flowing into each other, tightening and opening; a hook at the far end and a
    // slower esse on the way back.
    c.waypoints = loop_waypoints(
        2200.0f, {{0.1f, 0.5f}, {0.3f, 2.2f}, {0.06f, 4.1f}, {0.05f, 1.0f}, {0.03f, 3.0f}},
        {{2.9f, 0.16f, 0.12f}, {4.6f, 0.09f, 0.09f}}, 96);
    return c;
}

CircuitSpec spec_bonus_track() {
    CircuitSpec c;
    c.baseName = "bonus_track";
    c.title = "Bonus Track";
    c.scenerySet = 2;
    c.groundSet = 0;
    c.roadWidth = 12.0f;
    c.targetLapMs = 90000.0f * 0.945f;
    // Sponsors' boards, taking turns two faces at a time.
    c.wallTop = {WALL_HOARDING_BRISKO_TEXTURE, WALL_HOARDING_BRISKO_TEXTURE,
                 WALL_HOARDING_COLA_TEXTURE, WALL_HOARDING_COLA_TEXTURE};
    c.wallTopHeight = 1.2f;
    // Town streets in the west, flowing country roads in the east; the road comes back into
    // town through a tunnel under a block.
    c.start = {0, 60};
    c.corners = {{0, 350, 25},     {180, 350, 22},    {180, 230, 22},   {420, 230, 25},
                 {420, 520, 30},   {800, 600, 150},   {1200, 500, 120}, {1350, 150, 80},
                 {1150, -150, 60}, {1300, -450, 100}, {1000, -650, 90}, {650, -520, 120},
                 {450, -520, 25},  {450, -300, 22},   {200, -300, 22},  {200, -450, 24},
                 {0, -450, 25}};
    c.tunnels = {{0.761f, 0.776f}};
    return c;
}

} // namespace

std::vector<TrackBuilder> tracks_build() {
    std::vector<TrackBuilder> tracks;
    tracks.emplace_back(spec_city_oval());
    scenery_city_country(
        tracks.back(), 11, [](const Station&) { return true; }, 6);
    tracks.emplace_back(spec_demo_track());
    {
        TrackBuilder& b = tracks.back();
        // The helicopter must be the first object: the race expects its model first.
        // It circles 75 units around this point, so it crosses the finish straight; its skids
        // sit 10.5 units above where the race flies the anchor, about 20 over the road.
        const Station& line = b.stations()[8];
        b.add_object(TrackObjectType::Helicopter, offset_point(line, -60.0f, 0.0f), 10.0f, 0.0f,
                     1.0f);
        scenery_city_country(
            b, 22, [](const Station&) { return false; }, 0);
    }
    tracks.emplace_back(spec_desert_speedway());
    scenery_desert(tracks.back(), 33);
    tracks.emplace_back(spec_bonus_track());
    {
        TrackBuilder& b = tracks.back();
        const f32 townEdge = 500.0f * b.scale();
        SceneryRng blockRng(45);
        tunnel_block(b, blockRng);
        scenery_city_country(
            b, 44, [townEdge](const Station& s) { return s.centre.x < townEdge; }, 4);
    }
    return tracks;
}

} // namespace brisko::tools
