// race_load_assets on the built game data beside the test binary: what is loaded, in which
// order, with which key colours and where the screen-sized pictures are placed.
#include "archive/archive.h"
#include "archive/media.h"
#include "common/cli.h"
#include "common/reset_all.h"
#include "content/catalogue.h"
#include "content/model.h"
#include "content/race_assets.h"
#include "content/track_data.h"
#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/raster/raster.h"
#include "platform/system.h"
#include "state/controls.h"
#include "state/race_state.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace brisko {
namespace {

// Calls caught by record() while it is set as the observer. drawn() empties the list before each
// use.
std::vector<raster::QuadCall> g_calls;
void record(const raster::QuadCall& call) {
    g_calls.push_back(call);
}

class RaceAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(tools::program_dir() + "/Data/trackdata_1.zeb")) {
            // Skipping in SetUp keeps the test body from running at all; TearDown is still called.
            GTEST_SKIP() << "no game data beside the test; build the content target";
        }
    }
    void TearDown() override { quad_set_observer(nullptr); }

    // Loads track and car as a race does; `edit` may change the track records first.
    static void load(int track, int car, int objects, int width = 640, int height = 480,
                     const std::function<void()>& edit = {}) {
        // Every load starts from reset globals, so a test can load several times and compare the
        // results.
        reset_all();
        path_set_base(tools::scratch_dir_with_data(tools::program_dir()));
        screen_open(width, height, 32, "test", false);
        screen_info_set(width, height, 32);
        settings.selectedTrack = static_cast<u8>(track);
        settings.selectedCar = static_cast<u8>(car);
        settings.show3dObjects = static_cast<u8>(objects);
        // The catalogue has to be built before the track is loaded, because the file and profile
        // names come from trackList.
        catalogue_build_tracks();
        catalogue_build_cars();
        archive_set_root("Data");
        const TrackEntry& entry = trackList.at(static_cast<std::size_t>(track));
        track_load_file(entry.trackFile);
        track_load_profile(entry.baseName);
        model_sort_buffer_allocate();
        // The edit runs after the track's records are loaded and before the assets are, so it can
        // replace the objects or faces that race_load_assets will work on.
        if (edit) {
            edit();
        }
        race_load_assets();
    }

    // The quad call that drawing slot `id` hands to the rasterizer.
    static raster::QuadCall drawn(i16 id) {
        g_calls.clear();
        quad_set_observer(record);
        // Only this one slot is drawn between begin and end, so the last recorded call belongs to
        // it. If nothing reaches the rasterizer, a default QuadCall is returned.
        quad_begin();
        quad_draw(id, 0, 0, 255);
        quad_end();
        quad_set_observer(nullptr);
        return g_calls.empty() ? raster::QuadCall{} : g_calls.back();
    }
};

TEST_F(RaceAssetsTest, SoundsLoadIntoTheirSlotsWhenAudioIsThere) {
    // The fixture leaves sound off; start it the way start-up does before loading.
    load(1, 0, 1, 640, 480, [] { systemState.soundAvailable = sound_init() ? 1 : 0; });
    ASSERT_EQ(systemState.soundAvailable, 1);
    const RaceAssets& a = raceAssets;
    for (i16 id :
         {a.engineSoundA, a.engineSoundB, a.crashSound, a.wheelSpinSound, a.helicopterSound}) {
        EXPECT_TRUE(sound_exists(id)) << id;
        EXPECT_TRUE(media_is_loaded("wav", id)) << id;
    }
    EXPECT_NE(a.engineSoundA, a.engineSoundB);
    // Ends the sound started above, so that the following tests run without it again.
    sound_shutdown();
}

