#include "race/hud.h"

#include "archive/media.h"
#include "content/car_data.h"
#include "content/catalogue.h"
#include "content/race_assets.h"
#include "music/player.h"
#include "music/playlist.h"
#include "platform/gfx.h"
#include "platform/picture.h"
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
#include <string>
#include <vector>

namespace brisko {

namespace {

constexpr int OPAQUE = 255;
constexpr u32 KEY_XRGB = 0xFF00FF; // the race pictures' key colour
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

// The visible part of a picture, cut out once per race into a quad of its own: most of the
// needle and segment pictures is transparent, and the quads then cover only what shows.
struct PictureCut {
    i16 quad = -1;
    i16 source = -1;                    // the picture it was cut from
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0; // texels of the source, x1 and y1 past the end
    int w = 0, h = 0;                   // the source's size
};

PictureCut g_needle;
std::array<PictureCut, REV_SEGMENTS_USED> g_segments;

PictureCut picture_cut(i16 source, u32 key) {
    PictureCut cut;
    const Size s = size_of(source);
    const u32* texels = sprite_pixels(source);
    if (texels == nullptr || s.w <= 0 || s.h <= 0) {
        return cut;
    }
    int x0 = s.w, x1 = -1, y0 = s.h, y1 = -1;
    for (int y = 0; y < s.h; ++y) {
        for (int x = 0; x < s.w; ++x) {
            if ((texels[y * s.w + x] & 0xFFFFFFu) != key) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
        }
    }
    if (x1 < 0) {
        return cut;
    }
    // One transparent texel around it, so that filtering at its edges reads what it read
    // in the whole picture.
    x0 = std::max(x0 - 1, 0);
    y0 = std::max(y0 - 1, 0);
    x1 = std::min(x1 + 2, s.w);
    y1 = std::min(y1 + 2, s.h);
    std::vector<u32> part;
    part.reserve(static_cast<std::size_t>((x1 - x0) * (y1 - y0)));
    for (int y = y0; y < y1; ++y) {
        part.insert(part.end(), texels + y * s.w + x0, texels + y * s.w + x1);
    }
    const i16 id = media_new_graphics_id(true, true);
    const std::vector<u8> bmp = picture_encode_bmp(part.data(), x1 - x0, y1 - y0);
    if (id < 0 || !sprite_load_memory(id, bmp.data(), bmp.size(), SpriteMode::Texture)) {
        return cut;
    }
    sprite_set_key_colour(id, static_cast<u8>(key >> 16), static_cast<u8>(key >> 8),
                          static_cast<u8>(key));
    if (!quad_create(id, id)) {
        return cut;
    }
    cut = {id, source, x0, y0, x1, y1, s.w, s.h};
    return cut;
}

// The race's needle turned clockwise by `angle` from straight up about (cx, cy), its
// picture's square of half side r; the needle points from the centre to the top edge.
void needle_draw(f32 cx, f32 cy, f32 r, f32 angle) {
    const i16 needle = raceAssets.revNeedle;
    const Size s = size_of(needle);
    PictureCut e{needle, needle, 0, 0, s.w, s.h, s.w, s.h};
    if (g_needle.quad >= 0 && g_needle.source == needle) {
        e = g_needle;
    }
    if (e.w <= 0 || e.h <= 0) {
        return;
    }
    // Edges relative to the centre, in half sides.
    const f32 hw = static_cast<f32>(e.w) / 2.0f;
    const f32 hh = static_cast<f32>(e.h) / 2.0f;
    const f32 left = (static_cast<f32>(e.x0) - hw) / hw, right = (static_cast<f32>(e.x1) - hw) / hw;
    const f32 top = (static_cast<f32>(e.y0) - hh) / hh, bottom = (static_cast<f32>(e.y1) - hh) / hh;
    const f32 c = std::cos(angle);
    const f32 sn = std::sin(angle);
    const f32 ox[4] = {left, right, right, left};
    const f32 oy[4] = {top, top, bottom, bottom};
    f32 x[4], y[4];
    for (int k = 0; k < 4; ++k) {
        x[k] = cx + (ox[k] * c - oy[k] * sn) * r;
        y[k] = cy + (ox[k] * sn + oy[k] * c) * r;
    }
    quad_set_corners(e.quad, x[0], y[0], x[1], y[1], x[2], y[2], x[3], y[3]);
    quad_set_filter(settings.bilinear != 0);
    quad_draw(e.quad, 0, 0, OPAQUE);
    quad_set_filter(false);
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

// The dial's right and bottom edges lie 42 pixels beyond the screen's.
constexpr int DIAL_OVERHANG = 42;

// The dials stand unscaled and unturned, so they are drawn as keyed sprites: the same pixels
// as their quads at a fraction of the cost.
void dial_sprite(RevCounterStyle style, int W, int H) {
    const i16 dial = raceAssets.revDial;
    const Size s = size_of(dial);
    const int overhang = style == RevCounterStyle::Dial ? DIAL_OVERHANG : 0;
    sprite_draw_keyed(dial, W + overhang - s.w, H + overhang - s.h);
}

void dial_needle(int W, int H) {
    const RaceAssets& a = raceAssets;
    const Size dial = size_of(a.revDial);
    // The dial's scale starts straight down-left: the needle's angle counts from straight
    // down, clockwise.
    const f32 angle = std::min(rpm_fraction() * (3.0f * PI / 2.0f) + PI / 4.0f, NEEDLE_MAX_ANGLE);
    needle_draw(static_cast<f32>(W + DIAL_OVERHANG) - static_cast<f32>(dial.w) / 2.0f,
                static_cast<f32>(H + DIAL_OVERHANG) - static_cast<f32>(dial.h) / 2.0f, 140.0f,
                angle + PI);
}

void led_quads(int W, int H) {
    const RaceAssets& a = raceAssets;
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
            // Centred on its place; the cut keeps the picture's position.
            const Size s = size_of(seg.picture);
            PictureCut e{seg.picture, seg.picture, 0, 0, s.w, s.h, s.w, s.h};
            const PictureCut& cut = g_segments[static_cast<std::size_t>(n)];
            if (cut.quad >= 0 && cut.source == seg.picture) {
                e = cut;
            }
            quad_rect(e.quad, static_cast<f32>(seg.x - e.w / 2 + e.x0),
                      static_cast<f32>(seg.y - e.h / 2 + e.y0), static_cast<f32>(e.x1 - e.x0),
                      static_cast<f32>(e.y1 - e.y0));
            quad_draw(e.quad, 0, 0, seg.opacity);
        }
    }
    const f32 angle = rpm_fraction() * (PI / 2.0f) + 3.0f * PI / 2.0f;
    needle_draw(static_cast<f32>(W - 36), static_cast<f32>(H - 36), 139.0f, angle);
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

void hud_prepare() {
    g_needle = PictureCut{};
    g_segments.fill(PictureCut{});
    const RevCounterStyle style = hud_rev_counter_style();
    if (style != RevCounterStyle::Leds) {
        // The needle pictures are keyed on black.
        g_needle = picture_cut(raceAssets.revNeedle, 0x000000u);
    }
    if (style == RevCounterStyle::Bar) {
        for (int n = 0; n < REV_SEGMENTS_USED; ++n) {
            g_segments[static_cast<std::size_t>(n)] =
                picture_cut(raceAssets.revSegments[static_cast<std::size_t>(n)].picture, KEY_XRGB);
        }
    }
    if (style != RevCounterStyle::Dial) {
        return;
    }
    // The glass overlay is added onto the dial once here instead of in every frame: it lies
    // inside the dial's face, so the sum is the same as drawing both.
    const RaceAssets& a = raceAssets;
    const Size dial = size_of(a.revDial);
    const Size overlay = size_of(a.revOverlay);
    const u32* d = sprite_pixels(a.revDial);
    const u32* o = sprite_pixels(a.revOverlay);
    if (d == nullptr || o == nullptr || dial.w != overlay.w || dial.h != overlay.h) {
        return;
    }
    std::vector<u32> sum(static_cast<std::size_t>(dial.w) * static_cast<std::size_t>(dial.h));
    for (std::size_t i = 0; i < sum.size(); ++i) {
        const u32 dp = d[i] & 0xFFFFFFu;
        u32 out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const u32 c = std::min<u32>(((dp >> shift) & 0xFFu) + ((o[i] >> shift) & 0xFFu), 255u);
            out |= c << shift;
        }
        sum[i] = dp == KEY_XRGB ? dp : out;
    }
    const std::vector<u8> bmp = picture_encode_bmp(sum.data(), dial.w, dial.h);
    if (sprite_load_memory(a.revDial, bmp.data(), bmp.size(), SpriteMode::Plain)) {
        sprite_set_key_colour(a.revDial, 255, 0, 255);
    }
}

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

