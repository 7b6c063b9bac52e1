#pragma once

namespace brisko {

// Builds every menu definition (screens, items, scroll bars, checkboxes, the controls'
// working table and the preview camera) and starts on the main menu with a fade from black.
void menu_define();

} // namespace brisko
