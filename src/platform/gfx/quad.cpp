/*
 * Records textured quads for the screen and draws them in batches. A slot holds a texture, four
 * corners and four weights; quad_draw combines a slot with the current blend and filter settings
 * into a call and adds it to one shared batch. Nothing reaches the screen until quad_flush
 * executes that batch. Queued calls point at textures owned by the slots, so replacing or freeing
 * a slot must flush first. Draws are accepted only after a successful quad_begin and until
 * quad_end or a discard.
 */
#include "platform/gfx.h"
#include "platform/gfx/gfx_internal.h"
#include "platform/raster/raster.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace brisko {

namespace {

struct Quad {
    raster::Texture texture; // snapshot of the sprite when the quad was made
    f32 x[4] = {};
    f32 y[4] = {};
    f32 w[4] = {1.0f, 1.0f, 1.0f, 1.0f};
};

struct QuadState {
    std::vector<std::unique_ptr<Quad>> quads;
    bool drawing = false; // between quad_begin and quad_end
    u8 blendSrc = blend_code(BlendCode::SrcAlpha);
    u8 blendDst = blend_code(BlendCode::InvSrcAlpha);
    bool bilinear = false;
    int threads = 1;
};

QuadState g_quads;
QuadObserver g_observer = nullptr;
// Kept apart from the state so its worker threads survive a reset.
raster::Batch& batch() {
    static raster::Batch instance;
    return instance;
}

Quad* quad_get(i16 quad) {
    // The slot table stays empty until the first quad is created, so indexing it before then would
    // run out of bounds.
    if (!gfx::slot_valid(quad) || g_quads.quads.empty()) {
        return nullptr;
    }
    return g_quads.quads[static_cast<std::size_t>(quad)].get();
}

bool blend_valid(u8 code) {
    using enum BlendCode;
    for (BlendCode known : {Zero, One, InvSrcColour, SrcAlpha, InvSrcAlpha, SrcAlphaPair}) {
        if (code == blend_code(known)) {
            return true;
        }
    }
    return false;
}

} // namespace

namespace gfx {

void quad_flush() {
    if (batch().size() == 0) {
        return;
    }
    const Surface screen = screen_surface();
    if (screen.pixels != nullptr) {
        const raster::Target target{screen.pixels, screen.width, screen.height, screen.width};
        batch().execute(target, g_quads.threads);
    }
    // Cleared even when there was no screen to draw on: quad_create and quad_free destroy a
    // texture right after flushing, and no call may still point at it.
    batch().clear();
}

void quad_discard() {
    batch().clear();
    g_quads.drawing = false;
}

void quad_reset() {
    // Must come before the assignment below, which destroys the quads that recorded calls point
    // at. The observer is not part of the state and stays installed.
    quad_discard();
    g_quads = {};
}

} // namespace gfx

// The key colour is always cut out of the texture: the game expects quads to show the
// sprite's key colour as transparent.
bool quad_create(i16 quad, i16 sprite) {
    const gfx::Sprite* source = gfx::sprite_get(sprite);
    if (!gfx::slot_valid(quad) || source == nullptr) {
        return false;
    }
    // Recorded calls point at the texture being replaced.
    gfx::quad_flush();
    if (g_quads.quads.empty()) {
        // Slots are non-negative i16 values, at most 32767, so a table of 32768 entries covers
        // each of them without a further range check.
        g_quads.quads.resize(gfx::SLOT_COUNT);
    }
    auto made = std::make_unique<Quad>();
    made->texture = raster::texture_make(source->pixels.data(), source->width, source->height, true,
                                         source->keyXrgb);
    const auto w = static_cast<f32>(source->width);
    const auto h = static_cast<f32>(source->height);
    // The sprite at its own size with its top-left corner at the quad_draw offset.
    const f32 xs[4] = {0.0f, w, w, 0.0f};
    // Corners run clockwise from the top left: a 64 x 32 sprite gives (0,0), (64,0), (64,32),
    // (0,32).
    const f32 ys[4] = {0.0f, 0.0f, h, h};
    std::copy(xs, xs + 4, made->x);
    std::copy(ys, ys + 4, made->y);
    g_quads.quads[static_cast<std::size_t>(quad)] = std::move(made);
    return true;
}

// No flush is needed here, because quad_draw copies the corners into its call; quads already
// recorded keep their old shape.
void quad_set_corners(i16 quad, f32 x1, f32 y1, f32 x2, f32 y2, f32 x3, f32 y3, f32 x4, f32 y4) {
    if (Quad* q = quad_get(quad)) {
        const f32 xs[4] = {x1, x2, x3, x4};
        const f32 ys[4] = {y1, y2, y3, y4};
        std::copy(xs, xs + 4, q->x);
        std::copy(ys, ys + 4, q->y);
    }
}

void quad_set_weights(i16 quad, f32 w1, f32 w2, f32 w3, f32 w4) {
    if (Quad* q = quad_get(quad)) {
        const f32 ws[4] = {w1, w2, w3, w4};
        std::copy(ws, ws + 4, q->w);
    }
}

void quad_draw(i16 quad, int x, int y, int opacity) {
    const Quad* q = quad_get(quad);
    if (q == nullptr || !g_quads.drawing || q->texture.empty() || !gfx::screen_drawing()) {
        return;
    }
    raster::QuadCall call;
    call.texture = &q->texture;
    for (int i = 0; i < 4; ++i) {
        call.x[i] = q->x[i] + static_cast<f32>(x);
        call.y[i] = q->y[i] + static_cast<f32>(y);
        call.w[i] = q->w[i];
    }
    // Clamped before narrowing, since a plain cast would turn 300 into 44 instead of 255.
    call.opacity = static_cast<u8>(std::clamp(opacity, 0, 255));
    call.blendSrc = g_quads.blendSrc;
    call.blendDst = g_quads.blendDst;
    call.bilinear = g_quads.bilinear;
    if (g_observer != nullptr) {
        g_observer(call);
    }
    batch().add(call);
}

// Both codes must be known or neither is taken, so a bad pair leaves the previous blend in force.
void quad_set_blend(u8 source, u8 destination) {
    if (blend_valid(source) && blend_valid(destination)) {
        g_quads.blendSrc = source;
        g_quads.blendDst = destination;
    }
}

void quad_set_filter(bool bilinear) {
    g_quads.bilinear = bilinear;
}

bool quad_begin() {
    if (gfx::screen_surface().pixels == nullptr) {
        return false;
    }
    g_quads.drawing = true;
    // The blend goes back to the default with each begin, while the filter chosen by
    // quad_set_filter carries over.
    g_quads.blendSrc = blend_code(BlendCode::SrcAlpha);
    g_quads.blendDst = blend_code(BlendCode::InvSrcAlpha);
    return true;
}

void quad_end() {
    gfx::quad_flush();
    g_quads.drawing = false;
}

bool quad_exists(i16 quad) {
    return quad_get(quad) != nullptr;
}

void quad_free(i16 quad) {
    if (quad_get(quad) != nullptr) {
        gfx::quad_flush();
        g_quads.quads[static_cast<std::size_t>(quad)].reset();
    }
}

void quad_set_observer(QuadObserver observer) {
    g_observer = observer;
}

// Read when the batch is executed, so a change also applies to quads already recorded.
void quad_set_threads(int threads) {
    g_quads.threads = std::clamp(threads, 1, 16);
}

} // namespace brisko
