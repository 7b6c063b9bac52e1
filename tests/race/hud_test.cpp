// The head-up display with the pictures of the built game data, drawn over a plain screen
// (so that only the display's own pixels count) and over race frames to look at.
#include "common/cli.h"
#include "content/car_data.h"
#include "content/race_assets.h"
#include "music/player.h"
#include "music/playlist.h"
#include "platform/gfx.h"
#include "race/hud.h"
#include "records/records.h"
#include "render/minimap.h"
#include "state/race_state.h"
#include "state/race_time.h"
#include "state/system_state.h"
#include "state/text_font.h"
#include "trackview/track_scene.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

namespace brisko {
namespace {

constexpr u32 BACKGROUND = 0x808080;
constexpr u32 KEY = 0xFF00FF;

struct HudSetup {
    int car = 0; // 0 dial, 2 LEDs, 3 segment bar
    int width = 640;
    int height = 480;
};

bool game_data_present() {
    return std::filesystem::exists(tools::program_dir() + "/Data/misc.zeb");
}

// Loads track 0 with a car at a screen size, unless that is what is loaded already.
void use(const HudSetup& s) {
    static HudSetup loaded{-1, 0, 0};
    if (loaded.car != s.car || loaded.width != s.width || loaded.height != s.height) {
        tools::TrackSceneOptions options;
        options.track = 0;
        options.car = s.car;
        options.width = s.width;
        options.height = s.height;
        tools::track_scene_load(options, tools::program_dir());
        loaded = s;
    }
}

// The middle of a three-lap race: second lap done, a slower one than the record.
void mid_race() {
    raceState.preRace = 0;
    raceState.paused = 0;
    raceState.finished = 0;
    raceState.lapLimit = 3;
    raceState.lapRows = 3;
    raceState.messageTimer = 0;
    raceState.framesPerSecond = 60;
    carState.rpm = 5400.0f;
    carState.speed = 143.4f;
    carState.gear = 4;
    carState.automatic = 1;
    carState.wrongWay = 0;
    carState.wrongWayBlink = 0;
    carState.heading = 0.0f;
    carState.driftAngle = 0.0f;
    lapState.lapCounter = 3;
    totalTime = {1, 12, 345.5f};
    lapTime = {0, 21, 3.25f};
    bestTotal = {9, 0, 0.0f};
    lapList = {{0, 25, 120.0f, 140.0f}, {0, 24, 980.0f, 143.0f}};
    bestLap.minutes = 0;
    bestLap.seconds = 24;
    bestLap.milliseconds = 500.0f;
    lapState.diffSign = 1;
    lapState.diffTime = {0, 0, 480.0f};
    lapState.diffBlinks = 0;
    lapState.diffFrame = 0;
    for (RevSegment& s : raceAssets.revSegments) {
        s.opacity = 255;
    }
}

// By value: the segments are packed, so their fields must never be bound to a reference.
int segment_opacity(int n) {
    return raceAssets.revSegments[static_cast<std::size_t>(n)].opacity;
}

void draw(const HudNowPlaying& nowPlaying = {}) {
    screen_clear(0x80, 0x80, 0x80);
    hud_draw(nowPlaying);
}

u32 at(int x, int y) {
    return screen_pixels()[y * screen_width() + x] & 0xFFFFFFu;
}

// Whether the sprite's visible texels are on the screen with its top-left at (x, y).
bool drawn_at(i16 slot, int x, int y) {
    int w = 0, h = 0;
    if (!sprite_size(slot, w, h)) {
        return false;
    }
    const u32* texels = sprite_pixels(slot);
    int visible = 0;
    for (int j = 0; j < h; ++j) {
        for (int i = 0; i < w; ++i) {
            const u32 t = texels[j * w + i] & 0xFFFFFFu;
            if (t == KEY) {
                continue;
            }
            if (x + i < 0 || y + j < 0 || x + i >= screen_width() || y + j >= screen_height() ||
                at(x + i, y + j) != t) {
                return false;
            }
            ++visible;
        }
    }
    return visible > 0;
}

// Whether the sprite is drawn with its top-left anywhere in the rectangle.
bool drawn_within(i16 slot, int x0, int y0, int x1, int y1) {
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            if (drawn_at(slot, x, y)) {
                return true;
            }
        }
    }
    return false;
}

