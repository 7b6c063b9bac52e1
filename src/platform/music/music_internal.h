#pragma once

// Between the music library's mixing and its spectrum.

#include "platform/types.h"

namespace brisko::music {

// Audio side: the music of one mixed buffer, mono, after its volume.
void spectrum_tap(const f32* mono, int frames);
// Main thread, library closed: forgets the samples and the held peaks.
void spectrum_reset();

} // namespace brisko::music
