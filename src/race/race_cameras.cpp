#include "race/race_cameras.h"

#include "state/camera.h"
#include "state/race_state.h"
#include "state/system_state.h"

#include <cmath>

namespace brisko {

namespace {
constexpr f32 ORBIT_STEP = 0.005f; // radians per frame

struct CarCameraValues {
    f32 heightB, distanceB, heightBackB, distanceBackB, zC, distanceC, distanceBackC;
};

CarCameraValues car_camera_values(int carIndex) {
    if (carIndex == 2) {
        return {-1.75f, 5.25f, -1.5f, 3.6f, 2.75f, 11.5f, -6.5f};
    }
    if (carIndex == 3) {
        return {-1.75f, 5.25f, -1.75f, 1.6f, 2.75f, 11.5f, -6.1f};
    }
    return {-1.2f, 1.8f, -1.15f, 3.6f, 2.5f, 12.0f, -6.5f};
}

i16 add_chase(f32 height, f32 tilt, f32 heading, f32 focal, f32 distance) {
    const i16 index = camera_add(0.0f, 0.0f, 0.0f, height, CameraMode::Chase);
    camera_set_tilt(tilt);
    camera_set_bank(PI);
    camera_set_heading(heading);
    camera_set_focal_length(focal * screenInfo.ui_scale);
    camera_set_distance(distance);
    return index;
}

i16 add_free(f32 z, f32 focal, f32 distance) {
    const i16 index = camera_add(0.0f, 0.0f, z, 0.0f, CameraMode::Free);
    camera_set_focal_length(focal * screenInfo.ui_scale);
    camera_set_distance(distance);
    return index;
}

} // namespace

void race_cameras_create(int carIndex) {
    camera_reset();
    const CarCameraValues v = car_camera_values(carIndex);
    carState.chaseCamA = add_chase(-1.0f, 1.5207963f, PI, 1060.0f, 5.0f);
    carState.backCamA = add_chase(-1.0f, 1.5207963f, 0.0f, 1060.0f, 0.3f);
    carState.chaseCamB = add_chase(v.heightB, 1.57f, PI, 900.0f, v.distanceB);
    carState.backCamB = add_chase(v.heightBackB, 1.57f, 0.0f, 900.0f, v.distanceBackB);
    carState.chaseCamC = add_free(v.zC, 750.0f, v.distanceC);
    carState.backCamC = add_free(2.5f, 750.0f, v.distanceBackC);
    carState.extraCam = add_chase(-20.0f, PI, -PI, 500.0f, 0.0f);
    carState.orbitCam = add_free(10.0f, 500.0f, 10.0f);
    camera_set_bank(0.0f);
    camera_select(carState.orbitCam);
}

void camera_place() {
    Camera* c = camera_get();
    if (c == nullptr) {
        return;
    }
    const CarState& car = carState;
    if (c->mode == CameraMode::Chase) {
        const f32 a = car.heading + car.driftAngle + PI;
        c->x = std::sin(-a) * c->distance - car.x;
        c->y = std::cos(-a) * c->distance + car.y;
        c->heading = car.backview != 0 ? a - PI : a;
        c->z = car.z - c->height;
        c->tilt = c->tiltBase;
        return;
    }
    if (camera_current() == car.orbitCam) {
        if (raceState.paused == 0 || raceState.preRace != 0) {
            raceState.orbitAngle += ORBIT_STEP;
            if (raceState.orbitAngle > TWO_PI) {
                raceState.orbitAngle -= TWO_PI;
            }
        }
        c->x = std::sin(raceState.orbitAngle) * c->distance - car.x;
        c->y = std::cos(raceState.orbitAngle) * c->distance - car.y;
        camera_aim(-car.x, car.y, car.z);
        return;
    }
    if (camera_current() == car.chaseCamC || camera_current() == car.backCamC) {
        const f32 a = car.heading + car.driftAngle - car.cameraLag;
        c->x = std::sin(a) * c->distance - car.x;
        c->y = std::cos(a) * c->distance - car.y;
        const f32 sign = c->distance > 0.0f ? 1.0f : (c->distance < 0.0f ? -1.0f : 0.0f);
        const f32 d = c->distance - 30.0f * sign;
        camera_aim(std::sin(a) * d - car.x, car.y - std::cos(a) * d, car.z);
        return;
    }
    camera_aim(-car.x, car.y, car.z);
}

} // namespace brisko
