#pragma once
// One call that brings every layer back to its start state, for test fixtures.

namespace brisko {

// Lowest layer first: the headless backend and the platform services, then the shared
// records, archives, records file, content, render, race, front end and shell. The screen is
// left closed; a fixture opens the one it needs.
void reset_all();

} // namespace brisko
