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

// A directory of this process's own under the system's temporary directory, made on the
// first call and removed when the process ends. Loaders that run as the game does write
// "zeb.temp" and the records file beside the program; tools and tests point them here, so
// they never touch a player's files and can run side by side.
std::string scratch_dir();
// scratch_dir() with a "Data" of links to the archives in programDir/Data, so that "Data"
// resolves as in the game while the unpacking file inside it stays the process's own.
std::string scratch_dir_with_data(const std::string& programDir);

} // namespace brisko::tools
