/*
 * Builds tiny tracks from flat faces in front of a camera at the origin and checks what reaches
 * the rasteriser: texture, opacity, perspective weights and number of quads. Most drawing tests go
 * through the same steps: append faces, project the vertices, compute normals, add faces to the
 * draw list, then call scene_draw() while an observer copies each quad call into g_calls. Other
 * tests check the draw list, its depth sort and sector visibility without drawing. Track, sector,
 * car and camera data are globals, so the order of these steps matters.
 */
#include "archive/media.h"
#include "common/reset_all.h"
#include "content/track_data.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/raster/raster.h"
#include "platform/system.h"
#include "race/race_cameras.h"
#include "render/depth_sort.h"
#include "render/scene.h"
#include "render/sectors.h"
#include "render/view.h"
#include "state/camera.h"
#include "state/controls.h"
#include "state/race_state.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace brisko {
namespace {

std::vector<raster::QuadCall> g_calls;
void record(const raster::QuadCall& call) {
    g_calls.push_back(call);
}

class SceneTest : public ::testing::Test {
protected:
    // reset_all() has to come first, since the screen and view distances set after it are what the
    // tests build on. The fade test reads its distance from raceState.sceneryDistance.
    void SetUp() override {
        reset_all();
        screen_open(640, 480, 32, "test", false);
        screen_info_set(640, 480, 32);
        race_set_view_distances(3);
        g_calls.clear();
    }
    // The observer is global and would otherwise go on recording the draws of later tests.
    void TearDown() override { quad_set_observer(nullptr); }

    // A texture quad in slot id, so drawing it can be seen.
    static void texture(int slot) {
        const auto id = static_cast<i16>(slot);
        sprite_create(id, 8, 8, SpriteMode::Texture);
        quad_create(id, id);
    }
    // A flat face of the given type lying at view depth -depth in front of a level camera.
    static void face_at(int type, f32 depth) {
        // The new corners start at the current vertex count, so faces can be appended one after
        // another. projectedVertices grows in step because project_all() writes it by vertex
        // index.
        const auto base = static_cast<i16>(trackVertices.size());
        for (const auto& c : {std::array<f32, 2>{-1, 1}, {1, 1}, {1, -1}, {-1, -1}}) {
            trackVertices.push_back({c[0], c[1], -depth});
            projectedVertices.push_back({});
        }
        TrackFace f;
        f.type = static_cast<i16>(type);
        f.q0 = base;
        f.q1 = static_cast<i16>(base + 1);
        f.q2 = static_cast<i16>(base + 2);
        f.q3 = static_cast<i16>(base + 3);
        trackFaces.push_back(f);
    }
    // Call this after the last change to trackVertices, as the projected copies do not follow by
    // themselves. 320 and 240 are half the screen size chosen in SetUp.
    static void project_all() {
        view_set(0, 0, 0, false, 0, 0, 0, 500.0f, 320.0f, 240.0f);
        for (std::size_t v = 0; v < trackVertices.size(); ++v) {
            const TrackVertex& t = trackVertices[v];
            const ScreenPoint s = view_project(view_transform(t.x, t.y, t.z), 950.0f);
            projectedVertices[v] = {s.x, s.y, s.z};
        }
    }
};

TEST_F(SceneTest, RoadSwitchesToThePlainTextureFromViewZMinus100) {
    // Faces tilted away from the camera, so perspective weights differ between corners; the
    // first corner's depth decides.
    const struct {
        int type;
        f32 depth;
        int quad;
        bool weighted;
    } cases[] = {{500, 99.0f, 510, true},   {500, 99.99f, 510, true},  {500, 100.0f, 500, false},
                 {500, 101.0f, 500, false}, {502, 99.0f, 513, true},   {502, 100.0f, 502, false},
                 {501, 99.0f, 510, true},   {501, 100.0f, 500, false}, {498, 99.0f, 501, true},
                 {498, 100.0f, 501, true},  {497, 99.0f, 510, true}};
    for (int id : {500, 501, 502, 510, 513}) {
        texture(id);
    }
    // A quad call carries a texture pointer and no slot number. Drawing each quad once beforehand
    // records which pointer belongs to which slot, so the cases below can compare plain numbers.
    std::map<const raster::Texture*, int> slotOf;
    quad_set_observer(record);
    quad_begin();
    for (int id : {500, 501, 502, 510, 513}) {
        g_calls.clear();
        quad_draw(static_cast<i16>(id), 0, 0, 255);
        slotOf[g_calls.at(0).texture] = id;
    }
    quad_end();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.depth);
        trackFaces.clear();
        trackVertices.clear();
        projectedVertices.clear();
        face_at(c.type, c.depth);
        // On a face of constant depth the corners would have equal weights whether or not
        // perspective was applied. With the first case, corner 0 stays at 99 and corner 2 moves to
        // 139, so differing weights prove the weighted path.
        for (int k : {2, 3}) { // the near edge stays, the far edge lies 40 units behind it
            trackVertices[static_cast<std::size_t>(k)].z -= 40.0f;
        }
        project_all();
        track_compute_normals();
        // The draw list is global and still holds the face of the previous row.
        drawListCount = 0;
        draw_list_add_face(0);
        ASSERT_EQ(drawListCount, 1);
        g_calls.clear();
        scene_draw();
        ASSERT_EQ(g_calls.size(), 1u);
        EXPECT_EQ(slotOf[g_calls[0].texture], c.quad);
        EXPECT_EQ(g_calls[0].w[0] != g_calls[0].w[2], c.weighted);
    }
}

