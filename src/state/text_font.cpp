/*
 * Keeps the shared sprite slots for text; a reset sets each slot to 0.
 */
#include "state/text_font.h"

namespace brisko {

TextFont textFont;

void text_font_reset() {
    textFont = TextFont{};
}

} // namespace brisko
