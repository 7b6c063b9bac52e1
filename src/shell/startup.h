#pragma once

namespace brisko {

// The whole program: start-up, display setup, the top-level loop and shutdown. Returns the
// process exit code. main() of each platform front end calls only this.
int program_run();

} // namespace brisko
