// Replays a quad scene through Mesa's llvmpipe (EGL surfaceless, desktop GL 2.1) to compare
// its speed and its pictures with our rasterizer. A measuring tool only; never part of the
// game or the tests. LP_NUM_THREADS chooses llvmpipe's thread count.

#include "platform/raster/raster.h"
#include "platform/raster/raster_reference.h"
#include "quadbench/bmp_write.h"
#include "quadbench/quadscene.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace brisko;

namespace {

// Maps a quad call's blend code to a GL factor. A code without a case gives GL_ZERO, so source 2
// with destination 1 is a plain copy, ONE and ZERO. Code 12 is translated here as a source factor;
// frame_draw picks the destination that goes with it.
GLenum blend_factor(int code) {
    switch (code) {
    case 2:
        return GL_ONE;
    case 5:
    case 12:
        return GL_SRC_ALPHA;
    case 6:
        return GL_ONE_MINUS_SRC_ALPHA;
    default:
        return GL_ZERO;
    }
}

// Makes a GL context without a window and leaves it current, with a framebuffer object of the
// scene's size bound for the rest of the run. The functions below call GL without a context
// argument, so this must succeed before textures_upload, frame_draw or frame_read runs.
bool context_open(int width, int height) {
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getDisplay == nullptr) {
        return false;
    }
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr) ||
        !eglBindAPI(EGL_OPENGL_API)) {
        return false;
    }
    const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    eglChooseConfig(display, configAttribs, &config, 1, &count);
    // With no matching config a null one is passed, which works where EGL can create contexts
    // without a config.
    EGLContext context =
        eglCreateContext(display, count > 0 ? config : nullptr, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT ||
        !eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        return false;
    }
    auto genFramebuffers =
        reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
    auto bindFramebuffer =
        reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
    auto genRenderbuffers =
        reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(eglGetProcAddress("glGenRenderbuffers"));
    auto bindRenderbuffer =
        reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(eglGetProcAddress("glBindRenderbuffer"));
    auto renderbufferStorage =
        reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(eglGetProcAddress("glRenderbufferStorage"));
    auto framebufferRenderbuffer = reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(
        eglGetProcAddress("glFramebufferRenderbuffer"));
    // A surfaceless context has no default framebuffer to draw into, so a renderbuffer takes its
    // place as the target that glReadPixels later reads.
    GLuint fbo = 0;
    GLuint rbo = 0;
    genFramebuffers(1, &fbo);
    bindFramebuffer(GL_FRAMEBUFFER, fbo);
    genRenderbuffers(1, &rbo);
    bindRenderbuffer(GL_RENDERBUFFER, rbo);
    renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, rbo);
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Bottom is height and top is 0, so y runs downwards and the quads' pixel coordinates can be
    // used unchanged. GL still stores the bottom row first, which frame_read undoes.
    glOrtho(0, width, height, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    return true;
}

// RGBA with alpha 0 on key texels. A plain (--plain) replay keeps the colour of those texels,
// so bilinear filtering mixes the key colour into the edges: a known artefact of GL with
// straight alpha, not the rule, under which a transparent texel lends no colour. The default
// premultiplied replay zeroes them and scales the source by opacity itself, as the rule and
// our rasterizer do.
bool premultiplied = true;

