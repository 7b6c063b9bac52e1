/*
 * Keeps sprites in a table of slots, draws them on the screen and holds one separate working image
 * that can be scaled and saved. Sprites come from decoded pictures, from blank buffers or from a
 * grab of the screen, and they all enter the table through sprite_put. Drawing looks the sprite
 * up, flushes recorded quads so that the new pixels land on top of them, limits the area to the
 * screen and then copies texels. The working image shares the picture functions but never touches
 * the slots.
 */
#include "platform/gfx.h"
#include "platform/gfx/gfx_internal.h"
#include "platform/picture.h"
#include "platform/system.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace brisko {

namespace {

std::vector<std::unique_ptr<gfx::Sprite>> g_sprites;
u32 g_defaultKey = 0;
Picture g_image;

// Checks everything before touching the table, so a refused size or slot leaves the old sprite in
// place. On success the previous sprite is destroyed, and pointers obtained for it become invalid.
gfx::Sprite* sprite_put(i16 slot, int width, int height, SpriteMode mode) {
    if (!gfx::slot_valid(slot) || width <= 0 || height <= 0 || width > PICTURE_MAX_SIDE ||
        height > PICTURE_MAX_SIDE) {
        return nullptr;
    }
    if (g_sprites.empty()) {
        g_sprites.resize(gfx::SLOT_COUNT);
    }
    auto sprite = std::make_unique<gfx::Sprite>();
    sprite->width = width;
    sprite->height = height;
    sprite->pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    // The default key is copied at creation; changing the default later does not affect sprites
    // that already exist.
    sprite->keyXrgb = g_defaultKey;
    sprite->mode = mode;
    auto& entry = g_sprites[static_cast<std::size_t>(slot)];
    entry = std::move(sprite);
    return entry.get();
}

bool sprite_from_picture(i16 slot, Picture&& picture, SpriteMode mode) {
    gfx::Sprite* sprite = sprite_put(slot, picture.width, picture.height, mode);
    if (sprite == nullptr) {
        return false;
    }
    // Replaces the zeroed buffer made by sprite_put. Drawing indexes by width and height alone, so
    // the picture must bring width * height pixels.
    sprite->pixels = std::move(picture.pixels);
    return true;
}

// The part of a w x h rectangle placed at (x, y) that lies inside a target.
struct Clip {
    // The dst pair is the first visible pixel in the target, the src pair the matching position
    // inside the rectangle.
    int dstX = 0;
    int dstY = 0;
    int srcX = 0;
    int srcY = 0;
    int width = 0;
    int height = 0;
};

// Returns false and leaves clip untouched when nothing is visible. A 64 wide rectangle at x = -10
// on a 640 wide target gives x0 = 0 and x1 = 54, hence dstX 0, srcX 10 and width 54.
bool clip_rect(int x, int y, int width, int height, int targetWidth, int targetHeight, Clip& clip) {
    const i64 x0 = std::max<i64>(x, 0);
    const i64 y0 = std::max<i64>(y, 0);
    // Summed in 64 bits, because x + width can exceed the int range for a position far to the
    // right.
    const i64 x1 = std::min<i64>(static_cast<i64>(x) + width, targetWidth);
    const i64 y1 = std::min<i64>(static_cast<i64>(y) + height, targetHeight);
    if (x0 >= x1 || y0 >= y1) {
        return false;
    }
    clip.dstX = static_cast<int>(x0);
    clip.dstY = static_cast<int>(y0);
    clip.srcX = static_cast<int>(x0 - x);
    clip.srcY = static_cast<int>(y0 - y);
    clip.width = static_cast<int>(x1 - x0);
    clip.height = static_cast<int>(y1 - y0);
    return true;
}

std::size_t index_of(int x, int y, int pitch) {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(pitch) +
           static_cast<std::size_t>(x);
}

// Sprite and screen drawing share the clip; `keyed` skips texels of the key colour.
void sprite_blit(i16 slot, int x, int y, bool keyed) {
    const gfx::Sprite* sprite = gfx::sprite_get(slot);
    if (sprite == nullptr || !gfx::screen_drawing()) {
        return;
    }
    // Flushed before any pixel is written, otherwise quads recorded earlier would later be drawn
    // over this sprite.
    gfx::quad_flush();
    const gfx::Surface screen = gfx::screen_surface();
    Clip c;
    if (screen.pixels == nullptr ||
        !clip_rect(x, y, sprite->width, sprite->height, screen.width, screen.height, c)) {
        return;
    }
    const u32 key = sprite->keyXrgb;
    for (int row = 0; row < c.height; ++row) {
        const u32* src = sprite->pixels.data() + index_of(c.srcX, c.srcY + row, sprite->width);
        u32* dst = screen.pixels + index_of(c.dstX, c.dstY + row, screen.width);
        if (!keyed) {
            std::memcpy(dst, src, static_cast<std::size_t>(c.width) * sizeof(u32));
            continue;
        }
        // Written as a select so the compiler can vectorise it.
        for (int i = 0; i < c.width; ++i) {
            // The whole 32-bit value is compared, so the match depends on sprite pixels having a
            // zero top byte, as xrgb produces.
            dst[i] = src[i] == key ? dst[i] : src[i];
        }
    }
}

// cos and sin of a clockwise turn in 16.16 fixed point; quarter turns are exact.
void turn_fixed(f32 degrees, i64& cosine, i64& sine) {
    // fmod keeps the sign, so -90 stays -90 and becomes 270 below. A tiny negative angle can round
    // up to exactly 360; it takes the general path and still yields 65536 and 0.
    f64 d = std::fmod(static_cast<f64>(degrees), 360.0);
    if (d < 0.0) {
        d += 360.0;
    }
    if (d == 0.0 || d == 90.0 || d == 180.0 || d == 270.0) {
        static constexpr i64 COS[4] = {65536, 0, -65536, 0};
        static constexpr i64 SIN[4] = {0, 65536, 0, -65536};
        // For example, 270 gives index 3, so cosine 0 and sine -65536.
        const int q = static_cast<int>(d / 90.0);
        cosine = COS[q];
        sine = SIN[q];
        return;
    }
    const f64 radians = d * 3.14159265358979323846 / 180.0;
    // At 30 degrees this gives 56756 for the cosine and 32768 for the sine.
    cosine = std::llround(std::cos(radians) * 65536.0);
    sine = std::llround(std::sin(radians) * 65536.0);
}

} // namespace

