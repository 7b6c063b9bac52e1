/*
 * Keeps the shared settings; a reset restores the defaults declared in the struct.
 */
#include "state/settings.h"

namespace brisko {

Settings settings;

void settings_reset() {
    settings = Settings{};
}

} // namespace brisko
