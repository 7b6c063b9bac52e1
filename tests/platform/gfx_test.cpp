// Screen, sprites, images, quads and 2D drawing through the headless backend.

#include "platform/gfx.h"
#include "platform/headless/headless.h"
#include "platform/picture.h"
#include "platform/system.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace brisko {
namespace {

// Small enough to compare the whole screen pixel by pixel for each case.
constexpr int W = 32;
constexpr int H = 24;
// Colours are 0xRRGGBB, the layout that fill_screen takes apart and screen_pixels returns.
constexpr u32 RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, MAGENTA = 0xFF00FF,
              WHITE = 0xFFFFFF, BLACK = 0;

// Screen, sprites and the headless backend are global, so each test begins by resetting them and
// opens its own W x H window. The reset comes before the opening, or it would act on the new
// screen.
class GfxTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless_reset();
        screen_close();
        gfx_reset();
        ASSERT_TRUE(screen_open_windowed(W, H, "test"));
    }
    void TearDown() override {
        screen_close();
        gfx_reset();
    }
    // Rows are W pixels apart and nothing is checked: x must lie in 0..W-1, y in 0..H-1, and the
    // screen must be open at the fixture's size.
    static u32 at(int x, int y) { return screen_pixels()[y * W + x]; }
    static void fill_screen(u32 c) {
        screen_clear(static_cast<u8>(c >> 16), static_cast<u8>(c >> 8), static_cast<u8>(c));
    }
    // A sprite from literal pixels, through the BMP loader.
    static void make_sprite(i16 slot, int width, int height, const std::vector<u32>& pixels) {
        // The encoder gets no length, so pixels must hold width * height values, row by row from
        // the top.
        const std::vector<u8> file = picture_encode_bmp(pixels.data(), width, height);
        ASSERT_TRUE(sprite_load_memory(slot, file.data(), file.size(), SpriteMode::Texture));
    }
};

// A temporary directory that relative file names resolve against.
class GfxFileTest : public GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // The process id keeps test programs that run at the same time out of each other's
        // directory.
        dir_ = std::filesystem::temp_directory_path() /
               ("brisko_gfx_test_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir_);
        oldBase_ = path_base();
        path_set_base(dir_.string());
    }
    void TearDown() override {
        // The old base is put back before the directory is deleted, so that later file names do
        // not resolve against a path that is gone.
        path_set_base(oldBase_);
        std::filesystem::remove_all(dir_);
        GfxTest::TearDown();
    }
    std::filesystem::path dir_;
    std::string oldBase_;
};

using SpriteDraw = GfxTest;

TEST_F(SpriteDraw, ClipsAtEveryEdge) {
    // 5 x 4 sprite with distinct texels, some of them the key colour (black).
    std::vector<u32> texels(20);
    for (std::size_t i = 0; i < texels.size(); ++i) {
        // Every third texel is black; the others are multiples of one colour, such as 0x141618 for
        // i = 1. They all differ, so a shifted row or column shows up as a wrong colour.
        texels[i] = i % 3 == 0 ? BLACK : (0x0A0B0Cu * static_cast<u32>(i + 1)) & 0xFFFFFFu;
    }
    make_sprite(1, 5, 4, texels);
    // Positions inside, cut at each edge, with a single texel left at a corner ({-4, -3} and {W -
    // 1, H - 1}), just touching from outside, and far away.
    const struct {
        int x, y;
    } places[] = {{0, 0},         {-2, 3}, {W - 3, 5}, {7, -3}, {10, H - 1},  {-4, -3},
                  {W - 1, H - 1}, {-5, 0}, {W, 0},     {0, H},  {-100000, 7}, {3, 100000}};
    for (bool keyed : {false, true}) {
        for (const auto& p : places) {
            SCOPED_TRACE(testing::Message() << "keyed " << keyed << " at " << p.x << "," << p.y);
            fill_screen(BLUE);
            keyed ? sprite_draw_keyed(1, p.x, p.y) : sprite_draw(1, p.x, p.y);
            for (int y = 0; y < H; ++y) {
                for (int x = 0; x < W; ++x) {
                    // Works backwards from the screen pixel to the texel: with the sprite at x =
                    // -2, screen column 0 must show texel column 2. Pixels with no texel must keep
                    // the blue background.
                    const int sx = x - p.x;
                    const int sy = y - p.y;
                    u32 expected = BLUE;
                    if (sx >= 0 && sy >= 0 && sx < 5 && sy < 4) {
                        const u32 t = texels[static_cast<std::size_t>(sy * 5 + sx)];
                        expected = keyed && t == BLACK ? BLUE : t;
                    }
                    ASSERT_EQ(at(x, y), expected) << x << "," << y;
                }
            }
        }
    }
}

