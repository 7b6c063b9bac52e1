#include "frontend/music_screens.h"

#include "frontend/menu_state.h"

namespace brisko {

namespace {

bool go(MenuScreenId screen) {
    menuState.targetScreen = static_cast<u8>(screen);
    return true;
}

} // namespace

void music_menu_define() {}

void music_menu_enter() {}

void music_menu_leave() {}

void music_menu_frame() {}

void music_screen_draw(int /*screen*/) {}

// Until the player exists its screens can still be walked through and left.
MusicAction music_item_action(int id) {
    switch (id) {
    case 15:
        return go(MenuScreenId::Options) ? MusicAction::Confirmed : MusicAction::Refused;
    case 21:
        return go(MenuScreenId::Playlist) ? MusicAction::Confirmed : MusicAction::Refused;
    case 23:
        return go(MenuScreenId::MusicHidden) ? MusicAction::Confirmed : MusicAction::Refused;
    case 25:
    case 28:
        return go(MenuScreenId::MusicPlayer) ? MusicAction::Confirmed : MusicAction::Refused;
    default:
        return MusicAction::NotHandled;
    }
}

void music_menu_stop() {}

void music_menu_fade_volume(int /*fadeLevel*/) {}

} // namespace brisko