TEST_F(RaceAssetsTest, ObjectsOffLoadsNoObjectModelAndNoHelicopter) {
    // The track with the most objects, among them the helicopter.
    int track = -1;
    // The loop stops at the first track with a helicopter. That track is still the loaded one, so
    // the count taken below includes its objects.
    for (int t = 0; t < 4 && track < 0; ++t) {
        load(t, 0, 1);
        if (raceState.hasHelicopter != 0) {
            track = t;
        }
    }
    ASSERT_GE(track, 0) << "no track has a helicopter";
    const i16 withObjects = model_count();
    // The same track with its object list emptied gives the number of models that are loaded
    // regardless of objects.
    load(track, 0, 1, 640, 480, [] { trackObjects.clear(); });
    const i16 carOnly = model_count();
    ASSERT_LT(carOnly, withObjects);

    load(track, 0, 0);
    EXPECT_EQ(raceState.hasHelicopter, 0);
    EXPECT_TRUE(placedObjects.empty());
    EXPECT_TRUE(trackObjects.empty());
    // Equal counts show that no object model was loaded, not merely that the lists were emptied
    // afterwards.
    EXPECT_EQ(model_count(), carOnly);
}

TEST_F(RaceAssetsTest, SecondObjectOfATypeSharesTheFirstOnesModel) {
    load(0, 0, 1, 640, 480, [] { trackObjects.clear(); });
    const i16 carOnly = model_count();
    load(0, 0, 1, 640, 480, [] {
        TrackObject turbine;
        turbine.type = static_cast<i16>(PlacedObjectType::WindTurbine);
        turbine.scaleX = turbine.scaleY = turbine.scaleZ = 2.0f;
        // Both objects start as copies of one turbine. The second gets another anchor and another
        // x scale, to show that the model is shared by type and that such differences do not lead
        // to a second load.
        trackObjects.assign(2, turbine);
        trackObjects[1].anchor = 1;
        trackObjects[1].scaleX = 5.0f;
    });
    ASSERT_EQ(placedObjects.size(), 2u);
    EXPECT_EQ(placedObjects[0].model, placedObjects[1].model);
    EXPECT_EQ(placedObjects[1].anchor, 1);
    // Two turbines without sharing would add four models instead of two.
    EXPECT_EQ(model_count(), carOnly + 2); // one tower and its rotor
    // The rotor takes the index right after its tower, so it is loaded directly after it.
    EXPECT_EQ(objectChildModels.turbineRotor, placedObjects[0].model + 1);
    EXPECT_EQ(raceState.hasHelicopter, 0);
}

