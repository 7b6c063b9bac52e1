// The settings reader on arbitrary bytes as "brisko.cfg": every setting it keeps must lie in
// its range, whatever the file holds.

#include "frontend/config.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "state/controls.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

// One scratch directory per process, removed at exit.
struct ScratchDir {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("brisko_fuzz_config_" + std::to_string(::getpid()));
    ScratchDir() { std::filesystem::create_directories(path); }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

const std::string& scratch_dir() {
    static const ScratchDir dir;
    static const std::string name = dir.path.string();
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisko;
    headless_set_program_dir(scratch_dir());
    path_set_base(scratch_dir());
    if (!file_write_all(CONFIG_FILE, data, size)) {
        return 0;
    }
    system_state_reset();
    settings_reset();
    controls_reset();
    config_load();
    if (settings.musicVolume < 0 || settings.musicVolume > 100 || settings.soundVolume < 0 ||
        settings.soundVolume > 100 || settings.viewDistance > 3 || settings.repeatMode > 3 ||
        settings.bilinear > 1 || settings.freeRun > 1 || settings.manualGearbox > 1) {
        std::abort();
    }
    return 0;
}