int changed_pixels(int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            n += at(x, y) != BACKGROUND ? 1 : 0;
        }
    }
    return n;
}

u32 frame_hash() {
    u32 h = 2166136261u;
    for (int i = 0; i < screen_width() * screen_height(); ++i) {
        h = (h ^ (screen_pixels()[i] & 0xFFFFFFu)) * 16777619u;
    }
    return h;
}

class HudTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!game_data_present()) {
            GTEST_SKIP() << "no game data beside the test; build the content target";
        }
        use({});
        mid_race();
    }
    static i16 time_glyph(int row, char c) {
        const std::string table = ".':-0123456789+*";
        return textFont.timeGlyphs[static_cast<std::size_t>(16 * row) + table.find(c)];
    }
};

TEST_F(HudTest, TheTimePanelListsTimesAndTheLastLaps) {
    const RaceAssets& a = raceAssets;
    draw();
    // Three-lap race: best total, total, record and lap time, one row each.
    EXPECT_TRUE(drawn_within(a.bestTime, 5, 5, 5, 10));
    EXPECT_TRUE(drawn_within(a.totalTime, 5, 20, 5, 25));
    EXPECT_TRUE(drawn_within(a.lapRecord, 5, 35, 5, 40));
    EXPECT_TRUE(drawn_within(a.lapTime, 5, 50, 5, 55));

    // Before the clock started the total shows dashes; in a free run neither row is shown.
    lapState.lapCounter = 0;
    draw();
    EXPECT_TRUE(drawn_within(time_glyph(0, '-'), 55, 20, 70, 21));
    raceState.lapLimit = 0;
    raceState.lapRows = 5;
    draw();
    EXPECT_TRUE(drawn_within(a.lapRecord, 5, 5, 5, 10));
    EXPECT_FALSE(drawn_within(a.bestTime, 0, 0, 20, 80));
    EXPECT_FALSE(drawn_within(a.totalTime, 0, 0, 20, 80));

    // Five laps driven, five rows: laps 1 to 5; with three rows only 3 to 5.
    lapList.assign(5, {0, 30, 0.0f, 120.0f});
    lapList[3].seconds = 29; // the fastest, in green
    draw();
    for (int lap = 1; lap <= 5; ++lap) {
        SCOPED_TRACE(lap);
        EXPECT_TRUE(drawn_within(time_glyph(1, static_cast<char>('0' + lap)), 0, 50, 20, 140));
    }
    EXPECT_TRUE(drawn_within(time_glyph(2, '9'), 30, 50, 200, 140));
    raceState.lapRows = 3;
    draw();
    EXPECT_FALSE(drawn_within(time_glyph(1, '1'), 0, 50, 20, 140));
    EXPECT_TRUE(drawn_within(time_glyph(1, '3'), 0, 50, 20, 140));
    // Missing rows show dashes.
    lapList.resize(1);
    draw();
    EXPECT_TRUE(drawn_within(time_glyph(1, '3'), 0, 50, 20, 140));
    EXPECT_TRUE(drawn_within(time_glyph(0, '-'), 30, 50, 60, 140));
}

TEST_F(HudTest, TheLapDifferenceBlinksFiveTimesThenHides) {
    // Slower than the record: "+" in red, at the row below the lap time.
    const i16 plus = time_glyph(3, '+');
    std::string seen;
    for (int frame = 0; frame < 220; ++frame) {
        raceState.paused = frame >= 60 && frame < 70 ? 1 : 0; // frozen while paused
        draw();
        seen += drawn_within(plus, 30, 63, 60, 70) ? '#' : '.';
    }
    const std::string on(20, '#'), off(20, '.');
    std::string expected = on + off + on + std::string(10, '.') + off + on + off + on + off + on;
    expected += std::string(220 - expected.size(), '.');
    EXPECT_EQ(seen, expected);
    // A new lap starts it again; an equal lap shows zeros in white.
    lapState.diffBlinks = 0;
    lapState.diffFrame = 0;
    lapState.diffSign = 0;
    draw();
    EXPECT_FALSE(drawn_within(plus, 30, 63, 60, 70));
    EXPECT_TRUE(drawn_within(time_glyph(0, '0'), 55, 63, 65, 70));
}

