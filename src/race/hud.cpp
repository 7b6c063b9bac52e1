#include "race/hud.h"

#include "content/car_data.h"
#include "content/catalogue.h"
#include "content/race_assets.h"
#include "platform/gfx.h"
#include "records/records.h"
#include "render/minimap.h"
#include "render/text.h"
#include "state/race_state.h"
#include "state/race_time.h"
#include "state/settings.h"
#include "state/system_state.h"
#include "state/text_font.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace brisko {

namespace {

constexpr f32 PI = std::numbers::pi_v<f32>;
constexpr int OPAQUE = 255;
constexpr int STRIP_OPACITY = 92;
constexpr int PANEL_OPACITY = 120;
constexpr int ROW_STEP = 15;        // pixels between the time panel's rows
constexpr int WRONG_WAY_CYCLE = 60; // frames; shown in the first half
constexpr int DIFF_CYCLE = 40;      // frames; shown in the first half
constexpr int DIFF_BLINKS = 5;
constexpr int BAR_RPM_PER_SEGMENT = 320;
constexpr int BAR_FADE_STEP = 8;            // opacity per frame while the engine stands
constexpr f32 NEEDLE_MAX_ANGLE = 5.497787f; // 7 pi / 4
constexpr const char* NO_TIME = "--'--''---";

// Time glyph rows.
constexpr int ROW_WHITE = 0, ROW_AMBER = 1, ROW_GREEN = 2, ROW_RED = 3;

struct Size {
    int w = 0;
    int h = 0;
};

Size size_of(i16 slot) {
    Size s;
    sprite_size(slot, s.w, s.h);
    return s;
}

void quad_rect(i16 quad, f32 x, f32 y, f32 w, f32 h) {
    quad_set_corners(quad, x, y, x + w, y, x + w, y + h, x, y + h);
}

// A square quad of half side r centred on (cx, cy), its top turned clockwise by `angle`
// from straight up: the needles point to their top edge from the centre.
void quad_turned(i16 quad, f32 cx, f32 cy, f32 r, f32 angle) {
    const f32 c = std::cos(angle);
    const f32 s = std::sin(angle);
    const auto corner = [&](f32 ox, f32 oy, f32& x, f32& y) {
        x = cx + ox * c - oy * s;
        y = cy + ox * s + oy * c;
    };
    f32 x[4], y[4];
    corner(-r, -r, x[0], y[0]);
    corner(r, -r, x[1], y[1]);
    corner(r, r, x[2], y[2]);
    corner(-r, r, x[3], y[3]);
    quad_set_corners(quad, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3]);
}

int digits_width(i32 value, int minDigits) {
    std::string s = std::to_string(std::max(value, 0));
    int w = 0;
    for (std::size_t i = 0; i < std::max(s.size(), static_cast<std::size_t>(minDigits)); ++i) {
        const char d = i < s.size() ? s[i] : '0';
        w += size_of(textFont.digits[static_cast<std::size_t>(d - '0')]).w + 1;
    }
    return w;
}

std::string time_of(const RaceTime& t) {
    return time_format(t.minutes, t.seconds, t.milliseconds);
}

// Where the gear, the gearbox label and the readouts stand for each rev-counter style, in
// pixels from the right and bottom screen edges.
struct ReadoutPlace {
    int gearX, gearY;       // gear picture, top-left
    int gearboxX, gearboxY; // "AT" / "MT"
    int digitsRight;        // right edge of the speed and rpm digits
};

constexpr ReadoutPlace DIAL_PLACE{320, 66, 317, 80, 110};
constexpr ReadoutPlace LEDS_PLACE{198, 68, 198, 35, 56};
constexpr ReadoutPlace BAR_PLACE{100, 92, 70, 84, 60};

const ReadoutPlace& readout_place(RevCounterStyle style) {
    switch (style) {
    case RevCounterStyle::Leds:
        return LEDS_PLACE;
    case RevCounterStyle::Bar:
        return BAR_PLACE;
    default:
        return DIAL_PLACE;
    }
}

