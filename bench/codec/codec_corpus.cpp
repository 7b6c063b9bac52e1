/*
 * Supplies the benchmark's members in one of two ways: by building them from formulas and fixed
 * seeds, or by reading them from disk. The generated route runs one function per member and labels
 * each kind by hand. The disk route parses the archives, or walks loose files if there are none,
 * labels each member from its leading bytes or extension, and then sorts and thins the list. An
 * archive that breaks off keeps the members read before the break, and a missing directory gives
 * an empty list, which the caller can take as the cue to generate. The generators draw random
 * numbers in pixel or record order, so reordering their loops changes the bytes.
 */
#include "codec_corpus.h"

#include "archive/archive_format.h"
#include "platform/bytes.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace brisko {

namespace {

// A 32-bit xorshift generator: equal seeds give equal sequences. The seed must not be zero,
// because shifts and exclusive-ors of zero give zero for ever.
class Random {
public:
    explicit Random(std::uint32_t seed) : state_(seed) {}
    std::uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Gives 0 to n - 1; n must be positive.
    int range(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    // Keeps the top 24 bits, which a float holds exactly, and divides by 2 to the 24th, so the
    // result can be 0 but never reaches 1.
    float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }

private:
    std::uint32_t state_;
};

// The clamp must come before the cast, since converting a float outside the byte's range is
// undefined. Fractions are cut off: 254.9 becomes 254.
std::uint8_t clamp_byte(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
}

// Channels are on a 0 to 255 scale but may overshoot while a shade is computed; clamp_byte limits
// them when the pixel is written.
struct Rgb {
    float r, g, b;
};

// A 24-bit bottom-up BMP whose pixels come from `shade(x, y)`.
template <typename Shade> std::vector<std::uint8_t> bmp(int width, int height, Shade shade) {
    // BMP rows are padded to a multiple of 4 bytes: a width of 5 needs 15 bytes and gets (15 + 3)
    // & ~3 = 16, while a width of 320 needs 960 and gets no padding.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<std::uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    // The 54 bytes are the 14-byte file header and the 40-byte info header, and the pixels start
    // right after them. A 320 x 240 picture comes to 54 + 960 * 240 = 230454 bytes.
    put_u32(out, static_cast<std::uint32_t>(54 + stride * height));
    put_u32(out, 0);
    put_u32(out, 54);
    put_u32(out, 40);
    put_u32(out, static_cast<std::uint32_t>(width));
    put_u32(out, static_cast<std::uint32_t>(height));
    put_u16(out, 1);
    put_u16(out, 24);
    // These 24 zero bytes complete the 40-byte info header; the first four, the compression field,
    // mark the pixels as uncompressed.
    for (int i = 0; i < 6; ++i) {
        put_u32(out, 0);
    }
    // A positive height in the header means the bottom row comes first. `shade` is therefore
    // called from the last y upwards, and shades that draw from a Random depend on that order.
    for (int y = height - 1; y >= 0; --y) {
        const std::size_t row = out.size();
        for (int x = 0; x < width; ++x) {
            const Rgb c = shade(x, y);
            // BMP stores each pixel as blue, green, red.
            out.push_back(clamp_byte(c.b));
            out.push_back(clamp_byte(c.g));
            out.push_back(clamp_byte(c.r));
        }
        // Fills the row up to the stride with zeros; it does nothing when the pixels already end
        // on a multiple of 4.
        out.resize(row + static_cast<std::size_t>(stride), 0);
    }
    return out;
}

// Smooth value noise on a grid of `cell` pixels.
class ValueNoise {
public:
    // Fills the whole 64 x 64 grid with values from 0 up to but not including 1, so the blends in
    // at() stay in that range too.
    ValueNoise(std::uint32_t seed, int cell) : cell_(cell) {
        Random rng(seed);
        for (float& v : grid_) {
            v = rng.unit();
        }
    }
    float at(int x, int y) const {
        const float fx = static_cast<float>(x) / static_cast<float>(cell_);
        const float fy = static_cast<float>(y) / static_cast<float>(cell_);
        // The cast cuts towards zero, which is the cell's lower corner only for coordinates of
        // zero or more. With cells of 16, x = 24 gives 1.5: column 1, and a fraction of 0.5
        // towards column 2.
        const int ix = static_cast<int>(fx);
        const int iy = static_cast<int>(fy);
        const float tx = fx - static_cast<float>(ix);
        const float ty = fy - static_cast<float>(iy);
        // The mask wraps the lattice, so corner 64 reads column 0 and no index leaves the grid.
        // The pattern repeats every 64 cells: 256 pixels for cells of 4.
        const auto g = [this](int gx, int gy) { return grid_[(gy & 63) * 64 + (gx & 63)]; };
        // Blends along x on the two lattice rows around the point, then along y between the
        // results, so neighbouring cells meet without a step.
        const float top = g(ix, iy) + (g(ix + 1, iy) - g(ix, iy)) * tx;
        const float bottom = g(ix, iy + 1) + (g(ix + 1, iy + 1) - g(ix, iy + 1)) * tx;
        return top + (bottom - top) * ty;
    }

private:
    int cell_;
    float grid_[64 * 64];
};

std::vector<std::uint8_t> menu_picture() {
    // Flat panels, a vertical gradient, a few circles: a title or menu screen.
    return bmp(320, 240, [](int x, int y) {
        Rgb c{20.0f + static_cast<float>(y) * 0.4f, 30.0f, 90.0f + static_cast<float>(y) * 0.5f};
        if (x > 40 && x < 280 && y > 60 && y < 200) {
            c = {200, 190, 170};
            if (y > 70 && y < 90) {
                c = {140, 20, 20};
            }
        }
        // Four discs of radius 20 with centres at x = 70, 130, 190 and 250. They are drawn last
        // and so cover the panel.
        for (int k = 0; k < 4; ++k) {
            const int cx = 70 + k * 60;
            const int dx = x - cx;
            const int dy = y - 150;
            if (dx * dx + dy * dy < 400) {
                c = {static_cast<float>(60 * k), 160, static_cast<float>(255 - 50 * k)};
            }
        }
        return c;
    });
}

std::vector<std::uint8_t> road_texture() {
    // Asphalt: fine grain over a soft mottle, with painted stripes.
    ValueNoise mottle(3, 16);
    Random grain(17);
    return bmp(256, 256, [&](int x, int y) {
        // The grain is drawn before the stripe test, so painted pixels use up a random number as
        // well and the grain elsewhere does not depend on where the stripes lie.
        const float base = 90.0f + mottle.at(x, y) * 30.0f + static_cast<float>(grain.range(12));
        // The stripe is 16 pixels wide and alternates 32 rows painted with 32 rows bare.
        if (x >= 120 && x < 136 && (y / 32) % 2 == 0) {
            return Rgb{230, 225, 200};
        }
        return Rgb{base, base, base + 4.0f};
    });
}

std::vector<std::uint8_t> grass_texture() {
    ValueNoise large(5, 32);
    ValueNoise small(9, 4);
    Random grain(23);
    return bmp(256, 256, [&](int x, int y) {
        // The weights add up to 1, so n stays below 1 and green below 80 + 90 + 5 = 175; no
        // channel reaches the clamp.
        const float n = large.at(x, y) * 0.6f + small.at(x, y) * 0.4f;
        const float g = 80.0f + n * 90.0f + static_cast<float>(grain.range(6));
        return Rgb{g * 0.45f, g, g * 0.3f};
    });
}

std::vector<std::uint8_t> sky_panorama() {
    ValueNoise clouds(11, 24);
    return bmp(512, 128, [&](int x, int y) {
        const float t = static_cast<float>(y) / 128.0f;
        // Noise up to 0.55 leaves clear sky; above that the brightness climbs steeply, 0.65 adding
        // about 40 to each channel. Thick cloud pushes blue past 255, where clamp_byte flattens
        // it.
        const float cloud = std::max(0.0f, clouds.at(x, y) - 0.55f) * 400.0f;
        return Rgb{70 + t * 90 + cloud, 120 + t * 80 + cloud, 220 + t * 20 + cloud};
    });
}

std::vector<std::uint8_t> jpeg_like() {
    // Entropy-coded picture data: markers and tables, then near-random bytes.
    Random rng(31);
    std::vector<std::uint8_t> out = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0};
    // 128 slowly rising bytes, from 2 to 44 in runs of three, give the file a short compressible
    // head.
    for (int i = 0; i < 64 * 2; ++i) {
        out.push_back(static_cast<std::uint8_t>(2 + i / 3));
    }
    for (int i = 0; i < 60000; ++i) {
        const auto b = static_cast<std::uint8_t>(rng.next() >> 24);
        out.push_back(b);
        // In JPEG entropy data a 0xFF byte is followed by a zero so that it is not read as a
        // marker. With about one byte in 256 affected, the 60000 draws grow by some 234 bytes.
        if (b == 0xFF) {
            out.push_back(0);
        }
    }
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

std::vector<std::uint8_t> track_table() {
    // Track vertices (i16 x, y, z and f32 u, v) along a closed loop, then quad faces of
    // i16 vertex indices, face type and texture slot.
    std::vector<std::uint8_t> out;
    const int sections = 1200;
    const int across = 6;
    put_u32(out, static_cast<std::uint32_t>(sections * across));
    for (int s = 0; s < sections; ++s) {
        const float a = static_cast<float>(s) * 6.2831853f / static_cast<float>(sections);
        // The radius runs from 2200 to 3800 and the offsets from -360 to 240, so coordinates stay
        // within about 4040 and fit an i16. The casts to u16 below keep the bit pattern of
        // negative values.
        const float radius = 3000.0f + 800.0f * std::sin(a * 3.0f);
        const float height = 150.0f * std::sin(a * 5.0f);
        for (int k = 0; k < across; ++k) {
            const float offset = static_cast<float>(k - across / 2) * 120.0f;
            const float r = radius + offset;
            put_u16(out, static_cast<u16>(std::lround(std::cos(a) * r)));
            put_u16(out, static_cast<u16>(std::lround(std::sin(a) * r)));
            // The outermost vertices on either side are raised by 80, giving the cross-section a
            // rim.
            put_u16(out, static_cast<u16>(std::lround(height + (k == 0 || k == 5 ? 80.0f : 0.0f))));
            put_f32(out, static_cast<float>(k) / 5.0f);
            put_f32(out, static_cast<float>(s % 16) / 4.0f);
        }
    }
    // Six vertices across make five quads, and the loop is closed, so there are 1200 * 5 = 6000
    // faces.
    put_u32(out, static_cast<std::uint32_t>(sections * (across - 1)));
    for (int s = 0; s < sections; ++s) {
        // The last section joins back to section 0. Indices reach at most 1199 * 6 + 5 = 7199,
        // within an i16.
        const int next = (s + 1) % sections;
        for (int k = 0; k + 1 < across; ++k) {
            put_u16(out, static_cast<u16>(s * across + k));
            put_u16(out, static_cast<u16>(s * across + k + 1));
            put_u16(out, static_cast<u16>(next * across + k + 1));
            put_u16(out, static_cast<u16>(next * across + k));
            // Edge quads take 505. Inner ones take 498 on every 40th section and otherwise 501,
            // 502 and 500 for k = 1, 2 and 3, so the column repeats with rare breaks.
            const int type = k == 0 || k == 4 ? 505 : (s % 40 == 0 ? 498 : 500 + k % 3);
            put_u16(out, static_cast<u16>(type));
            put_u16(out, static_cast<u16>(k == 2 ? 511 : type));
        }
    }
    return out;
}

std::vector<std::uint8_t> model_table() {
    // An object file: f32 vertices of a lathe-shaped body, faces with colours.
    std::vector<std::uint8_t> out;
    const int rings = 40;
    const int segments = 24;
    Random rng(41);
    put_u16(out, static_cast<u16>(rings * segments));
    for (int r = 0; r < rings; ++r) {
        const float z = static_cast<float>(r) * 0.125f;
        const float radius = 1.0f + 0.4f * std::sin(static_cast<float>(r) * 0.3f);
        for (int s = 0; s < segments; ++s) {
            const float a = static_cast<float>(s) * 6.2831853f / static_cast<float>(segments);
            put_f32(out, std::cos(a) * radius);
            put_f32(out, std::sin(a) * radius * 0.6f);
            put_f32(out, z);
        }
    }
    // The body is closed around but open at its ends, so 40 rings make 39 bands of 24 quads: 936
    // faces.
    put_u16(out, static_cast<u16>((rings - 1) * segments));
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < segments; ++s) {
            const int n = (s + 1) % segments;
            put_u16(out, static_cast<u16>(r * segments + s));
            put_u16(out, static_cast<u16>(r * segments + n));
            put_u16(out, static_cast<u16>((r + 1) * segments + n));
            put_u16(out, static_cast<u16>((r + 1) * segments + s));
            // The first ten bands are constant and draw no random number; later ones pick 2 or 3.
            // This is the only noise in the table.
            out.push_back(static_cast<std::uint8_t>(r < 10 ? 1 : 2 + rng.range(2)));
            out.push_back(static_cast<std::uint8_t>(200 - r));
            out.push_back(static_cast<std::uint8_t>(40 + s));
            // Brings the face record to 12 bytes, the same size as a vertex of three floats.
            out.push_back(0);
        }
    }
    return out;
}