TEST_F(SceneTest, FacesFadeOverTheLast32UnitsOfTheSceneryRange) {
    texture(600);
    // The face stands 10 units before sceneryDistance - 150, where the fade reaches nothing. Of
    // the 32 fading units 10 remain, and 10/32 of 256 is the expected opacity of 80.
    const f32 depth = raceState.sceneryDistance - 150.0f - 10.0f;
    face_at(600, depth);
    project_all();
    track_compute_normals();
    draw_list_add_face(0);
    quad_set_observer(record);
    scene_draw();
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].opacity, 80);
}

TEST_F(SceneTest, TwoSidedWallShowsItsBackAndOtherWallsVanishFromBehind) {
    for (int id : {503, 505, 506}) {
        texture(id);
    }
    // Corners running the other way round face away from the camera.
    for (int type : {505, 503}) {
        face_at(type, 20.0f);
        // Exchanging the second and fourth corner reverses the winding and with it the normal that
        // track_compute_normals() derives, while the outline stays the same.
        std::swap(trackFaces.back().q1, trackFaces.back().q3);
    }
    project_all();
    track_compute_normals();
    draw_list_add_face(0);
    draw_list_add_face(1);
    // Both walls enter the list although they face away; the 503 wall is dropped later, in
    // scene_draw().
    ASSERT_EQ(drawListCount, 2);
    quad_set_observer(record);
    scene_draw();
    ASSERT_EQ(g_calls.size(), 1u); // only the 505 wall, drawn with the back texture 506
}

// Offers ten faces more than fit; the surplus has to be dropped without the count moving on.
// Nothing is drawn here, so no normals are needed.
TEST_F(SceneTest, DrawListStopsAtItsCapacity) {
    texture(600);
    for (int i = 0; i < DRAW_LIST_CAPACITY + 10; ++i) {
        face_at(600, 20.0f + static_cast<f32>(i % 100));
    }
    project_all();
    for (std::size_t f = 0; f < trackFaces.size(); ++f) {
        draw_list_add_face(static_cast<i16>(f));
    }
    EXPECT_EQ(drawListCount, DRAW_LIST_CAPACITY);
}

// The callbacks below are lambdas without captures, so they can report only through variables at
// file scope.
std::vector<i16> g_lapFaces;
int g_wallSearches = 0;