namespace gfx {

// Gives nullptr for a negative slot, an unused slot or a table not yet allocated. The pointer
// lasts until the slot is refilled or freed.
Sprite* sprite_get(i16 slot) {
    if (!slot_valid(slot) || g_sprites.empty()) {
        return nullptr;
    }
    return g_sprites[static_cast<std::size_t>(slot)].get();
}

} // namespace gfx

bool sprite_load(i16 slot, const char* fileName, SpriteMode mode) {
    std::vector<u8> bytes;
    if (!gfx::slot_valid(slot) || fileName == nullptr || !file_read_all(fileName, bytes)) {
        return false;
    }
    return sprite_load_memory(slot, bytes.data(), bytes.size(), mode);
}

// Decoding goes into a local picture, so data that fails to decode leaves the sprite in the slot
// unchanged.
bool sprite_load_memory(i16 slot, const u8* data, std::size_t size, SpriteMode mode) {
    Picture picture;
    if (!gfx::slot_valid(slot) || !picture_decode(data, size, picture)) {
        return false;
    }
    return sprite_from_picture(slot, std::move(picture), mode);
}

bool sprite_create(i16 slot, int width, int height, SpriteMode mode) {
    return sprite_put(slot, width, height, mode) != nullptr;
}

// Replaces the slot's sprite with a copy of a screen area. An area wholly outside the screen still
// succeeds and gives a black sprite.
bool sprite_grab(i16 slot, int x, int y, int width, int height) {
    const gfx::Surface screen = gfx::screen_surface();
    if (screen.pixels == nullptr || !gfx::slot_valid(slot)) {
        return false;
    }
    // Recorded quads have to be in the frame buffer before it is read, or they would be absent
    // from the copy.
    gfx::quad_flush();
    gfx::Sprite* sprite = sprite_put(slot, width, height, SpriteMode::Plain);
    if (sprite == nullptr) {
        return false;
    }
    // Parts outside the screen stay black.
    Clip c;
    // The roles are swapped: the screen is the rectangle, placed at (-x, -y) in the sprite.
    // Grabbing 100 columns at x = 600 from a 640 wide screen copies 40 columns from srcX 600 to
    // dstX 0, and the other 60 keep their zero fill.
    if (clip_rect(-x, -y, screen.width, screen.height, width, height, c)) {
        for (int row = 0; row < c.height; ++row) {
            const u32* src = screen.pixels + index_of(c.srcX, c.srcY + row, screen.width);
            u32* dst = sprite->pixels.data() + index_of(c.dstX, c.dstY + row, width);
            for (int i = 0; i < c.width; ++i) {
                // Keeps the top byte zero whatever the screen holds, so that later key comparisons
                // work.
                dst[i] = src[i] & 0x00FFFFFFu;
            }
        }
    }
    return true;
}

