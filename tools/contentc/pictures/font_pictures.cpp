// The game's lettering in "misc.zeb": the bitmap font, the digit pictures, the time-glyph
// strip, the head-up display labels and the in-race menu words.

#include "contentc/pictures/font_pictures.h"

#include "contentc/pictures/picture_style.h"

#include <algorithm>
#include <array>

namespace brisko::tools {

namespace {

constexpr const char* MISC = "misc.zeb";

struct GlyphCell {
    Mask ink; // cell-sized, baseline at row `baseline`
    int baseline = 0;
};

// Font cell geometry shared by all glyphs so that they line up when drawn top-aligned.
struct CellMetrics {
    int maxTop = 0;
    int maxBottom = 0;
};

// Every glyph costs its outline and the text routine's gap of 2 besides its ink, so the
// letters are set narrow: the 640 x 480 columns are laid out for about 8 pixels a letter.
constexpr double FONT_X_SCALE = 0.8;
// Columns at the ink's sides fainter than this are left to the outline, which covers them.
constexpr int FONT_CROP_COVERAGE = 80;

Glyph narrow_glyph(u32 code) {
    return font_glyph(picture_font(), code, FONT_PIXEL_SIZE, FONT_X_SCALE);
}

CellMetrics font_cell_metrics() {
    CellMetrics m;
    for (u32 code = 33; code <= 126; ++code) {
        const Glyph g = narrow_glyph(code);
        m.maxTop = std::max(m.maxTop, g.top);
        m.maxBottom = std::max(m.maxBottom, g.mask.height - g.top);
    }
    return m;
}

Image font_glyph_picture(u32 code, const CellMetrics& m) {
    const Glyph g = narrow_glyph(code);
    const int h = m.maxTop + m.maxBottom + 2;
    const InkBox b = ink_box(g.mask, FONT_CROP_COVERAGE);
    const int inkW = std::max(1, b.x1 - b.x0);
    Mask cell(inkW + 2, h);
    for (int y = 0; y < g.mask.height; ++y) {
        for (int x = b.x0; x < b.x1; ++x) {
            cell.at(x - b.x0 + 1, y + 1 + m.maxTop - g.top) = g.mask.at(x, y);
        }
    }
    Image img(cell.width, cell.height, INK);
    paint_outlined(img, cell, TEXT_WHITE, INK);
    canvas_apply_key(img, outlined_visible(cell), KEY_MAGENTA);
    return img;
}

// Digits of the speed and rpm readouts: one width for all, white on the INK outline.
void add_digits(ContentBuild& build) {
    constexpr int SIZE = 16;
    int maxW = 0;
    int maxTop = 0;
    for (u32 d = '0'; d <= '9'; ++d) {
        const Glyph g = font_glyph(picture_font(), d, SIZE);
        maxW = std::max(maxW, g.mask.width);
        maxTop = std::max(maxTop, g.top);
    }
    for (u32 d = '0'; d <= '9'; ++d) {
        const Glyph g = font_glyph(picture_font(), d, SIZE);
        Mask cell(maxW + 2, maxTop + 2);
        const int ox = 1 + (maxW - g.mask.width) / 2;
        for (int y = 0; y < g.mask.height; ++y) {
            for (int x = 0; x < g.mask.width; ++x) {
                const int cy = y + 1 + maxTop - g.top;
                if (cy < cell.height) {
                    cell.at(x + ox, cy) = g.mask.at(x, y);
                }
            }
        }
        Image img(cell.width, cell.height, INK);
        Image body = gradient_vertical(cell.width, cell.height,
                                       {{0, TEXT_WHITE}, {cell.height - 1, rgb(200, 208, 220)}});
        canvas_paint(img, outlined_visible(cell), INK);
        canvas_paint_image(img, cell, body);
        canvas_apply_key(img, outlined_visible(cell), KEY_MAGENTA);
        add_bmp(build, MISC, "digit" + std::to_string(d - '0') + ".bmp", img);
    }
}

// The time-glyph strip: four rows of 12 pixels, each glyph inside the column the race cuts.
void add_time_glyphs(ContentBuild& build) {
    Image strip(TIME_STRIP_WIDTH, TIME_ROW_HEIGHT * 4, KEY_MAGENTA);
    const std::array<u32, 4> rowColours = {TEXT_WHITE, AMBER, SIGNAL_GREEN, SIGNAL_RED};
    for (int row = 0; row < 4; ++row) {
        for (int pos = 0; pos < 16; ++pos) {
            const TimeGlyphCut cut = TIME_GLYPH_CUTS[static_cast<std::size_t>(pos)];
            Mask ink(cut.width, TIME_ROW_HEIGHT);
            const double w = cut.width;
            // Ink rows 1..10 (the outline takes rows 0 and 11).
            switch (pos) {
            case 0: // "."
                mask_fill(ink, contour_rect(w / 2 - 1, 8, w / 2 + 1, 10));
                break;
            case 1: // "'"
                mask_fill(ink, contour_rect(1, 1, 2, 5));
                break;
            case 2: // ":"
                mask_fill(ink, contour_rect(1, 3, 2, 5));
                mask_fill(ink, contour_rect(1, 7, 2, 9));
                break;
            case 3: // "-"
                mask_fill(ink, contour_rect(2, 5, w - 2, 7));
                break;
            case 14: // "+"
                mask_fill(ink, contour_rect(1, 5, w - 1, 7));
                mask_fill(ink, contour_rect(w / 2 - 1, 2, w / 2 + 1, 10));
                break;
            case 15: // "*"
                mask_fill(ink, contour_rect(1, 3, w - 1, 5));
                mask_fill(ink, contour_line({1.5, 7.5}, {w - 1.5, 1.5}, 1.4, false));
                mask_fill(ink, contour_line({1.5, 1.5}, {w - 1.5, 7.5}, 1.4, false));
                break;
            default: { // digits, widened to fill the wide columns
                const Glyph g =
                    font_glyph(picture_font(), static_cast<u32>('0' + pos - 4), 14, 1.3);
                const InkBox b = ink_box(g.mask);
                const int gw = b.x1 - b.x0;
                const int gh = b.y1 - b.y0;
                const int ox = (cut.width - gw) / 2;
                const int oy = 1 + (10 - gh) / 2;
                for (int y = b.y0; y < b.y1; ++y) {
                    for (int x = b.x0; x < b.x1; ++x) {
                        const int cx = x - b.x0 + ox;
                        const int cy = y - b.y0 + oy;
                        if (cx >= 1 && cx < cut.width - 1 && cy >= 1 && cy < TIME_ROW_HEIGHT - 1) {
                            ink.at(cx, cy) = g.mask.at(x, y);
                        }
                    }
                }
                break;
            }
            }
            Image cell(cut.width, TIME_ROW_HEIGHT, INK);
            paint_outlined(cell, ink, rowColours[static_cast<std::size_t>(row)], INK);
            canvas_apply_key(cell, outlined_visible(ink), KEY_MAGENTA);
            canvas_blit(strip, cell, cut.x, row * TIME_ROW_HEIGHT);
        }
    }
    add_bmp(build, MISC, "timedigits.bmp", strip);
}

void add_font(ContentBuild& build) {
    const CellMetrics m = font_cell_metrics();
    const int h = m.maxTop + m.maxBottom + 2;
    add_bmp(build, MISC, "_0.bmp", Image(3, h, KEY_MAGENTA));
    for (u32 code = 33; code <= 126; ++code) {
        std::string name = "_";
        name += std::to_string(code);
        name += ".bmp";
        add_bmp(build, MISC, name, font_glyph_picture(code, m));
    }
}

// Labels of the head-up display: amber captions in the game's font.
void add_hud_labels(ContentBuild& build) {
    struct Label {
        const char* member;
        const char* text;
        int size;
        u32 colour;
    };
    const Label labels[] = {
        {"anzeige_kmh.bmp", "km/h", 11, AMBER},      {"anzeige_rpm.bmp", "rpm", 11, AMBER},
        {"anzeige_mt.bmp", "MT", 12, CYAN},          {"anzeige_at.bmp", "AT", 12, CYAN},
        {"anzeige_besttime.bmp", "BEST", 10, AMBER}, {"anzeige_laprecord.bmp", "RECORD", 10, AMBER},
        {"anzeige_laptime.bmp", "LAP", 10, AMBER},   {"anzeige_totaltime.bmp", "TOTAL", 10, AMBER},
    };
    for (const Label& l : labels) {
        add_bmp(build, MISC, l.member, text_picture(l.text, l.size, l.colour, KEY_MAGENTA));
    }
    // Gear numbers: big, one size for all seven.
    for (int n = 1; n <= 7; ++n) {
        add_bmp(build, MISC, "gear" + std::to_string(n) + ".bmp",
                text_picture(std::to_string(n), 30, TEXT_WHITE, KEY_MAGENTA, 26, 30));
    }
}

// In-race menu entries (on the 150-unit panel) and questions (on the 190-unit panel).
void add_race_menu_words(ContentBuild& build) {
    struct Entry {
        const char* member;
        const char* text;
        int width;
    };
    const Entry entries[] = {
        {"mi_continue.bmp", "Continue", 136},
        {"mi_restart.bmp", "Restart", 136},
        {"mi_bgmselect.bmp", "Music", 136},
        {"mi_mainmenu.bmp", "Main menu", 136},
        {"mi_quitgame.bmp", "Quit game", 136},
        {"mi_no.bmp", "No", 136},
        {"mi_yes.bmp", "Yes", 136},
        {"mi_startrace.bmp", "Start race", 136},
        {"msg_ingame_quitgame.bmp", "Quit the game?", 176},
        {"msg_ingame_restartrace.bmp", "Restart the race?", 176},
        {"msg_ingame_quitrace.bmp", "Return to main menu?", 176},
    };
    for (const Entry& e : entries) {
        const bool question = e.width > 150;
        add_bmp(build, MISC, e.member,
                text_picture(e.text, question ? 12 : 14, question ? AMBER : TEXT_WHITE, KEY_MAGENTA,
                             e.width, 20));
    }
}

void generate_misc_lettering(ContentBuild& build) {
    if (!picture_font()) {
        build.fail(std::string("cannot open the font ") + FONT_BOLD_PATH);
        return;
    }
    add_font(build);
    add_digits(build);
    add_time_glyphs(build);
    add_hud_labels(build);
    add_race_menu_words(build);
}

} // namespace

void pictures_misc_lettering(ContentBuild& build) {
    generate_misc_lettering(build);
}

BRISKO_CONTENT_GENERATOR("pictures_misc_lettering", generate_misc_lettering);

} // namespace brisko::tools