TEST_F(SpriteDraw, KeyColourIsPerSpriteAndDefaultForLaterLoads) {
    const std::vector<u32> texels = {MAGENTA, RED, BLACK, GREEN};
    make_sprite(1, 4, 1, texels);
    // Affects sprites loaded or created from here on; sprite 1 keeps black as its key.
    sprite_set_default_key_colour(255, 0, 255);
    make_sprite(2, 4, 1, texels);
    ASSERT_TRUE(sprite_create(3, 4, 1, SpriteMode::Plain));
    fill_screen(BLUE);
    sprite_draw_keyed(1, 0, 0); // loaded before: black is its key
    sprite_draw_keyed(2, 0, 1); // loaded after: magenta
    // Changes sprite 2 alone. Its third row therefore shows magenta again and loses the green
    // texel instead.
    sprite_set_key_colour(2, 0, 255, 0);
    sprite_draw_keyed(2, 0, 2);
    sprite_draw_keyed(3, 0, 3); // created filled black, key magenta: drawn black
    // One row for each draw above, in the same order; BLUE marks a texel that was left out.
    const u32 rows[4][4] = {{MAGENTA, RED, BLUE, GREEN},
                            {BLUE, RED, BLACK, GREEN},
                            {MAGENTA, RED, BLACK, BLUE},
                            {BLACK, BLACK, BLACK, BLACK}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(at(x, y), rows[y][x]) << x << "," << y;
        }
    }
}

TEST_F(SpriteDraw, DrawingOffLeavesTheScreenAloneUntilTurnedOnAgain) {
    make_sprite(1, 2, 2, {RED, RED, RED, RED});
    ASSERT_TRUE(quad_create(1, 1));
    fill_screen(BLUE);
    screen_set_drawing(false);
    sprite_draw(1, 0, 0);
    sprite_draw_rotated(1, 2, 0, 90.0f);
    // Drawing off does not make the block fail: quad_begin still succeeds, and the quad in it
    // leaves no pixel.
    ASSERT_TRUE(quad_begin());
    quad_draw(1, 4, 0, 255);
    quad_end();
    // The six columns cover all three attempts: the sprite at 0-1, the rotated one at 2-3 and the
    // quad at 4-5.
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(at(x, 0), BLUE) << x;
    }
    screen_set_drawing(true);
    sprite_draw(1, 0, 0);
    ASSERT_TRUE(quad_begin());
    quad_draw(1, 4, 0, 255);
    quad_end();
    EXPECT_EQ(at(0, 0), RED);
    EXPECT_EQ(at(4, 0), RED);
    screen_set_drawing(false);
    gfx_reset(); // back on
    // A green sprite, because the pixel is still red from the drawing above and another red one
    // would prove nothing.
    make_sprite(1, 2, 2, {GREEN, GREEN, GREEN, GREEN});
    sprite_draw(1, 0, 0);
    EXPECT_EQ(at(0, 0), GREEN);
}

TEST_F(SpriteDraw, RotatesClockwiseAboutTheCentre) {
    make_sprite(1, 3, 1, {RED, GREEN, BLUE});
    const struct {
        f32 degrees;
        std::vector<std::pair<int, int>> at; // where red, green, blue land
    } cases[] = {
        {0.0f, {{10, 10}, {11, 10}, {12, 10}}},   {90.0f, {{11, 9}, {11, 10}, {11, 11}}},
        {180.0f, {{12, 10}, {11, 10}, {10, 10}}}, {-90.0f, {{11, 11}, {11, 10}, {11, 9}}},
        {450.0f, {{11, 9}, {11, 10}, {11, 11}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        fill_screen(BLACK);
        sprite_draw_rotated(1, 10, 10, c.degrees);
        const u32 colours[3] = {RED, GREEN, BLUE};
        int drawn = 0;
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                drawn += at(x, y) != BLACK;
            }
        }
        // Exactly three pixels on the whole screen: the turn neither doubles a texel nor leaves a
        // hole.
        EXPECT_EQ(drawn, 3);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(at(c.at[static_cast<std::size_t>(i)].first,
                         c.at[static_cast<std::size_t>(i)].second),
                      colours[i]);
        }
    }
}

