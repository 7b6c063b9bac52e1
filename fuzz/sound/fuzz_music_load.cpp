// Songs from arbitrary bytes through the music library: the first byte picks module or
// stream, the rest is the file. A song that loads is played for a few device buffers,
// sought back to its start and freed; nothing may crash, hang or leak.

#include "platform/headless/headless.h"
#include "platform/music_library.h"
#include "platform/system.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

bool library_started() {
    static const bool started = [] {
        brisko::headless_reset();
        // libFuzzer ends with exit(): the decoding thread must be joined before that.
        std::atexit(brisko::platform_shutdown);
        return brisko::sound_init() && brisko::music_library_start();
    }();
    return started;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace brisko;
    if (size < 2 || !library_started()) {
        return 0;
    }
    const MusicKind kind = (data[0] & 1) != 0 ? MusicKind::Stream : MusicKind::Module;
    const MusicSong song = music_song_load_memory(data + 1, size - 1, kind);
    if (song == MUSIC_NONE) {
        return 0;
    }
    if (music_song_length(song) < 0) {
        std::abort();
    }
    music_song_play(song);
    std::vector<i16> buffer(2 * 512);
    for (int i = 0; i < 4; ++i) {
        headless_audio_pull(buffer.data(), 512);
    }
    if (!music_song_set_position(song, 0)) {
        std::abort();
    }
    music_song_free(song);
    return 0;
}
