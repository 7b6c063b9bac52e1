/*
 * Shows the message, then exits the program, so callers never resume.
 */
#include "archive/fatal.h"

#include "platform/system.h"

namespace brisko {

void archive_fatal(const std::string& text) {
    message_box("ZEB-Warnung", text.c_str(), MessageIcon::Error);
    platform_exit(EXIT_AFTER_ERROR);
}

} // namespace brisko
