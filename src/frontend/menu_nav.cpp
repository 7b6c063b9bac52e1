#include "frontend/menu_nav.h"

#include "frontend/controls_screen.h"
#include "frontend/menu_assets.h"
#include "frontend/menu_state.h"
#include "frontend/widgets.h"
#include "platform/system.h"
#include "state/system_state.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <vector>

namespace brisko {

namespace {

constexpr int KEY_ESCAPE = 0x01;
constexpr int KEY_TAB = 0x0F;
constexpr int KEY_RETURN = 0x1C;
constexpr int KEY_LEFT_SHIFT = 0x2A;
constexpr int KEY_RIGHT_SHIFT = 0x36;
constexpr int KEY_NUMPAD_ENTER = 0x9C;
constexpr int KEY_UP = 0xC8;
constexpr int KEY_LEFT = 0xCB;
constexpr int KEY_RIGHT = 0xCD;
constexpr int KEY_DOWN = 0xD0;
constexpr int ROW_TOLERANCE = 12; // pixels: targets this close in y share a row for Tab

enum class TargetKind : u8 { Item, Checkbox, Row };

struct Target {
    TargetKind kind;
    int id;
    int x, y; // screen pixels
};

// Inputs whose press is an edge of their own.
enum Input : u8 { Up, Down, Left, Right, Tab, Activate, Back, INPUT_COUNT };

struct NavState {
    bool visible = false; // shown once a navigation key was used
    TargetKind kind = TargetKind::Item;
    int id = -1;
    bool activate = false; // Return or A pressed: acted on in the next item pass
    std::array<bool, INPUT_COUNT> held{};
    int mouseX = -1, mouseY = -1; // the mouse hides the highlight when it moves
};

NavState g_nav;

// Checkboxes each screen shows, in the order they are read.
std::vector<int> screen_checkboxes(int screen) {
    switch (static_cast<MenuScreenId>(screen)) {
    case MenuScreenId::Graphics:
        return {0, 1, 4, 5, 6, 7, 8, 14};
    case MenuScreenId::Track:
        return {9, 10, 11};
    case MenuScreenId::Car:
        return {12, 13};
    default:
        return {};
    }
}

// The item a pad or keyboard player most likely wants first on each screen.
int default_item(int screen) {
    constexpr std::array<int, MENU_SCREEN_COUNT> ITEMS = {1,  6,  10, 11, 14, 25,
                                                          28, 31, 34, 38, 40, 43};
    return ITEMS[static_cast<std::size_t>(std::clamp(screen, 1, MENU_SCREEN_COUNT) - 1)];
}

// The item that leads back from each screen; -1 on the main menu.
int back_item(int screen) {
    constexpr std::array<int, MENU_SCREEN_COUNT> ITEMS = {-1, 9,  10, 13, 15, 25,
                                                          28, -1, 35, 39, 42, 43};
    return ITEMS[static_cast<std::size_t>(std::clamp(screen, 1, MENU_SCREEN_COUNT) - 1)];
}

std::vector<Target> targets() {
    std::vector<Target> list;
    const int screen = menuState.currentScreen;
    const MenuScreen& s = menu_current_screen();
    for (int id = s.firstItem; id <= s.lastItem && id < static_cast<int>(menuItems.size()); ++id) {
        const MenuItem& item = menuItems[static_cast<std::size_t>(id)];
        if (item.size > 0) {
            list.push_back({TargetKind::Item, id, item.x, item.y});
        }
    }
    for (int id : screen_checkboxes(screen)) {
        if (id < static_cast<int>(checkboxes.size())) {
            const Checkbox& box = checkboxes[static_cast<std::size_t>(id)];
            list.push_back({TargetKind::Checkbox, id, box.x, box.y});
        }
    }
    if (screen == static_cast<int>(MenuScreenId::Controls)) {
        for (int row = 1; row < CONTROLS_USED_ROWS; ++row) {
            const ControlsRow& r = controls_table[static_cast<std::size_t>(row)];
            list.push_back({TargetKind::Row, row, screenInfo.halfWidth, r.y + 5});
        }
    }
    // Reading order: rows top to bottom, left to right within a row.
    std::stable_sort(list.begin(), list.end(), [](const Target& a, const Target& b) {
        if (std::abs(a.y - b.y) > ROW_TOLERANCE) {
            return a.y < b.y;
        }
        return a.x < b.x;
    });
    return list;
}

int find(const std::vector<Target>& list, TargetKind kind, int id) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].kind == kind && list[i].id == id) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void select(const Target& t) {
    g_nav.kind = t.kind;
    g_nav.id = t.id;
}

void select_default(const std::vector<Target>& list) {
    const int i = find(list, TargetKind::Item, default_item(menuState.currentScreen));
    if (i >= 0) {
        select(list[static_cast<std::size_t>(i)]);
    } else if (!list.empty()) {
        select(list.front());
    }
}

// The nearest target in a direction, weighing the sideways offset double.
void move(const std::vector<Target>& list, int current, int dx, int dy) {
    const Target& from = list[static_cast<std::size_t>(current)];
    int best = -1;
    long bestScore = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const int ax = list[i].x - from.x;
        const int ay = list[i].y - from.y;
        const int along = ax * dx + ay * dy;
        const int across = std::abs(ax * dy) + std::abs(ay * dx);
        if (along <= 0 || (dy != 0 && std::abs(ay) <= ROW_TOLERANCE)) {
            continue;
        }
        const long score = static_cast<long>(along) + 2L * across;
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    if (best >= 0) {
        select(list[static_cast<std::size_t>(best)]);
    }
}

