#pragma once

// Feeding backend events into the input state; the dialog, which waits for events itself,
// passes them on through here.

#include "platform/backend.h"

namespace brisko {

void input_handle_event(const backend::Event& event);
// Drains every pending backend event into the input state.
void input_pump();

} // namespace brisko
