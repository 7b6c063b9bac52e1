/*
 * Builds the picture archives in memory and checks the decoded pixels: presence, sizes, key
 * colours, glyph positions and the joins between tiles. One ContentBuild is filled on first use
 * and then shared read-only, so the tests can run alone or in any order. Tests that cover whole
 * groups walk one table of archive and member names; the others name their pictures directly.
 * Pictures are decoded afresh on each lookup, so no image is shared between tests. The last test
 * builds everything a second time and compares it with the shared build.
 */
#include "contentc/pictures/font_pictures.h"
#include "contentc/pictures/hud_pictures.h"
#include "contentc/pictures/menu_pictures.h"
#include "contentc/pictures/surface_pictures.h"

#include "common/canvas.h"
#include "common/image.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brisko::tools {
namespace {

// Returns a fresh object each time: PicturesAreDeterministic calls it again and needs a result
// that owes nothing to the shared build.
ContentBuild build_pictures() {
    ContentBuild build;
    pictures_misc_hud(build);
    pictures_misc_lettering(build);
    pictures_surfaces(build);
    pictures_title(build);
    return build;
}

// Built on the first call and kept until the process exits, so the tests pay for generation once.
// The byte pointers decoded() takes from it stay valid because the build is const and outlives the
// tests.
const ContentBuild& pictures() {
    static const ContentBuild build = build_pictures();
    return build;
}

// A missing or undecodable member is recorded as a non-fatal failure and an image is still
// returned, so the caller carries on and the test ends as failed. ASSERT macros would not compile
// here, since they return void. The null check must stand first: `||` then skips the decoder when
// there are no bytes.
Image decoded(const std::string& archive, const std::string& member) {
    const std::vector<u8>* bytes = pictures().find(archive, member);
    Image img;
    if (bytes == nullptr || !image_decode(bytes->data(), bytes->size(), img)) {
        ADD_FAILURE() << member << " in " << archive << " is missing or does not decode";
    }
    return img;
}

// No zero padding: numbered("gear", 3, ".bmp") gives "gear3.bmp", and the first desert panorama
// part ends in "_part1.jpg", not "_part01.jpg".
std::string numbered(const std::string& head, int n, const std::string& tail) {
    return head + std::to_string(n) + tail;
}

// Every picture member the game loads from the three picture archives; `texture` marks those
// it loads as quads (square, side a multiple of 8).
struct Expected {
    std::string archive;
    std::string member;
    bool texture;
};

// The names are spelled out rather than read from the build, so a member that is renamed or no
// longer generated shows up as missing. The reverse is not checked: a member in the build but not
// in this list goes unnoticed.
std::vector<Expected> expected_members() {
    std::vector<Expected> list;
    const auto add = [&list](const char* archive, const std::string& m, bool tex) {
        list.push_back({archive, m, tex});
    };
    for (const char* m : {"mainmenuitem_border.jpg",
                          "mainmenuitem_grandprix.jpg",
                          "mainmenuitem_timeattack.jpg",
                          "mainmenuitem_records.jpg",
                          "mainmenuitem_options.jpg",
                          "mainmenuitem_exit.jpg",
                          "mainmenuitem_qmark.jpg",
                          "records_local.jpg",
                          "records_global.jpg",
                          "optionmenuitems_graphics.jpg",
                          "optionmenuitems_music.jpg",
                          "optionmenuitems_controls.jpg",
                          "controlmenuitem_save.jpg",
                          "controlmenuitem_reset.jpg",
                          "mainmenuitem_backarrow.jpg",
                          "scrollbarmenuitem_arrow.jpg",
                          "mplayer_play.jpg",
                          "mplayer_quit.jpg",
                          "mplayer_stop.jpg",
                          "mplayer_repeat_off.jpg",
                          "mplayer_repeat_single.jpg",
                          "mplayer_repeat_all.jpg",
                          "mplayer_eq_off.jpg",
                          "mplayer_eq_circle.jpg",
                          "mplayer_eq_line.jpg",
                          "mplayer_eq_sinewave.jpg",
                          "mplayer_previous.jpg",
                          "mplayer_next.jpg",
                          "mplayer_editplaylist.jpg",
                          "mplayer_deletesong.jpg",
                          "mplayer_hideplayer.jpg",
                          "playlist_selectall.jpg",
                          "playlist_deselectall.jpg",
                          "spectrumball.jpg",
                          "locked_message.bmp"}) {
        add("title.zeb", m, true);
    }
    // Expects capitals: adding 'a' - 'A' (32) turns 'B' (66) into 'b' (98), giving "brisko_b.bmp".
    // The sum is an int, so it needs the cast back to char before it can be appended to a string.
    for (const char letter : std::string(LOGO_LETTERS)) {
        add("title.zeb", std::string("brisko_") + static_cast<char>(letter + ('a' - 'A')) + ".bmp",
            true);
    }
    // The blank glyph is stored under code 0, and the space (32) has no member of its own. The
    // loop then covers '!' (33) to '~' (126), 94 glyphs.
    add("misc.zeb", "_0.bmp", false);
    for (int c = 33; c <= 126; ++c) {
        add("misc.zeb", numbered("_", c, ".bmp"), false);
    }
    for (const char* m : {"maus_top32.bmp",
                          "anzeige_mt.bmp",
                          "anzeige_at.bmp",
                          "anzeige_kmh.bmp",
                          "anzeige_rpm.bmp",
                          "anzeige_besttime.bmp",
                          "anzeige_laprecord.bmp",
                          "anzeige_laptime.bmp",
                          "anzeige_totaltime.bmp",
                          "timedigits.bmp",
                          "tacho text.bmp",
                          "mi_continue.bmp",
                          "mi_restart.bmp",
                          "mi_bgmselect.bmp",
                          "mi_mainmenu.bmp",
                          "mi_quitgame.bmp",
                          "mi_no.bmp",
                          "mi_yes.bmp",
                          "mi_startrace.bmp",
                          "msg_ingame_quitgame.bmp",
                          "msg_ingame_restartrace.bmp",
                          "msg_ingame_quitrace.bmp"}) {
        add("misc.zeb", m, false);
    }
    for (const char* m :
         {"maus_bottom32.bmp", "playerlocation.bmp", "dg-1_tacho.bmp", "dg-1_digi_blau.bmp",
          "dg-1_digi_gruen.bmp", "dg-1_digi_gelb.bmp", "dg-1_digi_orange.bmp", "dg-1_digi_rot.bmp",
          "am-1_tacho.bmp", "am-1_zeiger.bmp", "tacho.bmp", "tacho overlay.bmp", "tacho zeiger.bmp",
          "wrongway.bmp", "pause.bmp", "pausebackground.bmp"}) {
        add("misc.zeb", m, true);
    }
    // The numbered groups do not start alike: this one runs from 0 to 27, the gears from 1 to 7
    // and the digits from 0 to 9.
    for (int n = 0; n < 28; ++n) {
        add("misc.zeb", numbered("AM-1_digi_", n, ".bmp"), true);
    }
    for (int n = 1; n <= 7; ++n) {
        add("misc.zeb", numbered("gear", n, ".bmp"), false);
    }
    for (int n = 0; n <= 9; ++n) {
        add("misc.zeb", numbered("digit", n, ".bmp"), false);
    }
    for (const char* m : {"track.jpg", "track_hi.jpg", "track_fin.jpg", "track_tnl.jpg",
                          "track_tnl_hi.jpg", "track_tnlwl.jpg", "track_tnlcl.jpg", "track_wl.jpg",
                          "track_wld.jpg", "track_streifen.jpg", "track_streifen_dunkel.jpg"}) {
        add("trackdata_2.zeb", m, true);
    }
    // Three grounds at three scales make nine names, from "_pf_desert_x1.jpg" to
    // "_pf_grass_x9.jpg".
    for (const char* set : {"desert", "beton", "grass"}) {
        for (const char* scale : {"_x1.jpg", "_x3.jpg", "_x9.jpg"}) {
            add("trackdata_2.zeb", std::string("_pf_") + set + scale, true);
        }
    }
    // These 48 parts are not held to the square rule; the Panorama tests compare their sizes with
    // each other instead.
    for (const char* set : {"desert", "city", "mountain"}) {
        for (int n = 1; n <= 16; ++n) {
            add("trackdata_2.zeb", numbered(std::string(set) + "_part", n, ".jpg"), false);
        }
    }
    return list;
}

TEST(PictureMembers, EveryLoadedPictureIsPresentAndDecodes) {
    for (const Expected& e : expected_members()) {
        SCOPED_TRACE(e.member);
        const Image img = decoded(e.archive, e.member);
        // decoded() only reports a lookup or decoding failure, so a picture that decodes to no
        // pixels has to be caught by its size.
        EXPECT_GT(img.width, 0);
        EXPECT_GT(img.height, 0);
    }
}

TEST(PictureMembers, TexturesAreSquareWithSideAMultipleOfEight) {
    for (const Expected& e : expected_members()) {
        if (!e.texture) {
            continue;
        }
        SCOPED_TRACE(e.member);
        const Image img = decoded(e.archive, e.member);
        // With width equal to height, testing the width alone for a multiple of 8 covers both
        // sides. A 0 x 0 picture would satisfy both lines; the test above rejects it.
        EXPECT_EQ(img.width, img.height);
        EXPECT_EQ(img.width % 8, 0);
    }
}

TEST(PictureMembers, FixedTrackTexturesAre256Square) {
    for (const Expected& e : expected_members()) {
        // rfind with position 0 can match only at the start, so this means "begins with track". It
        // selects "track.jpg" and "track_wl.jpg" but not the "_pf_" grounds, which may have
        // another size.
        if (e.member.rfind("track", 0) == 0) {
            SCOPED_TRACE(e.member);
            const Image img = decoded(e.archive, e.member);
            EXPECT_EQ(img.width, 256);
            EXPECT_EQ(img.height, 256);
        }
    }
}

// Checks both directions: no ink lies in a column outside the cuts, and each cut holds ink in each
// of the four rows.
TEST(TimeGlyphs, GlyphsLieExactlyInsideTheCutColumns) {
    const Image strip = decoded("misc.zeb", "timedigits.bmp");
    ASSERT_GE(strip.width, 316);
    ASSERT_EQ(strip.height, 4 * TIME_ROW_HEIGHT);
    // One flag per column is enough because the same cuts apply to all four rows. The writes below
    // are not bounds-checked, so each cut has to end within the strip's width.
    std::vector<bool> inCut(static_cast<std::size_t>(strip.width), false);
    for (const TimeGlyphCut& cut : TIME_GLYPH_CUTS) {
        for (int x = cut.x; x < cut.x + cut.width; ++x) {
            inCut[static_cast<std::size_t>(x)] = true;
        }
    }
    for (int y = 0; y < strip.height; ++y) {
        for (int x = 0; x < strip.width; ++x) {
            if (!inCut[static_cast<std::size_t>(x)]) {
                // ASSERT leaves the test at the first stray pixel, so a misplaced glyph gives one
                // message instead of one per pixel.
                ASSERT_EQ(strip.at(x, y), KEY_MAGENTA)
                    << "ink outside the cuts at " << x << "," << y;
            }
        }
    }
    for (int row = 0; row < 4; ++row) {
        for (std::size_t pos = 0; pos < TIME_GLYPH_CUTS.size(); ++pos) {
            SCOPED_TRACE("row " + std::to_string(row) + " glyph " + std::to_string(pos));
            const TimeGlyphCut cut = TIME_GLYPH_CUTS[pos];
            int ink = 0;
            // Row r takes the lines from r * TIME_ROW_HEIGHT up to but not including (r + 1) *
            // TIME_ROW_HEIGHT, so row 3 ends exactly at the height asserted above.
            for (int y = row * TIME_ROW_HEIGHT; y < (row + 1) * TIME_ROW_HEIGHT; ++y) {
                for (int x = cut.x; x < cut.x + cut.width; ++x) {
                    ink += strip.at(x, y) != KEY_MAGENTA ? 1 : 0;
                }
            }
            // At least three pixels must differ from the key; one or two specks do not count as a
            // glyph.
            EXPECT_GT(ink, 2);
        }
    }
}

TEST(Font, CoversPrintableCodesAtTheBlankGlyphsHeight) {
    // The other glyphs are compared with this one's height, so the bounds of 10 to 14 hold for the
    // whole font.
    const Image blank = decoded("misc.zeb", "_0.bmp");
    EXPECT_GE(blank.height, 10);
    EXPECT_LE(blank.height, 14);
    for (u32 p : blank.pixels) {
        EXPECT_EQ(p, KEY_MAGENTA);
    }
    for (int c = 33; c <= 126; ++c) {
        SCOPED_TRACE(c);
        const Image g = decoded("misc.zeb", numbered("_", c, ".bmp"));
        EXPECT_EQ(g.height, blank.height);
        int ink = 0;
        for (u32 p : g.pixels) {
            ink += p != KEY_MAGENTA ? 1 : 0;
        }
        EXPECT_GT(ink, 0);
    }
    // A proportional face: "i" is narrower than "W".
    EXPECT_LT(decoded("misc.zeb", "_105.bmp").width, decoded("misc.zeb", "_87.bmp").width);
}

// Opaque pictures must not contain their key colour anywhere: the menu loads "title.zeb"
// with black as the key, the race loads "misc.zeb" with magenta.
TEST(KeyColour, OpaquePicturesNeverContainTheirKey) {
    struct Case {
        const char* archive;
        std::string member;
        u32 key;
    };
    // The pause background is checked against both keys. "locked_message.bmp" is listed by hand
    // because the loop below picks up only the .jpg members of "title.zeb".
    std::vector<Case> cases = {{"misc.zeb", "pausebackground.bmp", KEY_MAGENTA},
                               {"misc.zeb", "pausebackground.bmp", KEY_BLACK},
                               {"title.zeb", "locked_message.bmp", KEY_BLACK}};
    for (const Expected& e : expected_members()) {
        // These four may contain black, so they are left out of the check.
        const bool additive = e.member == "spectrumball.jpg" || e.member == "mplayer_eq_off.jpg" ||
                              e.member == "scrollbarmenuitem_arrow.jpg" ||
                              e.member == "mainmenuitem_border.jpg";
        if (e.archive == "title.zeb" && e.member.find(".jpg") != std::string::npos && !additive) {
            cases.push_back({"title.zeb", e.member, KEY_BLACK});
        }
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const Image img = decoded(c.archive, c.member);
        int keyed = 0;
        for (u32 p : img.pixels) {
            // Only an exact match with the key counts; a black that decoding has shifted by a
            // single step is not counted.
            keyed += p == c.key ? 1 : 0;
        }
        EXPECT_EQ(keyed, 0);
    }
}

// Keyed pictures: every key pixel must be reachable from the picture's edge through key pixels,
// so no hole of key colour opens inside a visible shape (pictures with lettering are left out:
// the counters of letters are meant to be transparent).
TEST(KeyColour, KeyOnlyOutsideTheShapes) {
    struct Case {
        const char* member;
        u32 key;
    };
    // The key belongs to the picture, not to the archive: these all come from "misc.zeb", yet some
    // are keyed with black and some with magenta.
    const Case cases[] = {{"tacho.bmp", KEY_MAGENTA},        {"am-1_tacho.bmp", KEY_MAGENTA},
                          {"dg-1_tacho.bmp", KEY_MAGENTA},   {"playerlocation.bmp", KEY_BLACK},
                          {"tacho zeiger.bmp", KEY_BLACK},   {"am-1_zeiger.bmp", KEY_BLACK},
                          {"maus_top32.bmp", KEY_MAGENTA},   {"pause.bmp", KEY_MAGENTA},
                          {"dg-1_digi_rot.bmp", KEY_MAGENTA}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.member);
        const Image img = decoded("misc.zeb", c.member);
        std::vector<u8> reached(img.pixels.size(), 0);
        std::vector<std::pair<int, int>> stack;
        // The fill starts from the whole border. Corners are pushed twice, which does no harm
        // because a reached pixel is skipped.
        for (int x = 0; x < img.width; ++x) {
            stack.push_back({x, 0});
            stack.push_back({x, img.height - 1});
        }
        for (int y = 0; y < img.height; ++y) {
            stack.push_back({0, y});
            stack.push_back({img.width - 1, y});
        }
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            stack.pop_back();
            // The bounds test must come first, since the neighbours pushed below may lie outside
            // the picture.
            if (!img.contains(x, y) || img.at(x, y) != c.key) {
                continue;
            }
            const std::size_t i = static_cast<std::size_t>(y * img.width + x);
            // Without this check two neighbouring key pixels would push each other forever.
            if (reached[i]) {
                continue;
            }
            reached[i] = 1;
            // Only the four direct neighbours are followed, so key pixels that touch just at a
            // corner do not connect.
            stack.insert(stack.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        int holes = 0;
        // What the fill missed is enclosed: in a 3 x 3 picture with only its centre in the key
        // colour, no border pixel lets the fill in, so holes is 1.
        for (std::size_t i = 0; i < img.pixels.size(); ++i) {
            holes += img.pixels[i] == c.key && !reached[i] ? 1 : 0;
        }
        EXPECT_EQ(holes, 0);
    }
}

TEST(Panorama, PartsShareOneSizeTallEnoughToReachTheTop) {
    for (const char* set : {"desert", "city", "mountain"}) {
        const Image first = decoded("trackdata_2.zeb", std::string(set) + "_part1.jpg");
        EXPECT_GE(first.height, 310) << set;
        // Starts at 2 because part 1 is the reference for the other fifteen.
        for (int n = 2; n <= 16; ++n) {
            const Image part =
                decoded("trackdata_2.zeb", numbered(std::string(set) + "_part", n, ".jpg"));
            EXPECT_EQ(part.width, first.width) << set << n;
            EXPECT_EQ(part.height, first.height) << set << n;
        }
    }
}

// The strip wraps around 360 degrees: the last column of part 16 continues into part 1 as
// smoothly as neighbouring columns inside a part do.
TEST(Panorama, LastPartJoinsTheFirstWithoutASeam) {
    for (const char* set : {"desert", "city", "mountain"}) {
        SCOPED_TRACE(set);
        const Image last = decoded("trackdata_2.zeb", std::string(set) + "_part16.jpg");
        const Image first = decoded("trackdata_2.zeb", std::string(set) + "_part1.jpg");
        // Adds up the red, green and blue differences of two columns over all rows of `a`, so `b`
        // must be at least as tall; the parts share one size. A grey step of 2 over 310 rows gives
        // 2 * 3 * 310 = 1860.
        const auto column_step = [](const Image& a, int xa, const Image& b, int xb) {
            long sum = 0;
            for (int y = 0; y < a.height; ++y) {
                const u32 p = a.at(xa, y);
                const u32 q = b.at(xb, y);
                sum += std::abs(red_of(p) - red_of(q)) + std::abs(green_of(p) - green_of(q)) +
                       std::abs(blue_of(p) - blue_of(q));
            }
            return sum;
        };
        const long seam = column_step(last, last.width - 1, first, 0);
        // Two neighbouring steps within part 1 measure how much the picture changes from column to
        // column by itself.
        const long inside = column_step(first, 0, first, 1) + column_step(first, 1, first, 2);
        // The height term allows a difference of 6 per row, or 2 per channel, so a nearly flat
        // picture, where `inside` is close to 0, does not fail on small decoding differences.
        EXPECT_LE(seam, inside * 2 + first.height * 6);
    }
}

TEST(GroundTiles, TileSeamlesslyAcrossTheirEdges) {
    for (const char* set : {"desert", "beton", "grass"}) {
        for (const char* scale : {"_x1.jpg", "_x3.jpg", "_x9.jpg"}) {
            const std::string name = std::string("_pf_") + set + scale;
            SCOPED_TRACE(name);
            const Image t = decoded("trackdata_2.zeb", name);
            // Concrete slabs have their joint in the first two columns: compare across it.
            const int first = std::string(set) == "beton" ? 2 : 0;
            long wrap = 0;
            long inner = 0;
            for (int y = 0; y < t.height; ++y) {
                const auto diff = [](u32 p, u32 q) {
                    return std::abs(red_of(p) - red_of(q)) + std::abs(green_of(p) - green_of(q)) +
                           std::abs(blue_of(p) - blue_of(q));
                };
                wrap += diff(t.at(t.width - 1, y), t.at(first, y));
                // The step between two middle columns is the tile's own roughness, against which
                // the step from the last column back to the first is judged.
                inner += diff(t.at(t.width / 2, y), t.at(t.width / 2 + 1, y));
            }
            // A rough tile may have a rougher join. With `inner` at 0, a tile 256 rows high still
            // has 1536 to spare.
            EXPECT_LE(wrap, inner * 3 + t.height * 6);
        }
    }
}

TEST(ContentBuild, PicturesAreDeterministic) {
    const ContentBuild again = build_pictures();
    // Equal counts, with each shared archive found in the new build, mean that both hold the same
    // archives.
    ASSERT_EQ(again.archives().size(), pictures().archives().size());
    for (const auto& [archive, members] : pictures().archives()) {
        const auto it = again.archives().find(archive);
        ASSERT_NE(it, again.archives().end());
        // Must be an ASSERT: the loop indexes both lists by the same i. Members are compared by
        // position, so a change of order fails too.
        ASSERT_EQ(it->second.size(), members.size());
        for (std::size_t i = 0; i < members.size(); ++i) {
            EXPECT_EQ(it->second[i].name, members[i].name);
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing the picture's bytes; the
            // member name is enough.
            EXPECT_TRUE(it->second[i].bytes == members[i].bytes) << members[i].name;
        }
    }
}

} // namespace
} // namespace brisko::tools