bool sprite_exists(i16 slot) {
    return gfx::sprite_get(slot) != nullptr;
}

void sprite_draw(i16 slot, int x, int y) {
    sprite_blit(slot, x, y, false);
}

void sprite_draw_keyed(i16 slot, int x, int y) {
    sprite_blit(slot, x, y, true);
}

// (x, y) is where the top-left corner of the unturned sprite would be; the picture turns
// clockwise on screen about its centre, nearest texel, key colour skipped.
void sprite_draw_rotated(i16 slot, int x, int y, f32 degrees) {
    const gfx::Sprite* sprite = gfx::sprite_get(slot);
    // An infinite or NaN angle has no usable sine or cosine to convert to fixed point, so nothing
    // is drawn.
    if (sprite == nullptr || !std::isfinite(degrees) || !gfx::screen_drawing()) {
        return;
    }
    gfx::quad_flush();
    const gfx::Surface screen = gfx::screen_surface();
    if (screen.pixels == nullptr) {
        return;
    }
    i64 cosine = 0;
    i64 sine = 0;
    turn_fixed(degrees, cosine, sine);
    const i64 w = sprite->width;
    const i64 h = sprite->height;
    // Twice the centre, so that pixel centres are whole numbers in half-pixel units.
    const i64 cx2 = 2 * static_cast<i64>(x) + w;
    const i64 cy2 = 2 * static_cast<i64>(y) + h;
    // Half the diagonal, rounded up, plus one pixel of slack: the sprite cannot reach further at
    // any angle. A 30 x 40 sprite has a diagonal of 50, so reach is 26.
    const i64 reach =
        static_cast<i64>(std::ceil(std::sqrt(static_cast<f64>(w * w + h * h)) / 2.0)) + 1;
    const i64 x0 = std::max<i64>(cx2 / 2 - reach, 0);
    const i64 x1 = std::min<i64>(cx2 / 2 + reach + 1, screen.width);
    const i64 y0 = std::max<i64>(cy2 / 2 - reach, 0);
    const i64 y1 = std::min<i64>(cy2 / 2 + reach + 1, screen.height);
    const u32 key = sprite->keyXrgb;
    for (i64 py = y0; py < y1; ++py) {
        // Distance of the pixel's centre from the sprite's centre in half pixels. With y = 0 and h
        // = 3, row 1 gives 2 + 1 - 3 = 0, exactly the middle.
        const i64 dy2 = 2 * py + 1 - cy2;
        u32* dst =
            screen.pixels + static_cast<std::size_t>(py) * static_cast<std::size_t>(screen.width);
        for (i64 px = x0; px < x1; ++px) {
            const i64 dx2 = 2 * px + 1 - cx2;
            // Inverse turn back into the sprite, in 16.16 half-pixels from its centre.
            const i64 sx2 = cosine * dx2 + sine * dy2 + w * 65536;
            // Adding h * 65536 moves the origin from the centre to the top edge. Unturned, the
            // first row has dy2 = 1 - h, so sy2 is 65536 and the shift by 17 below gives row 0.
            const i64 sy2 = -sine * dx2 + cosine * dy2 + h * 65536;
            // This is the only lower bound check, made before the shift; the upper bounds are
            // tested on whole texels afterwards.
            if (sx2 < 0 || sy2 < 0) {
                continue;
            }
            // 16 bits remove the fixed-point fraction and one more turns half pixels into texels.
            const i64 sx = sx2 >> 17;
            const i64 sy = sy2 >> 17;
            if (sx >= w || sy >= h) {
                continue;
            }
            const u32 texel = sprite->pixels[static_cast<std::size_t>(sy * w + sx)];
            if (texel != key) {
                dst[px] = texel;
            }
        }
    }
}