std::vector<std::uint8_t> profile_table() {
    // A track profile: per point an f32 distance, heading, curvature and the i16 speed hint.
    std::vector<std::uint8_t> out;
    float heading = 0.0f;
    for (int i = 0; i < 4000; ++i) {
        const float curvature = 0.002f * std::sin(static_cast<float>(i) * 0.01f);
        // The heading is the running sum of the curvature, so each record depends on those before
        // it and the points must be made in order.
        heading += curvature;
        put_f32(out, static_cast<float>(i) * 2.5f);
        put_f32(out, heading);
        put_f32(out, curvature);
        // The hint swings between 40 and 200. With the flag below, each point takes 16 bytes.
        put_u16(out, static_cast<u16>(120 + static_cast<int>(std::lround(
                                                80.0f * std::cos(static_cast<float>(i) * 0.01f)))));
        put_u16(out, static_cast<u16>(i % 50 == 0 ? 1 : 0));
    }
    return out;
}

std::string object_text() {
    static const char* const KINDS[] = {"tree", "house", "sign", "lamp", "rock", "barrier"};
    Random rng(51);
    std::string text = "; scenery objects of the track\r\n[objects]\r\n";
    for (int i = 0; i < 1500; ++i) {
        const char* kind = KINDS[rng.range(6)];
        // The kind appears twice in a line, as object name and as texture name, and the keys never
        // change. That gives a compressor long matches broken up by short random numbers.
        text += "object=" + std::string(kind) + std::to_string(rng.range(4)) +
                " x=" + std::to_string(rng.range(8000) - 4000) + "." +
                std::to_string(rng.range(100)) + " y=" + std::to_string(rng.range(8000) - 4000) +
                " z=0 rot=" + std::to_string(rng.range(360)) + " texture=" + kind + ".jpg\r\n";
    }
    return text;
}

