#pragma once
// World to view space and view space to screen for the current camera, and the per-frame
// model transforms that bring a model into view space and onto the screen.
#include "platform/types.h"

namespace brisko {

struct ViewPoint {
    f32 x = 0.0f, y = 0.0f, z = 0.0f; // view space: the camera looks along -z
};

struct ScreenPoint {
    f32 x = 0.0f, y = 0.0f; // screen pixels
    f32 z = 0.0f;           // view z, unchanged: negative in front
};

// The current camera as this frame's transforms use it: its signed position and the sines
// and cosines of its angles, computed once per frame.
struct ViewFrame {
    f32 cameraX = 0.0f, cameraY = 0.0f, cameraZ = 0.0f;
    bool freeCamera = false;
    f32 sinHeading = 0.0f, cosHeading = 1.0f;
    f32 sinBank = 0.0f, cosBank = 1.0f;
    f32 sinTilt = 0.0f, cosTilt = 1.0f;
    f32 focalLength = 500.0f;
    f32 centreX = 320.0f, centreY = 240.0f; // screen centre
};

extern ViewFrame viewFrame;

// Depth used for a point behind the camera, at the camera or beyond the range: it throws
// the point far off screen, where the screen and depth tests drop its faces.
constexpr f32 VIEW_FALLBACK_DEPTH = 0.1f;

// Takes the current camera's position and angles (its bank plus the car's body roll for
// the cameras that follow it) and the screen centre for this frame.
void view_begin_frame();
// The same from explicit values, for tests and tools.
void view_set(f32 cameraX, f32 cameraY, f32 cameraZ, bool freeCamera, f32 tilt, f32 bank,
              f32 heading, f32 focalLength, f32 centreX, f32 centreY);
// World position of the eye: the point every view-space position is measured from.
ViewPoint view_eye();
// The level camera at the origin of a fresh start.
void view_reset();

inline ViewPoint view_rotate(f32 x, f32 y, f32 z) {
    const ViewFrame& v = viewFrame;
    // Heading about z, then bank about y, then tilt about x.
    f32 nx = x * v.cosHeading - y * v.sinHeading;
    f32 ny = x * v.sinHeading + y * v.cosHeading;
    x = nx;
    y = ny;
    nx = z * v.sinBank + x * v.cosBank;
    f32 nz = z * v.cosBank - x * v.sinBank;
    x = nx;
    z = nz;
    ny = y * v.cosTilt - z * v.sinTilt;
    nz = y * v.sinTilt + z * v.cosTilt;
    return {x, ny, nz};
}

inline ViewPoint view_transform(f32 x, f32 y, f32 z) {
    const ViewFrame& v = viewFrame;
    return view_rotate(x + v.cameraX, v.freeCamera ? y + v.cameraY : y - v.cameraY, z - v.cameraZ);
}

// Depth d = -vz is used when 0 < d < limit, else VIEW_FALLBACK_DEPTH (a point at depth
// exactly 0 counts as behind the camera).
inline ScreenPoint view_project(const ViewPoint& p, f32 limit) {
    f32 d = -p.z;
    if (!(d > 0.0f && d < limit)) {
        d = VIEW_FALLBACK_DEPTH;
    }
    const f32 f = viewFrame.focalLength;
    return {p.x * f / d + viewFrame.centreX, -(p.y * f / d) + viewFrame.centreY, p.z};
}

// The model operations of the per-frame pipeline, on the model's view buffers.
void model_to_view(i16 model, f32 px, f32 py, f32 pz);
void model_project(i16 model, f32 focalLength);
void model_mark_hidden(i16 model);

} // namespace brisko
