/*
 * Builds small music and sound files for tests, in memory or on disk, so that no recorded material
 * is needed. The tracker builders share one looped sine cycle and append header, pattern and
 * sample data in file order; sizes and offsets known only later are written as zero and patched
 * in. The MIDI builders assemble a track of events and hand it to a common wrapper. The sampled
 * formats all start from the same tone generator.
 */
#include "support/music_files.h"

#include "contentc/audio/audio_dsp.h"
#include "contentc/audio/s3m_writer.h"
#include "platform/bytes.h"

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace brisko::test {
namespace {

constexpr f64 TWO_PI = 6.283185307179586;
constexpr int CYCLE = 64; // samples of the looped sine instrument

// One full period peaking at 20000: sample 16 is 20000 and sample 48 is -20000. Sample 64 would be
// 0 again, the value of sample 0, so the loop joins without a click.
std::vector<i16> sine_cycle() {
    std::vector<i16> cycle(CYCLE);
    for (int i = 0; i < CYCLE; ++i) {
        cycle[static_cast<std::size_t>(i)] =
            static_cast<i16>(std::lround(20000.0 * std::sin(TWO_PI * i / CYCLE)));
    }
    return cycle;
}

void put(std::vector<u8>& out, const void* data, std::size_t size) {
    // Byte by byte: GCC 12 misreads a range insert into a fresh vector as an overflow.
    const auto* bytes = static_cast<const u8*>(data);
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(bytes[i]);
    }
}
// Writes exactly `width` bytes: short text is padded with zeros, long text is cut without a
// terminator. An empty text gives a blank field.
void put_text(std::vector<u8>& out, const char* text, std::size_t width) {
    std::vector<u8> field(width, 0);
    std::memcpy(field.data(), text, std::min(width, std::strlen(text)));
    put(out, field.data(), width);
}
// MOD headers store 16-bit values high byte first, unlike the XM and IT fields below.
void put_be16(std::vector<u8>& out, int value) {
    out.push_back(static_cast<u8>((value >> 8) & 0xFF));
    out.push_back(static_cast<u8>(value & 0xFF));
}

} // namespace

// Samples are interleaved, with the same value on each channel: half a second at 44100 Hz in
// stereo gives 22050 frames and 44100 floats. The phase is worked out from the frame number, so
// rounding errors do not add up.
std::vector<f32> tone(f64 hertz, f64 seconds, int rate, int channels, f64 amplitude) {
    const auto frames = static_cast<std::size_t>(std::lround(seconds * rate));
    std::vector<f32> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const auto v =
            static_cast<f32>(amplitude * std::sin(TWO_PI * hertz * static_cast<f64>(i) / rate));
        for (int c = 0; c < channels; ++c) {
            out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = v;
        }
    }
    return out;
}

std::vector<u8> wav_tone(f64 hertz, f64 seconds, int rate) {
    const std::vector<f32> samples = tone(hertz, seconds, rate, 1, 0.5);
    std::vector<i16> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        pcm[i] = static_cast<i16>(std::lround(samples[i] * 32767.0f));
    }
    return tools::wav_encode(pcm, rate);
}

bool write_stream_tone(const std::string& path, StreamFormat format, f64 hertz, f64 seconds,
                       int rate, int channels) {
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    switch (format) {
    case StreamFormat::Wav:
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        break;
    case StreamFormat::Ogg:
        info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
        break;
    case StreamFormat::Flac:
        info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
        break;
    case StreamFormat::Mp3:
        info.format = SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
        break;
    }
    // Also fails when the installed libsndfile cannot write the format, so false need not mean a
    // bad path.
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr) {
        return false;
    }
    const std::vector<f32> samples = tone(hertz, seconds, rate, channels, 0.5);
    const sf_count_t frames = static_cast<sf_count_t>(samples.size()) / channels;
    // sf_writef_float counts frames, not single samples, hence the division by the channel count
    // above. The result is kept until after sf_close, so a short write still closes the file.
    const bool ok = sf_writef_float(file, samples.data(), frames) == frames;
    return sf_close(file) == 0 && ok;
}