TEST_F(SceneTest, FacePassCallsTheRaceForEveryFaceOfAVisibleSector) {
    for (int i = 0; i < 3; ++i) {
        face_at(500, 20.0f);
    }
    project_all();
    sectors_reset();
    // A sector keeps just a pointer to its face list and a count, so the arrays must live as long
    // as the sectors do. Face 1 belongs to the sector that is not visible and must not turn up in
    // any result.
    static const i16 shown[] = {0, 2};
    static const i16 hidden[] = {1};
    Sector a;
    a.visible = 1;
    a.faceCount = 2;
    a.faces = shown;
    Sector b;
    b.faceCount = 1;
    b.faces = hidden;
    sectors = {a, b};
    const SceneCalls calls{[](i16 face) { g_lapFaces.push_back(face); },
                           [](i16) { ++g_wallSearches; }, nullptr, nullptr};
    for (u8 paused : {u8{0}, u8{1}}) {
        SCOPED_TRACE(testing::Message() << "paused " << int{paused});
        raceState.paused = paused;
        g_lapFaces.clear();
        g_wallSearches = 0;
        draw_list_build(calls);
        EXPECT_EQ(g_lapFaces, (std::vector<i16>{0, 2}));
        // No wall contact is searched while the race stands still.
        EXPECT_EQ(g_wallSearches, paused != 0 ? 0 : 2);
        // Nothing clears the count between the two rounds, so 2 in the second one shows that
        // draw_list_build() starts a fresh list.
        EXPECT_EQ(drawListCount, 2);
    }
    sectors_reset();
}

// Depths are view z values, where more negative means farther, so farthest first is ascending
// order: -50, -50, -3, -1, 0, 7. The last argument is the index of the final row, not the row
// count. The order of equal keys is left open.
TEST(DepthSort, FarthestKeyFirst) {
    std::vector<DrawEntry> rows;
    for (f32 k : {-3.0f, -50.0f, 7.0f, -50.0f, 0.0f, -1.0f}) {
        rows.push_back({k, 0, DrawKind::TrackFace});
    }
    depth_sort_rows(rows.data(), 0, static_cast<int>(rows.size()) - 1);
    for (std::size_t i = 1; i < rows.size(); ++i) {
        EXPECT_LE(rows[i - 1].depth, rows[i].depth);
    }
}

class VisibilityTest : public SceneTest {
protected:
    // One sector whose centre lies at (cx, cy) from a car at the origin heading along +y.
    static void sector_at(f32 cx, f32 cy) {
        // x0 and y0 are the low corner of a cell 150 units wide, so the centre lies 75 further
        // along both axes.
        Sector s;
        s.x0 = cx - 75.0f;
        s.y0 = cy - 75.0f;
        sectors.push_back(s);
    }
};

// The point (433, 250) is 500 units away and 60 degrees off the +y axis. That is beyond the radius
// of 300 where direction does not matter, so the result depends on the field of view of the
// selected camera. At 960 even a sector straight ahead is out of range.
TEST_F(VisibilityTest, NearSectorsAlwaysShowFarOnesOnlyInsideTheFieldOfView) {
    race_cameras_create(0);
    const struct {
        const char* name;
        const char* camera;
        f32 cx, cy;
        u8 visible;
    } cases[] = {
        {"behind within 300", "B", 0, -290, 1},  {"ahead beyond 300", "B", 0, 500, 1},
        {"behind beyond 300", "B", 0, -500, 0},  {"beyond the range", "B", 0, 960, 0},
        {"60 degrees, chase", "B", 433, 250, 1}, {"60 degrees, orbit", "orbit", 433, 250, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sectors.clear();
        sector_at(c.cx, c.cy);
        // The camera numbers are read from carState, so clearing it has to come before the cameras
        // are created and selected.
        carState = {};
        race_cameras_create(0);
        camera_select(std::string(c.camera) == "B" ? carState.chaseCamB : carState.orbitCam);
        // The orbit camera looks along +y when it stands behind the car.
        camera_get()->heading = std::string(c.camera) == "B" ? 3.1415927f : 0.0f;
        sectors_update_visibility();
        EXPECT_EQ(sectors[0].visible, c.visible);
    }
}

} // namespace
} // namespace brisko
