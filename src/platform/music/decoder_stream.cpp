// Audio streams (wav, ogg, flac, mp3, ...) through libsndfile, read from the disk as they
// play and brought to MUSIC_RATE by linear interpolation when the file has another rate.

#include "platform/music/decoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace brisko::music {
namespace {

// A file in memory for libsndfile's virtual I/O.
struct MemoryFile {
    std::vector<u8> bytes;
    sf_count_t position = 0;
};

sf_count_t memory_length(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}

// The result is clamped to the file: in 100 bytes, moving 20 on from 90 stops at 100. memory_read
// relies on the position never passing the end.
sf_count_t memory_seek(sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    sf_count_t target = offset;
    if (whence == SEEK_CUR) {
        target += file->position;
    } else if (whence == SEEK_END) {
        target += size;
    }
    file->position = std::clamp<sf_count_t>(target, 0, size);
    return file->position;
}

sf_count_t memory_read(void* destination, sf_count_t count, void* user) {
    auto* file = static_cast<MemoryFile*>(user);
    const auto size = static_cast<sf_count_t>(file->bytes.size());
    // Reads what is left at most: at 90 of 100 bytes a request for 64 copies 10, and at the end
    // the result is 0.
    const sf_count_t n = std::clamp<sf_count_t>(size - file->position, 0, count);
    std::memcpy(destination, file->bytes.data() + file->position, static_cast<std::size_t>(n));
    file->position += n;
    return n;
}

// Files are opened with SFM_READ, so there is nothing to write; the entry just fills the table.
sf_count_t memory_write(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t memory_tell(void* user) {
    return static_cast<MemoryFile*>(user)->position;
}

// One table serves all files in memory, since the state of each travels in the user pointer.
SF_VIRTUAL_IO g_memoryIo = {memory_length, memory_seek, memory_read, memory_write, memory_tell};

constexpr int CHUNK = 1024; // source frames read at a time

// Turns a libsndfile handle into stereo at MUSIC_RATE. A file already at that rate passes straight
// through read_source; others go through source_, a sliding window that refill extends and
// position_ walks in steps of step_.
class StreamDecoder final : public Decoder {
public:
    StreamDecoder(SNDFILE* file, const SF_INFO& info, std::unique_ptr<MemoryFile> memory)
        : memory_(std::move(memory)), file_(file), channels_(info.channels), rate_(info.samplerate),
          seekable_(info.seekable != 0), step_(static_cast<double>(info.samplerate) / MUSIC_RATE) {
        // The bound keeps the product below from overflowing; a count outside it leaves the length
        // at 0, unknown. A file at half of MUSIC_RATE with 1000 frames has length 2000.
        if (info.frames > 0 && info.frames < SF_COUNT_MAX / MUSIC_RATE) {
            length_ = info.frames * MUSIC_RATE / rate_;
        }
        // Room for CHUNK frames of all channels, so read_source must not be asked for more than
        // CHUNK at once.
        raw_.resize(static_cast<std::size_t>(CHUNK) * static_cast<std::size_t>(channels_));
    }
    // The handle is closed in the body, before memory_ is destroyed, because libsndfile may still
    // call into it.
    ~StreamDecoder() override { sf_close(file_); }
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    int read(f32* out, int frames) override {
        if (rate_ == MUSIC_RATE) {
            int done = 0;
            while (done < frames) {
                // A short read does not end the song; the loop goes on until the buffer is full or
                // the source gives nothing.
                const int got = read_source(out + 2 * done, std::min(frames - done, CHUNK));
                if (got == 0) {
                    break;
                }
                done += got;
            }
            return done;
        }
        int done = 0;
        while (done < frames) {
            const auto index = static_cast<std::size_t>(position_);
            // Interpolation needs the frame after this one too. An empty window, at the start or
            // after a seek, also lands here.
            if (index + 1 >= source_frames() && !refill(index)) {
                break;
            }
            // Computed again because refill shifts position_ to the new start of the window.
            const std::size_t at = static_cast<std::size_t>(position_);
            const auto t = static_cast<f32>(position_ - static_cast<double>(at));
            // At the end of the file there may be no following frame; the last one then serves as
            // both ends.
            const std::size_t next = std::min(at + 1, source_frames() - 1);
            for (int c = 0; c < 2; ++c) {
                const f32 a = source_[2 * at + static_cast<std::size_t>(c)];
                const f32 b = source_[2 * next + static_cast<std::size_t>(c)];
                // At position 10.25 this is three quarters of frame 10 and one quarter of frame
                // 11.
                out[2 * done + c] = a + (b - a) * t;
            }
            ++done;
            // Source frames per output frame: 0.5 for a file at half of MUSIC_RATE, so each source
            // frame spans two output frames.
            position_ += step_;
        }
        return done;
    }

    bool seek(i64 frame) override {
        if (frame < 0 || (length_ > 0 && frame > length_)) {
            return false;
        }
        // Rounds down to a whole source frame: at half of MUSIC_RATE, frames 1000 and 1001 both
        // give 500.
        const i64 sourceFrame = frame * rate_ / MUSIC_RATE;
        if (sourceFrame == 0 && !seekable_) {
            return false;
        }
        if (sf_seek(file_, sourceFrame, SEEK_SET) < 0) {
            return false;
        }
        // The old window belongs to the previous position, and ended_ would keep read_source
        // silent. Both change only after the file has moved, so a failed seek leaves playback as
        // it was.
        source_.clear();
        position_ = 0.0;
        ended_ = false;
        return true;
    }

    i64 length() const override { return length_; }

private:
    std::size_t source_frames() const { return source_.size() / 2; }

    // Stereo frames from the file: mono doubled, channels past the second left out.
    int read_source(f32* out, int frames) {
        // Once the file has run out it is not asked again until a seek clears the flag.
        if (ended_) {
            return 0;
        }
        const sf_count_t got = sf_readf_float(file_, raw_.data(), frames);
        if (got <= 0) {
            ended_ = true;
            return 0;
        }
        for (sf_count_t i = 0; i < got; ++i) {
            // Frames in raw_ are channels_ floats apart: with six channels, frame 2 starts at 12.
            const f32* frame = &raw_[static_cast<std::size_t>(i * channels_)];
            out[2 * i] = frame[0];
            out[2 * i + 1] = channels_ > 1 ? frame[1] : frame[0];
        }
        return static_cast<int>(got);
    }

    // Keeps the frames from `index` on and appends the next chunk; false at the end of the
    // file with nothing left to interpolate from.
    bool refill(std::size_t index) {
        // With 1024 frames and position 1023.25, index is 1023: one frame is kept, the position
        // becomes 0.25 and a full chunk makes the window 1025 frames. The kept frame joins the old
        // chunk to the new one without a gap.
        const std::size_t keep = index < source_frames() ? source_frames() - index : 0;
        std::vector<f32> kept(source_.end() - static_cast<std::ptrdiff_t>(2 * keep), source_.end());
        position_ -= static_cast<double>(index);
        std::vector<f32> chunk(2 * CHUNK);
        const int got = read_source(chunk.data(), CHUNK);
        kept.insert(kept.end(), chunk.begin(), chunk.begin() + 2 * got);
        source_ = std::move(kept);
        // At the end the last frame is held for the final fraction of a step.
        return static_cast<std::size_t>(position_) < source_frames();
    }

    std::unique_ptr<MemoryFile> memory_;
    SNDFILE* file_;
    int channels_;
    int rate_;
    bool seekable_;
    double step_;
    i64 length_ = 0;
    bool ended_ = false;
    std::vector<f32> raw_;
    std::vector<f32> source_; // stereo frames for the interpolation
    double position_ = 0.0;   // in source_, source frames
};

// Takes ownership of the handle: either the decoder closes it later or it is closed here. Refusing
// odd formats also protects the constructor, which divides by the sample rate and sizes its buffer
// by the channel count.
std::unique_ptr<Decoder> wrap(SNDFILE* file, const SF_INFO& info,
                              std::unique_ptr<MemoryFile> memory) {
    if (file == nullptr) {
        return nullptr;
    }
    if (info.channels <= 0 || info.samplerate < 1000 || info.samplerate > 384000) {
        sf_close(file);
        return nullptr;
    }
    return std::make_unique<StreamDecoder>(file, info, std::move(memory));
}

} // namespace

std::unique_ptr<Decoder> decoder_stream_open_file(const std::string& path) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    return wrap(file, info, nullptr);
}

std::unique_ptr<Decoder> decoder_stream_open_memory(std::vector<u8> bytes) {
    // On the heap because libsndfile keeps this pointer for its callbacks; handing the unique_ptr
    // on to the decoder leaves the address unchanged.
    auto memory = std::make_unique<MemoryFile>();
    memory->bytes = std::move(bytes);
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&g_memoryIo, SFM_READ, &info, memory.get());
    return wrap(file, info, std::move(memory));
}

} // namespace brisko::music
