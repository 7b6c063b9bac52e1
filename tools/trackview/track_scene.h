#pragma once
// A race scene set up headless exactly as a race loads it (catalogue, track, race assets,
// minimap, sectors, normals, cameras), with the car put on the track and frames drawn from a
// chosen camera. Used by trackview, the scene benchmark and the image tests.
#include "platform/types.h"

#include <string>

namespace brisko::tools {

struct TrackSceneOptions {
    int track = 0;
    int car = 0;
    bool reverse = false;
    int objects = 1;      // 3D objects on
    int viewDistance = 3; // 0 Low .. 3 Very High
    int width = 1024;
    int height = 768;
};

// Milliseconds of each loading step of the last track_scene_load.
struct TrackSceneLoadTimes {
    double trackFile = 0, profile = 0, assets = 0, minimap = 0, sectors = 0, normals = 0;
    double total() const { return trackFile + profile + assets + minimap + sectors + normals; }
};
extern TrackSceneLoadTimes trackSceneLoadTimes;

// Opens a headless screen and loads everything; programDir holds "Data". The files a race
// writes (the extracted member, the records file) go to the process's scratch directory.
void track_scene_load(const TrackSceneOptions& options, const std::string& programDir);
// The car on a start position, or on a driving-line point facing along the line.
void track_scene_place_at_start(int startIndex);
void track_scene_place_on_path(int pathIndex);
int track_scene_path_length();
// "orbit", "A", "B", "C", "backA", "backB", "backC", "extra"; false for other names.
bool track_scene_select_camera(const std::string& name);
// An inspection camera that looks at placed object `object`, or at the car for -1 (its
// anchor raised by aimHeight; a free camera cannot look upwards, so keep it below dz) from
// the anchor plus (dx, dy, dz), following it as it moves. For an object the car is kept on
// the ground behind the camera so the sectors around it are the visible ones, and the
// object's place is printed. False when there is no such object.
bool track_scene_look_at_object(int object, f32 dx, f32 dy, f32 dz, f32 aimHeight);
// One frame: camera placement, view angles, the whole scene into the screen buffer.
void track_scene_frame();
// The screen clear of track_scene_frame alone. A race frame does not clear the screen (the
// panorama and the ground cover it); the viewer does, so that nothing is left uncovered.
void track_scene_clear();
// track_scene_frame without the clear: what a race frame draws.
void track_scene_draw();
// Writes the screen as a BMP; false on failure.
bool track_scene_save(const std::string& path);

} // namespace brisko::tools