// Returns one GL name per scene texture, in the same order; frame_draw relies on that to find a
// name by index. The premultiplied flag is baked into the texels here, so it must be settled
// before the upload and stay the same while drawing.
std::vector<GLuint> textures_upload(const QuadScene& scene) {
    std::vector<GLuint> names(scene.textures.size());
    glGenTextures(static_cast<GLsizei>(names.size()), names.data());
    std::vector<u8> rgba;
    for (std::size_t t = 0; t < names.size(); ++t) {
        const raster::Texture& tex = scene.textures[t];
        rgba.assign(static_cast<std::size_t>(tex.width) * tex.height * 4, 0);
        for (int y = 0; y < tex.height; ++y) {
            for (int x = 0; x < tex.width; ++x) {
                // Source rows are pitch texels apart, while the upload buffer is packed at width
                // texels, so the two indices differ whenever pitch is larger than width.
                u32 c = tex.origin()[y * tex.pitch + x];
                if (!premultiplied && (c >> 24) == 0) {
                    // The mask keeps alpha at 0: a key of 0xFF00FF is uploaded as 255, 0, 255, 0.
                    // The texel stays invisible itself, but a bilinear sample beside it picks up
                    // its colour.
                    c = scene.keyXrgb[t] & 0x00FFFFFFu;
                }
                u8* o = &rgba[(static_cast<std::size_t>(y) * tex.width + x) * 4];
                o[0] = static_cast<u8>(c >> 16);
                o[1] = static_cast<u8>(c >> 8);
                o[2] = static_cast<u8>(c);
                o[3] = static_cast<u8>(c >> 24);
            }
        }
        glBindTexture(GL_TEXTURE_2D, names[t]);
        // Without clamping, bilinear samples at a border would blend in texels from the opposite
        // edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex.width, tex.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, rgba.data());
    }
    return names;
}

// Draws one recorded frame in call order, which matters because there is no depth test and later
// quads blend over earlier ones. It sets the GL state it needs itself, so frames can be drawn in
// any sequence.
void frame_draw(const QuadScene& scene, const std::vector<GLuint>& names, std::size_t frame) {
    glClearColor(static_cast<f32>((scene.clearXrgb >> 16) & 0xFF) / 255.0f,
                 static_cast<f32>((scene.clearXrgb >> 8) & 0xFF) / 255.0f,
                 static_cast<f32>(scene.clearXrgb & 0xFF) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW); // clockwise on screen, as the rasterizer draws
    glCullFace(GL_BACK);
    glEnable(GL_ALPHA_TEST);
    // Drops fragments of alpha 0. Blending alone would not hide key texels in a plain copy, where
    // the factors ONE and ZERO would write them over the picture.
    glAlphaFunc(GL_GREATER, 0.0f);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    static const f32 U[4] = {0, 1, 1, 0};
    static const f32 V[4] = {0, 0, 1, 1};
    // Splits the quad along the diagonal from corner 1 to corner 3, both triangles with the same
    // winding so that culling treats them alike. In a quad that is not a parallelogram, the other
    // diagonal would interpolate the texture differently.
    static const int ORDER[6] = {0, 1, 3, 1, 2, 3};
    for (const raster::QuadCall& call : scene.frames[frame]) {
        // The call's texture must point into this scene's own texture vector; the distance from
        // its start is the index into names.
        const auto t = static_cast<std::size_t>(call.texture - scene.textures.data());
        glBindTexture(GL_TEXTURE_2D, names[t]);
        const GLint filter = call.bilinear ? GL_LINEAR : GL_NEAREST;
        // The filter belongs to the texture object, and one texture may be drawn both ways, so it
        // is set per call. It also replaces GL's default minifying filter, which expects mipmaps
        // that are not uploaded.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        // Source code 12 implies its own destination factor and overrides blendDst.
        const GLenum dst =
            call.blendSrc == 12 ? GL_ONE_MINUS_SRC_ALPHA : blend_factor(call.blendDst);
        const f32 a = static_cast<f32>(call.opacity) / 255.0f;
        const bool alphaSource = call.blendSrc == 5 || call.blendSrc == 12;
        if (premultiplied && alphaSource) {
            // The vertex colour already scales the source by opacity, so its factor must be ONE or
            // opacity would count twice. With code 12, opacity 200 and an opaque texel of red 255,
            // the source adds 200 and the destination keeps 55/255: a red of 100 becomes about
            // 222.
            glBlendFunc(GL_ONE, dst);
            glColor4f(a, a, a, a);
        } else {
            glBlendFunc(call.blendSrc == 12 ? GL_SRC_ALPHA : blend_factor(call.blendSrc), dst);
            glColor4f(1.0f, 1.0f, 1.0f, a);
        }
        glBegin(GL_TRIANGLES);
        for (const int k : ORDER) {
            const f32 w = call.w[k];
            // Passing w as the fourth texture coordinate makes GL divide by it per pixel, which
            // gives perspective on flat 2D vertices. With w 0.25 at corner 0 and 1 at corner 3, v
            // halfway down that edge is 0.5 / 0.625 = 0.8, not 0.5.
            glTexCoord4f(U[k] * w, V[k] * w, 0.0f, w);
            glVertex2f(call.x[k], call.y[k]);
        }
        glEnd();
    }
    // Waits until the drawing is done; otherwise the timer in main could stop while work is still
    // queued.
    glFinish();
}