f32 rpm_fraction() {
    return carData.maxRpm > 0.0f ? carState.rpm / carData.maxRpm : 0.0f;
}

// Quads ---------------------------------------------------------------------------------

void minimap_quad() {
    if (minimapId >= 0) {
        quad_draw(minimapId, 0, 0, OPAQUE);
    }
}

void dial_quads(int W, int H) {
    const RaceAssets& a = raceAssets;
    // The dial's right and bottom edges lie 42 pixels beyond the screen's.
    const Size dial = size_of(a.revDial);
    const auto left = static_cast<f32>(W + 42 - dial.w);
    const auto top = static_cast<f32>(H + 42 - dial.h);
    quad_rect(a.revDial, left, top, static_cast<f32>(dial.w), static_cast<f32>(dial.h));
    quad_draw(a.revDial, 0, 0, OPAQUE);
    quad_rect(a.revOverlay, left, top, static_cast<f32>(dial.w), static_cast<f32>(dial.h));
    quad_set_blend(static_cast<u8>(BlendCode::One), static_cast<u8>(BlendCode::One));
    quad_draw(a.revOverlay, 0, 0, OPAQUE);
    quad_set_blend(static_cast<u8>(BlendCode::SrcAlpha), static_cast<u8>(BlendCode::InvSrcAlpha));
    // The dial's scale starts straight down-left: the needle's angle counts from straight
    // down, clockwise.
    const f32 angle = std::min(rpm_fraction() * (3.0f * PI / 2.0f) + PI / 4.0f, NEEDLE_MAX_ANGLE);
    quad_turned(a.revNeedle, left + static_cast<f32>(dial.w) / 2.0f,
                top + static_cast<f32>(dial.h) / 2.0f, 140.0f, angle + PI);
    quad_draw(a.revNeedle, 0, 0, OPAQUE);
}

void led_quads(int W, int H) {
    const RaceAssets& a = raceAssets;
    const Size panel = size_of(a.revDial);
    quad_rect(a.revDial, static_cast<f32>(W - panel.w), static_cast<f32>(H - panel.h),
              static_cast<f32>(panel.w), static_cast<f32>(panel.h));
    quad_draw(a.revDial, 0, 0, OPAQUE);
    // Blue, green three times, yellow, orange, red twice.
    constexpr std::array<int, 8> COLOUR = {0, 1, 1, 1, 2, 3, 4, 4};
    for (int i = 0; i < 8; ++i) {
        const f32 over = carState.rpm - 1000.0f * static_cast<f32>(i);
        if (over < 0.0f) {
            continue;
        }
        const int opacity = std::min(static_cast<int>(over * 255.0f / 1000.0f), OPAQUE);
        const i16 led = a.leds[static_cast<std::size_t>(COLOUR[static_cast<std::size_t>(i)])];
        const Size s = size_of(led);
        quad_rect(led, static_cast<f32>(W - 202 + 23 * i), static_cast<f32>(H - 111),
                  static_cast<f32>(s.w), static_cast<f32>(s.h));
        quad_draw(led, 0, 0, opacity);
    }
}

