/*
 * Builds and draws a race frame in stages that hand over through shared arrays. Sector flags
 * decide which track vertices are projected, the projected values decide which faces, billboards
 * and objects enter drawList, and the sorted list is then drawn from its start with the player's
 * car on top. Each stage relies on the one before it, because values of vertices in hidden sectors
 * are left over from earlier frames. View z is negative in front of the camera, so rising sort
 * keys run from far to near. The ground has its own moving grid and shares one quad batch with the
 * scene in a full frame.
 */
#include "render/scene.h"

#include "content/car_data.h"
#include "content/model.h"
#include "content/playfield.h"
#include "content/race_assets.h"
#include "content/track_data.h"
#include "platform/gfx.h"
#include "render/depth_sort.h"
#include "render/minimap.h"
#include "render/model_draw.h"
#include "render/panorama_draw.h"
#include "render/sectors.h"
#include "render/view.h"
#include "state/camera.h"
#include "state/race_state.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <algorithm>
#include <cmath>

namespace brisko {

// Only the first drawListCount entries belong to the current frame; what lies behind them is left
// over from fuller frames.
std::array<DrawEntry, DRAW_LIST_CAPACITY> drawList;
int drawListCount = 0;

namespace {
constexpr f32 NEAR_TEXTURE_Z = -100.0f; // nearer road faces use the detailed textures

// Road textures and their detailed near variants.
constexpr i16 QUAD_ROAD = 500;
constexpr i16 QUAD_FINISH = 501;
constexpr i16 QUAD_TUNNEL_ROAD = 502;
constexpr i16 QUAD_WALL = 505;
constexpr i16 QUAD_WALL_BACK = 506;
constexpr i16 QUAD_ROAD_NEAR = 510;
constexpr i16 QUAD_TUNNEL_ROAD_NEAR = 513;

// A vertex that lies in no sector has sector -1 and counts as hidden. The sign test has to come
// first, since the value is then used as an index.
bool vertex_visible(i16 vertex) {
    const i16 s = trackVertices[static_cast<std::size_t>(vertex)].sector;
    return s >= 0 && sectors[static_cast<std::size_t>(s)].visible != 0;
}

// Entries that no longer fit are dropped. Faces are added before billboards and placed objects, so
// on an overfull frame those later kinds are lost first.
void draw_list_append(f32 depth, i16 index, DrawKind kind) {
    if (drawListCount < DRAW_LIST_CAPACITY) {
        drawList[static_cast<std::size_t>(drawListCount++)] = {depth, index, kind};
    }
}

// True only when all four corners lie beyond the same screen edge. A quad that passes a screen
// corner diagonally may be kept although nothing of it shows, but one that crosses the screen is
// not rejected. A corner exactly on an edge counts as inside.
bool off_one_side(const f32* xs, const f32* ys) {
    const auto w = static_cast<f32>(screenInfo.width);
    const auto h = static_cast<f32>(screenInfo.height);
    bool left = true, right = true, top = true, bottom = true;
    for (int k = 0; k < 4; ++k) {
        left = left && xs[k] < 0.0f;
        right = right && xs[k] > w;
        top = top && ys[k] < 0.0f;
        bottom = bottom && ys[k] > h;
    }
    return left || right || top || bottom;
}

int nearest(f32 value) {
    return static_cast<int>(std::nearbyint(value));
}

// Clamps before narrowing to i16: 20 units at factor 8 give 160, 40 units give 320 and so 255, and
// negative distances give 0.
i16 opacity_of(int units, int factor) {
    return static_cast<i16>(std::clamp(units * factor, 0, 255));
}

// The sign tells on which side of the plane through q the eye lies. The normals are not scaled to
// length 1, so the size of the result is not a distance.
f32 dot_to(const FaceNormal& n, const ViewPoint& eye, const TrackVertex& q) {
    return n.x * (eye.x - q.x) + n.y * (eye.y - q.y) + n.z * (eye.z - q.z);
}

// A face's corners on the screen: x and y on whole pixels, z as projected.
struct FaceCorners {
    f32 x[4];
    f32 y[4];
    f32 z[4];
};

// Faces that share a vertex round it to the same pixel, so no gap opens between them. The depths
// stay unrounded for the sort key and the perspective weights.
FaceCorners face_corners(const TrackFace& face) {
    const i16 vertices[4] = {face.q0, face.q1, face.q2, face.q3};
    FaceCorners corners{};
    for (int k = 0; k < 4; ++k) {
        const ProjectedVertex& p = projectedVertices[static_cast<std::size_t>(vertices[k])];
        corners.x[k] = std::nearbyint(p.x);
        corners.y[k] = std::nearbyint(p.y);
        corners.z[k] = p.z;
    }
    return corners;
}

void draw_track_face(i16 index) {
    const TrackFace& face = trackFaces[static_cast<std::size_t>(index)];
    const i16 t = face.type;
    const FaceCorners corners = face_corners(face);
    const f32* const x = corners.x;
    const f32* const y = corners.y;
    const f32* const z = corners.z;
    // Fades a face in over the last 32 units of the scenery range. With a sceneryDistance of 1000,
    // a first corner at z -850 gives 0, at -830 gives 20 * 8 = 160, and from -818 on the face is
    // opaque.
    const i16 alpha = opacity_of(nearest(raceState.sceneryDistance + z[0] - 150.0f), 8);

    bool hidden = false;
    // Road faces and tunnel ceilings are exempt from the back-face test. Other faces count as
    // hidden only if both triangles turn away from the eye, so a bent quad with one triangle still
    // facing it is drawn.
    if (!(face_type_is_road(t) || t == static_cast<i16>(FaceType::TunnelCeiling))) {
        const ViewPoint eye = view_eye();
        const f32 s0 = dot_to(face.normalA, eye, trackVertices[static_cast<std::size_t>(face.q0)]);
        const f32 s1 = dot_to(face.normalB, eye, trackVertices[static_cast<std::size_t>(face.q2)]);
        hidden = s0 < 0.0f && s1 < 0.0f;
    }

    i16 quad = -1;
    bool weights = false;
    i16 opacity = alpha;
    // The first corner decides for the whole face, so the change to the detailed picture happens
    // at once and not partway across a face.
    const bool near = z[0] > NEAR_TEXTURE_Z;
    if (t == static_cast<i16>(FaceType::Wall)) {
        // A two-sided wall: its back shows the back texture.
        quad = hidden ? QUAD_WALL_BACK : QUAD_WALL;
        weights = !hidden;
    } else if (hidden || t == QUAD_WALL_BACK) {
        // Hidden faces end here, which is why walls are handled before this branch. A face whose
        // own type is the back picture is skipped too; that picture appears only on the far side
        // of a wall face.
        return;
    } else if (t == QUAD_ROAD || t == QUAD_FINISH) {
        quad = near ? QUAD_ROAD_NEAR : QUAD_ROAD;
        weights = near;
    } else if (t == static_cast<i16>(FaceType::FinishLine)) {
        quad = QUAD_FINISH;
        weights = true;
    } else if (t == static_cast<i16>(FaceType::CheckpointA) ||
               t == static_cast<i16>(FaceType::CheckpointB)) {
        // Checkpoint faces show the detailed picture at every distance; only the perspective
        // weights depend on nearness.
        quad = QUAD_ROAD_NEAR;
        weights = near;
    } else if (t == QUAD_TUNNEL_ROAD) {
        quad = near ? QUAD_TUNNEL_ROAD_NEAR : QUAD_TUNNEL_ROAD;
        weights = near;
    } else if (face.animated != 0) {
        if (t >= 999) {
            return;
        }
        quad = t;
    } else if (t == static_cast<i16>(FaceType::Stripes) ||
               t == static_cast<i16>(FaceType::StripesDark)) {
        quad = t;
        // Stripes keep a fixed, slightly transparent opacity instead of the distance fade; their
        // shorter range in draw_list_add_face ends them.
        opacity = 225;
    } else {
        quad = t;
        weights = t == static_cast<i16>(FaceType::TunnelWall) ||
                  t == static_cast<i16>(FaceType::TunnelCeiling) ||
                  (t >= FIELD_TEXTURE_FIRST && t <= FIELD_TEXTURE_LAST) ||
                  (t >= OBJECT_PICTURE_FIRST && t <= OBJECT_PICTURE_LAST);
    }
    if (weights) {
        perspective_weights(quad, z[0], z[1], z[2], z[3]);
    }
    // All faces with the same picture share one quad, so the corners have to be set again right
    // before each draw.
    quad_set_corners(quad, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3]);
    quad_draw(quad, 0, 0, opacity);
}

// The position is the anchor vertex in track coordinates, while the fade uses the projected z of
// that vertex. The anchor must therefore have been projected this frame, which draw_list_build
// ensures by listing only such objects.
void draw_placed_object(i16 index) {
    const PlacedObject& object = placedObjects[static_cast<std::size_t>(index)];
    const std::size_t anchor = static_cast<std::size_t>(object.anchor);
    const TrackVertex& p = trackVertices[anchor];
    const f32 z = projectedVertices[anchor].z;
    const i16 m = object.model;
    model_set_sorted(m, 1);
    // Objects fade over 64 units: with an objectDistance of 600, an anchor at z -550 gives 50 * 4
    // = 200.
    const i16 alpha = opacity_of(nearest(raceState.objectDistance + z), 4);
    model_set_alpha(m, alpha, 0);
    f32 ax = object.rotationX, ay = object.rotationY, az = object.rotationZ;
    // The helicopter is turned by its flight state; the rotation stored with the placed object
    // does not apply to it.
    if (raceState.hasHelicopter != 0 && m == helicopterState.model) {
        ax = helicopterState.rotationX;
        ay = helicopterState.rotationY;
        az = helicopterState.rotationZ;
    }
    model_draw(m, viewFrame.focalLength, screenInfo.halfWidth, screenInfo.halfHeight, 0, ax,
               ay + PI, az + PI, p.x, p.y, p.z, 0, alpha);
}

// The anchor is the foot of the picture, so hh is the full height above it while hw is half the
// width. A height of 20 at z -100 with focal length 400 gives 10 * 400 / 100 * 2 = 80 pixels. The
// division is sound because draw_list_build lists only billboards with z below 0.
void draw_billboard(i16 index) {
    const Billboard& b = trackBillboards[static_cast<std::size_t>(index)];
    const ProjectedVertex& p = projectedVertices[static_cast<std::size_t>(b.anchor)];
    const f32 f = viewFrame.focalLength;
    const f32 hw = std::fabs((b.width / 2.0f) * f / p.z);
    const f32 hh = std::fabs((b.height / 2.0f) * f / p.z) * 2.0f;
    f32 x[4] = {p.x - hw, p.x + hw, p.x + hw, p.x - hw};
    f32 y[4] = {p.y - hh, p.y - hh, p.y, p.y};
    for (int k = 0; k < 4; ++k) {
        x[k] = std::nearbyint(x[k]);
        y[k] = std::nearbyint(y[k]);
    }
    const i16 alpha = opacity_of(nearest(raceState.billboardDistance + p.z), 4);
    // Billboards are listed by depth alone, so the test against the screen edges is made here,
    // where the size is known.
    if (off_one_side(x, y)) {
        return;
    }
    quad_set_corners(b.picture, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3]);
    quad_draw(b.picture, 0, 0, alpha);
}

