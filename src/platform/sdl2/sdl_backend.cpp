// The SDL backend: start-up, the game window and its presentation, time, audio and
// message boxes.

#include "platform/sdl2/sdl_internal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <unistd.h>

namespace brisko {
namespace {

// All state of the backend, in one global. The defaults mean "nothing open", and shutdown goes
// back to them by assigning a fresh value.
struct SdlState {
    bool started = false;
    // Set only when there is a display somebody can see; the dummy and offscreen drivers count as
    // no video.
    bool video = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Belongs to the renderer and has to be destroyed before it.
    SDL_Texture* texture = nullptr;
    int width = 0; // logical size, pixels
    int height = 0;
    // Whether presenting really waits for the display, as confirmed by the renderer, not merely
    // what was asked for.
    bool vsync = false;
    // 0 means that no device is open.
    SDL_AudioDeviceID audio = 0;
    backend::AudioCallback audioCallback = nullptr;
    void* audioUser = nullptr;
};

SdlState g_sdl;

// SDL calls this on its audio thread. A frame is two 16-bit samples, so 2048 bytes are 512 frames.
// The callback is not checked for null: audio_open sets it before the device exists and
// audio_close clears it after the device is gone.
void SDLCALL audio_trampoline(void*, Uint8* stream, int length) {
    const int frames = length / static_cast<int>(2 * sizeof(i16));
    g_sdl.audioCallback(reinterpret_cast<i16*>(stream), frames, g_sdl.audioUser);
}

// No driver at all, as before video is started, counts as virtual too.
bool display_is_virtual() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver == nullptr || std::strcmp(driver, "dummy") == 0 ||
           std::strcmp(driver, "offscreen") == 0;
}

int display_refresh_rate() {
    SDL_DisplayMode mode{};
    // The display the window is on, or the first one while there is no window. SDL reports a
    // failed lookup as a negative index, which max turns into display 0. A result of 0 means the
    // rate is unknown.
    const int display = g_sdl.window != nullptr ? SDL_GetWindowDisplayIndex(g_sdl.window) : 0;
    if (SDL_GetDesktopDisplayMode(std::max(display, 0), &mode) != 0) {
        return 0;
    }
    return mode.refresh_rate;
}

bool texture_create(int width, int height) {
    if (g_sdl.texture != nullptr) {
        SDL_DestroyTexture(g_sdl.texture);
    }
    // 32 bits per pixel with the top byte ignored, which matches the u32 pixels given to
    // window_present.
    g_sdl.texture = SDL_CreateTexture(g_sdl.renderer, SDL_PIXELFORMAT_RGB888,
                                      SDL_TEXTUREACCESS_STREAMING, width, height);
    if (g_sdl.texture == nullptr) {
        return false;
    }
    // The size is recorded only once the texture exists; window_present compares against it to see
    // whether a new one is needed.
    g_sdl.width = width;
    g_sdl.height = height;
    // Letterboxed scaling; SDL also maps mouse events into these logical pixels.
    SDL_RenderSetLogicalSize(g_sdl.renderer, width, height);
    return true;
}

// Mesa's llvmpipe and its kin draw OpenGL on the processor: a streaming texture through
// them costs several times SDL's own software renderer, which blits straight into the
// window (X11 shared memory).
bool renderer_is_software_gl(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // Six characters cover "opengl" as well as the "opengles" renderers. Other renderers must not
    // get to the query below, which needs a current OpenGL context.
    if (SDL_GetRendererInfo(renderer, &info) != 0 || info.name == nullptr ||
        std::strncmp(info.name, "opengl", 6) != 0) {
        return false;
    }
    constexpr unsigned GL_RENDERER_NAME = 0x1F01;
    using GetString = const unsigned char*(SDLCALL*)(unsigned);
    // Looked up at run time, so the program needs no link to an OpenGL library.
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name =
        getString != nullptr ? reinterpret_cast<const char*>(getString(GL_RENDERER_NAME)) : nullptr;
    // Without a name there is nothing to judge by, so the renderer is kept.
    if (name == nullptr) {
        return false;
    }
    return std::strstr(name, "llvmpipe") != nullptr || std::strstr(name, "softpipe") != nullptr ||
           std::strstr(name, "Software Rasterizer") != nullptr;
}

// Tries an accelerated renderer first and falls back to SDL's software one. The caller owns the
// result, which is null when both fail.
SDL_Renderer* renderer_create(SDL_Window* window, bool vsync) {
    const Uint32 vsyncFlag = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsyncFlag);
    if (renderer != nullptr && renderer_is_software_gl(renderer)) {
        // A window can have only one renderer, so this one must go before the software one is
        // created.
        SDL_DestroyRenderer(renderer);
        renderer = nullptr;
    }
    if (renderer == nullptr) {
        // Its "vsync" would only be a delay on top of our own pacing.
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    return renderer;
}

// The texture goes first, because destroying a renderer frees its textures as well. Clearing both
// pointers makes a second call do nothing.
void renderer_destroy() {
    if (g_sdl.texture != nullptr) {
        SDL_DestroyTexture(g_sdl.texture);
    }
    if (g_sdl.renderer != nullptr) {
        SDL_DestroyRenderer(g_sdl.renderer);
    }
    g_sdl.texture = nullptr;
    g_sdl.renderer = nullptr;
}

} // namespace

