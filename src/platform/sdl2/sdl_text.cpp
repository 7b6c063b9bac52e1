// The default font: DejaVu Sans through SDL_ttf, at the pixel size the headless backend
// uses, so that layout measured in tests holds in the game.

#include "platform/sdl2/sdl_internal.h"

#include <SDL2/SDL_ttf.h>

namespace brisko {
namespace {

// Measures and renders text with one shared font, which font() opens on first use and
// text_shutdown releases. Text comes in as Latin-1 and is converted to UTF-8 before SDL_ttf sees
// it. If the font cannot be opened, widths and line heights fall back to fixed numbers, while
// text_render returns false.
constexpr const char* FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int DEFAULT_PIXEL_SIZE = 12; // SDL_ttf sizes are points at 72 dpi, i.e. pixels
constexpr int FALLBACK_ADVANCE = 7;
constexpr int FALLBACK_LINE_HEIGHT = 14;

struct FontState {
    bool tried = false;
    bool ttfStarted = false;
    TTF_Font* font = nullptr;
    int pixelSize = DEFAULT_PIXEL_SIZE;
};

FontState g_font;

// Tries once and remembers a failure too, so later calls return null without another attempt.
TTF_Font* font() {
    if (!g_font.tried) {
        g_font.tried = true;
        g_font.ttfStarted = TTF_Init() == 0;
        if (g_font.ttfStarted) {
            g_font.font = TTF_OpenFont(FONT_PATH, g_font.pixelSize);
        }
    }
    return g_font.font;
}

} // namespace

namespace sdl {

// The font has to be closed before TTF_Quit. The reset also clears tried, so a later call opens
// the font again, at the default size.
void text_shutdown() {
    if (g_font.font != nullptr) {
        TTF_CloseFont(g_font.font);
    }
    if (g_font.ttfStarted) {
        TTF_Quit();
    }
    g_font = FontState{};
}

} // namespace sdl

namespace backend {

int text_width(const char* text) {
    if (text == nullptr || *text == '\0') {
        return 0;
    }
    TTF_Font* f = font();
    if (f == nullptr) {
        // Latin-1 has one byte per character, so a text of 5 letters gives 35.
        return FALLBACK_ADVANCE * static_cast<int>(SDL_strlen(text));
    }
    int width = 0;
    int height = 0;
    const std::string utf8 = sdl::latin1_to_utf8(text);
    return TTF_SizeUTF8(f, utf8.c_str(), &width, &height) == 0 ? width : 0;
}

void text_set_size(int pixels) {
    // Sizes outside 6 to 96 are ignored and the current one stays.
    if (pixels < 6 || pixels > 96 || pixels == g_font.pixelSize) {
        return;
    }
    // Stored before font() runs, because a first call opens the font at this size.
    g_font.pixelSize = pixels;
    if (TTF_Font* f = font(); f != nullptr) {
        TTF_SetFontSize(f, pixels);
    }
}

int text_line_height() {
    TTF_Font* f = font();
    return f != nullptr ? TTF_FontHeight(f) : FALLBACK_LINE_HEIGHT;
}

// Null text or a missing font leaves bitmap untouched; a later failure leaves it cleared. Empty
// text succeeds with no coverage but the height of a line.
bool text_render(const char* text, TextBitmap& bitmap) {
    TTF_Font* f = font();
    if (text == nullptr || f == nullptr) {
        return false;
    }
    bitmap = TextBitmap{};
    if (*text == '\0') {
        bitmap.height = TTF_FontHeight(f);
        return true;
    }
    const std::string utf8 = sdl::latin1_to_utf8(text);
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(f, utf8.c_str(), SDL_Color{255, 255, 255, 255});
    if (rendered == nullptr) {
        return false;
    }
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(rendered);
    if (argb == nullptr) {
        return false;
    }
    bitmap.width = argb->w;
    bitmap.height = argb->h;
    bitmap.coverage.resize(static_cast<std::size_t>(argb->w) * static_cast<std::size_t>(argb->h));
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        // Rows are stepped by pitch, which can be larger than the width times 4.
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) +
                                                          y * argb->pitch);
        // The text is drawn in white, so its shape is in the alpha byte: 0x80FFFFFF gives a
        // coverage of 128.
        for (int x = 0; x < argb->w; ++x) {
            bitmap.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(argb->w) +
                            static_cast<std::size_t>(x)] = static_cast<u8>(row[x] >> 24);
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return true;
}

} // namespace backend
} // namespace brisko