TEST_F(HudTest, WrongWayBlinksOncePerSecondOnlyWhileRacing) {
    carState.wrongWay = 1;
    const int cx = screen_width() / 2;
    const int cy = screen_height() / 2 - 50; // inside the red disc of the sign
    std::string seen;
    for (int frame = 0; frame < 150; ++frame) {
        raceState.paused = frame >= 70 && frame < 80 ? 1 : 0; // the phase stays
        draw();
        seen += at(cx, cy) != BACKGROUND ? '#' : '.';
    }
    const std::string on(30, '#'), off(30, '.');
    EXPECT_EQ(seen, on + off + std::string(40, '#') + off + std::string(20, '#'));
}

TEST_F(HudTest, GearPictureOnlyForGearsThatHaveOne) {
    const int W = screen_width(), H = screen_height();
    for (int gear = 0; gear <= 9; ++gear) {
        SCOPED_TRACE(gear);
        carState.gear = static_cast<u8>(gear);
        draw();
        int shown = 0;
        for (int g = 1; g <= 7; ++g) {
            shown += drawn_within(raceAssets.gears[static_cast<std::size_t>(g - 1)], W - 330,
                                  H - 80, W - 300, H - 50)
                         ? g
                         : 0;
        }
        EXPECT_EQ(shown, gear >= 1 && gear <= 7 ? gear : 0);
    }
}

TEST_F(HudTest, SpeedRpmAndFrameRateInDigits) {
    const int W = screen_width(), H = screen_height();
    carState.speed = 99.5f; // rounds to even: 100
    carState.rpm = 987.9f;  // whole revs: 987
    raceState.framesPerSecond = 7;
    draw();
    const auto digit = [](int d) { return textFont.digits[static_cast<std::size_t>(d)]; };
    // Right-aligned: the last digit ends at the same place for both readouts.
    int x = 0, y = 0;
    const auto find = [&](int d, int x0, int y0, int x1, int y1) {
        for (y = y0; y <= y1; ++y) {
            for (x = x0; x <= x1; ++x) {
                if (drawn_at(digit(d), x, y)) {
                    return true;
                }
            }
        }
        return false;
    };
    int dw = 0, dh = 0;
    sprite_size(digit(0), dw, dh);
    ASSERT_TRUE(find(1, W - 200, H - 55, W - 20, H - 55));
    EXPECT_TRUE(drawn_at(digit(0), x + dw + 1, H - 55));
    EXPECT_TRUE(drawn_at(digit(0), x + 2 * (dw + 1), H - 55));
    ASSERT_TRUE(find(9, W - 200, H - 30, W - 20, H - 30));
    EXPECT_TRUE(drawn_at(digit(8), x + dw + 1, H - 30));
    EXPECT_TRUE(drawn_at(digit(7), x + 2 * (dw + 1), H - 30));
    // Two digits for the frame rate, kept inside the screen.
    ASSERT_TRUE(find(0, W - 40, 7, W - 20, 7));
    EXPECT_TRUE(drawn_at(digit(7), x + dw + 1, 7));
    EXPECT_LE(x + 2 * dw + 1, W);
}

TEST_F(HudTest, MinimapAndArrowOnlyBetweenStartAndFinish) {
    const int W = screen_width();
    int mw = 0, mh = 0;
    ASSERT_GE(minimapId, 0);
    sprite_size(minimapId, mw, mh);
    const auto map_pixels = [&] { return changed_pixels(W - mw + 30, 30, W - 30, 150); };
    raceState.preRace = 1;
    draw();
    EXPECT_EQ(map_pixels(), 0);
    raceState.preRace = 0;
    raceState.finished = 1;
    draw();
    EXPECT_EQ(map_pixels(), 0);
    raceState.finished = 0;
    draw();
    EXPECT_GT(map_pixels(), 100);

    // The arrow stands on the point of the face the car is on, turned by the heading: at
    // heading 0 it points up (its picture points right).
    std::size_t face = 0;
    while (face < minimapPoints.size() && minimapPoints[face].x == 0) {
        ++face;
    }
    ASSERT_LT(face, minimapPoints.size());
    carState.trackPosition = static_cast<i16>(face);
    const int px = W - mw + minimapPoints[face].x;
    const int py = minimapPoints[face].y;
    const auto arrow_at = [&](int dx, int dy) {
        const u32 c = at(px + dx, py + dy);
        return ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 90 && (c & 0xFF) < 130;
    };
    draw();
    EXPECT_TRUE(arrow_at(0, -3));
    EXPECT_FALSE(arrow_at(0, 5));
    carState.heading = 3.14159265f / 2.0f; // along +x: points right
    draw();
    EXPECT_TRUE(arrow_at(3, 0));
    EXPECT_FALSE(arrow_at(-5, 0));
}