// Runs after the draw list has been drawn, so the new angles show when the objects are drawn next.
// The steps are per call and not per second: 0.04 radians make a full turn in about 157 frames. A
// child model below 0 is absent and skipped.
void animate_scenery() {
    if (raceState.paused != 0 || settings.show3dObjects == 0) {
        return;
    }
    if (objectChildModels.turbineRotor >= 0) {
        raceState.turbineAngle += 0.04f;
        if (raceState.turbineAngle > TWO_PI) {
            raceState.turbineAngle -= TWO_PI;
        }
        model_set_child_angles(objectChildModels.turbineRotor, 0.0f, raceState.turbineAngle, 0.0f);
    }
    if (objectChildModels.trafficLamp >= 0) {
        model_set_blend(objectChildModels.trafficLamp, 5, 2, 5, 2);
        model_set_child_angles(objectChildModels.trafficLamp, 0.0f,
                               4.0f * (carState.heading + carState.driftAngle), 0.0f);
    }
    if (objectChildModels.mainRotor >= 0) {
        raceState.rotorAngle -= 2.25f;
        // One added turn is enough, because the step of 2.25 is smaller than a full turn.
        if (raceState.rotorAngle < 0.0f) {
            raceState.rotorAngle += TWO_PI;
        }
        model_set_child_angles(objectChildModels.mainRotor, 0.0f, 0.0f, raceState.rotorAngle);
    }
    if (objectChildModels.tailRotor >= 0) {
        model_set_child_angles(objectChildModels.tailRotor, raceState.rotorAngle, 0.0f, 0.0f);
    }
}

