#pragma once
// The race scene: which sectors are in view, the projection of their vertices, the ground
// grid, the draw list of track faces, billboards and placed objects sorted far to near, and
// its drawing with the scenery animations and the player's car.
#include "platform/types.h"

#include <array>

namespace brisko {

enum class DrawKind : u8 { TrackFace = 0, PlacedObject = 1, Billboard = 2 };

struct DrawEntry {
    f32 depth = 0.0f; // sort key: view z (negative in front) plus a bias per kind
    i16 index = 0;    // track face, placed object or billboard
    DrawKind kind = DrawKind::TrackFace;
};

// A frame with more visible entries than this stops adding.
constexpr int DRAW_LIST_CAPACITY = 2002;

extern std::array<DrawEntry, DRAW_LIST_CAPACITY> drawList;
extern int drawListCount;

// Calls into the race made by the scene frame, passed in by whoever runs it: the lap logic
// and the wall search for every face of the face pass (the wall search only while not
// paused), the helicopter's flight after the object pass and the wrong-way detection before
// sorting. A caller without a race (a still view, a benchmark) passes nullptr for a step it
// does not have.
struct SceneCalls {
    void (*lapFace)(i16 face);
    void (*wallSearch)(i16 face);
    void (*helicopterUpdate)();
    void (*wrongWay)();
};

// Once per race after loading: the two triangle normals of every track face.
void track_compute_normals();

void sectors_update_visibility();
// Transforms and projects the vertices of the visible sectors and the helicopter's anchor.
void scene_project_vertices();
// Moves the ground grid after the car, projects and draws it, and measures the horizon row.
void ground_draw();
// Empties the draw list and fills it: face pass, billboards, placed objects, helicopter.
void draw_list_build(const SceneCalls& calls);
void draw_list_add_face(i16 face);
void depth_sort(int first, int last);
void scene_draw();
void perspective_weights(i16 quad, f32 z1, f32 z2, f32 z3, f32 z4);

// The whole scene of one frame in the race's order, after the camera has been placed and
// view_begin_frame called: visibility, projection, panorama, ground, draw list, sort, draw.
// Without drawPixels everything but the pixels runs (the face pass with the race's calls
// among it). False when drawing could not start.
bool scene_render_frame(const SceneCalls& calls, bool drawPixels = true);

void scene_reset();

} // namespace brisko
