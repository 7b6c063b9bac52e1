#include "frontend/config.h"

#include "platform/system.h"
#include "state/controls.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <algorithm>
#include <array>
#include <string>

namespace brisko {

namespace {

constexpr const char* HEADER = "Brisko Configuration";
constexpr const char* TEMP_SUFFIX = ".tmp";

// The file stores the actions in an order of its own.
constexpr std::array<Action, ACTION_COUNT> FILE_ORDER = {
    Action::Accelerate, Action::Brake,     Action::SteerLeft,    Action::SteerRight, Action::Pause,
    Action::ShiftUp,    Action::ShiftDown, Action::SwitchCamera, Action::Backview,
};

struct Binding {
    Action action;
    i16 key;
    i16 joyButton;
};

constexpr std::array<Binding, ACTION_COUNT> DEFAULT_BINDINGS = {{
    {Action::Accelerate, 0xC8, 3},
    {Action::Brake, 0xD0, 4},
    {Action::SteerLeft, 0xCB, 16},
    {Action::SteerRight, 0xCD, 14},
    {Action::ShiftUp, 0x11, 8},
    {Action::ShiftDown, 0x1F, 7},
    {Action::SwitchCamera, 0x1C, 1},
    {Action::Backview, 0x39, 6},
    {Action::Pause, 0x19, 12},
}};

u8 clamp_flag(u8 v) {
    return v != 0 ? 1 : 0;
}

i16 clamp_volume(i16 v) {
    return std::clamp<i16>(v, 0, 100);
}

// Reads a byte field; a file that ends early leaves the default in place.
void read_u8(File* f, u8& field) {
    file_read_u8(f, field);
}

void read_i16(File* f, i16& field) {
    file_read_i16(f, field);
}

} // namespace

void controls_set_defaults() {
    for (const Binding& b : DEFAULT_BINDINGS) {
        controls[b.action].key = b.key;
        controls[b.action].joyButton = b.joyButton;
    }
}

void config_set_defaults() {
    systemState.screenModeIndex = 0;
    systemState.force60Hz = 0;
    const u8 track = settings.selectedTrack;
    const u8 car = settings.selectedCar;
    settings = Settings{};
    settings.selectedTrack = track;
    settings.selectedCar = car;
    controls_set_defaults();
}

int config_load() {
    File* f = file_open_read(CONFIG_FILE);
    if (f == nullptr) {
        config_set_defaults();
        config_save();
        return 0;
    }
    // Start from the defaults so that a short file keeps them for every field past its end.
    config_set_defaults();
    std::string header;
    file_read_line(f, header);
    read_u8(f, systemState.screenModeIndex);
    read_u8(f, systemState.force60Hz);
    read_i16(f, settings.musicVolume);
    read_i16(f, settings.soundVolume);
    for (Action a : FILE_ORDER) {
        read_i16(f, controls[a].key);
    }
    for (Action a : FILE_ORDER) {
        read_i16(f, controls[a].joyButton);
    }
    read_u8(f, settings.repeatMode);
    read_u8(f, settings.spectrumMode);
    read_u8(f, settings.driveIndex);
    std::string location;
    if (file_read_line(f, location)) {
        settings.browserLocation = location;
    }
    read_u8(f, settings.bilinear);
    read_u8(f, settings.scenerySwitch1);
    read_u8(f, settings.show3dObjects);
    read_u8(f, settings.viewDistance);
    read_u8(f, settings.reverseMode);
    read_u8(f, settings.freeRun);
    read_u8(f, settings.manualGearbox);
    file_close(f);

    // A damaged file must not push values outside what the game can handle.
    systemState.force60Hz = clamp_flag(systemState.force60Hz);
    settings.musicVolume = clamp_volume(settings.musicVolume);
    settings.soundVolume = clamp_volume(settings.soundVolume);
    settings.repeatMode = std::min<u8>(settings.repeatMode, 3);
    settings.bilinear = clamp_flag(settings.bilinear);
    settings.scenerySwitch1 = clamp_flag(settings.scenerySwitch1);
    settings.show3dObjects = clamp_flag(settings.show3dObjects);
    settings.viewDistance = std::min<u8>(settings.viewDistance, 3);
    settings.reverseMode = clamp_flag(settings.reverseMode);
    settings.freeRun = clamp_flag(settings.freeRun);
    settings.manualGearbox = clamp_flag(settings.manualGearbox);
    return 1;
}

void config_save() {
    // Written beside the real file and renamed over it, so that a crash mid-write keeps the
    // previous settings.
    const std::string temp = std::string(CONFIG_FILE) + TEMP_SUFFIX;
    File* f = file_open_write(temp.c_str());
    if (f == nullptr) {
        return;
    }
    bool ok = file_write_line(f, HEADER);
    ok = ok && file_write_u8(f, systemState.screenModeIndex);
    ok = ok && file_write_u8(f, systemState.force60Hz);
    ok = ok && file_write_i16(f, settings.musicVolume);
    ok = ok && file_write_i16(f, settings.soundVolume);
    for (Action a : FILE_ORDER) {
        ok = ok && file_write_i16(f, controls[a].key);
    }
    for (Action a : FILE_ORDER) {
        ok = ok && file_write_i16(f, controls[a].joyButton);
    }
    ok = ok && file_write_u8(f, settings.repeatMode);
    ok = ok && file_write_u8(f, settings.spectrumMode);
    ok = ok && file_write_u8(f, settings.driveIndex);
    ok = ok && file_write_line(f, settings.browserLocation);
    ok = ok && file_write_u8(f, settings.bilinear);
    ok = ok && file_write_u8(f, settings.scenerySwitch1);
    ok = ok && file_write_u8(f, settings.show3dObjects);
    ok = ok && file_write_u8(f, settings.viewDistance);
    ok = ok && file_write_u8(f, settings.reverseMode);
    ok = ok && file_write_u8(f, settings.freeRun);
    ok = ok && file_write_u8(f, settings.manualGearbox);
    file_close(f);
    if (ok) {
        file_rename(temp.c_str(), CONFIG_FILE);
    } else {
        file_delete(temp.c_str());
    }
}

} // namespace brisko