// The car is not part of the depth sort; it is added after the whole list and so covers it. It is
// left out for two of the car's cameras and when its body model is not found.
void draw_player_car() {
    const i16 current = camera_current();
    if (current == carState.chaseCamA || current == carState.backCamA ||
        model_find(carData.bodyModel) == nullptr) {
        return;
    }
    if (raceState.paused == 0) {
        // Distance divided by a wheel radius of 1.5 gives the rolling angle: 3 units turn the
        // wheels by 2 radians. While paused the angle stands still, but the car is still drawn.
        carData.wheelTurn += carState.distancePerFrame / 1.5f;
        if (carData.wheelTurn > TWO_PI) {
            carData.wheelTurn -= TWO_PI;
        }
    }
    const f32 spin = carData.wheelTurn;
    // On autopilot the wheels take their steering angle from the turn of the track segment, not
    // from the steering input.
    if (carState.autopilot == 0) {
        model_set_child_angles(carData.frontWheelModel, spin, 0.0f, carState.steer * 50.0f);
    } else {
        model_set_child_angles(carData.frontWheelModel, spin, 0.0f, -carState.segTurn * 2.5f);
    }
    model_set_child_angles(carData.rearWheelModel, spin, 0.0f, 0.0f);
    for (i16 wheel : {carData.frontWheelModel, carData.rearWheelModel}) {
        model_set_sorted(wheel, 0);
        model_set_alpha(wheel, 255, 0);
    }
    const i16 body = carData.bodyModel;
    model_set_sorted(body, 1);
    model_set_alpha(body, minimap_face_marked(carState.trackPosition) ? 215 : 255,
                    carData.brakeLight);
    model_set_attachments(body, 1);
    const bool followsRoll = camera_follows_body_roll();
    const f32 ay = followsRoll ? PI : PI - carState.bodyRoll;
    // The closing -1 makes model_draw use the alpha set on the body above; a value from 0 to 255
    // would override it.
    model_draw(body, viewFrame.focalLength, screenInfo.halfWidth, screenInfo.halfHeight, 0, 0.0f,
               ay, -(carState.heading + carState.driftAngle), carState.x, carState.y, carState.z, 0,
               -1);
}