void bar_quads(int W, int H, bool advance) {
    RaceAssets& a = raceAssets;
    const Size dial = size_of(a.revDial);
    quad_rect(a.revDial, static_cast<f32>(W - dial.w), static_cast<f32>(H - dial.h),
              static_cast<f32>(dial.w), static_cast<f32>(dial.h));
    quad_draw(a.revDial, 0, 0, OPAQUE);
    for (int n = 0; n < REV_SEGMENTS_USED; ++n) {
        RevSegment& seg = a.revSegments[static_cast<std::size_t>(n)];
        if (advance) {
            if (carState.rpm <= 0.0f) {
                // The bar lights fully when the race is loaded and fades back while the
                // engine stands.
                seg.opacity = static_cast<i16>(std::max(seg.opacity - BAR_FADE_STEP, 0));
            } else {
                const f32 remaining = carState.rpm - static_cast<f32>(BAR_RPM_PER_SEGMENT * n);
                seg.opacity = static_cast<i16>(
                    remaining >= static_cast<f32>(BAR_RPM_PER_SEGMENT) ? OPAQUE
                    : remaining > 0.0f ? static_cast<int>(remaining * 255.0f / BAR_RPM_PER_SEGMENT)
                                       : 0);
            }
        }
        if (seg.opacity > 0) {
            const Size s = size_of(seg.picture);
            quad_rect(seg.picture, static_cast<f32>(seg.x - s.w / 2),
                      static_cast<f32>(seg.y - s.h / 2), static_cast<f32>(s.w),
                      static_cast<f32>(s.h));
            quad_draw(seg.picture, 0, 0, seg.opacity);
        }
    }
    const f32 angle = rpm_fraction() * (PI / 2.0f) + 3.0f * PI / 2.0f;
    quad_turned(a.revNeedle, static_cast<f32>(W - 36), static_cast<f32>(H - 36), 139.0f, angle);
    quad_draw(a.revNeedle, 0, 0, OPAQUE);
}

void strip(f32 x, f32 y, f32 w, f32 h, int opacity) {
    if (w > 0.0f && h > 0.0f) {
        quad_rect(raceAssets.pauseBackground, x, y, w, h);
        quad_draw(raceAssets.pauseBackground, 0, 0, opacity);
    }
}

// Time panel -------------------------------------------------------------------------------

struct PanelRows {
    int count = 0;   // label rows
    int listTop = 0; // first lap-list row
};

PanelRows panel_rows() {
    PanelRows p;
    p.count = raceState.lapLimit != 0 ? 4 : 2;
    // The label rows, the difference row and a gap before the list.
    p.listTop = 5 + ROW_STEP * (p.count + 1) + 5;
    return p;
}

constexpr int LABEL_COLUMN = 5;
constexpr int TIME_COLUMN = 60;
constexpr int LIST_NUMBER_COLUMN = 8;
constexpr int LIST_TIME_COLUMN = 32;
constexpr int PANEL_WIDTH = 180;

void time_row(int y, i16 label, const std::string& text, int row) {
    const Size s = size_of(label);
    sprite_draw_keyed(label, LABEL_COLUMN, y + (12 - s.h) / 2);
    time_text(TIME_COLUMN, y, text, row, true);
}

// Shown in the first half of each cycle while blinks remain; the count runs while racing.
bool lap_difference_visible(bool advance) {
    LapState& l = lapState;
    if (l.diffBlinks >= DIFF_BLINKS) {
        return false;
    }
    const bool visible = l.diffFrame < DIFF_CYCLE / 2;
    if (advance && ++l.diffFrame >= DIFF_CYCLE) {
        l.diffFrame = 0;
        ++l.diffBlinks;
    }
    return visible;
}

std::string lap_difference_text() {
    const LapState& l = lapState;
    if (l.diffSign == 0) {
        return "00'00''000";
    }
    // Appended rather than concatenated: GCC 12 misreads "-" + string as an overlapping copy.
    std::string text(1, l.diffSign < 0 ? '-' : '+');
    text += time_of(l.diffTime);
    return text;
}