// A four-channel module whose single pattern holds a note on the first row and a pattern break on
// row `rows` - 1, so that `rows` rows are played. The file keeps all 64 rows; with `rows` outside
// 1 to 64 there is no break and the whole pattern plays.
std::vector<u8> mod_file(int rows) {
    std::vector<u8> out;
    put_text(out, "test", 20);
    const std::vector<i16> cycle = sine_cycle();
    for (int s = 0; s < 31; ++s) {
        put_text(out, "", 22);
        // Lengths count 16-bit words, so the 64 one-byte samples are 32. The 30 unused slots get
        // length 0 and a loop of one word, which means no loop.
        put_be16(out, s == 0 ? CYCLE / 2 : 0); // words
        put_u8(out, 0);
        put_u8(out, static_cast<u8>(s == 0 ? 64 : 0));
        put_be16(out, 0);
        put_be16(out, s == 0 ? CYCLE / 2 : 1);
    }
    put_u8(out, 1);
    put_u8(out, 127);
    std::vector<u8> orders(128, 0);
    put(out, orders.data(), orders.size());
    put(out, "M.K.", 4);
    constexpr int PERIOD_C = 428;
    for (int row = 0; row < 64; ++row) {
        for (int channel = 0; channel < 4; ++channel) {
            const bool note = row == 0 && channel == 0;
            const bool cut = row == rows - 1 && channel == 1;
            // A cell is four bytes. Period 428 is 0x1AC, split into 0x01 and 0xAC; 0x10 in the
            // third byte selects sample 1, and 0x0D there is the pattern break. Note and break use
            // different channels, so both fit when `rows` is 1.
            put_u8(out, static_cast<u8>(note ? (PERIOD_C >> 8) : 0));
            put_u8(out, static_cast<u8>(note ? (PERIOD_C & 0xFF) : 0));
            put_u8(out, static_cast<u8>(note ? 0x10 : (cut ? 0x0D : 0)));
            put_u8(out, 0);
        }
    }
    for (i16 sample : cycle) {
        // MOD samples are signed 8-bit, so only the high byte is kept: 20000 becomes 78.
        put_u8(out, static_cast<u8>((sample >> 8) & 0xFF));
    }
    return out;
}

std::vector<u8> s3m_file(int rows) {
    tools::S3mSong song;
    song.title = "test";
    song.channels = 4;
    song.pannings = {3, 12, 3, 12};
    song.orders = {0, tools::S3M_ORDER_END};
    tools::S3mSample sample;
    sample.name = "sine";
    sample.data = sine_cycle();
    sample.loop = true;
    sample.loopEnd = CYCLE;
    song.samples.push_back(sample);
    tools::S3mPattern pattern;
    pattern.rows[0][0].note = tools::s3m_note(4, 0);
    pattern.rows[0][0].instrument = 1;
    // `rows` must be at least 1 and within the pattern, because `rows` - 1 is used directly as an
    // index. Effect C breaks the pattern after that row.
    pattern.rows[static_cast<std::size_t>(rows - 1)][1].command = tools::s3m_effect('C');
    song.patterns.push_back(pattern);
    return tools::s3m_write(song);
}

std::vector<u8> xm_file(int rows) {
    std::vector<u8> out;
    put(out, "Extended Module: ", 17);
    put_text(out, "test", 20);
    put_u8(out, 0x1A);
    put_text(out, "brisko tests", 20);
    put_u16(out, 0x0104);
    // Counted from this field on: 4 bytes here, eight 16-bit values and the 256-byte order table
    // make 276.
    put_u32(out, 276);
    put_u16(out, 1); // orders
    put_u16(out, 0); // restart
    put_u16(out, 2); // channels
    put_u16(out, 1); // patterns
    put_u16(out, 1); // instruments
    put_u16(out, 1); // linear frequencies
    put_u16(out, 6);
    put_u16(out, 125);
    std::vector<u8> orders(256, 0);
    put(out, orders.data(), orders.size());
    // One pattern of `rows` rows, packed: one note, then empty cells.
    put_u32(out, 9);
    put_u8(out, 0);
    put_u16(out, static_cast<u16>(rows));
    // The packed size is known only after the cells are written. Its position is kept as an index,
    // since a pointer would dangle once the vector grows.
    const std::size_t sizeAt = out.size();
    put_u16(out, 0);
    const std::size_t dataStart = out.size();
    for (int row = 0; row < rows; ++row) {
        // 0x80 marks a packed cell, and the low bits tell which fields follow: 0x03 means note and
        // instrument, none means an empty cell. Both channels need a cell in every row, so row 0
        // takes 4 bytes and each later row 2.
        if (row == 0) {
            put_u8(out, static_cast<u8>(0x80 | 0x03));
            put_u8(out, 49); // C-4
            put_u8(out, 1);
        } else {
            put_u8(out, 0x80);
        }
        put_u8(out, 0x80);
    }
    set_u16(&out[sizeAt], static_cast<u16>(out.size() - dataStart));
    // The instrument with its one sample.
    put_u32(out, 263);
    put_text(out, "sine", 22);
    put_u8(out, 0);
    put_u16(out, 1);
    put_u32(out, 40);
    // The five fields above take 4 + 22 + 1 + 2 + 4 = 33 of the 263 bytes. The zeros map every key
    // to the first sample and leave the envelopes off.
    std::vector<u8> rest(263 - 33, 0);
    put(out, rest.data(), rest.size());
    put_u32(out, CYCLE * 2); // bytes
    put_u32(out, 0);
    put_u32(out, CYCLE * 2);
    put_u8(out, 64);
    put_u8(out, 0);
    put_u8(out, static_cast<u8>(0x01 | 0x10)); // forward loop, 16-bit
    put_u8(out, 128);
    put_u8(out, 0);
    put_u8(out, 0);
    put_text(out, "sine", 22);
    i16 previous = 0;
    for (i16 sample : sine_cycle()) {
        // XM stores each sample as the difference from the one before: 0, 1960, 3902 is written as
        // 0, 1960, 1942. The cast wraps negative steps to 16 bits.
        put_u16(out, static_cast<u16>(static_cast<u16>(sample - previous)));
        previous = sample;
    }
    return out;
}

