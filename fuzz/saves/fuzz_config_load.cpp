// The settings reader on arbitrary bytes as "brisko.cfg": every setting it keeps must lie in
// its range, whatever the file holds.

#include "frontend/config.h"
#include "fuzz/scratch_dir.h"
#include "platform/headless/headless.h"
#include "platform/system.h"
#include "state/controls.h"
#include "state/settings.h"
#include "state/system_state.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisko;
    headless_set_program_dir(fuzz_scratch_dir("config"));
    path_set_base(fuzz_scratch_dir("config"));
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