TEST_F(SpriteDraw, RefusesBadSlotsAndSizes) {
    const std::vector<u32> one = {RED};
    const std::vector<u8> file = picture_encode_bmp(one.data(), 1, 1);
    EXPECT_FALSE(sprite_load_memory(-1, file.data(), file.size(), SpriteMode::Plain));
    EXPECT_FALSE(sprite_create(-5, 4, 4, SpriteMode::Plain));
    EXPECT_FALSE(sprite_create(1, 0, 4, SpriteMode::Plain));
    EXPECT_FALSE(sprite_create(1, PICTURE_MAX_SIDE + 1, 4, SpriteMode::Plain));
    EXPECT_FALSE(sprite_grab(-1, 0, 0, 4, 4));
    // A file cut short by two bytes is refused whole; the check below shows that slot 2 stays
    // empty.
    EXPECT_FALSE(sprite_load_memory(2, file.data(), file.size() - 2, SpriteMode::Plain));
    // The highest slot an i16 can name is valid.
    EXPECT_TRUE(sprite_create(32767, 2, 2, SpriteMode::Plain));
    EXPECT_FALSE(sprite_exists(1));
    EXPECT_FALSE(sprite_exists(2));
    int w = 0, h = 0;
    EXPECT_FALSE(sprite_size(-1, w, h));
    fill_screen(BLUE);
    sprite_draw(1, 0, 0); // empty slot: nothing
    sprite_draw(-1, 0, 0);
    EXPECT_EQ(at(0, 0), BLUE);
    sprite_free(32767);
    EXPECT_FALSE(sprite_exists(32767));
}

using SpriteGrab = GfxFileTest;

TEST_F(SpriteGrab, RoundTripsThroughSavedBmp) {
    fill_screen(BLUE);
    draw_colour(255, 0, 0);
    // Red covers columns 2-4 and rows 2-3 of the screen. The grab starts at (-1, -1), so in the
    // sprite the same box is at columns 3-5 and rows 3-4.
    draw_box(2, 2, 3, 2);
    // Half off the top-left corner: the part outside the screen is black.
    ASSERT_TRUE(sprite_grab(5, -1, -1, 8, 6));
    int w = 0, h = 0;
    ASSERT_TRUE(sprite_size(5, w, h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 6);
    // This pointer into sprite 5 is read again after sprite 6 has been loaded, so it must not be
    // replaced by a pointer to the new sprite.
    const u32* grabbed = sprite_pixels(5);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int sx = x - 1, sy = y - 1;
            const u32 expected = sx < 0 || sy < 0                           ? BLACK
                                 : (sx >= 2 && sx < 5 && sy >= 2 && sy < 4) ? RED
                                                                            : BLUE;
            EXPECT_EQ(grabbed[y * 8 + x], expected) << x << "," << y;
        }
    }
    ASSERT_TRUE(sprite_save_bmp(5, "grab.bmp"));
    ASSERT_TRUE(sprite_load(6, "grab.bmp", SpriteMode::Plain));
    ASSERT_TRUE(sprite_size(6, w, h));
    // 8 x 6 pixels; the size must be right before 48 values are read from the pointer.
    ASSERT_EQ(w * h, 48);
    EXPECT_EQ(std::vector<u32>(sprite_pixels(6), sprite_pixels(6) + 48),
              std::vector<u32>(grabbed, grabbed + 48));
    EXPECT_FALSE(sprite_load(7, "missing.bmp", SpriteMode::Plain));
}

using ImageScale = GfxFileTest;

