/*
 * Turns the bytes of a recorded quad scene into textures and per-frame draw calls. The file is
 * read front to back through one cursor: a header, the textures with their texels, then each frame
 * with its draws. Sizes are checked against the bytes left before anything is read or allocated
 * from them. The draw calls point at the scene's own textures, so all textures are loaded before
 * the first frame and their vector must not grow or be copied apart from the calls later.
 */
#include "quadbench/quadscene.h"

#include "platform/bytes.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace brisko {
namespace {

constexpr std::size_t HEADER_SIZE = 32;
constexpr std::size_t TEXTURE_HEADER_SIZE = 32;
constexpr std::size_t FRAME_HEADER_SIZE = 8;
constexpr std::size_t DRAW_SIZE = 56;
constexpr u32 MAX_SCREEN = 16384; // pixels per side

// A cursor over the file; the offsets of the readers count from `at`. They check nothing
// themselves, so has() must come first.
struct Reader {
    const std::vector<u8>& bytes;
    std::size_t at = 0;

    // Relies on `at` staying within the file; beyond it the unsigned subtraction would wrap and
    // let any size pass. Each advance of `at` therefore follows a check of the same length.
    bool has(std::size_t n) const { return n <= bytes.size() - at; }
    u8 u8_at(std::size_t offset) const { return bytes[at + offset]; }
    u16 u16_at(std::size_t offset) const { return get_u16(bytes.data() + at + offset); }
    u32 u32_at(std::size_t offset) const { return get_u32(bytes.data() + at + offset); }
    f32 f32_at(std::size_t offset) const { return get_f32(bytes.data() + at + offset); }
};

} // namespace

