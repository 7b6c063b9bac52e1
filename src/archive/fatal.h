#pragma once

// Fatal data errors of the archives and the media registry: an error box titled
// "ZEB-Warnung", then the program's normal exit.

#include <string>

namespace brisko {

[[noreturn]] void archive_fatal(const std::string& text);

} // namespace brisko