TEST_F(ImageScale, LoadsScalesAndSaves) {
    const std::vector<u32> two = {BLACK, WHITE};
    const std::vector<u8> file = picture_encode_bmp(two.data(), 2, 1);
    ASSERT_TRUE(file_write_all("two.bmp", file.data(), file.size()));
    ASSERT_TRUE(image_load("two.bmp"));
    // A refused size leaves the loaded image usable, as the next call scales it.
    EXPECT_FALSE(image_scale(0, 1));
    ASSERT_TRUE(image_scale(4, 2));
    EXPECT_EQ(image_width(), 4);
    EXPECT_EQ(image_height(), 2);
    ASSERT_TRUE(image_save_bmp("scaled.bmp"));
    ASSERT_TRUE(sprite_load(1, "scaled.bmp", SpriteMode::Plain));
    const u32* p = sprite_pixels(1);
    // Linear blending between pixel centres: output column 1 lies at 1.5 * 2 / 4 - 0.5 = 0.25
    // between black and white, about 64 or 0x40; column 2 lies at 0.75, giving 0xBF. The outer
    // columns are held at the end pixels. The source has one row, so both output rows are equal.
    const std::vector<u32> row = {0x000000, 0x404040, 0xBFBFBF, 0xFFFFFF};
    EXPECT_EQ(std::vector<u32>(p, p + 4), row);
    EXPECT_EQ(std::vector<u32>(p + 4, p + 8), row);
    // A failed load also drops the earlier image, so there is nothing left to save.
    EXPECT_FALSE(image_load("missing.bmp"));
    EXPECT_FALSE(image_save_bmp("nothing.bmp"));
}

using QuadDraw = GfxTest;

TEST_F(QuadDraw, KeyColourIsTransparentInTheTexture) {
    // Must come before the sprite is made, since the key is taken over at loading.
    sprite_set_default_key_colour(255, 0, 255);
    make_sprite(1, 2, 2, {RED, MAGENTA, MAGENTA, GREEN});
    ASSERT_TRUE(quad_create(1, 1));
    // The corners run clockwise from the top left and are relative to the position in quad_draw.
    // Each texel of the 2 x 2 sprite then covers 4 x 4 pixels, and the points checked below lie
    // away from the seams.
    quad_set_corners(1, 0, 0, 8, 0, 8, 8, 0, 8);
    fill_screen(BLUE);
    ASSERT_TRUE(quad_begin());
    quad_draw(1, 4, 4, 255);
    quad_end();
    EXPECT_EQ(at(5, 5), RED);
    EXPECT_EQ(at(10, 5), BLUE); // magenta texel cut out
    EXPECT_EQ(at(5, 10), BLUE);
    EXPECT_EQ(at(10, 10), GREEN);
    EXPECT_EQ(at(2, 2), BLUE); // outside the quad
}

TEST_F(QuadDraw, LaterDrawingCoversEarlierQuads) {
    make_sprite(1, 1, 1, {RED});
    make_sprite(2, 4, 4, std::vector<u32>(16, GREEN));
    make_sprite(3, 1, 1, {WHITE});
    ASSERT_TRUE(quad_create(1, 1));
    ASSERT_TRUE(quad_create(3, 3));
    quad_set_corners(1, 0, 0, 10, 0, 10, 10, 0, 10);
    quad_set_corners(3, 0, 0, 4, 0, 4, 4, 0, 4);
    fill_screen(BLUE);
    // The order of the calls alone decides what is on top, even when quads, sprites and boxes are
    // mixed in one block. Point (4, 4) lies in all three images, and (9, 9) in the first quad and
    // the box only.
    ASSERT_TRUE(quad_begin());
    quad_draw(1, 0, 0, 255);
    sprite_draw(2, 2, 2);    // over the first quad
    quad_draw(3, 4, 4, 255); // over the sprite
    draw_colour(0, 0, 0);
    draw_box(9, 9, 1, 1); // over the first quad
    quad_end();
    EXPECT_EQ(at(0, 0), RED);
    EXPECT_EQ(at(2, 2), GREEN);
    EXPECT_EQ(at(4, 4), WHITE);
    EXPECT_EQ(at(9, 9), BLACK);
    EXPECT_EQ(at(12, 12), BLUE);
}

TEST_F(QuadDraw, NeedsAScreenAndABeginBlock) {
    make_sprite(1, 1, 1, {RED});
    ASSERT_TRUE(quad_create(1, 1));
    EXPECT_FALSE(quad_create(-1, 1));
    EXPECT_FALSE(quad_create(2, 9)); // no sprite
    fill_screen(BLUE);
    quad_draw(1, 0, 0, 255); // outside quad_begin / quad_end
    // An end without a begin is accepted and draws nothing.
    quad_end();
    EXPECT_EQ(at(0, 0), BLUE);
    // A flip inside the block presents what was drawn so far.
    ASSERT_TRUE(quad_begin());
    quad_draw(1, 0, 0, 255);
    screen_flip();
    EXPECT_EQ(headless_last_frame()[0], RED);
    quad_end();
    screen_close();
    EXPECT_FALSE(quad_begin());
}