// The scene is emptied first and filled as the reading goes on, so after a false result it can
// hold part of the file and should not be used.
bool quadscene_parse(const std::vector<u8>& bytes, QuadScene& scene, std::string& error) {
    scene = QuadScene{};
    Reader in{bytes};
    if (!in.has(HEADER_SIZE) || std::memcmp(bytes.data(), "QSCN", 4) != 0) {
        error = "not a quad scene file (bad magic or shorter than its header)";
        return false;
    }
    if (in.u32_at(4) != 1) {
        error = "unsupported quad scene version " + std::to_string(in.u32_at(4));
        return false;
    }
    const u32 width = in.u32_at(8);
    const u32 height = in.u32_at(12);
    const u32 textureCount = in.u32_at(16);
    const u32 frameCount = in.u32_at(20);
    if (width == 0 || height == 0 || width > MAX_SCREEN || height > MAX_SCREEN) {
        error = "bad screen size " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    scene.width = static_cast<int>(width);
    scene.height = static_cast<int>(height);
    // Bytes 24 to 26 are red, green and blue: 0x10, 0x20, 0x30 give 0x00102030.
    scene.clearXrgb = (static_cast<u32>(in.u8_at(24)) << 16) |
                      (static_cast<u32>(in.u8_at(25)) << 8) | in.u8_at(26);
    in.at = HEADER_SIZE;

    // Every record is at least its header long, so counts beyond the bytes left are lies.
    if (textureCount > (bytes.size() - in.at) / TEXTURE_HEADER_SIZE) {
        error = "truncated file: texture count " + std::to_string(textureCount);
        return false;
    }
    scene.textures.reserve(textureCount);
    // Used again for each texture, so a texture must not keep a pointer into it.
    std::vector<u32> texels;
    for (u32 t = 0; t < textureCount; ++t) {
        // Needed despite the check of the count, since the texels of earlier textures use up bytes
        // as well.
        if (!in.has(TEXTURE_HEADER_SIZE)) {
            error = "truncated file in texture " + std::to_string(t);
            return false;
        }
        const u16 tw = in.u16_at(0);
        const u16 th = in.u16_at(2);
        const bool keyed = (in.u8_at(4) & 1u) != 0;
        const u32 key = (static_cast<u32>(in.u8_at(5)) << 16) |
                        (static_cast<u32>(in.u8_at(6)) << 8) | in.u8_at(7);
        in.at += TEXTURE_HEADER_SIZE;
        // Widened before multiplying, as two 16-bit sides can give a product too large for an int.
        const std::size_t count = static_cast<std::size_t>(tw) * th;
        if (count == 0) {
            error = "texture " + std::to_string(t) + " has no texels";
            return false;
        }
        if (!in.has(count * 3)) {
            error = "truncated file in the texels of texture " + std::to_string(t);
            return false;
        }
        texels.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            const std::size_t o = in.at + 3 * k;
            texels[k] = (static_cast<u32>(bytes[o]) << 16) | (static_cast<u32>(bytes[o + 1]) << 8) |
                        bytes[o + 2];
        }
        in.at += count * 3;
        scene.textures.push_back(raster::texture_make(texels.data(), tw, th, keyed, key));
        scene.keyXrgb.push_back(key);
    }

    if (frameCount > (bytes.size() - in.at) / FRAME_HEADER_SIZE) {
        error = "truncated file: frame count " + std::to_string(frameCount);
        return false;
    }
    scene.frames.resize(frameCount);
    scene.kinds.resize(frameCount);
    for (u32 f = 0; f < frameCount; ++f) {
        if (!in.has(FRAME_HEADER_SIZE)) {
            error = "truncated file in frame " + std::to_string(f);
            return false;
        }
        const u32 drawCount = in.u32_at(0);
        in.at += FRAME_HEADER_SIZE;
        // Dividing the bytes left avoids an overflow in count times size. With 120 bytes left, 2
        // draws fit and 3 are refused.
        if (drawCount > (bytes.size() - in.at) / DRAW_SIZE) {
            error = "truncated file in the draws of frame " + std::to_string(f);
            return false;
        }
        std::vector<raster::QuadCall>& calls = scene.frames[f];
        calls.resize(drawCount);
        scene.kinds[f].resize(drawCount);
        for (u32 d = 0; d < drawCount; ++d, in.at += DRAW_SIZE) {
            const u16 tex = in.u16_at(0);
            if (tex >= textureCount) {
                error =
                    "frame " + std::to_string(f) + " draws missing texture " + std::to_string(tex);
                return false;
            }
            raster::QuadCall& call = calls[d];
            // The address holds because the texture vector no longer changes at this point.
            call.texture = &scene.textures[tex];
            call.opacity = in.u8_at(2);
            call.blendSrc = in.u8_at(3);
            call.blendDst = in.u8_at(4);
            call.bilinear = in.u8_at(5) != 0;
            scene.kinds[f][d] = in.u8_at(6);
            for (int k = 0; k < 4; ++k) {
                // The corners are x, y pairs from byte 8 to 39, followed by the four w values from
                // byte 40 to 55. Corner 2 has its x at 24, y at 28 and w at 48, and the last w
                // ends exactly at DRAW_SIZE.
                call.x[k] = in.f32_at(8 + 8 * static_cast<std::size_t>(k));
                call.y[k] = in.f32_at(12 + 8 * static_cast<std::size_t>(k));
                call.w[k] = in.f32_at(40 + 4 * static_cast<std::size_t>(k));
            }
        }
    }
    // The cursor must land exactly on the end of the file, so extra data after the last draw makes
    // the whole scene fail.
    if (in.at != bytes.size()) {
        error = "unexpected bytes after the last frame";
        return false;
    }
    return true;
}

// An empty file opens well and is then refused by the parser for being shorter than its header.
// The bytes can go when this returns, as the draw calls point into the scene and not into them.
bool quadscene_load(const char* path, QuadScene& scene, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = std::string("cannot open ") + path;
        return false;
    }
    const std::vector<u8> bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
    return quadscene_parse(bytes, scene, error);
}

} // namespace brisko
