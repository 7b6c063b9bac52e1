#pragma once

// Small helpers the command-line tools share.

#include <string>

namespace brisko::tools {

// Parses a whole decimal `text` into `value` when it lies in low..high; false otherwise,
// leaving `value` as it was.
bool parse_int(const char* text, int low, int high, int& value);

// The directory of the running executable, where the build puts Data/; "." when it cannot
// be found.
std::string program_dir();

} // namespace brisko::tools