// Moves the origin by at most one step of 10, and only once the car is more than 5 away, so it
// does not flicker between two places. With the car at 107 and the origin at 100 the gap is 7 and
// the origin goes to 110; the new gap of -3 leaves it there. Magnitudes are compared, hence the
// mirrored signs for negative coordinates.
void follow_car(f32 car, f32& origin) {
    const f32 d = std::fabs(car) - std::fabs(origin);
    if (car >= 0.0f) {
        if (d > 5.0f) {
            origin += 10.0f;
        } else if (d < -5.0f) {
            origin -= 10.0f;
        }
    } else {
        if (d < -5.0f) {
            origin += 10.0f;
        } else if (d > 5.0f) {
            origin -= 10.0f;
        }
    }
}

} // namespace

// The triangles meet along the diagonal q1 to q3, and the edge order gives both normals the same
// direction on a flat face. For the square (0,0), (1,0), (1,1), (0,1) both are (0, 0, -1). The
// back-face test in draw_track_face needs them, so they must be computed again if vertices of
// tested faces move.
void track_compute_normals() {
    for (TrackFace& face : trackFaces) {
        const auto at = [](i16 v) { return trackVertices[static_cast<std::size_t>(v)]; };
        const TrackVertex q0 = at(face.q0), q1 = at(face.q1), q2 = at(face.q2), q3 = at(face.q3);
        const auto cross = [](f32 ax, f32 ay, f32 az, f32 bx, f32 by, f32 bz) {
            return FaceNormal{ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx};
        };
        face.normalA =
            cross(q3.x - q0.x, q3.y - q0.y, q3.z - q0.z, q1.x - q0.x, q1.y - q0.y, q1.z - q0.z);
        face.normalB =
            cross(q1.x - q2.x, q1.y - q2.y, q1.z - q2.z, q3.x - q2.x, q3.y - q2.y, q3.z - q2.z);
    }
}

