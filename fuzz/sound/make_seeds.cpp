// Regenerates the seed corpora in fuzz/corpus/fuzz_wav_parse and fuzz/corpus/fuzz_music_load
// from the test suite's small music files (run by hand with the corpus root as argument).

#include "support/music_files.h"

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace brisko;

// Writes `bytes` behind the kind byte the music target reads first (0 module, 1 stream).
bool write_song(const std::string& path, u8 kind, const std::vector<u8>& bytes) {
    std::vector<u8> out{kind};
    out.insert(out.end(), bytes.begin(), bytes.end());
    return test::write_bytes(path, out);
}

void put(std::vector<u8>& out, u32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<u8>(value >> (8 * i)));
    }
}

// 8-bit stereo in the extensible format, behind an odd-sized chunk that needs its pad byte.
std::vector<u8> stereo8_extensible() {
    std::vector<u8> out{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    out.insert(out.end(), {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0});
    out.insert(out.end(), {'f', 'm', 't', ' '});
    put(out, 40, 4);
    put(out, 0xFFFE, 2); // extensible
    put(out, 2, 2);      // channels
    put(out, 11025, 4);
    put(out, 2 * 11025, 4);
    put(out, 2, 2); // block align
    put(out, 8, 2); // bits
    put(out, 22, 2);
    put(out, 8, 2);
    put(out, 3, 4);
    put(out, 1, 2); // PCM sub-format
    out.insert(out.end(), 14, 0);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    put(out, 8, 4);
    out.insert(out.end(), {0, 255, 128, 128, 64, 192, 1, 254});
    const u32 riff = static_cast<u32>(out.size() - 8);
    for (int i = 0; i < 4; ++i) {
        out[4 + static_cast<std::size_t>(i)] = static_cast<u8>(riff >> (8 * i));
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_sound_seeds CORPUS_ROOT\n");
        return 2;
    }
    const std::string root = argv[1];
    const std::string wav = root + "/fuzz_wav_parse/";
    const std::string music = root + "/fuzz_music_load/";
    const std::vector<u8> tone = test::wav_tone(440, 0.005, 8000);
    bool ok = test::write_bytes(wav + "mono16.wav", tone);
    ok = test::write_bytes(wav + "stereo8_extensible.wav", stereo8_extensible()) && ok;
    ok = write_song(music + "tone.wav", 1, tone) && ok;
    ok = write_song(music + "one_row.mod", 0, test::mod_file(1)) && ok;
    ok = write_song(music + "one_row.s3m", 0, test::s3m_file(1)) && ok;
    ok = write_song(music + "one_row.xm", 0, test::xm_file(1)) && ok;
    ok = write_song(music + "one_row.it", 0, test::it_file(1)) && ok;
    ok = write_song(music + "short.mid", 0, test::midi_file(0.05)) && ok;
    return ok ? 0 : 1;
}
