// MIDI files through FluidSynth and a General MIDI soundfont. The player runs off the
// synthesizer's own sample clock, so rendering is all there is to it.

#include "platform/music/decoder.h"

#include <fluidsynth.h>

#include <mutex>

namespace brisko::music {
namespace {

// Plays a MIDI file by pulling samples from a FluidSynth synthesizer whose player advances as
// those samples are rendered. The opener configures the settings, creates the synth and hands both
// to the decoder, which then loads its soundfont and starts. Going back to the beginning means
// building a new player over the retained bytes; other positions are refused. After the last
// event, reading continues until the voices fade or the tail limit is reached.
constexpr int MAX_TAIL_FRAMES = 3 * MUSIC_RATE; // notes ringing on after the last event

void silence_fluidsynth_log() {
    static std::once_flag once;
    std::call_once(once, [] {
        for (int level : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG}) {
            fluid_set_log_function(level, nullptr, nullptr);
        }
    });
}

class MidiDecoder final : public Decoder {
public:
    MidiDecoder(std::vector<u8> bytes, fluid_settings_t* settings, fluid_synth_t* synth)
        : bytes_(std::move(bytes)), settings_(settings), synth_(synth) {}
    // The player refers to the synth and the synth to the settings, so they are deleted in that
    // order.
    ~MidiDecoder() override {
        if (player_ != nullptr) {
            delete_fluid_player(player_);
        }
        delete_fluid_synth(synth_);
        delete_fluid_settings(settings_);
    }
    MidiDecoder(const MidiDecoder&) = delete;
    MidiDecoder& operator=(const MidiDecoder&) = delete;

    // Used for the first start and for every rewind. The reset silences notes left from the
    // previous run, and the tail count begins anew.
    bool start() {
        if (player_ != nullptr) {
            fluid_player_stop(player_);
            delete_fluid_player(player_);
        }
        fluid_synth_system_reset(synth_);
        tail_ = 0;
        player_ = new_fluid_player(synth_);
        return player_ != nullptr &&
               fluid_player_add_mem(player_, bytes_.data(), bytes_.size()) == FLUID_OK &&
               fluid_player_play(player_) == FLUID_OK;
    }

    int read(f32* out, int frames) override {
        if (player_ == nullptr || frames <= 0) {
            return 0;
        }
        if (fluid_player_get_status(player_) != FLUID_PLAYER_PLAYING) {
            // Checked before the tail grows, so the last block may carry it past the limit by less
            // than one request.
            if (tail_ >= MAX_TAIL_FRAMES || fluid_synth_get_active_voice_count(synth_) == 0) {
                return 0;
            }
            tail_ += frames;
        }
        // Both channels go to the same buffer, left from offset 0 and right from offset 1, each
        // with stride 2, which interleaves them. The block is always full length; the end shows as
        // a 0 from the following call.
        fluid_synth_write_float(synth_, frames, out, 0, 2, out, 1, 2);
        return frames;
    }

    // For any other frame the test fails before start() runs, so the current playback goes on
    // undisturbed.
    bool seek(i64 frame) override { return frame == 0 && start(); }

    i64 length() const override { return 0; }

private:
    std::vector<u8> bytes_;
    fluid_settings_t* settings_;
    fluid_synth_t* synth_;
    fluid_player_t* player_ = nullptr;
    int tail_ = 0; // frames rendered since the player finished
};

} // namespace

std::unique_ptr<Decoder> decoder_midi_open(std::vector<u8> bytes, const std::string& soundFont) {
    if (!decoder_is_midi(bytes.data(), bytes.size())) {
        return nullptr;
    }
    silence_fluidsynth_log();
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr) {
        return nullptr;
    }
    // Settings come before new_fluid_synth, which reads them on creation. The synth's own locking
    // can be off because a decoder is used by one thread at a time.
    fluid_settings_setnum(settings, "synth.sample-rate", MUSIC_RATE);
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    // The default gain leaves General MIDI songs far quieter than modules and streams.
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_synth_t* synth = new_fluid_synth(settings);
    if (synth == nullptr) {
        delete_fluid_settings(settings);
        return nullptr;
    }
    // From here the decoder owns settings and synth, so the failure return below needs no cleanup
    // of its own.
    auto decoder = std::make_unique<MidiDecoder>(std::move(bytes), settings, synth);
    if (fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED || !decoder->start()) {
        return nullptr;
    }
    return decoder;
}

} // namespace brisko::music