// Keeps sectors within the scenery range that lie in a wedge around the view direction, measured
// from the car and not from the camera. Without a camera the flags of the previous call stay.
void sectors_update_visibility() {
    const Camera* camera = camera_get();
    if (camera == nullptr) {
        return;
    }
    const f32 h = camera->mode == CameraMode::Chase ? camera->heading - PI : camera->heading;
    // Half the opening of the wedge: 90 degrees to each side, or 45 for the orbit camera.
    const f32 w = camera_current() == carState.orbitCam ? PI / 4.0f : PI / 2.0f;
    const f32 x = carState.x;
    const f32 y = carState.y;
    const f32 limit = raceState.sceneryDistance + 150.0f;
    for (Sector& s : sectors) {
        const f32 cx = s.x0 + 75.0f;
        const f32 cy = s.y0 + 75.0f;
        const f32 dx = std::fabs(cx - x);
        const f32 dy = std::fabs(cy - y);
        const f32 d = std::sqrt(dx * dx + dy * dy);
        if (d >= limit) {
            s.visible = 0;
            continue;
        }
        // Close sectors are kept in every direction, since part of one can be in view although its
        // tested point lies behind the wedge.
        if (d <= 300.0f) {
            s.visible = 1;
            continue;
        }
        // atan2 of the magnitudes: atan(dx / dy), defined also when dy is 0.
        const f32 a = std::atan2(dx, dy);
        // r is the sector's direction relative to h. With h 0 and equal dx and dy, a sector
        // towards +x and +y gives -45 degrees and is kept, while one towards +x and -y gives 225,
        // wraps to -135 and is dropped.
        f32 r = 0.0f;
        if (x < cx) {
            r = y <= cy ? h - a : a + h + PI;
        } else {
            r = y > cy ? -(a - h + PI) : a + h;
        }
        if (r > PI) {
            r -= TWO_PI;
        }
        if (r < -PI) {
            r += TWO_PI;
        }
        s.visible = (r >= -w && r <= w) ? 1 : 0;
    }
}

// Vertices outside the visible sectors keep the values of an earlier frame. Whoever reads
// projectedVertices has to check vertex_visible first, or work from the lists of a visible sector.
void scene_project_vertices() {
    const f32 limit = raceState.sceneryDistance + 150.0f;
    const auto project = [limit](std::size_t v) {
        const TrackVertex& t = trackVertices[v];
        const ViewPoint p = view_transform(t.x, t.y, t.z);
        const ScreenPoint s = view_project(p, limit);
        projectedVertices[v] = {s.x, s.y, s.z};
    };
    for (const Sector& s : sectors) {
        if (s.visible == 0) {
            continue;
        }
        for (i16 k = 0; k < s.vertexCount; ++k) {
            project(static_cast<std::size_t>(s.vertices[k]));
        }
    }
    // The helicopter's anchor can leave the visible sectors, but its draw entry needs a current
    // depth. A negative anchor turns into a huge unsigned value and fails the size test as well.
    if (raceState.hasHelicopter != 0 &&
        static_cast<std::size_t>(helicopterState.anchor) < trackVertices.size()) {
        project(static_cast<std::size_t>(helicopterState.anchor));
    }
}