std::string config_text() {
    std::string text;
    static const char* const KEYS[] = {"Width",  "Height",  "Depth",   "Sound",  "Music",
                                       "Volume", "Gearbox", "Reverse", "Camera", "Joystick"};
    for (int section = 0; section < 60; ++section) {
        text += "[Car" + std::to_string(section) + "]\n";
        for (int k = 0; k < 10; ++k) {
            // Values come from a formula, not from a Random: section 2, key 3 gives 14 + 39 = 53.
            // Sections share their keys and wording and differ mainly in digits.
            text +=
                std::string(KEYS[k]) + " = " + std::to_string((section * 7 + k * 13) % 640) + "\n";
        }
        text += "Description = a fast car with " + std::to_string(section % 6 + 4) +
                " gears and a top speed of " + std::to_string(180 + section * 3) + " km/h\n\n";
    }
    return text;
}

} // namespace

std::vector<CorpusFile> codec_corpus() {
    std::vector<CorpusFile> files;
    files.push_back({"menu.bmp", CorpusKind::Picture, menu_picture()});
    files.push_back({"road.bmp", CorpusKind::Picture, road_texture()});
    files.push_back({"grass.bmp", CorpusKind::Picture, grass_texture()});
    files.push_back({"sky.bmp", CorpusKind::Picture, sky_panorama()});
    files.push_back({"photo.jpg", CorpusKind::Jpeg, jpeg_like()});
    files.push_back({"track.rtc", CorpusKind::Table, track_table()});
    files.push_back({"body.prc", CorpusKind::Table, model_table()});
    files.push_back({"track.tpd", CorpusKind::Table, profile_table()});
    // Kept in a named string because both iterators of the copy below must come from the same
    // object; two calls to object_text would give two unrelated strings.
    const std::string objects = object_text();
    files.push_back({"objects.txt", CorpusKind::Text, {objects.begin(), objects.end()}});
    const std::string config = config_text();
    files.push_back({"cars.cfg", CorpusKind::Text, {config.begin(), config.end()}});
    return files;
}