namespace sdl {

// Shows the last picture again, without new pixels.
void window_redraw() {
    if (g_sdl.renderer == nullptr || g_sdl.texture == nullptr) {
        return;
    }
    // Only the letterbox bars need clearing; a picture that fills the window covers it all.
    int outputWidth = 0;
    int outputHeight = 0;
    // An output size that cannot be read counts as different, so the bars are cleared when in
    // doubt.
    if (SDL_GetRendererOutputSize(g_sdl.renderer, &outputWidth, &outputHeight) != 0 ||
        outputWidth != g_sdl.width || outputHeight != g_sdl.height) {
        SDL_SetRenderDrawColor(g_sdl.renderer, 0, 0, 0, 255);
        SDL_RenderClear(g_sdl.renderer);
    }
    SDL_RenderCopy(g_sdl.renderer, g_sdl.texture, nullptr, nullptr);
    SDL_RenderPresent(g_sdl.renderer);
}

// Gives 0 x 0 while no window is open.
void window_logical_size(int& width, int& height) {
    width = g_sdl.window != nullptr ? g_sdl.width : 0;
    height = g_sdl.window != nullptr ? g_sdl.height : 0;
}

SDL_Window* window_handle() {
    return g_sdl.window;
}
bool video_ready() {
    return g_sdl.video;
}

// Latin-1 codes equal the first 256 Unicode code points, so a byte becomes one or two UTF-8 bytes:
// 0xE9 turns into 0xC3 0xA9. Null gives an empty string.
std::string latin1_to_utf8(const char* text) {
    std::string out;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for ASCII without
        // this cast.
        const auto c = static_cast<unsigned char>(*p);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

// Messages and captions written in our sources are UTF-8 already; text that is not valid
// UTF-8 (names read from the game's Latin-1 files) is converted.
std::string message_to_utf8(const char* text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    // Checks the whole string before deciding: one bad sequence makes all of it count as Latin-1,
    // so the two encodings are never mixed in one result.
    for (const unsigned char* q = p; *q != 0;) {
        int extra = 0;
        if (*q < 0x80) {
            extra = 0;
        } else if ((*q & 0xE0) == 0xC0 && *q >= 0xC2) {
            extra = 1;
        } else if ((*q & 0xF0) == 0xE0) {
            extra = 2;
        } else if ((*q & 0xF8) == 0xF0 && *q <= 0xF4) {
            extra = 3;
        } else {
            return latin1_to_utf8(text);
        }
        ++q;
        for (int i = 0; i < extra; ++i, ++q) {
            // The terminating zero fails this test as well, so a sequence cut off at the end of
            // the string is never read past.
            if ((*q & 0xC0) != 0x80) {
                return latin1_to_utf8(text);
            }
        }
    }
    return std::string(reinterpret_cast<const char*>(p));
}

} // namespace sdl

namespace backend {

bool init() {
    // Repeated calls succeed without starting anything twice.
    if (g_sdl.started) {
        return true;
    }
    // SDL turns SIGINT and SIGTERM into SDL_QUIT, which the game treats as its close box.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "0");
    // Has to be set before the texture is created, since SDL reads the scale quality at that
    // moment.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // SDL would otherwise put the software renderer's window surface on a hidden OpenGL
    // renderer of its own, which costs more than the whole menu frame on a software GL.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        std::fprintf(stderr, "SDL: %s\n", SDL_GetError());
        return false;
    }
    // Set before video is tried: a missing display is not a failure of init, and shutdown must
    // still clean up after it.
    g_sdl.started = true;
    g_sdl.video = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (g_sdl.video && display_is_virtual()) {
        // Nobody can see or click a window on the dummy or offscreen drivers (what SDL picks
        // without a display): report the display as missing instead of waiting for input
        // that never comes.
        std::fprintf(stderr, "SDL: no display (video driver %s)\n", SDL_GetCurrentVideoDriver());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        g_sdl.video = false;
    }
    // Missing controller support is not an error; the game then runs without it.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER | SDL_INIT_JOYSTICK) == 0) {
        sdl::controllers_open();
    }
    return true;
}