// Affects later draws and quads created from now on; an existing quad keeps the key its texture
// was made with.
void sprite_set_key_colour(i16 slot, u8 r, u8 g, u8 b) {
    if (gfx::Sprite* sprite = gfx::sprite_get(slot)) {
        sprite->keyXrgb = gfx::xrgb(r, g, b);
    }
}

void sprite_set_default_key_colour(u8 r, u8 g, u8 b) {
    g_defaultKey = gfx::xrgb(r, g, b);
}

// On failure width and height are left as the caller set them.
bool sprite_size(i16 slot, int& width, int& height) {
    const gfx::Sprite* sprite = gfx::sprite_get(slot);
    if (sprite == nullptr) {
        return false;
    }
    width = sprite->width;
    height = sprite->height;
    return true;
}

void sprite_free(i16 slot) {
    if (gfx::sprite_get(slot) != nullptr) {
        // Recorded quads point at the snapshot in their own slot, not at these pixels, so no flush
        // comes first.
        g_sprites[static_cast<std::size_t>(slot)].reset();
    }
}

bool sprite_save_bmp(i16 slot, const char* fileName) {
    const gfx::Sprite* sprite = gfx::sprite_get(slot);
    if (sprite == nullptr || fileName == nullptr) {
        return false;
    }
    const std::vector<u8> bytes =
        picture_encode_bmp(sprite->pixels.data(), sprite->width, sprite->height);
    return file_write_all(fileName, bytes.data(), bytes.size());
}

// Encodes as sprite_save_bmp does but passes on the result of file_write_new; Failed also covers
// an empty slot or a null name.
SaveResult sprite_save_bmp_new(i16 slot, const char* fileName) {
    const gfx::Sprite* sprite = gfx::sprite_get(slot);
    if (sprite == nullptr || fileName == nullptr) {
        return SaveResult::Failed;
    }
    const std::vector<u8> bytes =
        picture_encode_bmp(sprite->pixels.data(), sprite->width, sprite->height);
    return file_write_new(fileName, bytes.data(), bytes.size());
}

// The pointer becomes stale once the slot is refilled or freed.
const u32* sprite_pixels(i16 slot) {
    const gfx::Sprite* sprite = gfx::sprite_get(slot);
    return sprite != nullptr ? sprite->pixels.data() : nullptr;
}

bool image_load(const char* fileName) {
    std::vector<u8> bytes;
    if (fileName == nullptr || !file_read_all(fileName, bytes)) {
        // A failed read drops the previous image, so a later scale or save fails instead of
        // working on old content.
        g_image = {};
        return false;
    }
    return image_load_memory(bytes.data(), bytes.size());
}

bool image_load_memory(const u8* data, std::size_t size) {
    return picture_decode(data, size, g_image);
}

bool image_scale(int width, int height) {
    if (g_image.width <= 0 || width <= 0 || height <= 0 || width > PICTURE_MAX_SIDE ||
        height > PICTURE_MAX_SIDE) {
        return false;
    }
    // Scales the current image, not the one first loaded, so detail lost by shrinking does not
    // return when it is enlarged again.
    g_image = picture_scale(g_image, width, height);
    return true;
}

bool image_save_bmp(const char* fileName) {
    if (g_image.width <= 0 || fileName == nullptr) {
        return false;
    }
    const std::vector<u8> bytes =
        picture_encode_bmp(g_image.pixels.data(), g_image.width, g_image.height);
    return file_write_all(fileName, bytes.data(), bytes.size());
}

int image_width() {
    return g_image.width;
}
int image_height() {
    return g_image.height;
}

void gfx_reset() {
    gfx::quad_reset();
    gfx::draw_reset();
    gfx::screen_reset_frame_rate();
    gfx::screen_reset_drawing();
    g_sprites.clear();
    // Releases the table itself too; sprite_put allocates it again when it finds it empty.
    g_sprites.shrink_to_fit();
    g_defaultKey = 0;
    g_image = {};
}

} // namespace brisko
