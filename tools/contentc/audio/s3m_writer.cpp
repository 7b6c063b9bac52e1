/*
 * Builds the whole module in one growing byte buffer. The order list, pointer tables and
 * instrument headers come before the blocks they refer to, so their space is reserved as zeros and
 * filled in by offset once each block has its place. Blocks that are pointed to start on 16-byte
 * paragraphs, since the pointers count paragraphs and not bytes. Counts and paragraph numbers are
 * narrowed by casts, so the caller must keep them within their fields.
 */
#include "contentc/audio/s3m_writer.h"

#include "platform/bytes.h"

#include <algorithm>

namespace brisko::tools {
namespace {

constexpr std::size_t HEADER_SIZE = 0x60;
constexpr std::size_t INSTRUMENT_SIZE = 0x50;

// Overwrites a byte in space already reserved, keeping the low 8 bits of v; it never grows the
// buffer.
void put8(std::vector<u8>& out, std::size_t at, u32 v) {
    out[at] = static_cast<u8>(v);
}

// Adds no terminator: a shorter text is padded by the zeros already in the reserved space.
void put_text(std::vector<u8>& out, std::size_t at, const std::string& text, std::size_t size) {
    for (std::size_t i = 0; i < text.size() && i < size; ++i) {
        out[at + i] = static_cast<u8>(text[i]);
    }
}

// Grows the file to the next 16-byte paragraph and returns its parapointer.
u32 align_paragraph(std::vector<u8>& out) {
    // 97 bytes grow to 112 and give paragraph 7; 96 stay as they are and give 6.
    out.resize((out.size() + 15) / 16 * 16);
    return static_cast<u32>(out.size() / 16);
}

std::vector<u8> pattern_pack(const S3mPattern& pattern, int channels) {
    std::vector<u8> out = {0, 0};
    for (const auto& row : pattern.rows) {
        for (int c = 0; c < channels; ++c) {
            const S3mCell& cell = row[static_cast<std::size_t>(c)];
            // The low five bits hold the channel and the top three tell which fields follow: a
            // note with a volume on channel 2 starts with 0x62.
            u8 what = static_cast<u8>(c);
            const bool noteOrInstrument = cell.note != S3M_NOTE_NONE || cell.instrument != 0;
            what |= noteOrInstrument ? 0x20 : 0;
            what |= cell.volume >= 0 ? 0x40 : 0;
            what |= cell.command != 0 ? 0x80 : 0;
            if (what == c) {
                continue;
            }
            out.push_back(what);
            if (noteOrInstrument) {
                out.push_back(cell.note);
                out.push_back(cell.instrument);
            }
            if (cell.volume >= 0) {
                out.push_back(static_cast<u8>(cell.volume));
            }
            if (cell.command != 0) {
                out.push_back(cell.command);
                out.push_back(cell.info);
            }
        }
        // A zero ends the row. It cannot be mistaken for channel 0, because a written cell has at
        // least one flag set.
        out.push_back(0);
    }
    // The length includes its own two bytes. Even 32 full channels of 6 bytes over 64 rows make
    // 12354, which fits.
    set_u16(&out[0], static_cast<u16>(out.size()));
    return out;
}

} // namespace

std::vector<u8> s3m_write(const S3mSong& song) {
    // The order count is kept even, as the tracker itself writes it.
    std::vector<u8> orders = song.orders;
    orders.push_back(S3M_ORDER_END);
    if (orders.size() % 2 != 0) {
        orders.push_back(S3M_ORDER_END);
    }
    const std::size_t instruments = song.samples.size();
    const std::size_t patterns = song.patterns.size();

    std::vector<u8> out(HEADER_SIZE);
    put_text(out, 0x00, song.title, 27);
    put8(out, 0x1C, 0x1A);
    put8(out, 0x1D, 16); // module type: ST3
    set_u16(&out[0x20], static_cast<u16>(orders.size()));
    set_u16(&out[0x22], static_cast<u16>(instruments));
    set_u16(&out[0x24], static_cast<u16>(patterns));
    set_u16(&out[0x26], 0);      // flags
    set_u16(&out[0x28], 0x1320); // made with version 3.20
    set_u16(&out[0x2A], 2);      // samples are unsigned
    put_text(out, 0x2C, "SCRM", 4);
    put8(out, 0x30, song.globalVolume);
    put8(out, 0x31, song.speed);
    put8(out, 0x32, song.tempo);
    put8(out, 0x33, 0x80u | song.masterVolume);
    put8(out, 0x34, 16);  // ultra click removal channels
    put8(out, 0x35, 252); // the panning table below is used
    for (int c = 0; c < S3M_MAX_CHANNELS; ++c) {
        // Alternate left (0..7) and right (8..15) channels; 255 disables the rest.
        u32 setting = 255;
        if (c < song.channels) {
            setting = (c % 2 == 0) ? static_cast<u32>(c / 2) : static_cast<u32>(8 + c / 2);
        }
        put8(out, 0x40 + static_cast<std::size_t>(c), setting);
    }
    out.insert(out.end(), orders.begin(), orders.end());
    const std::size_t instrumentPointers = out.size();
    out.resize(out.size() + 2 * instruments);
    const std::size_t patternPointers = out.size();
    out.resize(out.size() + 2 * patterns);
    const std::size_t panTable = out.size();
    out.resize(out.size() + S3M_MAX_CHANNELS);
    for (int c = 0; c < song.channels && c < static_cast<int>(song.pannings.size()); ++c) {
        put8(out, panTable + static_cast<std::size_t>(c),
             0x20u | (song.pannings[static_cast<std::size_t>(c)] & 0x0Fu));
    }

    std::vector<std::size_t> headers;
    for (std::size_t i = 0; i < instruments; ++i) {
        const u32 para = align_paragraph(out);
        set_u16(&out[instrumentPointers + 2 * i], static_cast<u16>(para));
        // Kept as an offset, because later growth may move the buffer and leave a pointer
        // dangling.
        headers.push_back(out.size());
        out.resize(out.size() + INSTRUMENT_SIZE);
    }
    for (std::size_t p = 0; p < patterns; ++p) {
        const u32 para = align_paragraph(out);
        set_u16(&out[patternPointers + 2 * p], static_cast<u16>(para));
        const std::vector<u8> packed = pattern_pack(song.patterns[p], song.channels);
        out.insert(out.end(), packed.begin(), packed.end());
    }
    for (std::size_t i = 0; i < instruments; ++i) {
        const S3mSample& s = song.samples[i];
        const u32 para = align_paragraph(out);
        const std::size_t h = headers[i];
        put8(out, h + 0x00, 1); // sample instrument
        // Twelve characters fill 0x01..0x0C; one more would run into the sample pointer at 0x0D.
        put_text(out, h + 0x01, s.fileName, 12);
        // The sample's paragraph is split, high byte first: 0x12345 is stored as 0x01 here and
        // 0x2345 in the next field.
        put8(out, h + 0x0D, para >> 16);
        set_u16(&out[h + 0x0E], static_cast<u16>(para & 0xFFFF));
        // Counted in samples, not bytes, as are the loop points.
        set_u32(&out[h + 0x10], static_cast<u32>(s.data.size()));
        set_u32(&out[h + 0x14], s.loop ? s.loopBegin : 0);
        set_u32(&out[h + 0x18], s.loop ? s.loopEnd : 0);
        put8(out, h + 0x1C, std::min<u32>(s.volume, 64));
        put8(out, h + 0x1F, (s.loop ? 1u : 0u) | 4u); // 16-bit
        set_u32(&out[h + 0x20], s.c2spd);
        put_text(out, h + 0x30, s.name, 27);
        put_text(out, h + 0x4C, "SCRS", 4);
        for (const i16 v : s.data) {
            // Flipping the top bit turns signed into unsigned: -32768 becomes 0, 0 becomes 0x8000
            // and 32767 becomes 0xFFFF.
            put_u16(out, static_cast<u16>(static_cast<u16>(v) ^ 0x8000u));
        }
    }
    align_paragraph(out);
    return out;
}

} // namespace brisko::tools