// The pairs 698 and 699, 798 and 799, 998 and 999 straddle the upper ends of the ranges: the first
// of each is loaded, the second is not. 598 and 1200 lie outside on either side.
TEST_F(RaceAssetsTest, FaceTexturesLoadOnlyInsideTheirRanges) {
    const struct {
        i16 type;
        bool loaded;
    } cases[] = {{598, false}, {698, true}, {699, false}, {798, true},
                 {799, false}, {998, true}, {999, false}, {1200, false}};
    load(0, 0, 0, 640, 480, [&cases] {
        for (const auto& c : cases) {
            TrackFace face;
            face.type = c.type;
            trackFaces.push_back(face);
        }
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // A face texture is registered under the face's own type number, so the type serves as the
        // ID here.
        EXPECT_EQ(media_is_loaded("gfx", c.type), c.loaded);
    }
}

TEST_F(RaceAssetsTest, ScreenPicturesScaleWithTheScreenWidthFrom800) {
    for (const auto& size : {std::array<int, 2>{640, 480}, {800, 600}, {1024, 768}}) {
        SCOPED_TRACE(size[0]);
        load(0, 0, 0, size[0], size[1]);
        int sw = 0, sh = 0;
        ASSERT_TRUE(sprite_size(raceAssets.wrongWay, sw, sh));
        // Integer arithmetic: a sprite 100 pixels wide becomes 100 * 640 / 800 = 80 on a 640
        // screen. The scaled width also serves as the height, so the sprite's own height plays no
        // part.
        const int w = sw * size[0] / 800;
        const int cx = size[0] / 2, cy = size[1] / 2;
        const raster::QuadCall wrong = drawn(raceAssets.wrongWay);
        // Corners run top left, top right, bottom right, bottom left. With w = 80 on 640 x 480 the
        // picture spans x 280 to 360 and y 200 to 280, centred both ways.
        const f32 wx[4] = {f32(cx - w / 2), f32(cx + w / 2), f32(cx + w / 2), f32(cx - w / 2)};
        const f32 wy[4] = {f32(cy - w / 2), f32(cy - w / 2), f32(cy + w / 2), f32(cy + w / 2)};
        ASSERT_TRUE(sprite_size(raceAssets.pause, sw, sh));
        const int p = sw * size[0] / 800;
        const raster::QuadCall pause = drawn(raceAssets.pause);
        const f32 px[4] = {f32(cx - p / 2), f32(cx + p / 2), f32(cx + p / 2), f32(cx - p / 2)};
        // The pause picture is centred only horizontally; its top edge sits on the top of the
        // screen.
        const f32 py[4] = {0, 0, f32(p), f32(p)};
        // The background ignores its sprite size and covers the whole screen.
        const raster::QuadCall back = drawn(raceAssets.pauseBackground);
        const f32 bx[4] = {0, f32(size[0]), f32(size[0]), 0};
        const f32 by[4] = {0, 0, f32(size[1]), f32(size[1])};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(wrong.x[k], wx[k]);
            EXPECT_EQ(wrong.y[k], wy[k]);
            EXPECT_EQ(pause.x[k], px[k]);
            EXPECT_EQ(pause.y[k], py[k]);
            EXPECT_EQ(back.x[k], bx[k]);
            EXPECT_EQ(back.y[k], by[k]);
        }
    }
}

TEST_F(RaceAssetsTest, PicturesArriveInLoadOrderAndControlCodesShowTheBlank) {
    load(0, 0, 0);
    const RaceAssets& a = raceAssets;
    for (int c = 1; c < 33; ++c) {
        // Codes 1 to 32 reuse the slot of code 0, so they use up no IDs and are left out of the
        // order below.
        EXPECT_EQ(a.font[static_cast<std::size_t>(c)], a.font[0]) << c;
    }
    // Fresh IDs are handed out in rising order, so the IDs show the loading order.
    std::vector<i16> order = {a.font[0]};
    for (int c = 33; c < FONT_GLYPH_COUNT; ++c) {
        order.push_back(a.font[static_cast<std::size_t>(c)]);
    }
    const std::vector<i16> rest = {a.cursorTop, a.cursorBottom,  a.playerLocation,
                                   a.revDial,   a.revOverlay,    a.revText,
                                   a.revNeedle, a.gearboxManual, a.gearboxAutomatic};
    order.insert(order.end(), rest.begin(), rest.end());
    order.insert(order.end(), a.gears.begin(), a.gears.end());
    order.insert(order.end(), {a.unitKmh, a.unitRpm});
    order.insert(order.end(), a.digits.begin(), a.digits.end());
    order.insert(order.end(), {a.bestTime, a.lapRecord, a.lapTime, a.totalTime});
    order.insert(order.end(), a.timeGlyphs.begin(), a.timeGlyphs.end());
    order.insert(
        order.end(),
        {a.wrongWay,         a.pause,           a.pauseBackground,  a.fadePicture,
         a.panelGrey,        a.panelBlack,      a.panelRed,         a.panelWhite,
         a.menuContinue,     a.menuRestart,     a.menuMusic,        a.menuMainMenu,
         a.menuQuitGame,     a.menuNo,          a.menuYes,          a.menuStartRace,
         a.questionQuitGame, a.questionRestart, a.questionQuitRace, systemState.pauseShot});
    // Strictly rising IDs also prove that no two of these pictures share a slot. Adding or moving
    // a load in race_load_assets means changing this list to match.
    for (std::size_t k = 1; k < order.size(); ++k) {
        EXPECT_LT(order[k - 1], order[k]) << "picture " << k;
    }
}

