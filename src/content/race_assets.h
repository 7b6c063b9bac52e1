#pragma once
// Everything a race loads besides the track geometry: sounds, font, dashboard and head-up
// pictures, in-race menu pictures, the track's textures, panorama and ground, its 3D objects
// with their moving parts, and the car's models.
#include "platform/types.h"

#include <array>
#include <vector>

namespace brisko {

constexpr int FONT_GLYPH_COUNT = 127;
constexpr int TIME_GLYPH_COUNT = 64;
constexpr int REV_SEGMENT_COUNT = 30;
constexpr int REV_SEGMENTS_USED = 28;

#pragma pack(push, 1)
struct RevSegment {
    i16 picture;
    i16 x; // screen pixels
    i16 y;
    i16 opacity;
    u8 flag;
};
#pragma pack(pop)
static_assert(sizeof(RevSegment) == 9);

// Media IDs of the race's pictures and sounds.
struct RaceAssets {
    i16 engineSoundA = 0, engineSoundB = 0, crashSound = 0, wheelSpinSound = 0;
    i16 helicopterSound = 0;
    std::array<i16, FONT_GLYPH_COUNT> font{};
    i16 cursorTop = 0, cursorBottom = 0;
    i16 playerLocation = 0;
    i16 revDial = 0, revOverlay = 0, revText = 0, revNeedle = 0;
    std::array<i16, 5> leds{}; // dg-1: blue, green, yellow, orange, red
    std::array<RevSegment, REV_SEGMENT_COUNT> revSegments{};
    i16 gearboxManual = 0, gearboxAutomatic = 0;
    std::array<i16, 7> gears{};
    i16 unitKmh = 0, unitRpm = 0;
    std::array<i16, 10> digits{};
    i16 bestTime = 0, lapRecord = 0, lapTime = 0, totalTime = 0;
    std::array<i16, TIME_GLYPH_COUNT> timeGlyphs{};
    i16 wrongWay = 0, pause = 0, pauseBackground = 0, fadePicture = 0;
    i16 panelGrey = 0, panelBlack = 0, panelRed = 0, panelWhite = 0;
    i16 menuContinue = 0, menuRestart = 0, menuMusic = 0, menuMainMenu = 0, menuQuitGame = 0;
    i16 menuNo = 0, menuYes = 0, menuStartRace = 0;
    i16 questionQuitGame = 0, questionRestart = 0, questionQuitRace = 0;
    i16 attachmentSave = 0; // memory block
};

enum class PlacedObjectType : i16 { WindTurbine = 1, TrafficLight = 2, Helicopter = 3 };

struct PlacedObject {
    i16 model = 0;
    i16 type = 0;   // PlacedObjectType
    i16 anchor = 0; // track vertex the object stands on
    f32 rotationX = 0.0f, rotationY = 0.0f, rotationZ = 0.0f;
    f32 scaleX = 1.0f, scaleY = 1.0f, scaleZ = 1.0f;
};

// Models attached to the objects, by object kind; -1 = none.
struct ObjectChildModels {
    i16 turbineRotor = -1;
    i16 trafficLamp = -1;
    i16 mainRotor = -1;
    i16 tailRotor = -1;
};

struct HelicopterState {
    i16 model = 0;
    i16 anchor = 0;                                     // track vertex it is drawn at
    f32 centreX = 0.0f, centreY = 0.0f, centreZ = 0.0f; // where it was placed
    f32 rotationX = 0.0f, rotationY = 0.0f, rotationZ = 0.0f;
    f32 bobPhase = 0.0f;   // radians
    f32 orbitAngle = 0.0f; // radians
    f32 distance = 0.0f;   // world units from the car, over the ground
    i16 volume = 0;        // of its sound, as computed in the last drawn frame
};

extern RaceAssets raceAssets;
extern std::vector<PlacedObject> placedObjects;
extern ObjectChildModels objectChildModels;
extern HelicopterState helicopterState;

// Loads everything for the selected car and the loaded track, in the race's fixed order.
void race_load_assets();
// The 28 rev-counter segment positions of the "am-1" dashboard for a screen of w x h.
void race_assets_layout_rev_segments(int screenWidth, int screenHeight);
void race_assets_reset();

} // namespace brisko