void time_panel(bool advance) {
    const RaceAssets& a = raceAssets;
    const PanelRows p = panel_rows();
    int y = 5;
    if (raceState.lapLimit != 0) {
        time_row(y, a.bestTime, time_of(bestTotal), ROW_AMBER);
        y += ROW_STEP;
        time_row(y, a.totalTime, lapState.lapCounter >= 1 ? time_of(totalTime) : NO_TIME,
                 ROW_WHITE);
        y += ROW_STEP;
    }
    time_row(y, a.lapRecord, time_format(bestLap.minutes, bestLap.seconds, bestLap.milliseconds),
             ROW_AMBER);
    y += ROW_STEP;
    time_row(y, a.lapTime, time_of(lapTime), ROW_WHITE);
    y += ROW_STEP;
    if (lap_difference_visible(advance)) {
        const int row = lapState.diffSign < 0   ? ROW_GREEN
                        : lapState.diffSign > 0 ? ROW_RED
                                                : ROW_WHITE;
        // The sign stands left of the digits, so that they line up with the times above.
        const std::string text = lap_difference_text();
        const int sign = text.size() > 10 ? time_text(0, 0, text.substr(0, 1), row, false) + 2 : 0;
        time_text(TIME_COLUMN - sign, y, text, row, true);
    }

    // The last rows of the lap list; the fastest of them in green.
    const int rows = raceState.lapRows;
    const int count = static_cast<int>(lapList.size());
    const int first = std::max(count - rows, 0);
    int fastest = -1;
    for (int i = first; i < count; ++i) {
        const LapEntry& e = lapList[static_cast<std::size_t>(i)];
        if (fastest < 0 ||
            time_total_ms(e.minutes, e.seconds, e.milliseconds) <
                time_total_ms(lapList[static_cast<std::size_t>(fastest)].minutes,
                              lapList[static_cast<std::size_t>(fastest)].seconds,
                              lapList[static_cast<std::size_t>(fastest)].milliseconds)) {
            fastest = i;
        }
    }
    for (int r = 0; r < rows; ++r) {
        const int lap = first + r;
        const int ry = p.listTop + 2 + ROW_STEP * r;
        time_text(LIST_NUMBER_COLUMN, ry, std::to_string(lap + 1), ROW_AMBER, true);
        if (lap < count) {
            const LapEntry& e = lapList[static_cast<std::size_t>(lap)];
            time_text(LIST_TIME_COLUMN, ry, time_format(e.minutes, e.seconds, e.milliseconds),
                      lap == fastest ? ROW_GREEN : ROW_WHITE, true);
        } else {
            time_text(LIST_TIME_COLUMN, ry, NO_TIME, ROW_WHITE, true);
        }
    }
}

void time_panel_strips() {
    const PanelRows p = panel_rows();
    strip(0.0f, 0.0f, static_cast<f32>(TIME_COLUMN + 138), static_cast<f32>(p.listTop - 3),
          STRIP_OPACITY);
    strip(0.0f, static_cast<f32>(p.listTop), static_cast<f32>(PANEL_WIDTH),
          static_cast<f32>(ROW_STEP * raceState.lapRows + 2), PANEL_OPACITY);
}

// Sprites ----------------------------------------------------------------------------------

void player_arrow(int W) {
    const std::size_t face = static_cast<std::size_t>(std::max<i16>(carState.trackPosition, 0));
    if (face >= minimapPoints.size() || minimapId < 0) {
        return;
    }
    const Size map = size_of(minimapId);
    const Size arrow = size_of(raceAssets.playerLocation);
    const MinimapPoint& p = minimapPoints[face];
    const f32 degrees = (carState.heading + carState.driftAngle) * 180.0f / PI - 90.0f;
    sprite_draw_rotated(raceAssets.playerLocation, p.x + W - map.w - arrow.w / 2, p.y - arrow.h / 2,
                        degrees);
}

void readouts(RevCounterStyle style, int W, int H) {
    const RaceAssets& a = raceAssets;
    const ReadoutPlace& place = readout_place(style);
    if (style == RevCounterStyle::Dial) {
        const Size text = size_of(a.revText);
        sprite_draw_keyed(a.revText, W - 118 - text.w / 2, H - 92);
    }
    const i16 gearbox = carState.automatic != 0 ? a.gearboxAutomatic : a.gearboxManual;
    sprite_draw_keyed(gearbox, W - place.gearboxX, H - place.gearboxY);
    // A gear outside the pictures (none for 0 or past 7) draws nothing.
    if (carState.gear >= 1 && carState.gear <= a.gears.size()) {
        sprite_draw_keyed(a.gears[static_cast<std::size_t>(carState.gear - 1)], W - place.gearX,
                          H - place.gearY);
    }
    const auto speed = static_cast<i32>(std::nearbyint(std::clamp(carState.speed, 0.0f, 1e6f)));
    const auto rpm = static_cast<i32>(std::clamp(carState.rpm, 0.0f, 1e6f));
    const int right = W - place.digitsRight;
    number_draw(right - digits_width(speed, 1), H - 55, speed, 1);
    sprite_draw_keyed(a.unitKmh, right + 5, H - 53);
    number_draw(right - digits_width(rpm, 1), H - 30, rpm, 1);
    sprite_draw_keyed(a.unitRpm, right + 5, H - 28);
}