// Audio stops first, so that its thread no longer uses g_sdl, and everything made through SDL is
// released before SDL_Quit. The reset at the end lets init start afresh.
void shutdown() {
    if (!g_sdl.started) {
        return;
    }
    audio_close();
    window_close();
    sdl::text_shutdown();
    sdl::controllers_close();
    SDL_Quit();
    g_sdl = SdlState{};
}

std::vector<DisplayMode> display_modes() {
    std::vector<DisplayMode> modes;
    if (!g_sdl.video) {
        return modes;
    }
    // A negative count, SDL's sign of an error, skips the loop and leaves the list empty.
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode{};
        // Sizes must fit the u16 fields of DisplayMode, so larger ones are left out instead of
        // wrapping.
        if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0 || mode.w > 0xFFFF ||
            mode.h > 0xFFFF) {
            continue;
        }
        DisplayMode entry;
        entry.width = static_cast<u16>(mode.w);
        entry.height = static_cast<u16>(mode.h);
        // Only two depths are reported: 24 bits and more become 32, anything less becomes 16.
        entry.depth = SDL_BITSPERPIXEL(mode.format) >= 24 ? 32 : 16;
        entry.refreshRate = static_cast<u8>(std::clamp(mode.refresh_rate, 0, 255));
        // Compared after the conversion, because modes that differ only in pixel format can turn
        // into the same entry.
        const bool seen = std::any_of(modes.begin(), modes.end(), [&](const DisplayMode& m) {
            return m.width == entry.width && m.height == entry.height && m.depth == entry.depth &&
                   m.refreshRate == entry.refreshRate;
        });
        if (!seen) {
            modes.push_back(entry);
        }
    }
    return modes;
}

// Gives 0 x 0 when there is no display or its mode cannot be read.
void desktop_size(int& width, int& height) {
    SDL_DisplayMode mode{};
    if (!g_sdl.video || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        width = 0;
        height = 0;
        return;
    }
    width = mode.w;
    height = mode.h;
}