namespace {

// Returns what follows the last dot, in lower case, or an empty string if there is no dot:
// "A.B.BMP" gives "bmp".
std::string lower_extension(const std::string& name) {
    const std::size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
    for (char& c : ext) {
        // tolower is undefined for negative values other than EOF, and a plain char may be
        // negative, hence the cast through unsigned char.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return ext;
}

// Kinds by content rather than by name: some pictures are stored without an extension.
CorpusKind kind_of(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    // The size test guards the two reads on very short members. The signatures come before the
    // extension, so a BMP named "x.txt" still counts as a picture.
    if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') {
        return CorpusKind::Picture;
    }
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        return CorpusKind::Jpeg;
    }
    const std::string ext = lower_extension(name);
    if (ext == "txt" || ext == "cfg" || ext == "ini") {
        return CorpusKind::Text;
    }
    if (ext == "s3m") {
        return CorpusKind::Music;
    }
    // Whatever matches nothing above is a table, including empty files and unknown extensions.
    return CorpusKind::Table;
}

// The game data holds hundreds of tiny glyph pictures and a hundred JPEG tiles; the corpus
// takes the pictures and tables of a useful size, every car file, and a few JPEGs, so that no
// one kind of member swamps the mean.
std::vector<CorpusFile> codec_corpus_select(std::vector<CorpusFile> all) {
    constexpr std::size_t MIN_BYTES = 8192;
    constexpr int MAX_JPEGS = 4;
    // Directory order is not specified. Sorting by name fixes the order of the report and decides
    // which JPEGs come first under the limit.
    std::sort(all.begin(), all.end(),
              [](const CorpusFile& a, const CorpusFile& b) { return a.name < b.name; });
    std::vector<CorpusFile> chosen;
    int jpegs = 0;
    for (CorpusFile& f : all) {
        const std::string ext = lower_extension(f.name);
        if (ext == "wav") {
            continue;
        }
        if (f.kind == CorpusKind::Jpeg) {
            // The count goes up in the test and is taken back in the else branch, so it ends up
            // counting accepted JPEGs only. With 1 taken, a 3000-byte file moves it to 2 and back
            // to 1, and leaves room for a later one.
            if (jpegs++ < MAX_JPEGS && f.bytes.size() >= 4096) {
                chosen.push_back(std::move(f));
            } else {
                --jpegs;
            }
            continue;
        }
        // Text and music have to meet the minimum as well; the "cpd" extension alone is enough at
        // any size.
        if (f.bytes.size() >= MIN_BYTES || ext == "cpd") {
            chosen.push_back(std::move(f));
        }
    }
    return chosen;
}

