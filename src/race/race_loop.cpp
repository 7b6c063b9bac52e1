#include "race/race_loop.h"

namespace brisko {

// The race is not playable yet: the menu stand-in never starts one, so this returns at once.
void race_run(int /*unused1*/, int /*unused2*/) {}

} // namespace brisko
