/*
 * Holds the menu's shared tables and state, with the helpers that fill, read and empty them.
 * menu_add_item gathers the items in ID order, and the rest of the menu sees them only after
 * menu_finish_items has copied them into menuItems, so that call must follow the last item.
 */
#include "frontend/menu_state.h"

#include "frontend/widgets.h"
#include "platform/system.h"
#include "state/system_state.h"

#include <algorithm>

namespace brisko {

std::vector<MenuItem> menuItems;
std::array<MenuScreen, MENU_SCREEN_COUNT> menuScreens{};
std::array<MenuColour, 5> menuColours{};
MenuState menuState;

namespace {

// Items are collected here and copied into the table in one step.
std::vector<MenuItem> g_itemDefinitions;

constexpr std::size_t EMPTY_TABLE_ENTRIES = 3;

} // namespace

i16 menu_scale(f32 design) {
    // At ui_scale 1.25 a length of 82 is 102.5 and becomes 102, the even neighbour.
    return static_cast<i16>(std::nearbyint(design * screenInfo.ui_scale));
}

void menu_add_item(int id, int x, int y, int size, const std::string& helpText, i16 picture) {
    // The position in the list is the ID, so a gap or repeat would shift the later items; the
    // program ends instead.
    if (id != static_cast<int>(g_itemDefinitions.size())) {
        message_box("Fehler bei Menuerstellung", "Unstimmigkeit bei der übergebenen Menu-ID",
                    MessageIcon::Error);
        platform_exit(0);
    }
    MenuItem item;
    item.x = menu_scale(static_cast<f32>(x));
    item.y = menu_scale(static_cast<f32>(y));
    item.size = menu_scale(static_cast<f32>(size));
    item.helpText = helpText;
    item.picture = picture;
    g_itemDefinitions.push_back(item);
}

void menu_finish_items() {
    menuItems = g_itemDefinitions;
    g_itemDefinitions.clear();
}

void menu_clear() {
    menuItems.assign(EMPTY_TABLE_ENTRIES, MenuItem{});
    g_itemDefinitions.clear();
    widgets_clear();
}

bool mouse_in_rect(int x1, int y1, int x2, int y2) {
    const int x = systemState.mouse.x;
    const int y = systemState.mouse.y;
    return x1 < x && x < x2 && y1 < y && y < y2;
}

const MenuScreen& menu_current_screen() {
    // IDs start at 1 and rows at 0. An ID of 0 is read as 1 and 13 as 12, so the index fits the
    // table.
    const int row = std::clamp<int>(menuState.currentScreen, 1, MENU_SCREEN_COUNT) - 1;
    return menuScreens[static_cast<std::size_t>(row)];
}

i16 menu_screen_appearance() {
    const auto first = static_cast<std::size_t>(menu_current_screen().firstItem);
    // A negative firstItem turns into a huge index here and gives 0 too.
    return first < menuItems.size() ? menuItems[first].appearance : 0;
}

// Unlike menu_clear, this leaves no placeholder items and does not touch the widgets.
void menu_state_reset() {
    menuItems.clear();
    g_itemDefinitions.clear();
    menuScreens = {};
    menuColours = {};
    menuState = MenuState{};
}

} // namespace brisko