// Transparent texels of a quad are exactly the sprite's pixels of the key colour, and the
// picture shows the key colour or the other one, so the wrong key would be seen.
void expect_keyed_by(i16 id, u32 key, u32 other, const raster::QuadCall& call) {
    ASSERT_NE(call.texture, nullptr) << id;
    const raster::Texture& t = *call.texture;
    const u32* pixels = sprite_pixels(id);
    ASSERT_NE(pixels, nullptr);
    // Without the count of telling pixels, a picture that contains neither key colour would pass
    // with any key.
    int telling = 0, wrong = 0;
    for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) {
            // The sprite's rows are exactly t.width pixels long, while the texture is addressed by
            // its origin and pitch. The mask removes the top byte so that only the colour is
            // compared.
            const u32 rgb = pixels[y * t.width + x] & 0xFFFFFFu;
            const bool isKey = rgb == key;
            // The top byte of a texel is its alpha; 0 means transparent.
            const bool transparent = (t.origin()[y * t.pitch + x] >> 24) == 0;
            telling += isKey || rgb == other ? 1 : 0;
            // Counts errors both ways: a key pixel that stayed visible and another colour that
            // became transparent.
            wrong += isKey != transparent ? 1 : 0;
        }
    }
    EXPECT_GT(telling, 0) << "picture " << id << " shows neither key colour";
    EXPECT_EQ(wrong, 0) << "picture " << id;
}

TEST_F(RaceAssetsTest, PlayerMarkAndNeedlesAreKeyedOnBlackTheRestOnMagenta) {
    constexpr u32 BLACK = 0x000000u;
    constexpr u32 MAGENTA = 0xFF00FFu;
    for (int car : {0, 3}) { // a plain dashboard and "am-1"
        SCOPED_TRACE(car);
        load(0, car, 0);
        const RaceAssets& a = raceAssets;
        const struct {
            i16 id;
            u32 key;
        } cases[] = {{a.playerLocation, BLACK},
                     {a.revNeedle, BLACK},
                     {a.cursorBottom, MAGENTA},
                     {a.wrongWay, MAGENTA},
                     {a.revDial, MAGENTA}};
        for (const auto& c : cases) {
            // The other key is passed along so that the helper can tell whether the picture would
            // reveal a mix-up.
            expect_keyed_by(c.id, c.key, c.key == BLACK ? MAGENTA : BLACK, drawn(c.id));
        }
    }
}

TEST_F(RaceAssetsTest, Am1RevSegmentsSitOnTheirArcWithTheHandCorrections) {
    load(0, 3, 0, 800, 600);
    // The positions below belong to this car's dial, so a changed car order should fail here
    // rather than as wrong coordinates.
    ASSERT_EQ(carList.at(3).carName, "am-1");
    const struct {
        int n, x, y;
    } cases[] = {{0, 624, 564},  {1, 620, 556},  {2, 620, 548},
                 {13, 660, 465}, {26, 756, 419}, {27, 764, 424}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const RevSegment s = raceAssets.revSegments[static_cast<std::size_t>(c.n)];
        // The fields are copied into locals because EXPECT_EQ takes its arguments by reference.
        const int x = s.x, y = s.y, opacity = s.opacity, flag = s.flag;
        const i16 picture = s.picture;
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(opacity, 255);
        // Only segment 0 carries the flag.
        EXPECT_EQ(flag, c.n == 0 ? 1 : 0);
        EXPECT_TRUE(sprite_exists(picture));
    }
    // The first slot past the used segments must still have picture 0, which shows that the loader
    // stops at REV_SEGMENTS_USED.
    const i16 unused = raceAssets.revSegments[REV_SEGMENTS_USED].picture;
    EXPECT_EQ(unused, 0);
}

} // namespace
} // namespace brisko