TEST_F(HudTest, UnlockMessageShowsForItsFrames) {
    const int W = screen_width(), H = screen_height();
    raceState.messageText = "Congratulations! You've unlocked track #4!";
    raceState.messageTimer = 2;
    const auto strip_pixels = [&] {
        return changed_pixels(W / 2 - 20, H / 2 - 10, W / 2 + 20, H / 2 + 10);
    };
    draw();
    EXPECT_GT(strip_pixels(), 400);
    EXPECT_EQ(raceState.messageTimer, 1);
    draw();
    EXPECT_EQ(raceState.messageTimer, 0);
    draw();
    EXPECT_EQ(strip_pixels(), 0);
    EXPECT_EQ(raceState.messageTimer, 0);
}

TEST_F(HudTest, NowPlayingCaptionGrowsOverFortyFrames) {
    const int H = screen_height();
    const auto strip_width = [&] {
        int x = 5;
        while (x < 300 && at(x, H - 37) != BACKGROUND) {
            ++x;
        }
        return x - 5;
    };
    // Latin-1 letters of a title are drawn as blanks.
    const std::string title = "Fl\xFCgel";
    const struct {
        i16 timer;
        int width;
    } cases[] = {{-1, 0}, {0, 0}, {10, 23}, {20, 47}, {40, 94}, {600, 94}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timer);
        draw({c.timer, title});
        EXPECT_EQ(strip_width(), c.width);
    }
    // A long title widens the strip to its text.
    draw({40, "A much longer title of a song"});
    EXPECT_GT(strip_width(), 94);
}

TEST_F(HudTest, DialNeedleTurnsWithTheRevsUpToItsStop) {
    const int W = screen_width(), H = screen_height();
    const int cx = W - 118, cy = H - 118; // the dial's centre
    const auto red = [&](int dx, int dy) {
        const u32 c = at(cx + dx, cy + dy);
        return ((c >> 16) & 0xFF) > 150 && ((c >> 8) & 0xFF) < 100;
    };
    const struct {
        f32 rpm;
        bool downLeft, up, downRight;
    } cases[] = {
        {0.0f, true, false, false},
        {0.5f, false, true, false},
        {1.0f, false, false, true},
        {1.3f, false, false, true}, // stops at the end of the scale
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rpm);
        carState.rpm = c.rpm * carData.maxRpm;
        draw();
        EXPECT_EQ(red(-50, 50), c.downLeft);
        EXPECT_EQ(red(0, -70), c.up);
        EXPECT_EQ(red(50, 50), c.downRight);
    }
}

TEST_F(HudTest, LedsLightOnePerThousandRevs) {
    use({2, 640, 480});
    mid_race();
    const int W = screen_width(), H = screen_height();
    const auto leds = [&](f32 rpm) {
        carState.rpm = rpm;
        draw();
        std::array<u32, 8> c{};
        for (int i = 0; i < 8; ++i) {
            c[static_cast<std::size_t>(i)] = at(W - 202 + 23 * i + 12, H - 111 + 12);
        }
        return c;
    };
    const std::array<u32, 8> off = leds(0.0f);
    const std::array<u32, 8> on = leds(8000.0f);
    const std::array<u32, 8> some = leds(2500.0f);
    for (std::size_t i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NE(on[i], off[i]);
        if (i < 2) {
            EXPECT_EQ(some[i], on[i]);
        } else if (i == 2) {
            EXPECT_NE(some[i], on[i]);
            EXPECT_NE(some[i], off[i]);
        } else {
            EXPECT_EQ(some[i], off[i]);
        }
    }
}