bool window_open(int width, int height, const char* title, bool fullscreen, bool vsync) {
    // The old window goes even if the new request is then refused; after any failure no window is
    // open.
    window_close();
    if (!g_sdl.video || width <= 0 || height <= 0) {
        return false;
    }
    // Full screen never switches the monitor's mode: a desktop-sized borderless window shows
    // the picture scaled up with its aspect kept.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    const std::string caption = sdl::message_to_utf8(title);
    g_sdl.window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width, height, flags);
    if (g_sdl.window == nullptr) {
        std::fprintf(stderr, "SDL window: %s\n", SDL_GetError());
        return false;
    }
    // 59.94 Hz displays report 59.
    const int refresh = display_refresh_rate();
    // Vertical sync can pace the game only on a display of about 60 Hz; at 144 Hz it would let
    // frames through far too fast, so it stays off there.
    g_sdl.vsync = vsync && refresh >= 59 && refresh <= 61;
    g_sdl.renderer = renderer_create(g_sdl.window, g_sdl.vsync);
    if (g_sdl.renderer == nullptr || !texture_create(width, height)) {
        // Printed before window_close, whose own SDL calls could replace the error text.
        std::fprintf(stderr, "SDL renderer: %s\n", SDL_GetError());
        window_close();
        return false;
    }
    // The flag is only a request, and the software fallback drops it, so the renderer is asked
    // what it really does.
    if (g_sdl.vsync) {
        SDL_RendererInfo info{};
        g_sdl.vsync = SDL_GetRendererInfo(g_sdl.renderer, &info) == 0 &&
                      (info.flags & SDL_RENDERER_SOFTWARE) == 0 &&
                      (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    }
    SDL_ShowWindow(g_sdl.window);
    SDL_RaiseWindow(g_sdl.window);
    sdl::window_redraw();
    return true;
}

void window_close() {
    // The renderer draws into the window and so has to go before it.
    renderer_destroy();
    if (g_sdl.window != nullptr) {
        SDL_DestroyWindow(g_sdl.window);
    }
    g_sdl.window = nullptr;
    g_sdl.width = 0;
    g_sdl.height = 0;
    g_sdl.vsync = false;
}

bool window_is_open() {
    return g_sdl.window != nullptr;
}
int window_refresh_rate() {
    return g_sdl.video ? display_refresh_rate() : 0;
}
bool window_vsync() {
    return g_sdl.vsync;
}

// Expects rows packed without gaps. A picture of a new size gets a new texture and logical size,
// while the window keeps its own size and scales the picture.
void window_present(const u32* pixels, int width, int height) {
    if (g_sdl.renderer == nullptr || pixels == nullptr || width <= 0 || height <= 0) {
        return;
    }
    if ((width != g_sdl.width || height != g_sdl.height) && !texture_create(width, height)) {
        return;
    }
    // The pitch is in bytes: 640 pixels make 2560.
    SDL_UpdateTexture(g_sdl.texture, nullptr, pixels, width * static_cast<int>(sizeof(u32)));
    sdl::window_redraw();
}

bool poll_event(Event& event) {
    if (!g_sdl.started) {
        return false;
    }
    if (sdl::event_take_pending(event)) {
        return true;
    }
    SDL_Event in;
    // SDL events that translate to nothing are skipped, so false really means that the queue is
    // empty.
    while (SDL_PollEvent(&in) != 0) {
        if (sdl::event_translate(in, event)) {
            return true;
        }
    }
    return false;
}

// Blocks until there is an event the game understands, and always fills in event.
void wait_event(Event& event) {
    if (sdl::event_take_pending(event)) {
        return;
    }
    SDL_Event in;
    while (g_sdl.started && SDL_WaitEvent(&in) != 0) {
        if (sdl::event_translate(in, event)) {
            return;
        }
    }
    // Without an event source nothing can ever arrive: treat it as a close request.
    event = Event{};
    event.kind = EventKind::Quit;
}

u64 ticks_us() {
    // Both statics are set by the first call, so time counts from there.
    static const u64 frequency = SDL_GetPerformanceFrequency();
    static const u64 start = SDL_GetPerformanceCounter();
    const u64 elapsed = SDL_GetPerformanceCounter() - start;
    // Whole seconds and the rest are converted apart. With a 1 GHz counter, elapsed * 1'000'000
    // would overflow 64 bits after about five hours. 2'500'000'000 ticks give 2'000'000 + 500'000
    // microseconds.
    return elapsed / frequency * 1'000'000 + elapsed % frequency * 1'000'000 / frequency;
}