namespace {

// Moves the ground grid after the car and projects its points.
void ground_project() {
    GroundOrigin& origin = raceState.groundOrigin;
    const f32 dx = std::fabs(carState.x) - std::fabs(origin.x);
    const f32 dy = std::fabs(carState.y) - std::fabs(origin.y);
    follow_car(carState.x, origin.x);
    follow_car(carState.y, origin.y);
    // The gap was taken before the two steps above. Beyond 20 units, steps of 10 would trail
    // behind the car, so the grid jumps to it. In this function only the jump changes the grid's
    // height.
    if (std::sqrt(dx * dx + dy * dy) > 20.0f) {
        origin = {carState.x, carState.y, carState.z};
    }
    const f32 f = viewFrame.focalLength;
    for (std::size_t i = 0; i < playfieldPoints.size(); ++i) {
        const PlayfieldPoint& g = playfieldPoints[i];
        const ViewPoint p = view_transform(g.x + origin.x, g.y + origin.y, g.z + origin.z);
        f32 d = -p.z;
        // Depth 0 counts as behind the camera: no division by zero.
        if (d <= 0.0f) {
            d = VIEW_FALLBACK_DEPTH;
        }
        // Screen rows grow downwards, hence the negated y. The true z is stored and not the
        // substitute depth, so that ground_add_quads can still tell which points are in front.
        playfieldProjectedPoints[i] = {p.x * f / d + viewFrame.centreX,
                                       -(p.y * f / d) + viewFrame.centreY, p.z};
    }
}

struct PixelPoint {
    f32 x = 0, y = 0;
};

std::vector<PixelPoint> g_groundPixels; // kept between frames to spare the allocation

// The ground points on whole pixels. A point inside a coarser quad's edge goes onto that edge
// as rounded, on the pixel next to it on the coarser quad's side: the finer quads then overlap
// the coarser one by less than a pixel instead of leaving a sliver between them, which shows
// as a dashed line of uncovered pixels along a nearly level edge.
void ground_round_points(std::vector<PixelPoint>& out) {
    out.resize(playfieldProjectedPoints.size());
    for (std::size_t i = 0; i < out.size(); ++i) {
        out[i] = {std::nearbyint(playfieldProjectedPoints[i].x),
                  std::nearbyint(playfieldProjectedPoints[i].y)};
    }
    // Edge ends are read from out as already rounded. A junction whose edge ends at another
    // junction's point must come after that one in the list to meet its moved pixel.
    for (const PlayfieldJunction& j : playfieldJunctions) {
        const auto at = [](i16 k) { return static_cast<std::size_t>(k); };
        const PlayfieldProjectedPoint& p = playfieldProjectedPoints[at(j.point)];
        const PlayfieldProjectedPoint& a = playfieldProjectedPoints[at(j.edgeFrom)];
        const PlayfieldProjectedPoint& b = playfieldProjectedPoints[at(j.edgeTo)];
        const PixelPoint ra = out[at(j.edgeFrom)];
        const PixelPoint rb = out[at(j.edgeTo)];
        const f32 ex = b.x - a.x, ey = b.y - a.y;
        const f32 length = ex * ex + ey * ey;
        // The share of the way along the unrounded edge, from 0 to 1, is then applied to the
        // rounded edge. An edge of length 0 puts the point on its first end.
        const f32 t = length > 0.0f
                          ? std::clamp(((p.x - a.x) * ex + (p.y - a.y) * ey) / length, 0.0f, 1.0f)
                          : 0.0f;
        const f32 qx = ra.x + t * (rb.x - ra.x);
        const f32 qy = ra.y + t * (rb.y - ra.y);
        // The quads are drawn with their points in reverse order, clockwise on the screen,
        // so the coarser quad lies where this cross product is not positive.
        const auto coarse_side = [&](f32 x, f32 y) {
            return (rb.x - ra.x) * (y - ra.y) - (rb.y - ra.y) * (x - ra.x) <= 0.0f;
        };
        // Of the up to four pixels around the exact spot, the nearest on the coarser side wins;
        // plain rounding remains if none qualifies. For an edge from (0, 10) to (10, 11) and t 0.5
        // the spot is (5, 10.5): row 10 gives -5 and passes, row 11 gives 5 and fails, so the
        // point goes to (5, 10).
        PixelPoint best{std::nearbyint(qx), std::nearbyint(qy)};
        f32 bestDistance = -1.0f;
        for (const f32 x : {std::floor(qx), std::ceil(qx)}) {
            for (const f32 y : {std::floor(qy), std::ceil(qy)}) {
                const f32 d = (x - qx) * (x - qx) + (y - qy) * (y - qy);
                if (coarse_side(x, y) && (bestDistance < 0.0f || d < bestDistance)) {
                    best = {x, y};
                    bestDistance = d;
                }
            }
        }
        out[at(j.point)] = best;
    }
}

// Adds the ground quads to the open batch and measures the horizon row.
void ground_add_quads() {
    std::vector<PixelPoint>& pixels = g_groundPixels;
    ground_round_points(pixels);
    f32 top = static_cast<f32>(screenInfo.height);
    for (const PlayfieldQuad& q : playfieldQuads) {
        f32 x[4], y[4];
        bool inFront = false;
        for (int k = 0; k < 4; ++k) {
            const PlayfieldProjectedPoint& p = playfieldProjectedPoints[static_cast<std::size_t>(
                q.points[static_cast<std::size_t>(k)])];
            x[k] = p.x;
            y[k] = p.y;
            inFront = inFront || p.z < 0.0f;
        }
        // Both tests use the unrounded points. One corner in front is enough, because points
        // behind the camera were projected with a substitute depth.
        if (!inFront || off_one_side(x, y)) {
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            const PixelPoint& r =
                pixels[static_cast<std::size_t>(q.points[static_cast<std::size_t>(k)])];
            x[k] = r.x;
            y[k] = r.y;
            top = std::min(top, y[k]);
        }
        quad_set_corners(q.texture, x[3], y[3], x[2], y[2], x[1], y[1], x[0], y[0]);
        quad_draw(q.texture, 0, 0, 255);
    }
    // The row is kept until it is marked dirty, so it does not change with every frame. A negative
    // row counts as not measured and is taken again next time. If no quad was drawn, the row is
    // the screen height.
    if (raceState.horizonDirty != 0 || raceState.horizonY < 0) {
        raceState.horizonY = static_cast<i16>(top);
        raceState.horizonDirty = 0;
    }
}

} // namespace

