#pragma once
// The top view of the loaded track's road as a key-coloured picture with the pixel position
// of every road face, and the numbered screenshots.
#include "platform/types.h"

#include <string>
#include <vector>

namespace brisko {

struct MinimapPoint {
    i16 x = 0; // pixel position of the face in the minimap picture
    i16 y = 0;
    i16 marked = 0; // 1 for tunnel road
};

// One row per track face plus one; rows of faces that are not road stay 0.
extern std::vector<MinimapPoint> minimapPoints;
extern i32 roadFaceCount;
// The slot of the last minimap_build; -1 before the first.
extern i16 minimapId;

// Paints the minimap into sprite and quad `id` (size x size pixels, quad in the top right
// corner of the screen) and fills minimapPoints and roadFaceCount; 1.
int minimap_build(i16 id, int size);
// Whether the row of a face is marked (false outside the table).
bool minimap_face_marked(i16 face);
// Saves the screen as the next free "screenshot" + NNN + ".bmp".
void screenshot_save();
// The file name for screenshot number n.
std::string screenshot_name(int n);
void minimap_reset();

} // namespace brisko