std::vector<u8> it_file(int rows) {
    constexpr int ORDERS = 2;
    std::vector<u8> out;
    put(out, "IMPM", 4);
    put_text(out, "test", 26);
    put_u16(out, 0x1004);
    put_u16(out, static_cast<u16>(ORDERS));
    put_u16(out, 0); // instruments
    put_u16(out, 1); // samples
    put_u16(out, 1); // patterns
    put_u16(out, 0x0214);
    put_u16(out, 0x0214);
    put_u16(out, static_cast<u16>(0x01 | 0x08)); // stereo, linear slides, samples mode
    put_u16(out, 0);
    put_u8(out, 128);
    put_u8(out, 48);
    put_u8(out, 6);
    put_u8(out, 125);
    put_u8(out, 128);
    put_u8(out, 0);
    put_u16(out, 0);
    put_u32(out, 0);
    put_u32(out, 0);
    for (int c = 0; c < 64; ++c) {
        put_u8(out, static_cast<u8>(c < 2 ? 32 : 0xA0)); // pan centre; the others off
    }
    for (int c = 0; c < 64; ++c) {
        put_u8(out, 64);
    }
    put_u8(out, 0);
    put_u8(out, 255);
    // Both offsets count from the start of the file. `out` starts empty, so its size at the time
    // each part begins is the value to patch in.
    const std::size_t sampleOffsetAt = out.size();
    put_u32(out, 0);
    const std::size_t patternOffsetAt = out.size();
    put_u32(out, 0);

    const std::size_t sampleHeader = out.size();
    set_u32(&out[sampleOffsetAt], static_cast<u32>(sampleHeader));
    put(out, "IMPS", 4);
    put_text(out, "sine.raw", 12);
    put_u8(out, 0);
    put_u8(out, 64);
    put_u8(out, static_cast<u8>(0x01 | 0x02 | 0x10)); // present, 16-bit, looped
    put_u8(out, 64);
    put_text(out, "sine", 26);
    put_u8(out, 0x01); // signed
    put_u8(out, 32);
    put_u32(out, CYCLE);
    put_u32(out, 0);
    put_u32(out, CYCLE);
    put_u32(out, 8363);
    put_u32(out, 0);
    put_u32(out, 0);
    const std::size_t samplePointerAt = out.size();
    put_u32(out, 0);
    put_u32(out, 0); // vibrato

    const std::size_t pattern = out.size();
    set_u32(&out[patternOffsetAt], static_cast<u32>(pattern));
    put_u16(out, 0);
    put_u16(out, 64);
    put_u32(out, 0);
    const std::size_t dataStart = out.size();
    // The pattern always has 64 rows, each closed by a zero byte. An entry starts with its channel
    // number, where 0x80 announces a mask byte: 0x03 for note and instrument, 0x08 for a command.
    // With `rows` at 1, both entries land in row 0 before its closing zero.
    for (int row = 0; row < 64; ++row) {
        if (row == 0) {
            put_u8(out, static_cast<u8>(1 | 0x80));
            put_u8(out, static_cast<u8>(0x01 | 0x02));
            put_u8(out, 60); // C-5
            put_u8(out, 1);
        }
        if (row == rows - 1) {
            put_u8(out, static_cast<u8>(2 | 0x80));
            put_u8(out, 0x08);
            put_u8(out, 3); // C: pattern break
            put_u8(out, 0);
        }
        put_u8(out, 0);
    }
    set_u16(&out[pattern], static_cast<u16>(out.size() - dataStart));
    set_u32(&out[samplePointerAt], static_cast<u32>(out.size()));
    for (i16 sample : sine_cycle()) {
        // Plain values, not differences as in XM.
        put_u16(out, static_cast<u16>(static_cast<u16>(sample)));
    }
    return out;
}

