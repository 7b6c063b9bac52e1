/*
 * Keeps the screen mode, settings and key bindings in one configuration file and supplies their
 * defaults. The file is a plain sequence of binary fields with two text lines in it and carries no
 * field names or offsets, so config_load and config_save must go through the same fields in the
 * same order. Loading fills the shared records with defaults, overwrites them from the file and
 * then puts back the default for checked values that are out of range.
 */
#include "frontend/config.h"

#include "frontend/controls_screen.h"
#include "platform/system.h"
#include "state/controls.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace brisko {

namespace {

constexpr const char* HEADER = "Brisko Configuration";

// The file stores the actions in an order of its own.
constexpr std::array<Action, FILE_ACTION_COUNT> FILE_ORDER = {
    Action::Accelerate, Action::Brake,     Action::SteerLeft,    Action::SteerRight, Action::Pause,
    Action::ShiftUp,    Action::ShiftDown, Action::SwitchCamera, Action::Backview,
};

struct Binding {
    Action action;
    i16 key;
    i16 joyButton;
};

// Entries are found by their action field, not by position, so their order here is free. An action
// without an entry would get an empty ControlEntry from controls_default.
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
    {Action::Restart, 0x0E, 0}, // Backspace; no pad button
}};

constexpr i16 BUTTON_FIRST = 1;
constexpr i16 BUTTON_LAST = 31;

// A value outside its range takes the default, so that one checkbox of every group is
// checked and every binding is one the controls screen can show and capture.
template <class T> void keep_in_range(T& value, T low, T high, T fallback) {
    // Both limits are allowed values. A value outside is replaced, not clamped: a volume of 101
    // becomes the default volume, not 100.
    if (value < low || value > high) {
        value = fallback;
    }
}

// Reads a byte field; a file that ends early leaves the default in place.
void read_u8(File* f, u8& field) {
    file_read_u8(f, field);
}

void read_i16(File* f, i16& field) {
    file_read_i16(f, field);
}

// The file is built in memory and saved whole.
struct ConfigBytes {
    std::vector<u8> bytes;
    void put_u8(u8 v) { bytes.push_back(v); }
    void put_i16(i16 v) {
        // The low byte goes first, whatever the machine's own byte order: 300, which is 0x012C, is
        // written as 2C 01.
        bytes.push_back(static_cast<u8>(v));
        bytes.push_back(static_cast<u8>(static_cast<u16>(v) >> 8));
    }
    // No length is stored, so the CR LF pair is what marks the end of the text.
    void line(const std::string& text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back('\r');
        bytes.push_back('\n');
    }
};

} // namespace

ControlEntry controls_default(Action action) {
    ControlEntry entry;
    for (const Binding& b : DEFAULT_BINDINGS) {
        if (b.action == action) {
            entry.key = b.key;
            entry.joyButton = b.joyButton;
        }
    }
    return entry;
}

void controls_set_defaults() {
    for (const Binding& b : DEFAULT_BINDINGS) {
        controls[b.action].key = b.key;
        controls[b.action].joyButton = b.joyButton;
    }
}

void config_set_defaults() {
    systemState.screenModeIndex = 0;
    systemState.force60Hz = 0;
    // The selected track and car are not in the file, so they are carried across the reset;
    // otherwise loading the configuration would lose them.
    const u8 track = settings.selectedTrack;
    const u8 car = settings.selectedCar;
    settings = Settings{};
    settings.selectedTrack = track;
    settings.selectedCar = car;
    controls_set_defaults();
}

