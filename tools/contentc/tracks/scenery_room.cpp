// Scenery that stands on the ground, and the rule that keeps billboards and objects clear of
// the road, of buildings and uprights, and of each other: a picture that always faces the
// camera cuts through any facade within half its width, and two such pictures closer than
// that swap places in the depth order as the camera moves.

#include "contentc/tracks/track_builder.h"

#include <algorithm>
#include <cmath>

namespace brisko::tools {

namespace {

f32 distance(Point2 a, Point2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Distance from p to the segment a-b on the ground.
f32 segment_distance(Point2 p, Point2 a, Point2 b) {
    const f32 ex = b.x - a.x, ey = b.y - a.y;
    const f32 length = ex * ex + ey * ey;
    const f32 t =
        length > 0 ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / length, 0.0f, 1.0f) : 0;
    return distance(p, Point2{a.x + ex * t, a.y + ey * t});
}

bool heights_meet(f32 a0, f32 a1, f32 b0, f32 b1) {
    return a0 < b1 && b0 < a1;
}

} // namespace

std::vector<SceneryRoom> object_room(TrackObjectType type) {
    switch (type) {
    case TrackObjectType::WindTurbine:
        // Tower 58 high under a nacelle at 58..61.4; a rotor of radius 24 about 59.7.
        return {{{0, 0}, 2.0f, 0.0f, 61.4f}, {{0, 0}, 24.5f, 35.2f, 84.2f}};
    case TrackObjectType::TrafficLight:
        return {{{0, 0}, 1.0f, 0.0f, 5.0f}}; // the housing is 1.9 long
    case TrackObjectType::Helicopter:
        break;
    }
    return {};
}

bool TrackBuilder::box_meets(const Box& box, const SceneryRoom& room) const {
    if (!heights_meet(0.0f, box.height, room.z0, room.z1)) {
        return false;
    }
    bool inside = true;
    for (int k = 0; k < 4; ++k) {
        const Point2 a = box.corners[k], b = box.corners[(k + 1) % 4];
        if (segment_distance(room.centre, a, b) < room.radius + SCENERY_CLEARANCE) {
            return true;
        }
        // Counter-clockwise corners: the inside lies left of every side.
        inside = inside &&
                 (b.x - a.x) * (room.centre.y - a.y) - (b.y - a.y) * (room.centre.x - a.x) > 0.0f;
    }
    return inside;
}

bool TrackBuilder::room_free(const std::vector<SceneryRoom>& rooms) const {
    const f32 hw = spec_.roadWidth * 0.5f;
    for (const SceneryRoom& r : rooms) {
        // Only what reaches down to the walls and kerbs needs to keep off the road.
        if (r.z0 < TUNNEL_HEIGHT + 3.0f &&
            road_distance(r.centre.x, r.centre.y) < hw + r.radius + SCENERY_CLEARANCE) {
            return false;
        }
        for (const Upright& u : uprights_) {
            if (heights_meet(u.z0, u.z1, r.z0, r.z1) &&
                segment_distance(r.centre, u.a, u.b) < r.radius + SCENERY_CLEARANCE) {
                return false;
            }
        }
        for (const Box& box : boxes_) {
            if (box_meets(box, r)) {
                return false;
            }
        }
        for (const SceneryRoom& other : rooms_) {
            if (heights_meet(other.z0, other.z1, r.z0, r.z1) &&
                distance(r.centre, other.centre) < r.radius + other.radius + SCENERY_CLEARANCE) {
                return false;
            }
        }
    }
    return true;
}

bool TrackBuilder::add_box(const Point2 (&corners)[4], f32 height, const i16 (&textures)[4]) {
    const Box box{{corners[0], corners[1], corners[2], corners[3]}, height};
    for (const SceneryRoom& r : rooms_) {
        if (box_meets(box, r)) {
            return false;
        }
    }
    boxes_.push_back(box);
    // Sides that no place on the road looks at are left out.
    for (int k = 0; k < 4; ++k) {
        if (seen_from_road(corners[k], corners[(k + 1) % 4])) {
            add_upright(textures[k], corners[k], corners[(k + 1) % 4], 0.0f, height);
        }
    }
    return true;
}

bool TrackBuilder::add_screen(i16 type, Point2 a, Point2 b, f32 height) {
    for (const SceneryRoom& r : rooms_) {
        if (heights_meet(0.0f, height, r.z0, r.z1) &&
            segment_distance(r.centre, a, b) < r.radius + SCENERY_CLEARANCE) {
            return false;
        }
    }
    const bool front = seen_from_road(a, b);
    const bool back = seen_from_road(b, a);
    if (front) {
        add_upright(type, a, b, 0.0f, height);
    }
    if (back) {
        add_upright(type, b, a, 0.0f, height);
    }
    if (!front && !back) {
        uprights_.push_back({a, b, 0.0f, height});
    }
    return true;
}

bool TrackBuilder::add_billboard(i16 picture, Point2 at, f32 width, f32 height) {
    const std::vector<SceneryRoom> rooms = {{at, width * 0.5f, 0.0f, height}};
    if (!room_free(rooms)) {
        return false;
    }
    rooms_.insert(rooms_.end(), rooms.begin(), rooms.end());
    const i16 anchor = add_vertex(at.x, at.y, 0.0f);
    file_.billboards.push_back({picture, width / 1.5f, height / 1.5f, anchor});
    return true;
}

bool TrackBuilder::add_object(TrackObjectType type, Point2 at, f32 z, f32 rotationZ, f32 scale) {
    std::vector<SceneryRoom> rooms = object_room(type);
    for (SceneryRoom& r : rooms) {
        r = {at, r.radius * scale, z + r.z0 * scale, z + r.z1 * scale};
    }
    if (!room_free(rooms)) {
        return false;
    }
    rooms_.insert(rooms_.end(), rooms.begin(), rooms.end());
    const i16 anchor = add_vertex(at.x, at.y, z);
    file_.objects.push_back(
        {anchor, {0.0f, 0.0f, rotationZ}, {scale, scale, scale}, static_cast<i16>(type)});
    return true;
}

} // namespace brisko::tools
