// The title tune's score. Sections of four bars (one pattern each) name their chords, their
// melody and the style of each part; the parts are written into the patterns from those.

#include "contentc/audio/tune.h"

#include <algorithm>
#include <array>
#include <string>

namespace brisko::tools {
namespace {

// Composes a module from a table of sections and a playing order. Each section becomes one 64-row
// pattern: the part writers turn its chords, melody text and styles into cells through a shared
// Writer, and each part keeps to its own channels, so their order among themselves does not
// matter. The fade must come last, because it rescales the volumes the parts have left. Patterns
// are stored in section order, so a section number in the playing order is also its pattern
// number. The finished song then goes to the module writer as bytes.
constexpr int ROWS_PER_BAR = 16; // sixteenth notes at 140 BPM, speed 6
constexpr int BARS = S3M_ROWS / ROWS_PER_BAR;

// The values index both the pattern's columns and PANNINGS, so a channel added here needs its
// panning at the same position. The three pad channels must stay consecutive, because the pad
// writer counts up from the first.
enum Channel : int {
    CH_KICK,
    CH_SNARE,
    CH_HAT,
    CH_BASS,
    CH_LEAD,
    CH_ECHO,
    CH_PAD1,
    CH_PAD2,
    CH_PAD3,
    CH_ARP,
    CH_CRASH,
    CHANNELS,
};

constexpr u8 PANNINGS[CHANNELS] = {7, 8, 10, 7, 6, 11, 3, 8, 12, 4, 9};

// Pitches count semitones with C4 = 60.
struct Chord {
    int root; // 0..11, C = 0
    bool minor;
    // Gives root, third and fifth for 0, 1 and 2. The result may pass 11 (A minor gives 9, 12,
    // 16), so callers reduce it or use it relative to the root.
    int tone(int i) const { return root + (i == 0 ? 0 : i == 1 ? (minor ? 3 : 4) : 7); }
};

constexpr Chord AM{9, true}, DM{2, true}, EM{4, true}, F{5, false}, C{0, false}, G{7, false},
    E{4, false};

enum class Drums : u8 { None, LateHats, Intro, Groove, Chorus, Break, Build, Outro };
enum class Bass : u8 { None, Pulse, Drive, Octaves, Long, Outro };
enum class Arp : u8 { None, Sixteenths, Eighths };

// Four chords, one per bar, with the melody text spanning the same 64 rows.
struct Section {
    std::array<Chord, BARS> chords;
    const char* melody; // nullptr: no lead
    Drums drums;
    Bass bass;
    Arp arp;
    bool crash;
    bool fade;
};

// Melody text: "pitch:rows" tokens ("G#4:2"), "r:rows" for a rest, "|" between bars.
const char* const VERSE = "E4:3 A4:3 C5:2 B4:2 A4:2 E4:4 | F4:3 A4:3 C5:2 D5:4 C5:2 A4:2 |"
                          "G4:3 C5:3 E5:2 D5:2 C5:2 G4:4 | B4:3 D5:3 G4:2 A4:2 B4:2 D5:4";
const char* const VERSE_2 = "E4:3 A4:3 C5:2 B4:2 A4:2 E5:4 | F5:3 E5:3 C5:2 D5:4 C5:2 A4:2 |"
                            "G4:3 C5:3 E5:2 G5:4 F5:2 E5:2 | D5:6 B4:2 G4:2 A4:2 B4:4";
const char* const CHORUS = "C5:4 A4:2 C5:2 F5:6 E5:2 | D5:4 B4:2 D5:2 G5:6 F5:2 |"
                           "E5:4 G5:4 B5:4 G5:2 E5:2 | A5:10 r:2 E5:2 G5:2";
const char* const CHORUS_2 = "C5:4 A4:2 C5:2 F5:6 G5:2 | B5:4 A5:2 G5:2 D5:6 G5:2 |"
                             "A5:4 G5:2 E5:2 C5:4 D5:2 E5:2 | A4:12 r:4";
const char* const BREAK = "D5:8 F5:4 A5:4 | E5:12 C5:4 | F5:8 A5:4 C6:4 | B5:8 G#5:4 E5:4";
const char* const SOLO = "D5:1 F5:1 A5:1 D6:1 C6:2 A5:2 F5:2 A5:2 D5:4 |"
                         "E5:1 A5:1 C6:1 E6:1 D6:2 C6:2 A5:2 C6:2 E5:4 |"
                         "F5:2 A5:2 C6:2 F6:2 E6:2 C6:2 A5:2 C6:2 |"
                         "B5:4 G#5:2 E5:2 B4:2 E5:2 G#5:2 B5:2";
const char* const SOLO_2 = "A5:2 C6:2 F6:4 E6:2 C6:2 A5:4 | B5:2 D6:2 G6:4 F6:2 D6:2 B5:4 |"
                           "C6:2 E6:2 A6:4 G6:2 E6:2 C6:2 D6:2 | E6:8 r:8";
const char* const OUTRO = "E5:8 C5:8 | A4:8 F4:8 | G4:8 B4:8 | A4:16";

// clang-format off
const Section SECTIONS[] = {
    {{AM, F, C, G},  nullptr,  Drums::LateHats, Bass::None,    Arp::Sixteenths, false, false},
    {{AM, F, C, G},  nullptr,  Drums::Intro,    Bass::Pulse,   Arp::Sixteenths, false, false},
    {{AM, F, C, G},  VERSE,    Drums::Groove,   Bass::Drive,   Arp::Eighths,    true,  false},
    {{AM, F, C, G},  VERSE_2,  Drums::Groove,   Bass::Drive,   Arp::Eighths,    false, false},
    {{F, G, EM, AM}, CHORUS,   Drums::Chorus,   Bass::Octaves, Arp::Sixteenths, true,  false},
    {{F, G, AM, AM}, CHORUS_2, Drums::Chorus,   Bass::Octaves, Arp::Sixteenths, false, false},
    {{DM, AM, F, E}, BREAK,    Drums::Break,    Bass::Long,    Arp::Eighths,    true,  false},
    {{DM, AM, F, E}, nullptr,  Drums::Build,    Bass::Drive,   Arp::Sixteenths, false, false},
    {{DM, AM, F, E}, SOLO,     Drums::Groove,   Bass::Drive,   Arp::Eighths,    true,  false},
    {{F, G, AM, AM}, SOLO_2,   Drums::Groove,   Bass::Drive,   Arp::Sixteenths, false, false},
    {{AM, F, G, AM}, OUTRO,    Drums::Outro,    Bass::Outro,   Arp::Eighths,    false, true},
};
// clang-format on

// Section numbers in playing order: intro, verses, chorus, break and build, verses, chorus,
// solo, last chorus, outro.
constexpr u8 ORDERS[] = {0, 1, 2, 3, 4, 5, 6, 7, 2, 3, 4, 5, 8, 9, 4, 5, 10};

// MIDI-style pitch to the packed octave and semitone: 60 becomes octave 4, semitone 0 (0x40), and
// 68 becomes 0x48. Pitches below 12 would give a negative octave.
u8 to_s3m(int pitch) {
    return s3m_note(pitch / 12 - 1, pitch % 12);
}

// The octave of `pitchClass` that lies in lo .. lo + 11.
int place(int pitchClass, int lo) {
    // The remainder of a negative number is negative in C++, hence the second step: for class 0
    // and lo 55, -55 % 12 is -7, which becomes 5 and gives 60.
    return lo + ((pitchClass - lo) % 12 + 12) % 12;
}

struct Writer {
    S3mPattern& p;
    f64 gain = 1.0; // scales every volume (for the outro's fade)