void ground_draw() {
    ground_project();
    if (!quad_begin()) {
        return;
    }
    ground_add_quads();
    quad_end();
}

void draw_list_add_face(i16 index) {
    const TrackFace& face = trackFaces[static_cast<std::size_t>(index)];
    const i16 t = face.type;
    const FaceCorners corners = face_corners(face);
    const f32* const x = corners.x;
    const f32* const y = corners.y;
    const f32* const z = corners.z;
    const bool stripes =
        t == static_cast<i16>(FaceType::Stripes) || t == static_cast<i16>(FaceType::StripesDark);
    // Types below the field textures use the road distance, with stripes ending 100 units sooner;
    // the others use the scenery distance.
    f32 range = raceState.sceneryDistance;
    if (t < FIELD_TEXTURE_FIRST) {
        range = stripes ? raceState.roadDistance - 100.0f : raceState.roadDistance;
    }
    const bool inFront = z[0] < 0.0f || z[1] < 0.0f || z[2] < 0.0f || z[3] < 0.0f;
    // With a range of 1000 a face is dropped once its first corner is at z -850 or farther. The
    // negated comparison also rejects a depth that is not a number, which would upset the sort.
    if (!inFront || !(z[0] > 150.0f - range) || off_one_side(x, y)) {
        return;
    }
    // The bias draws flat layers in the right order at equal depth. At an average of -200 a plain
    // face keeps -200, road gets -175 and stripes -170, so stripes land on the road and the road
    // on the field. Billboards and placed objects, with 10 and 20 added, come between plain faces
    // and road.
    f32 key = (z[0] + z[1] + z[2] + z[3]) / 4.0f;
    if (face_type_is_road(t)) {
        key += 25.0f;
    } else if (stripes || (t >= 503 && t <= 505)) {
        key += 30.0f;
    }
    draw_list_append(key, index, DrawKind::TrackFace);
}

void draw_list_build(const SceneCalls& calls) {
    drawListCount = 0;
    // The race's calls see every visited face, also those draw_list_add_face then rejects, so lap
    // logic and wall search do not depend on what ends up on the screen.
    const auto visit = [&calls](i16 face) {
        if (calls.lapFace != nullptr) {
            calls.lapFace(face);
        }
        if (calls.wallSearch != nullptr && raceState.paused == 0) {
            calls.wallSearch(face);
        }
        draw_list_add_face(face);
    };
    for (const Sector& s : sectors) {
        if (s.visible == 0) {
            continue;
        }
        for (i16 k = 0; k < s.faceCount; ++k) {
            visit(s.faces[k]);
        }
    }
    // The corners of these faces lie in different sectors, or in none. All four must be visible,
    // since a single hidden one would bring in an outdated projection.
    for (i16 face : spanningFaces) {
        const TrackFace& f = trackFaces[static_cast<std::size_t>(face)];
        if (vertex_visible(f.q0) && vertex_visible(f.q1) && vertex_visible(f.q2) &&
            vertex_visible(f.q3)) {
            visit(face);
        }
    }
    for (std::size_t b = 0; b < trackBillboards.size(); ++b) {
        const i16 anchor = trackBillboards[b].anchor;
        const f32 z = projectedVertices[static_cast<std::size_t>(anchor)].z;
        if (vertex_visible(anchor) && z > -raceState.billboardDistance && z < 0.0f) {
            draw_list_append(z + 10.0f, static_cast<i16>(b), DrawKind::Billboard);
        }
    }
    for (std::size_t i = 0; i < placedObjects.size(); ++i) {
        const PlacedObject& object = placedObjects[i];
        // The helicopter flies away from its sector; it gets its own entry below.
        if (raceState.hasHelicopter != 0 &&
            object.type == static_cast<i16>(PlacedObjectType::Helicopter)) {
            continue;
        }
        if (object.model < 0) {
            continue;
        }
        const f32 z = projectedVertices[static_cast<std::size_t>(object.anchor)].z;
        if (vertex_visible(object.anchor) && z > -raceState.objectDistance && z < 0.0f) {
            draw_list_append(z + 20.0f, static_cast<i16>(i), DrawKind::PlacedObject);
        }
    }
    // No sector test is needed, as scene_project_vertices projects this anchor separately. Index 0
    // means the entry is drawn through placedObjects[0], so the helicopter has to be the first
    // placed object.
    if (raceState.hasHelicopter != 0) {
        const f32 z = projectedVertices[static_cast<std::size_t>(helicopterState.anchor)].z;
        if (z > -raceState.objectDistance && z < 0.0f) {
            draw_list_append(z + 20.0f, 0, DrawKind::PlacedObject);
        }
        // Called also when the helicopter is out of range, so its flight goes on unseen. The entry
        // above is sorted by the depth from before this call.
        if (calls.helicopterUpdate != nullptr) {
            calls.helicopterUpdate();
        }
    }
}

