#pragma once
// The race's process-wide state as far as the scene, the cameras and the asset loader need
// it. The race loop extends these records with its own fields.
#include "platform/types.h"

namespace brisko {

struct GroundOrigin {
    f32 x = 0.0f, y = 0.0f, z = 0.0f; // world position of the ground grid's centre
};

struct RaceState {
    u8 paused = 0;
    u8 preRace = 0;
    u8 hasHelicopter = 0; // the track's helicopter was loaded
    // View distances in world units, from the view distance level at race reset.
    f32 sceneryDistance = 800.0f;
    f32 roadDistance = 800.0f;
    f32 objectDistance = 650.0f;
    f32 billboardDistance = 600.0f;
    GroundOrigin groundOrigin;
    i16 horizonY = -1;     // topmost screen row of the ground grid
    u8 horizonDirty = 1;   // 1: measure horizonY anew with the next ground pass
    f32 orbitAngle = 0.0f; // radians; kept across restarts
    f32 turbineAngle = 0.0f;
    f32 rotorAngle = 0.0f;
};

// The player's car as the scene and the cameras see it.
struct CarState {
    f32 x = 0.0f, y = 0.0f, z = 0.0f; // world position
    f32 heading = 0.0f;               // radians; forward is (sin h, cos h)
    f32 driftAngle = 0.0f;
    f32 bodyRoll = 0.0f;
    f32 cameraLag = 0.0f; // radians, of the free chase cameras
    f32 steer = 0.0f;
    f32 segTurn = 0.0f;
    f32 distancePerFrame = 0.0f; // world units
    i16 trackPosition = 0;       // road face the car was last on
    u8 autopilot = 0;
    u8 backview = 0;
    // List positions of the race cameras.
    i16 chaseCamA = -1, backCamA = -1, chaseCamB = -1, backCamB = -1;
    i16 chaseCamC = -1, backCamC = -1, orbitCam = -1, extraCam = -1;
};

extern RaceState raceState;
extern CarState carState;

// The four view distances of a view distance level (0 Low .. 3 Very High; others clamp).
void race_set_view_distances(int level);
void race_state_reset();

} // namespace brisko