std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    // A file that cannot be opened reads as empty, which load_archive then rejects at its first
    // field. The stream buffer iterators pass on every byte, whitespace included.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads a text field: up to NUL or LF; CR ends it too and takes the byte after it.
bool read_text(const std::vector<std::uint8_t>& f, std::size_t& at, std::string& out) {
    out.clear();
    while (at < f.size()) {
        const std::uint8_t c = f[at++];
        if (c == 0 || c == '\n') {
            return true;
        }
        if (c == '\r') {
            // This skips the LF of a CR LF pair without checking for it: "AB\r\nC" yields "AB" and
            // leaves `at` on the C. If CR is the last byte, `at` ends one past the size, so
            // callers compare it with the size before they read.
            ++at;
            return true;
        }
        out.push_back(static_cast<char>(c));
    }
    // The data ended without a terminator; `out` then holds the partial text.
    return false;
}

// Walks the header and then the directory, moving `at` forward field by field. Any failed check
// returns at once, and members already added to `out` stay there.
void load_archive(const std::filesystem::path& path, std::vector<CorpusFile>& out) {
    const std::vector<std::uint8_t> f = read_file(path);
    std::size_t at = 0;
    std::string text;
    if (!read_text(f, at, text) || text != ARCHIVE_MAGIC || at + 2 > f.size()) {
        return;
    }
    // A signed little-endian count: bytes 5 and 1 give 261. A negative count makes the loop below
    // run zero times.
    const auto count = static_cast<std::int16_t>(f[at] | f[at + 1] << 8);
    at += 2;
    // Each test moves `at`, so their order is the layout: a text, four skipped bytes, another
    // text, then the flag byte, which must still lie inside the file.
    if (!read_text(f, at, text) || (at += 4) > f.size() || !read_text(f, at, text) ||
        at >= f.size()) {
        return;
    }
    const bool packed = f[at++] != 0;
    // The archive's own name goes in front, "cars.zeb" giving "cars/", so equal member names from
    // different archives stay apart in the report.
    const std::string prefix = path.stem().string() + "/";
    for (int i = 0; i < count; ++i) {
        std::string name;
        // Twelve bytes must remain for the three u32 fields read next: size, stored size and
        // offset.
        if (!read_text(f, at, name) || at + 12 > f.size()) {
            return;
        }
        const std::uint32_t size = get_u32(&f[at]);
        const std::uint32_t stored = get_u32(&f[at + 4]);
        const std::uint32_t offset = get_u32(&f[at + 8]);
        at += 12;
        std::vector<std::uint8_t> bytes(size);
        if (!packed) {
            if (!archive_member_in_file(offset, size, f.size())) {
                return;
            }
            std::memcpy(bytes.data(), &f[offset], size);
        } else {
            // A packed member starts with its own header, which `stored` includes. Requiring at
            // least that much keeps the unsigned subtraction below from wrapping round.
            if (!archive_member_in_file(offset, stored, f.size()) || stored < PACK_ENTRY_HEADER) {
                return;
            }
            const std::uint8_t* entry = &f[offset];
            const std::uint32_t length = get_u32(entry);
            const std::uint32_t entryStored = get_u32(entry + 4);
            // The buffer was sized from the directory, so the entry's own length must agree before
            // anything is decoded into it. The || order ensures the decode runs only after both
            // checks pass.
            if (length != size ||
                !pack_entry_check(length, entryStored, stored - PACK_ENTRY_HEADER) ||
                !pack_entry_decode(entry + PACK_ENTRY_HEADER, entryStored, bytes.data(), length)) {
                return;
            }
        }
        // The kind has to be worked out before the move on the next line empties `bytes`.
        const CorpusKind kind = kind_of(name, bytes);
        out.push_back({prefix + name, kind, std::move(bytes)});
    }
}

} // namespace