    if (racing && minimapId >= 0) {
        sprite_draw_keyed(minimapId, W - size_of(minimapId).w, 0);
    }
    dial_sprite(style, W, H);
    if (quad_begin()) {
        // Pictures at their own size and the plain strips need no filtering; the needles
        // and the scaled wrong-way sign keep the player's choice.
        quad_set_filter(false);
        switch (style) {
        case RevCounterStyle::Leds:
            led_quads(W, H);
            break;
        case RevCounterStyle::Bar:
            bar_quads(W, H, advance);
            break;
        default:
            dial_needle(W, H);
            break;
        }
        if (carState.wrongWay != 0 && carState.wrongWayBlink < WRONG_WAY_CYCLE / 2) {
            quad_set_filter(settings.bilinear != 0);
            quad_draw(raceAssets.wrongWay, 0, 0, OPAQUE);
            quad_set_filter(false);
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
        quad_set_filter(settings.bilinear != 0);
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

HudNowPlaying hud_now_playing() {
    const int playing = musicState.playing_song;
    if (musicState.nowPlayingTimer == -1 || playing < 0 ||
        playing >= static_cast<int>(playlist.size())) {
        return {};
    }
    return {musicState.nowPlayingTimer, playlist[static_cast<std::size_t>(playing)].title};
}

void hud_draw() {
    hud_draw(hud_now_playing());
}

} // namespace brisko