// last is inclusive, so an empty list arrives here as 0 and -1.
void depth_sort(int first, int last) {
    depth_sort_rows(drawList.data(), first, last);
}

// Each weight is the average depth divided by the corner's own depth, so nearer corners weigh
// more. Depths of -50, -50, -150 and -150 average 100 and give 2, 2, 0.67 and 0.67. With the
// setting off all weights are 1.
void perspective_weights(i16 quad, f32 z1, f32 z2, f32 z3, f32 z4) {
    if (systemState.perspectiveWeights == 0) {
        quad_set_weights(quad, 1.0f, 1.0f, 1.0f, 1.0f);
        return;
    }
    const f32 s = std::fabs(z1 + z2 + z3 + z4) / 4.0f;
    // A corner exactly at the camera plane would give an infinite weight.
    const auto weight = [s](f32 z) { return s / std::max(std::fabs(z), VIEW_FALLBACK_DEPTH); };
    quad_set_weights(quad, weight(z1), weight(z2), weight(z3), weight(z4));
}

namespace {

// Adds the sorted draw list, then the player's car, to the open batch.
void scene_add_quads() {
    quad_set_blend(12, 1);
    for (int i = 0; i < drawListCount; ++i) {
        const DrawEntry& e = drawList[static_cast<std::size_t>(i)];
        switch (e.kind) {
        case DrawKind::TrackFace:
            draw_track_face(e.index);
            break;
        case DrawKind::PlacedObject:
            draw_placed_object(e.index);
            break;
        case DrawKind::Billboard:
            draw_billboard(e.index);
            break;
        }
    }
    animate_scenery();
    draw_player_car();
}

} // namespace

// Draws the list as it stands, so draw_list_build and depth_sort must have run before.
void scene_draw() {
    if (!quad_begin()) {
        return;
    }
    scene_add_quads();
    quad_end();
}

bool scene_render_frame(const SceneCalls& calls, bool drawPixels) {
    sectors_update_visibility();
    scene_project_vertices();
    const Camera* camera = camera_get();
    if (camera != nullptr && drawPixels) {
        // Goes first so that ground and scene cover it. It uses the horizon row of an earlier
        // frame, since the ground pass that measures the row comes later.
        panorama_draw(camera->mode == CameraMode::Free ? camera->heading + PI : camera->heading);
    }
    // The ground and the scene go to the rasterizer as one batch, so it skips the ground
    // pixels that the scene covers; the pixels are those of drawing them one after the other.
    bool drawing = false;
    if (drawPixels) {
        ground_project();
        drawing = quad_begin();
        if (drawing) {
            ground_add_quads();
        }
    }
    // Runs even when the batch could not be opened, so the race's calls are made in each frame. If
    // it was opened, they run while it is still open.
    draw_list_build(calls);
    if (calls.wrongWay != nullptr) {
        calls.wrongWay();
    }
    depth_sort(0, drawListCount - 1);
    if (drawing) {
        scene_add_quads();
        quad_end();
    }
    // A frame that was not meant to draw counts as a success.
    return drawing || !drawPixels;
}

void scene_reset() {
    drawList = {};
    drawListCount = 0;
}

} // namespace brisko
