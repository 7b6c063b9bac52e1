/*
 * Cameras live in one list, and an index marks the current one, or -1 when there is none. The
 * setters and camera_aim act on the current camera and do nothing without one. A camera becomes
 * current when added, so the setter calls that follow configure it.
 */
#include "state/camera.h"

#include "state/race_state.h"

#include <cmath>

namespace brisko {

namespace {

std::vector<Camera> g_cameras;
i16 g_current = -1;

} // namespace

std::vector<Camera>& camera_list() {
    return g_cameras;
}

i16 camera_add(f32 x, f32 y, f32 z, f32 height, CameraMode mode) {
    Camera camera;
    camera.x = x;
    camera.y = y;
    camera.z = z;
    camera.height = height;
    camera.mode = mode;
    g_cameras.push_back(camera);
    g_current = static_cast<i16>(g_cameras.size() - 1);
    return g_current;
}

// The pointer refers into the list, so adding a camera can invalidate it; fetch it again instead
// of keeping it.
Camera* camera_get() {
    return g_current < 0 ? nullptr : &g_cameras[static_cast<std::size_t>(g_current)];
}

void camera_set_tilt(f32 angle) {
    if (Camera* c = camera_get()) {
        c->tilt = angle;
    }
}

void camera_set_bank(f32 angle) {
    if (Camera* c = camera_get()) {
        c->bank = angle;
    }
}

void camera_set_heading(f32 angle) {
    if (Camera* c = camera_get()) {
        c->heading = angle;
    }
}

void camera_set_focal_length(f32 focal) {
    if (Camera* c = camera_get()) {
        c->focalLength = focal;
    }
}

void camera_set_distance(f32 distance) {
    if (Camera* c = camera_get()) {
        c->distance = distance;
    }
}

void camera_select(i16 index) {
    if (index < 0 || static_cast<std::size_t>(index) >= g_cameras.size()) {
        return;
    }
    g_current = index;
    Camera& c = g_cameras[static_cast<std::size_t>(index)];
    // Records the tilt at the moment of selection. camera_add does not do this, although it also
    // changes the current camera.
    c.tiltBase = c.tilt;
}

i16 camera_current() {
    return g_current;
}

void camera_aim(f32 px, f32 py, f32 pz) {
    Camera* c = camera_get();
    if (c == nullptr) {
        return;
    }
    // For a chase camera the three arguments are the angles themselves, not a point.
    if (c->mode == CameraMode::Chase) {
        c->tilt = px;
        c->bank = py;
        c->heading = pz;
        return;
    }
    // atan2 of the magnitudes equals atan of their ratio, and stays defined when the point
    // lies straight below or level with the camera.
    const f32 dx = c->x - px;
    // y is compared with opposite sign: the horizontal distance is zero when py equals -c->y.
    const f32 dy = c->y + py;
    const f32 h = std::sqrt(dx * dx + dy * dy);
    const f32 v = std::fabs(c->z - pz);
    // Straight below gives a full turn, level gives three quarters of one.
    c->tilt = pz <= c->z ? TWO_PI - std::atan2(h, v) : 0.0f;
    c->bank = 0.0f;
    // The magnitudes give an angle of 0 to a quarter turn, and the branches place it in its
    // quadrant. From a camera at (0, 0), the point (10, 10) gives heading -PI/4 and (10, -10)
    // gives 5 * PI/4.
    const f32 a = std::atan2(std::fabs(dx), std::fabs(dy));
    f32 r = 0.0f;
    if (px >= c->x) {
        r = -py > c->y ? -a - PI : a;
    } else {
        r = -py <= c->y ? -a : a - PI;
    }
    c->heading = -r;
}

void camera_reset() {
    g_cameras.clear();
    g_current = -1;
}

bool camera_follows_body_roll() {
    const i16 c = g_current;
    // The test for c >= 0 keeps "no camera" from matching an index of -1.
    return c >= 0 && (c == carState.chaseCamA || c == carState.backCamA ||
                      c == carState.chaseCamB || c == carState.backCamB);
}

} // namespace brisko