void sleep_us(u64 microseconds) {
    timespec wait{};
    wait.tv_sec = static_cast<time_t>(microseconds / 1'000'000);
    wait.tv_nsec = static_cast<long>(microseconds % 1'000'000 * 1000);
    // When a signal interrupts it, nanosleep writes the time left into wait, so the loop sleeps
    // only the rest and the total stays right.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

bool audio_open(int sampleRate, AudioCallback callback, void* user) {
    audio_close();
    // The subsystem is started last, so a refused call leaves no start behind that would need a
    // matching quit.
    if (!g_sdl.started || callback == nullptr || SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = sampleRate;
    // Native-endian 16-bit stereo, the layout that audio_trampoline casts the stream to.
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512; // about 12 ms at 44100 Hz
    want.callback = audio_trampoline;
    SDL_AudioSpec have{};
    // Set before the device is opened, so the audio thread can never find them empty.
    g_sdl.audioCallback = callback;
    g_sdl.audioUser = user;
    // No changes allowed: SDL converts when the device differs.
    g_sdl.audio = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_sdl.audio == 0) {
        g_sdl.audioCallback = nullptr;
        g_sdl.audioUser = nullptr;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    // SDL opens devices paused; this starts the callbacks.
    SDL_PauseAudioDevice(g_sdl.audio, 0);
    return true;
}

void audio_close() {
    if (g_sdl.audio != 0) {
        // Closing waits for a running callback to end, so only after it may the pointers below be
        // cleared.
        SDL_CloseAudioDevice(g_sdl.audio);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    g_sdl.audio = 0;
    g_sdl.audioCallback = nullptr;
    g_sdl.audioUser = nullptr;
}

// Keeps the callback from running until audio_unlock, so data shared with it can be changed. Does
// nothing without a device.
void audio_lock() {
    if (g_sdl.audio != 0) {
        SDL_LockAudioDevice(g_sdl.audio);
    }
}

void audio_unlock() {
    if (g_sdl.audio != 0) {
        SDL_UnlockAudioDevice(g_sdl.audio);
    }
}

bool audio_pull_driven() {
    // The device asks for samples by itself on SDL's thread; nobody has to pull them.
    return false;
}

void message_box(const char* title, const char* text, int icon) {
    const std::string utf8Title = sdl::message_to_utf8(title);
    const std::string utf8Text = sdl::message_to_utf8(text);
    if (g_sdl.video && !display_is_virtual()) {
        // 2 is an error and 1 an information box; any other value shows no particular icon.
        const Uint32 flags = icon == 2   ? SDL_MESSAGEBOX_ERROR
                             : icon == 1 ? SDL_MESSAGEBOX_INFORMATION
                                         : 0;
        // If the box cannot be shown, the text still goes to stderr below.
        if (SDL_ShowSimpleMessageBox(flags, utf8Title.c_str(), utf8Text.c_str(), g_sdl.window) ==
            0) {
            return;
        }
    }
    // No display to show it on: a headless run must never wait for a click.
    std::fprintf(stderr, "%s: %s\n", utf8Title.c_str(), utf8Text.c_str());
    std::fflush(stderr);
}

// The directory of the executable, without a trailing slash except for the root itself.
std::string program_dir() {
    if (char* base = SDL_GetBasePath()) {
        std::string dir(base);
        SDL_free(base);
        while (dir.size() > 1 && dir.back() == '/') {
            dir.pop_back();
        }
        return dir;
    }
    char path[4096];
    // readlink does not terminate the string, so the path is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0) {
        std::string dir(path, static_cast<std::size_t>(length));
        const std::size_t slash = dir.rfind('/');
        // "/opt/game/bin" gives "/opt/game"; a program right in the root has its slash at 0 and
        // gives "/", not an empty string.
        return slash == std::string::npos || slash == 0 ? std::string("/") : dir.substr(0, slash);
    }
    // Last resort: the current directory.
    return ".";
}

} // namespace backend
} // namespace brisko
