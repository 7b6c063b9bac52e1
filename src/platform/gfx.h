#pragma once

// Graphics services the game draws through: one screen, numbered sprite slots, numbered
// textured-quad slots and simple 2D drawing. Everything is software-rendered into a 32-bit
// XRGB8888 frame buffer that the backend only presents.

#include "platform/blend.h"
#include "platform/types.h"

#include <cstddef>
#include <vector>

namespace brisko {

namespace raster {
struct QuadCall;
}

struct DisplayMode {
    u16 width = 0;
    u16 height = 0;
    u8 depth = 32;       // bits per pixel
    u8 refreshRate = 60; // Hz
};

enum class SpriteMode : u8 { Plain = 0, Texture = 4 };

// Screen ---------------------------------------------------------------------------------
std::vector<DisplayMode> screen_modes();
// Full screen: a borderless desktop window showing the w x h picture scaled with its aspect
// kept. refresh60 asks for vsync when the display runs at 60 Hz. False on failure.
bool screen_open(int width, int height, int depth, const char* title, bool refresh60);
// A centred window with caption and close box, client size width x height.
bool screen_open_windowed(int width, int height, const char* title);
void screen_close();
bool screen_is_open();
int screen_width();
int screen_height();
void screen_clear(u8 r, u8 g, u8 b);
void screen_set_frame_rate(int framesPerSecond); // 0: no limit
// Waits until the next 1/rate boundary of the current run, then presents. A flip more than
// a frame late starts a new run instead of catching up. With vsync at the set rate the
// display does the waiting.
void screen_flip();
// While off, sprite and quad drawing leave the screen's pixels as they are (the calls do
// nothing else either); for headless runs that need the game's state but not its picture.
// On at start and after gfx_reset.
void screen_set_drawing(bool on);
// The frame buffer (XRGB8888, screen_width() * screen_height(), rows top to bottom).
u32* screen_pixels();

// Sprites ---------------------------------------------------------------------------------
// Pictures are recognised by content (BMP or JPEG). Texels equal to the slot's key colour
// are transparent for keyed drawing and for quads made from the sprite.
bool sprite_load(i16 slot, const char* fileName, SpriteMode mode);
bool sprite_load_memory(i16 slot, const u8* data, std::size_t size, SpriteMode mode);
bool sprite_create(i16 slot, int width, int height, SpriteMode mode);
// From the screen; parts of the rectangle outside the screen come out black.
bool sprite_grab(i16 slot, int x, int y, int width, int height);
bool sprite_exists(i16 slot);
// Sprite drawing goes to the screen, clipped; (x, y) is the sprite's top-left corner.
void sprite_draw(i16 slot, int x, int y);
void sprite_draw_keyed(i16 slot, int x, int y);
// Keyed, turned clockwise on screen about the sprite's centre; at 0 degrees the same pixels
// as sprite_draw_keyed at (x, y). Nearest texel.
void sprite_draw_rotated(i16 slot, int x, int y, f32 degrees);
// Key colour of one existing sprite.
void sprite_set_key_colour(i16 slot, u8 r, u8 g, u8 b);
// Key colour given to every sprite loaded or created from now on (black at start).
void sprite_set_default_key_colour(u8 r, u8 g, u8 b);
bool sprite_size(i16 slot, int& width, int& height);
void sprite_free(i16 slot);
bool sprite_save_bmp(i16 slot, const char* fileName);
// The same into a file that must not exist yet; an existing one is left alone (Exists).
SaveResult sprite_save_bmp_new(i16 slot, const char* fileName);
// Pixels of a sprite (XRGB8888), for tools and tests; nullptr when the slot is empty.
const u32* sprite_pixels(i16 slot);

// One working image, for loading, scaling and re-saving pictures.
bool image_load(const char* fileName);
bool image_load_memory(const u8* data, std::size_t size);
bool image_scale(int width, int height);
bool image_save_bmp(const char* fileName);
int image_width();
int image_height();

// Textured quads ---------------------------------------------------------------------------
// Corners 1..4 carry texture coordinates (0,0) (1,0) (1,1) (0,1). The quad is the triangles
// (1,2,4) and (2,3,4) and is drawn only where they run clockwise on screen (y down).
// quad_create snapshots the sprite with its key colour cut out; the corners start as the
// sprite's own rectangle, (0,0) (w,0) (w,h) (0,h), and the weights as 1.
bool quad_create(i16 quad, i16 sprite);
void quad_set_corners(i16 quad, f32 x1, f32 y1, f32 x2, f32 y2, f32 x3, f32 y3, f32 x4, f32 y4);
void quad_set_weights(i16 quad, f32 w1, f32 w2, f32 w3, f32 w4);
void quad_draw(i16 quad, int x, int y, int opacity);
void quad_set_blend(u8 source, u8 destination);
void quad_set_filter(bool bilinear);
bool quad_begin(); // resets the blend pair to (5, 6)
void quad_end();
bool quad_exists(i16 quad);
void quad_free(i16 quad);
// Screen bands drawn in parallel by quad_end (1 = single thread). Results are identical.
void quad_set_threads(int threads);
// Sees every quad call handed to the rasterizer, for tools that record scenes; nullptr: none.
using QuadObserver = void (*)(const raster::QuadCall& call);
void quad_set_observer(QuadObserver observer);

// 2D drawing -------------------------------------------------------------------------------
// Between draw_begin and draw_end the calls below draw on the screen (slot -1) or a sprite;
// outside such a pair they draw on the screen. Text has an opaque black box behind it unless
// the background is transparent.
bool draw_begin(i16 sprite);
void draw_end();
void draw_colour(u8 r, u8 g, u8 b);
void draw_mode(bool transparentTextBackground, bool outline);
void draw_text(int x, int y, const char* text); // top-left at (x, y), default font
int text_width(const char* text);
int text_height();
// Pixel size of the default font for the text calls that follow (12 at start).
void text_set_size(int pixels);
void draw_box(int x, int y, int width, int height);     // filled, or outline in outline mode
void draw_line(int x1, int y1, int x2, int y2);         // both end points drawn
void draw_circle(int centreX, int centreY, int radius); // filled, or outline in outline mode

// Frees every sprite, quad and the working image and forgets the frame rate and drawing
// state; for tests and shutdown. The screen stays open.
void gfx_reset();

} // namespace brisko