    // Does no range check; note and cut check the row first, while callers of effect must pass a
    // row within the pattern.
    S3mCell& at(int row, int channel) {
        return p.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(channel)];
    }
    void note(int row, int channel, TuneInstrument instrument, int pitch, int volume) {
        // Rows outside the pattern are dropped, so writers may place echoes without checking: a
        // note on row 62 simply loses its echo on row 65.
        if (row < 0 || row >= S3M_ROWS) {
            return;
        }
        S3mCell& c = at(row, channel);
        c.note = to_s3m(pitch);
        // The enum's value is stored unchanged as the cell's instrument number, where 0 means
        // none.
        c.instrument = static_cast<u8>(instrument);
        // Rounds to nearest and holds the result in 0..64. A negative volume would mean "none" to
        // the module writer.
        c.volume = static_cast<i8>(std::clamp(static_cast<int>(volume * gain + 0.5), 0, 64));
    }
    void drum(int row, int channel, TuneInstrument instrument, int volume) {
        // Pitch 60 is octave 4, C, at which a sample plays at its own C2Spd.
        note(row, channel, instrument, 60, volume);
    }
    // Yields to a note already in the cell, and a note written later replaces the cut, so cuts can
    // be placed freely around notes.
    void cut(int row, int channel) {
        if (row >= 0 && row < S3M_ROWS && at(row, channel).note == S3M_NOTE_NONE) {
            at(row, channel).note = S3M_NOTE_CUT;
        }
    }
    void effect(int row, int channel, char letter, u8 info) {
        S3mCell& c = at(row, channel);
        c.command = s3m_effect(letter);
        c.info = info;
    }
};

struct MelodyNote {
    int row;
    int pitch; // -1: rest
    int length;
};

// Expects well-formed text, since nothing here reports an error. "G#4:2" reads as semitone 7,
// raised to 8, in octave 4: pitch (4 + 1) * 12 + 8 = 68, lasting 2 rows.
std::vector<MelodyNote> melody_parse(const char* text) {
    static const int SEMITONES[7] = {9, 11, 0, 2, 4, 5, 7}; // A..G
    std::vector<MelodyNote> out;
    int row = 0;
    const char* s = text;
    while (*s != '\0') {
        // Bar lines are skipped like spaces and not checked against the row count, so one wrong
        // length shifts every note after it.
        if (*s == ' ' || *s == '|') {
            ++s;
            continue;
        }
        MelodyNote n{row, -1, 0};
        if (*s != 'r') {
            int semitone = SEMITONES[*s - 'A'];
            ++s;
            if (*s == '#') {
                ++semitone;
                ++s;
            }
            const int octave = *s - '0';
            n.pitch = (octave + 1) * 12 + semitone;
        }
        // Passes over the "r" of a rest; a pitched note already stands at the colon.
        while (*s != ':') {
            ++s;
        }
        for (++s; *s >= '0' && *s <= '9'; ++s) {
            n.length = n.length * 10 + (*s - '0');
        }
        // Rests advance the row as well, so each token starts where the one before it ended.
        row += n.length;
        out.push_back(n);
    }
    return out;
}

// A lead note gets no cut at the end of its length: it sounds until the next note or rest on its
// channel. The length places the following token and decides on vibrato.
void write_melody(Writer& w, const char* melody) {
    for (const MelodyNote& n : melody_parse(melody)) {
        if (n.pitch < 0) {
            w.cut(n.row, CH_LEAD);
            // The echo is silenced three rows later too, so it finishes the phrase at its own
            // distance.
            w.cut(n.row + 3, CH_ECHO);
            continue;
        }
        const int accent = n.row % 4 == 0 ? 44 : 40;
        w.note(n.row, CH_LEAD, TuneInstrument::Lead, n.pitch, accent);
        // A dotted-eighth echo on the far side.
        w.note(n.row + 3, CH_ECHO, TuneInstrument::Lead, n.pitch, 15);
        // Long notes sing with a gentle vibrato after they have settled.
        for (int r = n.row + 3; r < n.row + n.length && n.length >= 6 && r < S3M_ROWS; ++r) {
            // High digit 4 is the vibrato's speed, low digit 2 its depth.
            w.effect(r, CH_LEAD, 'H', 0x42);
        }
    }
}

// Visits every row once and decides from its place in the bar. Where two rules hit the same cell,
// the later one wins.
void write_drums(Writer& w, Drums style) {
    using I = TuneInstrument;
    for (int row = 0; row < S3M_ROWS; ++row) {
        const int bar = row / ROWS_PER_BAR;
        const int step = row % ROWS_PER_BAR;
        const bool beat = step % 4 == 0;
        const bool offbeat = step % 4 == 2;
        const bool lastBar = bar == BARS - 1;
        switch (style) {
        case Drums::None:
            break;
        case Drums::LateHats:
            if (bar >= 2 && offbeat) {
                // The hats enter in the third bar at 26 and rise to 30 in the fourth.
                w.drum(row, CH_HAT, I::ClosedHat, 18 + 4 * bar);
            }
            break;
        case Drums::Intro:
        case Drums::Outro:
            // The outro thins out by bars: kicks stop after two, hats after three, leaving the
            // last bar without drums.
            if (beat && (style == Drums::Intro || bar < 2)) {
                w.drum(row, CH_KICK, I::Kick, 56);
            }
            if (offbeat && (style == Drums::Intro || bar < 3)) {
                w.drum(row, CH_HAT, I::ClosedHat, 28);
            }
            if (style == Drums::Intro && lastBar && step >= 12) {
                // A four-step roll into the next section at volumes 24, 32, 40 and 48.
                w.drum(row, CH_SNARE, I::Snare, 24 + 8 * (step - 12));
            }
            break;
        case Drums::Groove:
        case Drums::Chorus:
            if (beat) {
                w.drum(row, CH_KICK, I::Kick, 60);
            }
            if (step == 4 || step == 12) {
                w.drum(row, CH_SNARE, I::Snare, 50);
            }
            if (lastBar && (step == 14 || step == 15 || step == 13)) {
                // The fill follows the backbeat on step 12 with steps 13, 14 and 15 at 30, 36 and
                // 42.
                w.drum(row, CH_SNARE, I::Snare, 30 + 6 * (step - 13));
            }
            // Open and closed hats share a channel, so the closed hat on the next row chokes the
            // open one.
            if (style == Drums::Chorus && offbeat) {
                w.drum(row, CH_HAT, I::OpenHat, 26);
            } else {
                w.drum(row, CH_HAT, I::ClosedHat, offbeat ? 30 : (beat ? 20 : 14));
            }
            break;
        case Drums::Break:
            if (step == 0) {
                w.drum(row, CH_KICK, I::Kick, 48);
            }
            w.drum(row, CH_HAT, I::ClosedHat, offbeat ? 22 : 10);
            break;
        case Drums::Build: {
            if (beat) {
                w.drum(row, CH_KICK, I::Kick, 56);
            }
            // The roll tightens from quarters to eighths and then to sixteenths for the last two
            // bars.
            const int every = bar == 0 ? 4 : bar == 1 ? 2 : 1;
            if (step % every == 0) {
                // Rises steadily over the whole pattern, from 18 on row 0 to 61 on row 63. The
                // multiplication comes first, because row / 64 alone would always be 0 in
                // integers.
                w.drum(row, CH_SNARE, I::Snare, 18 + row * 44 / S3M_ROWS);
            }
            if (offbeat) {
                w.drum(row, CH_HAT, I::ClosedHat, 26);
            }
            break;
        }
        }
    }
}

void write_bass(Writer& w, const Section& s) {
    for (int bar = 0; bar < BARS; ++bar) {
        // The root lies in 36..47 and is written 24 higher, so A is placed at 45 and sounds from
        // pitch 69.
        const int root = place(s.chords[static_cast<std::size_t>(bar)].root, 36);
        const int fifth = root + 7;
        const int first = bar * ROWS_PER_BAR;
        switch (s.bass) {
        case Bass::None:
            break;
        case Bass::Pulse:
            for (int step = 0; step < ROWS_PER_BAR; step += 4) {
                w.note(first + step, CH_BASS, TuneInstrument::Bass, root + 24, 44);
                w.cut(first + step + 2, CH_BASS);
            }
            break;
        case Bass::Drive: {
            // Root, root, octave on the eighths, a fifth leading into the next bar.
            const int line[8] = {root, root, root + 12, root, root, root + 12, root, fifth};
            for (int i = 0; i < 8; ++i) {
                w.note(first + 2 * i, CH_BASS, TuneInstrument::Bass, line[i] + 24,
                       i % 2 == 0 ? 48 : 40);
                // Each eighth is cut after one row, which keeps the line detached; the next note
                // falls on the row after the cut.
                w.cut(first + 2 * i + 1, CH_BASS);
            }
            break;
        }
        case Bass::Octaves:
            for (int step = 0; step < ROWS_PER_BAR; ++step) {
                w.note(first + step, CH_BASS, TuneInstrument::Bass,
                       root + 24 + (step % 2 == 1 ? 12 : 0), step % 2 == 0 ? 48 : 36);
                // Notes fill every row here, leaving no cell for a cut. SC4 cuts the note within
                // its row instead, at tick 4 of the song's 6.
                w.effect(first + step, CH_BASS, 'S', 0xC4);
            }
            break;
        case Bass::Long:
            w.note(first, CH_BASS, TuneInstrument::Bass, root + 24, 44);
            w.note(first + 10, CH_BASS, TuneInstrument::Bass, root + 24, 34);
            break;
        case Bass::Outro:
            if (bar < BARS - 1) {
                for (int step = 0; step < ROWS_PER_BAR; step += 2) {
                    w.note(first + step, CH_BASS, TuneInstrument::Bass, root + 24, 44);
                    w.cut(first + step + 1, CH_BASS);
                }
            } else {
                // The final note is left ringing for the fade to take down.
                w.note(first, CH_BASS, TuneInstrument::Bass, root + 24, 44);
            }
            break;
        }
    }
}

// `before` is the chord still sounding from the previous pattern, or null to force a strike on the
// first bar. It then moves along with the bars, so a chord repeated inside a section is held as
// well.
void write_pad_and_arp(Writer& w, const Section& s, const Chord* before) {
    for (int bar = 0; bar < BARS; ++bar) {
        const Chord& chord = s.chords[static_cast<std::size_t>(bar)];
        const int first = bar * ROWS_PER_BAR;
        // Close voicing between G3 and F#4; a held chord is not struck again.
        const bool same =
            before != nullptr && before->root == chord.root && before->minor == chord.minor;
        if (!same) {
            for (int i = 0; i < 3; ++i) {
                // Each tone is folded into the same octave whatever the chord: A minor becomes 57,
                // 60, 64, with the root lowest, while F major becomes 65, 57, 60.
                w.note(first, CH_PAD1 + i, TuneInstrument::Pad, place(chord.tone(i) % 12, 55), 20);
            }
        }
        before = &chord;
        if (s.arp == Arp::None) {
            continue;
        }
        const int root = place(chord.root, 60);
        // Tones are taken relative to the chord's root and added to the placed root, so they rise
        // in order: A minor gives 69, 72, 76, 81.
        const int tones[4] = {root, root + chord.tone(1) - chord.root,
                              root + chord.tone(2) - chord.root, root + 12};
        // Up and down over six steps, so the figure turns against the bar.
        const int figure[6] = {0, 1, 2, 3, 2, 1};
        const int stepSize = s.arp == Arp::Sixteenths ? 1 : 2;
        // The figure restarts with each bar. Sixteenths run through it twice and add four steps;
        // eighths play it once and add two.
        for (int step = 0, i = 0; step < ROWS_PER_BAR; step += stepSize, ++i) {
            w.note(first + step, CH_ARP, TuneInstrument::Pluck, tones[figure[i % 6]],
                   step % 4 == 0 ? 26 : 19);
        }
    }
}

// Lowers every volume of the pattern towards silence at its end, repeating the volume of held
// notes on each row so they fade too.
void fade_out(S3mPattern& p) {
    std::array<int, CHANNELS> volume;
    volume.fill(-1); // nothing set yet in this pattern
    for (int row = 0; row < S3M_ROWS; ++row) {
        // Falls in a straight line from 1 on row 0 through 0.5 on row 32 to 1/64 on the last row.
        const f64 k = 1.0 - static_cast<f64>(row) / S3M_ROWS;
        for (int c = 0; c < CHANNELS; ++c) {
            S3mCell& cell = p.rows[static_cast<std::size_t>(row)][static_cast<std::size_t>(c)];
            if (cell.volume >= 0) {
                // Remembers the unscaled volume before the cell is overwritten, so each row scales
                // the original and the fade does not compound: a pad struck at 20 on row 0 reads
                // 10 on row 32.
                volume[static_cast<std::size_t>(c)] = cell.volume;
            }
            if (cell.note == S3M_NOTE_CUT) {
                // A cut counts as volume 0 from here on, or the following rows would write the old
                // volume again.
                volume[static_cast<std::size_t>(c)] = 0;
            }
            // Channels that have had neither volume nor cut in this pattern are left untouched.
            if (volume[static_cast<std::size_t>(c)] >= 0) {
                cell.volume = static_cast<i8>(volume[static_cast<std::size_t>(c)] * k + 0.5);
            }
        }
    }
}

S3mPattern section_pattern(const Section& s, const Section* previous) {
    S3mPattern p;
    Writer w{p};
    write_drums(w, s.drums);
    write_bass(w, s);
    // The outro strikes its chords afresh so that its fade reaches them.
    const bool held = previous != nullptr && !s.fade;
    // The chord carried over is the last bar's of the section played before.
    write_pad_and_arp(w, s, held ? &previous->chords[BARS - 1] : nullptr);
    if (s.melody != nullptr) {
        write_melody(w, s.melody);
    }
    if (s.crash) {
        w.drum(0, CH_CRASH, TuneInstrument::Crash, 40);
    }
    if (s.fade) {
        fade_out(p);
    }
    return p;
}

} // namespace

