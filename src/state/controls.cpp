/*
 * Keeps the shared driving controls; a reset clears bindings, held states and latches together.
 */
#include "state/controls.h"

namespace brisko {

Controls controls;

void controls_reset() {
    controls = Controls{};
}

} // namespace brisko
