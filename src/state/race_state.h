#pragma once
// The race's process-wide state as far as the scene, the cameras and the asset loader need
// it. The race loop extends these records with its own fields.
#include "platform/types.h"

#include <string>

namespace brisko {

struct GroundOrigin {
    f32 x = 0.0f, y = 0.0f, z = 0.0f; // world position of the ground grid's centre
};

struct RaceState {
    u8 lapLimit = 0; // 3 for a three-lap race, 0 for a free run
    u8 reverse = 0;
    u8 lapRows = 5;  // lap list rows the head-up display shows: 3 with a lap limit, else 5
    u8 timing = 0;   // 1 while the race clocks may run
    u8 finished = 0; // 1 once the lap limit was exceeded; the autopilot drives
    u8 paused = 0;   // also 1 during the pre-race phase
    u8 preRace = 0;
    // One-shot requests carried out when the fade-out a menu choice started has completed.
    u8 startPending = 0;
    u8 restartPending = 0;
    u8 quitGamePending = 0;
    u8 toMenuPending = 0;
    u8 showStartMenu = 0;  // the pre-race menu opens when the first fade-in completes
    u8 cameraChoice = 1;   // 1, 2 or 3: the chase-camera pair chosen last
    u8 recordsChanged = 0; // a lap record that the records file does not hold yet
    i16 messageTimer = 0;  // frames the unlock message stays on screen
    std::string messageText;
    u8 leaveRace = 0;        // ends the frame loop after the current frame
    i16 frameCount = 0;      // frames in the current second
    i16 framesPerSecond = 0; // frames counted in the last whole second
    u32 secondStart = 0;     // ms, tick count when the current second began
    u8 hasHelicopter = 0;    // the track's helicopter was loaded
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
    f32 steer = 0.0f;     // radians added to the heading per frame; negative = left
    f32 rpm = 0.0f;
    u8 gear = 1;       // 1..gear count
    f32 speed = 0.0f;  // km/h, never below 0
    u8 automatic = 1;  // 1: automatic gearbox
    u8 shifting = 0;   // 1 while an upshift lets the rpm fall to the new gear
    i8 driftState = 0; // 0 normal, -1 and -2 arming, 1 drifting
    u8 wrongWay = 0;
    u8 wrongWayBlink = 0;        // frames, 0..59
    f32 distancePerFrame = 0.0f; // world units
    i16 trackPosition = 0;       // road face the car was last on
    u8 autopilot = 0;
    u8 backview = 0;
    // The autopilot's target path point, the previous one and its current segment.
    i16 pathIndex = 0, prevPathIndex = 0;
    f32 segStartX = 0.0f, segStartY = 0.0f;
    f32 segRemaining = 0.0f, segLength = 0.0f; // world units
    f32 segTurn = 0.0f;                        // radians over the whole segment
    f32 speedSum = 0.0f;                       // average-speed accumulators of the lap being driven
    i32 speedFrames = 0;
    // List positions of the race cameras.
    i16 chaseCamA = -1, backCamA = -1, chaseCamB = -1, backCamB = -1;
    i16 chaseCamC = -1, backCamC = -1, orbitCam = -1, extraCam = -1;

    u8 driftSound = 0; // 1 while the wheel-spin loop started by a drift plays
    // Side pushes after a wall contact, world units per frame: on the car's +x and -x side.
    f32 bumpPlusSide = 0.0f;
    f32 bumpMinusSide = 0.0f;
};

extern RaceState raceState;
extern CarState carState;

// The four view distances of a view distance level (0 Low .. 3 Very High; others clamp).
void race_set_view_distances(int level);
void race_state_reset();

} // namespace brisko