TEST_F(HudTest, SegmentBarFollowsTheRevsAndFadesWhileTheEngineStands) {
    use({3, 640, 480});
    mid_race();
    carState.rpm = 5400.0f;
    draw();
    for (int n = 0; n < REV_SEGMENTS_USED; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(segment_opacity(n), n < 16 ? 255 : n == 16 ? 223 : 0);
    }
    const RevSegment& lit = raceAssets.revSegments[3];
    const RevSegment& dark = raceAssets.revSegments[20];
    const u32 litColour = at(lit.x, lit.y);
    const u32 darkColour = at(dark.x, dark.y);
    EXPECT_NE(litColour, darkColour);

    // Standing: the bar goes out step by step, not while paused.
    carState.rpm = 0.0f;
    draw();
    EXPECT_EQ(segment_opacity(3), 255 - 8);
    EXPECT_EQ(segment_opacity(20), 0);
    raceState.paused = 1;
    draw();
    EXPECT_EQ(segment_opacity(3), 255 - 8);
    raceState.paused = 0;
    for (int frame = 0; frame < 40; ++frame) {
        draw();
    }
    EXPECT_EQ(segment_opacity(3), 0);
    EXPECT_EQ(at(lit.x, lit.y), darkColour);
}

TEST(HudNowPlaying, TakesTheTitleOfThePlayingSongWhileTheCaptionShows) {
    playlist = {{"title", "Title tune", 1, 0, 1}, {"/music/a.ogg", "Night drive", 0, 1, 1}};
    const struct {
        i16 timer;
        i16 playing;
        i16 shownTimer;
        const char* title;
    } cases[] = {
        {0, 1, 0, "Night drive"}, {600, 0, 600, "Title tune"}, {-1, 1, -1, ""}, {30, 2, -1, ""},
        {30, -1, -1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timer);
        musicState.nowPlayingTimer = c.timer;
        musicState.playing_song = c.playing;
        const HudNowPlaying n = hud_now_playing();
        EXPECT_EQ(n.timer, c.shownTimer);
        EXPECT_EQ(n.title, c.title);
    }
    playlist.clear();
    musicState = MusicState{};
}

// Whole frames of the display over a plain screen, for the three styles at both sizes, as
// approved after looking at them (the minimap has its own test): their hashes are kept in
// reference/hud_frames.txt. BRISKO_HUD_SHOTS=DIR writes the frames there to look at, and
// after reviewing them BRISKO_UPDATE_REFERENCES=1 approves them (rewrites the file).
TEST_F(HudTest, FramesMatchTheApprovedOnes) {
    const std::string file = std::string(BRISKO_REFERENCE_DIR) + "/hud_frames.txt";
    std::map<std::string, std::string> approved;
    {
        std::ifstream in(file);
        std::string name, hash;
        while (in >> name >> hash) {
            approved[name] = hash;
        }
    }
    const char* update = std::getenv("BRISKO_UPDATE_REFERENCES");
    const bool updating = update != nullptr && std::string(update) == "1";
    const char* shots = std::getenv("BRISKO_HUD_SHOTS");
    std::string written;
    for (const HudSetup setup :
         {HudSetup{0, 640, 480}, HudSetup{2, 640, 480}, HudSetup{3, 640, 480},
          HudSetup{0, 1024, 768}, HudSetup{2, 1024, 768}, HudSetup{3, 1024, 768}}) {
        const std::string name = "hud_car" + std::to_string(setup.car) + "_" +
                                 std::to_string(setup.width) + "x" + std::to_string(setup.height);
        SCOPED_TRACE(name);
        use(setup);
        mid_race();
        // Before the start: no minimap, whose picture follows the track's shape.
        raceState.preRace = 1;
        carState.wrongWay = 1;
        raceState.messageText = "Congratulations! You've unlocked track #4!";
        raceState.messageTimer = 100;
        draw({50, "Night drive"});
        char hash[16];
        std::snprintf(hash, sizeof hash, "%08X", frame_hash());
        if (shots != nullptr) {
            tools::track_scene_save(std::string(shots) + "/" + name + ".bmp");
        }
        written += name + " " + hash + "\n";
        if (!updating) {
            EXPECT_EQ(approved[name], hash)
                << "rerun with BRISKO_HUD_SHOTS=DIR to look at the frame";
        }
    }
    if (updating) {
        std::ofstream(file) << written;
        GTEST_SKIP() << "approved: " << file;
    }
}

} // namespace
} // namespace brisko