using Draw2d = GfxTest;

// Turns pixels into rows of text so that the expected shapes can be written as small pictures.
// Just the exact ink colour gives '#'; any other value gives '.'.
std::vector<std::string> picture_of(const u32* pixels, int width, int height, u32 ink) {
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            row += pixels[y * width + x] == ink ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST_F(Draw2d, DrawsBoxesLinesAndCirclesOnASprite) {
    struct Case {
        const char* name;
        bool outline;
        void (*draw)();
        std::vector<std::string> expected;
    };
    // Lines include both end points. The clipped box would reach column 7, so its right side is
    // not seen. The far line spans 4000000000 columns, more than a 32-bit int can hold, and must
    // still fill its row.
    const Case cases[] = {
        {"filled box",
         false,
         [] { draw_box(1, 1, 3, 2); },
         {"......", ".###..", ".###..", "......", "......", "......"}},
        {"outline box clipped",
         true,
         [] { draw_box(2, 1, 6, 4); },
         {"......", "..####", "..#...", "..#...", "..####", "......"}},
        {"shallow line",
         false,
         [] { draw_line(0, 0, 5, 2); },
         {"##....", "..##..", "....##", "......", "......", "......"}},
        {"steep line backwards",
         false,
         [] { draw_line(1, 5, 0, 0); },
         {"#.....", "#.....", "#.....", ".#....", ".#....", ".#...."}},
        {"line far outside",
         false,
         [] { draw_line(-2000000000, 3, 2000000000, 3); },
         {"......", "......", "......", "######", "......", "......"}},
        {"outline circle",
         true,
         [] { draw_circle(2, 2, 2); },
         {".###..", "#...#.", "#...#.", "#...#.", ".###..", "......"}},
        {"filled circle at the edge",
         false,
         [] { draw_circle(5, 5, 1); },
         {"......", "......", "......", "......", ".....#", "....##"}},
    };
    ASSERT_TRUE(sprite_create(1, 6, 6, SpriteMode::Plain));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(draw_begin(1));
        // Outline may still be on from the case before; the clearing box would then draw just a
        // frame and leave old ink inside.
        draw_mode(false, false);
        draw_colour(0, 0, 0);
        draw_box(0, 0, 6, 6);
        draw_colour(255, 255, 255);
        draw_mode(false, c.outline);
        c.draw();
        draw_end();
        EXPECT_EQ(picture_of(sprite_pixels(1), 6, 6, WHITE), c.expected);
    }
    EXPECT_FALSE(draw_begin(2));
    // The target freed inside the pair: later calls draw nothing.
    ASSERT_TRUE(draw_begin(1));
    sprite_free(1);
    draw_box(0, 0, 6, 6);
    draw_line(0, 0, 5, 5);
    draw_end();
    // Drawing to the freed target must not bring the sprite back.
    EXPECT_FALSE(sprite_exists(1));
}

TEST_F(Draw2d, TextBlendsOverAnOptionalBackground) {
    const int tw = text_width("Hi");
    const int th = text_height();
    ASSERT_GT(tw, 0);
    ASSERT_GT(th, 0);
    // Leaves a pixel free on both sides of the text, so the check at column tw + 1 stays on the
    // screen.
    ASSERT_LT(tw + 2, W);
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent);
        fill_screen(RED);
        // Target -1 is the screen, not a sprite slot.
        ASSERT_TRUE(draw_begin(-1));
        draw_colour(255, 255, 255);
        draw_mode(transparent, false);
        draw_text(1, 1, "Hi");
        draw_end();
        int red = 0, white = 0;
        for (int y = 1; y < std::min(H, 1 + th); ++y) {
            for (int x = 1; x < 1 + tw; ++x) {
                const u32 p = at(x, y);
                red += p == RED;
                // Glyph edges may be blended, so white is counted from above 200 in each channel,
                // while red must be the untouched background.
                white += ((p >> 16) & 255) > 200 && ((p >> 8) & 255) > 200 && (p & 255) > 200;
                if (!transparent) {
                    // White coverage over a black box: only greys.
                    EXPECT_TRUE(((p >> 16) & 255) == (p & 255) && ((p >> 8) & 255) == (p & 255));
                }
            }
        }
        EXPECT_GT(white, 0);
        // Red survives inside the text box exactly when the background is transparent; otherwise
        // the black box covers all of it.
        EXPECT_EQ(red > 0, transparent);
        EXPECT_EQ(at(0, 0), RED);
        EXPECT_EQ(at(tw + 1, 0), RED);
    }
}

