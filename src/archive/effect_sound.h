#pragma once
// Sound effects over the registered sound slots, in the menus and in the race. Every call
// names a sound kind and acts only on "wav", and only while the sound service runs.
#include "platform/types.h"

#include <string_view>

namespace brisko {

constexpr i16 EFFECT_ALL = -1;  // effect_set: every registered sound
constexpr int EFFECT_KEEP = -1; // effect_set: leave this setting as it is

enum class EffectMode : i32 { Once = 0, Looped = 1 };

void effect_play(std::string_view kind, i16 id, EffectMode mode);
void effect_stop(std::string_view kind, i16 id);
// Volume 0..100, pan -100 left .. 100 right, frequency in Hz (the platform keeps it to its
// range), each EFFECT_KEEP to leave it; id EFFECT_ALL sets every sound of the registry's
// sound list, any other id is passed on as it is.
void effect_set(std::string_view kind, i16 id, int volume, int pan, int frequency);

} // namespace brisko