std::vector<CorpusFile> codec_corpus_load(const std::string& dataDir) {
    namespace fs = std::filesystem;
    std::vector<CorpusFile> all;
    std::error_code error;
    if (!fs::is_directory(dataDir, error)) {
        return all;
    }
    // Set by the mere presence of an archive, even one that yields no members, so loose files are
    // never mixed with archives.
    bool archives = false;
    for (const fs::directory_entry& e : fs::directory_iterator(dataDir, error)) {
        if (e.is_regular_file() && lower_extension(e.path().string()) == "zeb") {
            archives = true;
            load_archive(e.path(), all);
        }
    }
    if (!archives) {
        // Loose files are searched for in subdirectories too, while archives are looked for only
        // at the top level. An archive lying deeper is skipped here and not taken as a member.
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(dataDir, error)) {
            if (e.is_regular_file() && lower_extension(e.path().string()) != "zeb") {
                std::vector<std::uint8_t> bytes = read_file(e.path());
                // The path relative to the data directory keeps names short and tells apart files
                // of the same name in different folders.
                const std::string name = fs::relative(e.path(), dataDir).string();
                const CorpusKind kind = kind_of(name, bytes);
                all.push_back({name, kind, std::move(bytes)});
            }
        }
    }
    return codec_corpus_select(std::move(all));
}

} // namespace brisko