TEST_F(Draw2d, TextSizeChangesMetricsUntilSetBack) {
    // Measured before any size is set here, so the equality at the end also shows that 12 is the
    // size in force at the start.
    const int width12 = text_width("Force 60Hz (Refreshrate)");
    const int height12 = text_height();
    text_set_size(10);
    EXPECT_LT(text_width("Force 60Hz (Refreshrate)"), width12);
    EXPECT_LT(text_height(), height12);
    text_set_size(12);
    EXPECT_EQ(text_width("Force 60Hz (Refreshrate)"), width12);
    EXPECT_EQ(text_height(), height12);
}

using ScreenFlip = GfxTest;

TEST_F(ScreenFlip, HoldsTheFrameRateOnTheVirtualClock) {
    // All three fit into a frame of 16667 microseconds, so the wait must shrink as the work grows.
    for (u64 work : {0u, 5000u, 16000u}) {
        SCOPED_TRACE(work);
        headless_set_present_step_us(work); // time the frame's work takes
        screen_set_frame_rate(60);
        // Sets the starting point from which the following frames are timed.
        screen_flip();
        const u64 start = backend::ticks_us();
        u64 previous = start;
        for (int i = 0; i < 60; ++i) {
            screen_flip();
            const u64 now = backend::ticks_us();
            // Each frame ends within a few microseconds of its 1/60 s boundary.
            EXPECT_NEAR(static_cast<f64>(now - previous), 16667.0, 40.0) << i;
            previous = now;
        }
        // Single errors must not add up: 40 microseconds in each of 60 frames would come to 2400.
        EXPECT_NEAR(static_cast<f64>(previous - start), 1000000.0, 40.0);
    }
}

TEST_F(ScreenFlip, ResynchronisesAfterAStall) {
    headless_set_present_step_us(0);
    screen_set_frame_rate(50);
    screen_flip();
    screen_flip();
    // At 50 frames a second this is 15 whole frames of 20000 microseconds.
    backend::sleep_us(300000); // loading
    const u64 before = backend::ticks_us();
    screen_flip(); // late: no wait, and a new run starts here
    const u64 afterLate = backend::ticks_us();
    EXPECT_LT(afterLate - before, 100u);
    screen_flip();
    screen_flip();
    // Two whole frames, not a burst to catch up the lost ones.
    EXPECT_NEAR(static_cast<f64>(backend::ticks_us() - afterLate), 40000.0, 40.0);
}

TEST_F(ScreenFlip, LeavesTheWaitingToVsync) {
    // The fixture's window is closed first, and the refresh rate is set before the new one opens
    // with vsync at the same 60 Hz.
    screen_close();
    headless_set_refresh_rate(60);
    headless_set_present_step_us(0);
    ASSERT_TRUE(screen_open(W, H, 32, "test", true));
    ASSERT_TRUE(backend::window_vsync());
    screen_set_frame_rate(60);
    const u64 start = backend::ticks_us();
    for (int i = 0; i < 10; ++i) {
        screen_flip();
    }
    // Waiting in screen_flip itself would take about 166667 microseconds for ten frames; with
    // vsync that wait is left to the display.
    EXPECT_LT(backend::ticks_us() - start, 100u);
}

TEST_F(ScreenFlip, PresentsWithoutWaitingWhenNoRateIsSet) {
    headless_set_present_step_us(0);
    fill_screen(GREEN);
    const u64 start = backend::ticks_us();
    for (int i = 0; i < 10; ++i) {
        screen_flip();
    }
    EXPECT_LT(backend::ticks_us() - start, 100u);
    // One present for each flip, counted from the reset in SetUp.
    EXPECT_EQ(headless_present_count(), 10);
    ASSERT_EQ(headless_last_frame().size(), static_cast<std::size_t>(W * H));
    EXPECT_EQ(headless_last_frame()[0], GREEN);
}

} // namespace
} // namespace brisko
