#include "render/panorama_draw.h"

#include "content/playfield.h"
#include "platform/gfx.h"
#include "state/race_state.h"
#include "state/system_state.h"

#include <cmath>

namespace brisko {

void panorama_draw(f32 angle) {
    const auto pw = static_cast<f32>(panoramaWidth);
    const f32 full = 16.0f * pw;
    if (pw <= 0.0f) {
        return;
    }
    // Headings are not kept within one turn; a single wrap of the positions below only
    // covers angles from 0 to 2 pi.
    angle = std::fmod(angle, TWO_PI);
    if (angle < 0.0f) {
        angle += TWO_PI;
    }
    const auto w = static_cast<f32>(screenInfo.width);
    const int y = raceState.horizonY - screenInfo.height +
                  static_cast<int>(std::nearbyint(static_cast<f32>(panoramaHeight) / 2.0f)) + 15;
    for (int n = 0; n < PANORAMA_PICTURE_COUNT; ++n) {
        f32 px = pw * static_cast<f32>(n) - angle * full / TWO_PI;
        if (px >= full - pw) {
            px -= full;
        }
        if (px <= -pw) {
            px += full;
        }
        if (px >= -pw && px <= w) {
            sprite_draw(panoramaPictures[static_cast<std::size_t>(n)],
                        static_cast<int>(std::nearbyint(px)), y);
        }
    }
}

} // namespace brisko
