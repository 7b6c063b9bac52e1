#pragma once

// The loaded track: geometry, billboards and placed objects from the compiled track file,
// and name, scenery choices, start positions and driving line from the track profile.
// Everything here is a process-wide record that the race, the renderer and the menu's
// track preview read.

#include "platform/types.h"

#include <cstddef>
#include <string>
#include <vector>

namespace brisko {

// Face type codes below 600; from 600 on a face type is the media ID of its picture.
enum class FaceType : i16 {
    CheckpointA = 497,
    FinishLine = 498,
    CheckpointB = 499,
    Road = 500,
    RoadFinish = 501,
    TunnelRoad = 502,
    TunnelWall = 503,
    TunnelCeiling = 504,
    Wall = 505,
    WallBack = 506,
    Stripes = 511,
    StripesDark = 512,
};
constexpr i16 FIELD_TEXTURE_FIRST = 600;
constexpr i16 FIELD_TEXTURE_LAST = 698;
constexpr i16 BILLBOARD_PICTURE_FIRST = 700;
constexpr i16 BILLBOARD_PICTURE_LAST = 798;
constexpr i16 OBJECT_PICTURE_FIRST = 800;
constexpr i16 OBJECT_PICTURE_LAST = 998;

constexpr bool face_type_is_road(i16 type) {
    return type >= 497 && type <= 502;
}
constexpr bool face_type_is_wall(i16 type) {
    return type == 503 || type == 505;
}

enum class TrackObjectType : i16 { WindTurbine = 1, TrafficLight = 2, Helicopter = 3 };

struct TrackInfo {
    std::string name; // from the profile once it is loaded
    i16 vertexCount = 0;
    i16 faceCount = 0;
    i16 billboardCount = 0;
    i16 spanningFaceCount = 0; // faces in more than one sector, set by the sector build
    i16 profilePointCount = 0;
    u8 scenerySet = 0; // 1 desert, 2 city, other mountain
    u8 groundSet = 0;  // 1 desert, 2 beton, other grass
    u8 startPositionCount = 0;
};

struct TrackVertex {
    f32 x = 0, y = 0, z = 0; // track units, z is the height
    i16 sector = 0;          // set by the sector build
};

struct ProjectedVertex {
    f32 x = 0, y = 0, z = 0; // screen x, y and view z, written every frame by the renderer
};

struct FaceNormal {
    f32 x = 0, y = 0, z = 0;
};

struct TrackFace {
    i16 type = 0;
    i16 q0 = 0, q1 = 0, q2 = 0, q3 = 0; // corner vertices in drawing order
    u8 animated = 0;                    // drawn without perspective weights
    FaceNormal normalA;                 // (q3 - q0) x (q1 - q0), set after loading
    FaceNormal normalB;                 // (q1 - q2) x (q3 - q2), set after loading

    i16 corner(int k) const { return k == 0 ? q0 : k == 1 ? q1 : k == 2 ? q2 : q3; }
};

struct Billboard {
    i16 picture = 0; // media ID 700..799
    f32 width = 0;   // track units
    f32 height = 0;
    i16 anchor = 0; // vertex of the foot point
};

struct TrackObject {
    i16 reserved = 0;
    i16 type = 0;                                    // TrackObjectType
    i16 anchor = 0;                                  // vertex where the object stands
    f32 rotationX = 0, rotationY = 0, rotationZ = 0; // radians
    f32 scaleX = 1, scaleY = 1, scaleZ = 1;
};

struct StartPosition {
    f32 x = 0, y = 0, z = 0;
    f32 heading = 0; // radians; 0 drives towards +y
};

struct ProfilePoint {
    f32 x = 0, y = 0, z = 0;
    i16 targetSpeed = 0; // percent of the car's top speed, -1 = none
};

extern TrackInfo trackInfo;
extern std::vector<TrackVertex> trackVertices;
extern std::vector<ProjectedVertex> projectedVertices;
extern std::vector<TrackFace> trackFaces;
extern std::vector<Billboard> trackBillboards;
extern std::vector<TrackObject> trackObjects;
extern std::vector<StartPosition> startPositions;
extern std::vector<ProfilePoint> profilePoints;

constexpr const char* TRACK_ARCHIVE = "trackdata_1.zeb";

// Reads `track_file` of the track archive into the track records. A damaged member ends the
// program with a message naming it.
void track_load_file(const std::string& trackFile);
// Reads base_name + ".tpd" into the track records; 1.
int track_load_profile(const std::string& baseName);

enum class TrackParseResult : u8 { Ok = 0, Damaged = 1, NoDrivingLine = 2 };

// The readers behind the two loaders, on the member's bytes. Damaged when the bytes are not
// a whole, consistent member (counts running past the end, corners, anchors outside the
// vertices); the records are then valid but incomplete.
TrackParseResult track_parse_file(const u8* data, std::size_t size);
// NoDrivingLine: fewer than two segments, so there is no line to follow.
TrackParseResult track_parse_profile(const u8* data, std::size_t size);

// Empties every track record; for tests and a clean start.
void track_data_reset();

} // namespace brisko