std::vector<u32> frame_read(int width, int height) {
    std::vector<u8> rgba(static_cast<std::size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    std::vector<u32> out(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // GL returns the bottom row first: at height 768, output row 0 comes from row 767. Alpha
        // is dropped, leaving 0x00RRGGBB pixels.
        const u8* row = &rgba[static_cast<std::size_t>(height - 1 - y) * width * 4];
        for (int x = 0; x < width; ++x) {
            out[static_cast<std::size_t>(y) * width + x] = (static_cast<u32>(row[4 * x]) << 16) |
                                                           (static_cast<u32>(row[4 * x + 1]) << 8) |
                                                           row[4 * x + 2];
        }
    }
    return out;
}

// Squared error against llvmpipe split by the kind of the draw that last changed each pixel
// in our rendering, to show where the pictures differ.
void kinds_report(const QuadScene& scene, std::size_t frame, const std::vector<u32>& gl) {
    static const char* const NAMES[7] = {"other",     "background", "ground", "track",
                                         "billboard", "model",      "hud"};
    std::vector<u32> ours(gl.size(), scene.clearXrgb);
    std::vector<u32> before;
    // Owner 0, "other", also covers pixels that still show the clear colour because no call
    // changed them.
    std::vector<u8> owner(gl.size(), 0);
    const raster::Target target{ours.data(), scene.width, scene.height, scene.width};
    const std::vector<raster::QuadCall>& calls = scene.frames[frame];
    for (std::size_t c = 0; c < calls.size(); ++c) {
        before = ours;
        raster::draw_quad(target, calls[c]);
        // Kinds above 6 are counted as 6, which keeps the index inside the seven-entry tables.
        const u8 kind = std::min<u8>(scene.kinds[frame][c], 6);
        for (std::size_t p = 0; p < ours.size(); ++p) {
            if (ours[p] != before[p]) {
                owner[p] = kind;
            }
        }
    }
    f64 squares[7] = {};
    std::size_t pixels[7] = {};
    std::size_t wrong[7] = {};
    f64 total = 0.0;
    for (std::size_t p = 0; p < ours.size(); ++p) {
        f64 sq = 0.0;
        // Sums over the three colour bytes: 0x102030 against 0x102233 gives 9 for blue, 4 for
        // green and 0 for red, so 13.
        for (int shift = 0; shift < 24; shift += 8) {
            const f64 d = static_cast<f64>((ours[p] >> shift) & 0xFFu) -
                          static_cast<f64>((gl[p] >> shift) & 0xFFu);
            sq += d * d;
        }
        squares[owner[p]] += sq;
        pixels[owner[p]] += 1;
        wrong[owner[p]] += sq > 0.0 ? 1 : 0;
        total += sq;
    }
    for (int k = 0; k < 7; ++k) {
        // Identical pictures have a total of 0, and the check avoids dividing by it.
        std::printf("kind %-10s pixels=%8zu differing=%7zu share_of_error=%5.1f%%\n", NAMES[k],
                    pixels[k], wrong[k], total > 0.0 ? 100.0 * squares[k] / total : 0.0);
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<const char*> args;
    bool kinds = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--plain") {
            premultiplied = false;
        } else if (arg == "--premultiplied") {
            premultiplied = true;
        } else if (arg == "--kinds") {
            kinds = true;
        } else {
            // Whatever is not a known flag counts as positional, so flags may stand before,
            // between or after the scene, frame and output names.
            args.push_back(argv[i]);
        }
    }
    if (args.empty()) {
        std::fprintf(stderr, "usage: llvmpipe_replay SCENE_FILE [FRAME [OUT.bmp]] [--plain] "
                             "[--kinds]\n");
        return 1;
    }
    QuadScene scene;
    std::string error;
    if (!quadscene_load(args[0], scene, error) || scene.frames.empty()) {
        std::fprintf(stderr, "llvmpipe_replay: %s: %s\n", args[0], error.c_str());
        return 1;
    }
    // A frame number past the end wraps round further down: 60 in a scene of 45 frames checks
    // frame 15.
    const std::size_t check = args.size() > 1 ? std::strtoul(args[1], nullptr, 10) : 60;
    if (!context_open(scene.width, scene.height)) {
        std::fprintf(stderr, "llvmpipe_replay: no surfaceless EGL/OpenGL context\n");
        return 1;
    }
    std::printf("renderer: %s, %s textures\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
                premultiplied ? "premultiplied" : "plain");
    const std::vector<GLuint> names = textures_upload(scene);
    std::vector<f64> times;
    const std::size_t frames = scene.frames.size();
    // The first 20 draws warm up and are not timed. The rest time each frame once, starting at 20
    // % frames, so times holds exactly as many values as the scene has frames and is never empty.
    for (std::size_t n = 0; n < 20 + frames; ++n) {
        const auto start = std::chrono::steady_clock::now();
        frame_draw(scene, names, n % frames);
        const auto end = std::chrono::steady_clock::now();
        if (n >= 20) {
            times.push_back(std::chrono::duration<f64, std::milli>(end - start).count());
        }
    }
    std::sort(times.begin(), times.end());

    const std::size_t f = check % frames;
    // The timed loop ended on another frame in most cases, so the one to check is drawn again
    // before it is read back.
    frame_draw(scene, names, f);
    const std::vector<u32> gl = frame_read(scene.width, scene.height);
    if (args.size() > 2) {
        bmp_write(args[2], gl.data(), scene.width, scene.height);
    }
    // Both software pictures start from the clear colour that frame_draw gives GL, so uncovered
    // pixels do not count as differences.
    std::vector<u32> ours(gl.size(), scene.clearXrgb);
    std::vector<u32> reference(gl.size(), scene.clearXrgb);
    const raster::Target oursTarget{ours.data(), scene.width, scene.height, scene.width};
    const raster::Target refTarget{reference.data(), scene.width, scene.height, scene.width};
    for (const raster::QuadCall& call : scene.frames[f]) {
        raster::draw_quad(oursTarget, call);
        raster::reference_draw_quad(refTarget, call);
    }
    // The third figure, ours against the reference, helps tell an error of our rasterizer from a
    // difference between GL's rules and the reference's.
    std::printf("frame %zu: psnr_db ours/llvmpipe=%.2f reference/llvmpipe=%.2f "
                "ours/reference=%.2f\n",
                f, raster::reference_psnr(ours.data(), gl.data(), gl.size()),
                raster::reference_psnr(reference.data(), gl.data(), gl.size()),
                raster::reference_psnr(ours.data(), reference.data(), gl.size()));
    if (kinds) {
        kinds_report(scene, f, gl);
    }
    // Relies on the sort above. For an even count the median is the upper of the two middle
    // values.
    std::printf("median_ms=%.3f min_ms=%.3f max_ms=%.3f\n", times[times.size() / 2], times.front(),
                times.back());
    return 0;
}