std::string now_playing_text(const HudNowPlaying& n) {
    std::string text = "Now playing: ";
    text += TEXT_LINE_BREAK;
    text += n.title;
    return text;
}

f32 now_playing_scale(const HudNowPlaying& n) {
    return static_cast<f32>(std::min(2 * static_cast<int>(n.timer), 80)) / 80.0f;
}

} // namespace

RevCounterStyle hud_rev_counter_style() {
    if (settings.selectedCar >= carList.size()) {
        return RevCounterStyle::Dial;
    }
    const std::string& name = carList[settings.selectedCar].carName;
    return name == "dg-1"   ? RevCounterStyle::Leds
           : name == "am-1" ? RevCounterStyle::Bar
                            : RevCounterStyle::Dial;
}

void hud_draw(const HudNowPlaying& nowPlaying) {
    RaceState& r = raceState;
    const int W = screenInfo.width;
    const int H = screenInfo.height;
    const bool advance = r.paused == 0;
    const bool racing = r.preRace == 0 && r.finished == 0;
    const RevCounterStyle style = hud_rev_counter_style();

    const int messageWidth = r.messageTimer > 0 ? bitmap_text(0, 0, r.messageText, TEXT_UNLIMITED,
                                                              false, TextAlign::Start)
                                                : 0;
    const std::string caption = nowPlaying.timer != -1 ? now_playing_text(nowPlaying) : "";

    if (quad_begin()) {
        if (racing) {
            minimap_quad();
        }
        switch (style) {
        case RevCounterStyle::Leds:
            led_quads(W, H);
            break;
        case RevCounterStyle::Bar:
            bar_quads(W, H, advance);
            break;
        default:
            dial_quads(W, H);
            break;
        }
        if (carState.wrongWay != 0 && carState.wrongWayBlink < WRONG_WAY_CYCLE / 2) {
            quad_draw(raceAssets.wrongWay, 0, 0, OPAQUE);
        }
        time_panel_strips();
        if (r.messageTimer > 0) {
            strip(static_cast<f32>(W / 2 - (messageWidth + 13) / 2), static_cast<f32>(H / 2 - 11),
                  static_cast<f32>(messageWidth + 13), 22.0f, STRIP_OPACITY);
        }
        if (nowPlaying.timer != -1) {
            const int width = std::max(
                bitmap_text(0, 0, caption, TEXT_UNLIMITED, false, TextAlign::Start) + 7, 94);
            const f32 scale = now_playing_scale(nowPlaying);
            strip(5.0f, static_cast<f32>(H - 38), static_cast<f32>(width) * scale, 33.0f * scale,
                  PANEL_OPACITY);
        }
        quad_end();
    }

    if (advance && ++carState.wrongWayBlink >= WRONG_WAY_CYCLE) {
        carState.wrongWayBlink = 0;
    }
    if (racing) {
        player_arrow(W);
    }
    readouts(style, W, H);
    time_panel(advance);
    if (r.messageTimer > 0) {
        bitmap_text(W / 2 - messageWidth / 2, H / 2 - 5, r.messageText, TEXT_UNLIMITED, true,
                    TextAlign::Start);
        --r.messageTimer;
    }
    if (nowPlaying.timer != -1) {
        bitmap_text(10, H - 33, caption, TEXT_UNLIMITED, true, TextAlign::Start);
    }
    const int fpsWidth = digits_width(r.framesPerSecond, 2);
    number_draw(std::min(W - 20, W - fpsWidth - 2), 7, r.framesPerSecond, 2);
}

} // namespace brisko
