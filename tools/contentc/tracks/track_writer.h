#pragma once

// Writers of the compiled track file (".rtc") and the track profile (".tpd"), byte for byte
// the layouts that the game's track loaders read. Values are file values: billboard sizes
// before the loader's factor 1.5, start positions with the file's y and heading.

#include "platform/types.h"

#include <array>
#include <string>
#include <vector>

namespace brisko::tools {

struct TrackFileVertex {
    f32 x = 0, y = 0, z = 0;
    i16 fileWord = 0;
};

struct TrackFileFace {
    i16 type = 0;
    std::array<i16, 4> corners{}; // q0..q3: top-left, top-right, bottom-right, bottom-left
    u8 animated = 0;
};

struct TrackFileBillboard {
    i16 picture = 0;
    f32 width = 0; // file value; the game shows 1.5 times this
    f32 height = 0;
    i16 anchor = 0;
};

struct TrackFileObject {
    i16 anchor = 0;
    std::array<f32, 3> rotation{};
    std::array<f32, 3> scale{1, 1, 1};
    i16 type = 0;
};

struct TrackFile {
    std::string header = "BRISKO TRACK 1";
    std::string name;
    std::vector<TrackFileVertex> vertices;
    std::vector<TrackFileFace> faces;
    std::vector<TrackFileBillboard> billboards;
    std::vector<TrackFileObject> objects;
    std::vector<std::array<f32, 4>> startRecords;
};

struct ProfileStart {
    f32 x = 0, y = 0, z = 0; // y as in the file: the game negates it
    i16 heading = 0;         // hundredths of a radian; the game subtracts pi
};

struct ProfileSegment {
    f32 x = 0, y = 0;
    f32 c1x = 0, c1y = 0; // control point next to the previous segment's point
    f32 c2x = 0, c2y = 0; // control point next to this point
    u8 steps = 0;
    i16 targetSpeed = 0; // percent of top speed, -1 none, 0 = as the point before
    u8 curve = 0;        // 1 = Bezier from the previous point
};

struct TrackProfile {
    std::string header = "BRISKO PROFILE 1";
    std::string name;
    std::string comment;
    u8 scenerySet = 0;
    u8 groundSet = 0;
    std::vector<ProfileStart> starts;
    std::vector<ProfileSegment> segments;
};

std::vector<u8> track_file_write(const TrackFile& track);
std::vector<u8> track_profile_write(const TrackProfile& profile);

} // namespace brisko::tools
