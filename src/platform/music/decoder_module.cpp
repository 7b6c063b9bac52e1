// Tracker modules through libopenmpt.

#include "platform/music/decoder.h"

#include <libopenmpt/libopenmpt.h>

#include <cmath>

namespace brisko::music {
namespace {

// Renders a tracker module through a libopenmpt handle that this class owns and destroys. The
// length is computed once at construction and then bounds seeking, with 0 meaning unknown and
// leaving the upper bound unchecked. Positions are converted between frames and seconds through
// MUSIC_RATE.
class ModuleDecoder final : public Decoder {
public:
    ModuleDecoder(std::vector<u8> bytes, openmpt_module* module)
        : bytes_(std::move(bytes)), module_(module) {
        const double seconds = openmpt_module_get_duration_seconds(module_);
        length_ = seconds > 0.0 ? std::llround(seconds * MUSIC_RATE) : 0;
    }
    ~ModuleDecoder() override { openmpt_module_destroy(module_); }
    ModuleDecoder(const ModuleDecoder&) = delete;
    ModuleDecoder& operator=(const ModuleDecoder&) = delete;

    int read(f32* out, int frames) override {
        // A negative count would turn into a huge size in the cast below.
        if (frames <= 0) {
            return 0;
        }
        return static_cast<int>(openmpt_module_read_interleaved_float_stereo(
            module_, MUSIC_RATE, static_cast<std::size_t>(frames), out));
    }

    bool seek(i64 frame) override {
        if (frame < 0 || (length_ > 0 && frame > length_)) {
            return false;
        }
        openmpt_module_set_position_seconds(module_, static_cast<double>(frame) / MUSIC_RATE);
        return true;
    }

    i64 length() const override { return length_; }

private:
    std::vector<u8> bytes_;
    openmpt_module* module_;
    i64 length_ = 0;
};

} // namespace

std::unique_ptr<Decoder> decoder_module_open(std::vector<u8> bytes) {
    if (bytes.empty()) {
        return nullptr;
    }
    int error = 0;
    openmpt_module* module = openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_ignore,
        nullptr, &error, nullptr, nullptr);
    if (module == nullptr) {
        return nullptr;
    }
    // Songs play once; the player decides what follows.
    openmpt_module_set_repeat_count(module, 0);
    // The decoder takes over the handle, and moving the vector keeps the same heap buffer.
    return std::make_unique<ModuleDecoder>(std::move(bytes), module);
}

bool decoder_is_midi(const u8* data, std::size_t size) {
    // A MIDI header chunk takes 14 bytes: four of tag, four of length and six of data. The size is
    // tested first, so empty input is never dereferenced.
    return size >= 14 && data[0] == 'M' && data[1] == 'T' && data[2] == 'h' && data[3] == 'd';
}

} // namespace brisko::music
