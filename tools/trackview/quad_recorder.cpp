/*
 * Collects the quad calls that the graphics layer reports while frames are drawn, and turns them
 * into one binary file. Between start and stop the observer appends calls to the open frame, and
 * ending a frame moves that list to the finished ones. Writing uses finished frames only, so the
 * last frame must be ended first. Calls refer to their textures by pointer and texels are read
 * only when writing, so the textures must still exist then.
 */
#include "trackview/quad_recorder.h"

#include "platform/bytes.h"
#include "platform/gfx.h"

#include <cstdio>
#include <cstring>
#include <map>

namespace brisko::tools {

namespace {

std::vector<std::vector<raster::QuadCall>> g_frames;
std::vector<raster::QuadCall> g_current;

// Copies the call with its texture pointer, not the texels.
void observe(const raster::QuadCall& call) {
    g_current.push_back(call);
}

// Key colour of recorded textures; an opaque texel of that colour is moved off it by one.
constexpr u8 KEY_R = 255, KEY_G = 0, KEY_B = 255;

void put_texture(std::vector<u8>& out, const raster::Texture& t, std::size_t number) {
    put_u16(out, static_cast<u16>(t.width));
    put_u16(out, static_cast<u16>(t.height));
    put_u8(out, t.keyed ? u8{1} : u8{0});
    put_u8(out, KEY_R);
    put_u8(out, KEY_G);
    put_u8(out, KEY_B);
    // The whole zero-filled array is written, so the name field has 24 bytes whatever the number:
    // "texture7" is followed by 16 zeros.
    char name[24] = {};
    std::snprintf(name, sizeof name, "texture%u", static_cast<unsigned>(number));
    for (char c : name) {
        put_u8(out, static_cast<u8>(c));
    }
    const u32* origin = t.origin();
    for (int y = 0; y < t.height; ++y) {
        for (int x = 0; x < t.width; ++x) {
            // Rows lie pitch texels apart, which can be more than the width; only the visible part
            // is written.
            const u32 texel = origin[y * t.pitch + x];
            u32 r = (texel >> 16) & 0xFF, g = (texel >> 8) & 0xFF, b = texel & 0xFF;
            // Only alpha 0 becomes the key colour. Texels with alpha 1 to 255 keep their colour,
            // and their alpha is not stored.
            if ((texel >> 24) == 0) {
                r = KEY_R;
                g = KEY_G;
                b = KEY_B;
            } else if (r == KEY_R && g == KEY_G && b == KEY_B) {
                r = KEY_R - 1;
            }
            put_u8(out, static_cast<u8>(r));
            put_u8(out, static_cast<u8>(g));
            put_u8(out, static_cast<u8>(b));
        }
    }
}

} // namespace

// Drops only an unfinished frame; finished ones stay until quad_recorder_clear.
void quad_recorder_start() {
    g_current.clear();
    quad_set_observer(observe);
}

void quad_recorder_stop() {
    quad_set_observer(nullptr);
}

void quad_recorder_end_frame() {
    // Taken before the move, which carries away both the calls and their storage.
    const std::size_t calls = g_current.size();
    g_frames.push_back(std::move(g_current));
    g_current.clear();
    // Room for a frame like the last one, so that recording does not grow the list call by
    // call while a frame is drawn.
    g_current.reserve(calls);
}

const std::vector<std::vector<raster::QuadCall>>& quad_recorder_frames() {
    return g_frames;
}

void quad_recorder_clear() {
    g_frames.clear();
    g_current.clear();
}

bool quad_recorder_write(const std::string& path, int width, int height) {
    std::map<const raster::Texture*, u32> numbers;
    std::vector<const raster::Texture*> textures;
    for (const auto& frame : g_frames) {
        for (const raster::QuadCall& call : frame) {
            // A texture gets the next free number at its first use, and emplace refuses it
            // afterwards: uses A, B, A give 0, 1, 0.
            if (numbers.emplace(call.texture, static_cast<u32>(textures.size())).second) {
                textures.push_back(call.texture);
            }
        }
    }
    std::vector<u8> out;
    for (char c : {'Q', 'S', 'C', 'N'}) {
        put_u8(out, static_cast<u8>(c));
    }
    put_u32(out, 1);
    put_u32(out, static_cast<u32>(width));
    put_u32(out, static_cast<u32>(height));
    put_u32(out, static_cast<u32>(textures.size()));
    put_u32(out, static_cast<u32>(g_frames.size()));
    put_u32(out, 0); // black clear colour
    put_u32(out, 0);
    for (std::size_t i = 0; i < textures.size(); ++i) {
        put_texture(out, *textures[i], i);
    }
    for (const auto& frame : g_frames) {
        put_u32(out, static_cast<u32>(frame.size()));
        put_u32(out, 0);
        for (const raster::QuadCall& call : frame) {
            // The first pass met every call of these frames, so this lookup never adds an entry.
            put_u16(out, static_cast<u16>(numbers[call.texture]));
            put_u8(out, call.opacity);
            put_u8(out, call.blendSrc);
            put_u8(out, call.blendDst);
            put_u8(out, call.bilinear ? u8{1} : u8{0});
            put_u8(out, 0);
            put_u8(out, 0);
            for (int k = 0; k < 4; ++k) {
                put_f32(out, call.x[k]);
                put_f32(out, call.y[k]);
            }
            for (f32 w : call.w) {
                put_f32(out, w);
            }
        }
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    const bool written = std::fwrite(out.data(), 1, out.size(), file) == out.size();
    // Closing flushes buffered bytes and can fail too, so it counts towards the result. It stands
    // first so that the file is closed even after a short write.
    return std::fclose(file) == 0 && written;
}

} // namespace brisko::tools