S3mSong tune_song() {
    S3mSong song;
    song.title = "Metroplex";
    // A tick lasts 2.5 / tempo seconds, so six at 140 make a row of about 0.107 s and four rows a
    // beat of 0.429 s, which is 60 / 140.
    song.speed = 6;
    song.tempo = 140;
    song.masterVolume = 60;
    song.channels = CHANNELS;
    song.pannings.assign(std::begin(PANNINGS), std::end(PANNINGS));
    song.samples = tune_instruments();
    // A section's pattern depends on the one played before it (held pad chords), so each
    // order gets the pattern of its section and that section's usual predecessor.
    const std::size_t sections = std::size(SECTIONS);
    for (std::size_t i = 0; i < sections; ++i) {
        const Section* previous = nullptr;
        // Starts at 1 because it looks one entry back. The first place a section is played
        // decides, so its other places must agree on whether the opening chord is held. They do:
        // section 2 follows G and later E, and opens on A minor, which differs from both. Section
        // 0 is played only at the start and keeps a null predecessor.
        for (std::size_t o = 1; o < std::size(ORDERS); ++o) {
            if (ORDERS[o] == i) {
                previous = &SECTIONS[ORDERS[o - 1]];
                break;
            }
        }
        song.patterns.push_back(section_pattern(SECTIONS[i], previous));
    }
    song.orders.assign(std::begin(ORDERS), std::end(ORDERS));
    return song;
}

std::vector<u8> tune_build() {
    return s3m_write(tune_song());
}

} // namespace brisko::tools