// Returns 1 when the values came from the file and 0 when the defaults were used instead.
int config_load() {
    if (file_exists(CONFIG_FILE) && !file_is_regular(CONFIG_FILE)) {
        std::fprintf(stderr, "%s is not a plain file: the default settings are used\n",
                     CONFIG_FILE);
        // Nothing is saved in this case, unlike below, so whatever stands at that path is left
        // alone.
        config_set_defaults();
        return 0;
    }
    File* f = file_open_read(CONFIG_FILE);
    if (f == nullptr) {
        config_set_defaults();
        // Writes a first file for the next start. The result is not needed, as the defaults are
        // already in place.
        config_save();
        return 0;
    }
    // Start from the defaults so that a short file keeps them for every field past its end.
    config_set_defaults();
    std::string header;
    // The header is read to get past it and is not compared with HEADER.
    file_read_line(f, header);
    read_u8(f, systemState.screenModeIndex);
    read_u8(f, systemState.force60Hz);
    read_i16(f, settings.musicVolume);
    read_i16(f, settings.soundVolume);
    // All keys come first and then all buttons, not pairs. Restart is missing from FILE_ORDER and
    // is read at the end.
    for (Action a : FILE_ORDER) {
        read_i16(f, controls[a].key);
    }
    for (Action a : FILE_ORDER) {
        read_i16(f, controls[a].joyButton);
    }
    read_u8(f, settings.repeatMode);
    read_u8(f, settings.spectrumMode);
    read_u8(f, settings.driveIndex);
    // Read into a local string first, so that a failed read leaves the default location untouched.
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
    // Added after the original fields, so that a file without them keeps the defaults.
    read_i16(f, controls[Action::Restart].key);
    read_i16(f, controls[Action::Restart].joyButton);
    file_close_read(f);

    // A fresh Settings supplies the fallbacks. force60Hz belongs to systemState, so its default of
    // 0 is written out and must match config_set_defaults.
    const Settings d;
    keep_in_range<u8>(systemState.force60Hz, 0, 1, 0);
    keep_in_range<i16>(settings.musicVolume, 0, 100, d.musicVolume);
    keep_in_range<i16>(settings.soundVolume, 0, 100, d.soundVolume);
    keep_in_range<u8>(settings.repeatMode, 0, 3, d.repeatMode);
    keep_in_range<u8>(settings.spectrumMode, 0, 3, d.spectrumMode);
    keep_in_range<u8>(settings.bilinear, 0, 1, d.bilinear);
    keep_in_range<u8>(settings.scenerySwitch1, 0, 1, d.scenerySwitch1);
    keep_in_range<u8>(settings.show3dObjects, 0, 1, d.show3dObjects);
    keep_in_range<u8>(settings.viewDistance, 0, 3, d.viewDistance);
    keep_in_range<u8>(settings.reverseMode, 0, 1, d.reverseMode);
    keep_in_range<u8>(settings.freeRun, 0, 1, d.freeRun);
    keep_in_range<u8>(settings.manualGearbox, 0, 1, d.manualGearbox);
    // Covers Restart as well, which relies on the actions being numbered from 0 without gaps.
    for (int i = 0; i < ACTION_COUNT; ++i) {
        const auto action = static_cast<Action>(i);
        ControlEntry& e = controls[action];
        const ControlEntry fallback = controls_default(action);
        if (!key_has_name(e.key)) {
            e.key = fallback.key;
        }
        // A stored 0 is below BUTTON_FIRST and so brings back the default button. For Restart that
        // default is itself 0, so it stays without a button.
        keep_in_range<i16>(e.joyButton, BUTTON_FIRST, BUTTON_LAST, fallback.joyButton);
    }
    return 1;
}

bool config_save() {
    ConfigBytes out;
    out.line(HEADER);
    out.put_u8(systemState.screenModeIndex);
    out.put_u8(systemState.force60Hz);
    out.put_i16(settings.musicVolume);
    out.put_i16(settings.soundVolume);
    for (Action a : FILE_ORDER) {
        out.put_i16(controls[a].key);
    }
    for (Action a : FILE_ORDER) {
        out.put_i16(controls[a].joyButton);
    }
    out.put_u8(settings.repeatMode);
    out.put_u8(settings.spectrumMode);
    out.put_u8(settings.driveIndex);
    out.line(settings.browserLocation);
    out.put_u8(settings.bilinear);
    out.put_u8(settings.scenerySwitch1);
    out.put_u8(settings.show3dObjects);
    out.put_u8(settings.viewDistance);
    out.put_u8(settings.reverseMode);
    out.put_u8(settings.freeRun);
    out.put_u8(settings.manualGearbox);
    // New fields belong after these two: a field put in earlier would shift everything behind it
    // when an existing file is read.
    out.put_i16(controls[Action::Restart].key);
    out.put_i16(controls[Action::Restart].joyButton);
    return file_write_all(CONFIG_FILE, out.bytes.data(), out.bytes.size());
}

} // namespace brisko