namespace {

// Writes a MIDI variable-length number: groups of seven bits, highest first, with the top bit set
// on all but the last byte. 192 becomes 0x81 0x40. The loop runs at least once, so 0 still gives
// one byte.
void vlq(std::vector<u8>& out, u32 value) {
    u8 bytes[5];
    int n = 0;
    do {
        bytes[n++] = static_cast<u8>(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 0) {
        --n;
        out.push_back(static_cast<u8>(bytes[n] | (n > 0 ? 0x80 : 0)));
    }
}

std::vector<u8> midi_wrap(const std::vector<u8>& track, int division) {
    std::vector<u8> out;
    put(out, "MThd", 4);
    // Format 0 with one track. Only the low byte of the division is filled in, so it must stay
    // below 256.
    const u8 header[] = {0, 0, 0, 6, 0, 0, 0, 1, 0, static_cast<u8>(division)};
    put(out, header, sizeof header);
    put(out, "MTrk", 4);
    const u32 size = static_cast<u32>(track.size());
    const u8 length[] = {static_cast<u8>(size >> 24), static_cast<u8>(size >> 16),
                         static_cast<u8>(size >> 8), static_cast<u8>(size)};
    put(out, length, sizeof length);
    put(out, track.data(), track.size());
    return out;
}

} // namespace

// A four-part piece in steps of an eighth, 48 ticks or a quarter of a second each. The chord
// changes every 8 steps, so the sequence repeats after 8 seconds. Step 0 plays melody 72, bass 36,
// flute 79 and the chord 60, 64, 67. A length below a quarter of a second gives no notes.
std::vector<u8> midi_song(f64 seconds) {
    constexpr int DIVISION = 96;
    constexpr int EIGHTH = DIVISION / 2;
    std::vector<u8> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20};
    const u8 programs[4] = {0, 33, 48, 73}; // piano, bass, strings, flute
    for (u8 c = 0; c < 4; ++c) {
        const u8 change[] = {0x00, static_cast<u8>(0xC0 | c), programs[c]};
        put(track, change, sizeof change);
    }
    const int steps = static_cast<int>(seconds * 4); // eighths at 120 beats a minute
    const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
    for (int step = 0; step < steps; ++step) {
        const int* chord = chords[(step / 8) % 4];
        const int line = chord[step % 3] + 12;
        std::vector<std::pair<u8, u8>> on = {{0, static_cast<u8>(line)},
                                             {1, static_cast<u8>(chord[0] - 24)},
                                             {3, static_cast<u8>(line + 7)}};
        for (int n = 0; n < 3; ++n) {
            on.emplace_back(2, static_cast<u8>(chord[n]));
        }
        for (const auto& [channel, note] : on) {
            const u8 event[] = {0x00, static_cast<u8>(0x90 | channel), note, 90};
            put(track, event, sizeof event);
        }
        bool first = true;
        for (const auto& [channel, note] : on) {
            // Only the first note-off waits out the eighth; the others follow with a delay of 0,
            // so all six notes end together and the next step starts at once.
            vlq(track, first ? static_cast<u32>(EIGHTH) : 0);
            first = false;
            const u8 event[] = {static_cast<u8>(0x80 | channel), note, 0};
            put(track, event, sizeof event);
        }
    }
    const u8 end[] = {0x00, 0xFF, 0x2F, 0x00};
    put(track, end, sizeof end);
    return midi_wrap(track, DIVISION);
}

std::vector<u8> midi_file(f64 seconds) {
    constexpr int DIVISION = 96; // ticks a beat; 120 beats a minute: 192 ticks a second
    std::vector<u8> track;
    const u8 start[] = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,
                        0x00, 0xC0, 0x00, 0x00, 0x90, 0x45, 0x64};
    put(track, start, sizeof start);
    // The delay belongs to the note-off, so it goes between the two byte blocks: `end` begins with
    // the event itself. 1.5 seconds give 288 ticks, written as 0x82 0x20.
    vlq(track, static_cast<u32>(std::lround(seconds * 2 * DIVISION)));
    const u8 end[] = {0x80, 0x45, 0x00, 0x00, 0xFF, 0x2F, 0x00};
    put(track, end, sizeof end);
    return midi_wrap(track, DIVISION);
}

bool write_bytes(const std::string& path, const std::vector<u8>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // An empty vector may have a null data pointer, so fwrite is skipped and an empty file
    // remains. fclose comes first in the return, both to close after a short write and to report
    // data that failed to reach the file.
    const bool ok =
        bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

} // namespace brisko::test