// A press: down now and not in the last frame, or tapped and let go between two polls.
bool pressed(Input input, bool down, bool tapped = false) {
    const bool edge = (down || tapped) && !g_nav.held[input];
    g_nav.held[input] = down;
    return edge;
}

bool pad(int button) {
    return systemState.joystickPresent != 0 && joy_button(button);
}

} // namespace

i16 menu_nav_item() {
    return g_nav.visible && g_nav.kind == TargetKind::Item ? static_cast<i16>(g_nav.id) : -1;
}

bool menu_nav_activated() {
    const bool a = g_nav.activate;
    g_nav.activate = false;
    return a;
}

void menu_nav_keys(bool active) {
    const int screen = menuState.currentScreen;
    // The car preview steers with the arrow keys; the highlight moves with Tab there.
    const bool arrowsFree = screen != static_cast<int>(MenuScreenId::Car);
    const auto arrow = [arrowsFree](int code) { return arrowsFree && key_down(code); };
    const auto tap = [arrowsFree](int code) { return arrowsFree && key_released(code); };
    const bool up = pressed(Up, arrow(KEY_UP) || pad(PAD_UP), tap(KEY_UP));
    const bool down = pressed(Down, arrow(KEY_DOWN) || pad(PAD_DOWN), tap(KEY_DOWN));
    const bool left = pressed(Left, arrow(KEY_LEFT) || pad(PAD_LEFT), tap(KEY_LEFT));
    const bool right = pressed(Right, arrow(KEY_RIGHT) || pad(PAD_RIGHT), tap(KEY_RIGHT));
    const bool tab = pressed(Tab, key_down(KEY_TAB), key_released(KEY_TAB));
    const bool activate =
        pressed(Activate, key_down(KEY_RETURN) || key_down(KEY_NUMPAD_ENTER) || pad(PAD_BUTTON_A),
                key_released(KEY_RETURN) || key_released(KEY_NUMPAD_ENTER));
    const bool back =
        pressed(Back, key_down(KEY_ESCAPE) || pad(PAD_BUTTON_B), key_released(KEY_ESCAPE));
    g_nav.activate = false;
    // Keys taken by a waiting controls row still count as held, so their release is no tap.
    if (!active) {
        return;
    }
    if (systemState.mouse.x != g_nav.mouseX || systemState.mouse.y != g_nav.mouseY) {
        g_nav.visible = g_nav.visible && g_nav.mouseX < 0;
        g_nav.mouseX = systemState.mouse.x;
        g_nav.mouseY = systemState.mouse.y;
    }
    if (systemState.fadeIn != 0 || systemState.fadeOut != 0 ||
        menuState.targetScreen != menuState.currentScreen) {
        return;
    }
    const std::vector<Target> list = targets();
    if (list.empty()) {
        return;
    }
    int current = find(list, g_nav.kind, g_nav.id);
    const bool moving = up || down || left || right || tab;
    if (!g_nav.visible || current < 0) {
        if (moving || activate) {
            g_nav.visible = true;
            select_default(list);
        }
        current = find(list, g_nav.kind, g_nav.id);
        if (moving) {
            return; // the first press only shows where the highlight is
        }
    }
    if (tab) {
        const bool backwards = key_down(KEY_LEFT_SHIFT) || key_down(KEY_RIGHT_SHIFT);
        const int n = static_cast<int>(list.size());
        select(list[static_cast<std::size_t>((current + (backwards ? n - 1 : 1)) % n)]);
    } else if (up) {
        move(list, current, 0, -1);
    } else if (down) {
        move(list, current, 0, 1);
    } else if (left) {
        move(list, current, -1, 0);
    } else if (right) {
        move(list, current, 1, 0);
    }
    if (back) {
        const int item = back_item(screen);
        if (item >= 0) {
            g_nav.visible = true;
            g_nav.kind = TargetKind::Item;
            g_nav.id = item;
            g_nav.activate = true;
        } else if (screen == static_cast<int>(MenuScreenId::Graphics)) {
            // Leaving the graphics options without Save keeps the stored ones.
            menuState.targetScreen = static_cast<u8>(MenuScreenId::Options);
        }
        return;
    }
    if (activate && current >= 0 && menu_screen_appearance() >= 64) {
        const Target& t = list[static_cast<std::size_t>(current)];
        if (t.kind == TargetKind::Item) {
            g_nav.activate = true;
        } else if (t.kind == TargetKind::Checkbox) {
            checkbox_activate(t.id);
        } else {
            controls_begin_assign(t.id);
        }
    }
}

void menu_nav_draw() {
    if (!g_nav.visible || g_nav.kind == TargetKind::Item || menu_screen_appearance() < 64) {
        return;
    }
    if (g_nav.kind == TargetKind::Checkbox && g_nav.id < static_cast<int>(checkboxes.size())) {
        const Checkbox& box = checkboxes[static_cast<std::size_t>(g_nav.id)];
        const int h = box.halfSize + 3;
        menu_quad_rect(menuAssets.highlightHover, box.x - h, box.y - h, box.x + h, box.y + h, 96);
    } else if (g_nav.kind == TargetKind::Row && menuState.assignRow == 0) {
        controls_draw_row_highlight(g_nav.id);
    }
}

void menu_nav_screen_changed() {
    g_nav.activate = false;
    g_nav.id = -1;
    if (g_nav.visible) {
        const std::vector<Target> list = targets();
        select_default(list);
    }
}

void menu_nav_reset() {
    g_nav = NavState{};
    // A key still held from the race (Escape, Return) must be let go before it counts.
    g_nav.held.fill(true);
}

} // namespace brisko
