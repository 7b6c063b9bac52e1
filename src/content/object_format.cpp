/*
 * Reads and writes object files as bytes in memory. object_model_read goes first and reports the
 * offset where the model section ends; that offset goes to car_section_read, wheel_section_read or
 * object_section_read, whichever kind of section the file carries. The readers return an
 * ObjectReadError instead of throwing, and each resets its result before reading. The writers
 * build the same field order from the other side, so a change to one reader needs the same change
 * in its writer. No state is kept between calls.
 */
#include "content/object_format.h"

#include "content/member_reader.h"
#include "platform/bytes.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <unordered_map>

namespace brisko {
namespace {

// Smallest number of bytes a record can take, to refuse counts that cannot fit before any
// memory is taken for them.
constexpr std::size_t GROUP_MIN = 2 + 1 + 1;
// An id, three coordinates stored as text and one more i16. A text counts as a single byte here,
// so the sum is 7.
constexpr std::size_t VERTEX_MIN = 2 + 1 + 1 + 1 + 2;
constexpr std::size_t FACE_BYTES = 7 * 2;
constexpr std::size_t TEXTURE_MIN = 2 + 1 + 4;

// Reads a count and refuses it unless that many records of at least recordMin bytes could still
// follow. Callers may therefore resize a vector by the count at once: 1000 faces need 14000 bytes,
// and with fewer left the file is refused before memory is taken.
bool read_count(MemberReader& in, std::size_t recordMin, i16& count, ObjectReadError& error) {
    if (!in.read_i16(count)) {
        error = ObjectReadError::EndsEarly;
        return false;
    }
    if (count < 0) {
        error = ObjectReadError::NegativeCount;
        return false;
    }
    // The sign test has to come before this cast, because a count of -1 would turn into a huge
    // size_t. A count of 0 passes even at the end of the data.
    if (static_cast<std::size_t>(count) * recordMin > in.remaining()) {
        error = ObjectReadError::EndsEarly;
        return false;
    }
    return true;
}

// Steps over a group list without keeping it. The groups vary in length because of their text, so
// they must be read one by one to find where the next field starts.
bool skip_groups(MemberReader& in, ObjectReadError& error) {
    i16 count = 0;
    if (!read_count(in, GROUP_MIN, count, error)) {
        return false;
    }
    std::string text;
    for (int i = 0; i < count; ++i) {
        i16 value = 0;
        u8 flag = 0;
        if (!in.read_i16(value) || !in.read_text(text) || !in.read_u8(flag)) {
            error = ObjectReadError::EndsEarly;
            return false;
        }
    }
    return true;
}

// Fails when the data end, not when a text holds no number; such a text gives 0 through
// text_number. Values read before a failure stay in the array.
bool read_numbers(MemberReader& in, f32* values, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (!in.read_text(text)) {
            return false;
        }
        values[i] = text_number(text);
    }
    return true;
}

void put_text(std::vector<u8>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back('\r');
    out.push_back('\n');
}

// to_chars without a precision gives the shortest text that identifies the f32, with a point as
// decimal sign whatever the locale, so 0.5 becomes "0.5". 32 characters are enough for any f32 in
// that form.
void put_number(std::vector<u8>& out, f32 value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    put_text(out, std::string(buffer, result.ptr));
}

} // namespace

// strtod stops at the first character that does not fit, so "12abc" gives 12 and "abc" gives 0.
f32 text_number(const std::string& text) {
    const double value = std::strtod(text.c_str(), nullptr);
    // strtod also accepts "inf" and "nan", which end here. The limit lies a little below the
    // largest f32, about 3.4e38, so the cast below cannot overflow.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e38) {
        return 0.0f;
    }
    return static_cast<f32>(value);
}

// Follows the file strictly from front to back, since no field can be found without reading those
// before it. On an error the model may be partly filled and `end` is left untouched, so callers
// must use neither.
ObjectReadError object_model_read(const u8* data, std::size_t size, ObjectModel& model,
                                  std::size_t& end) {
    MemberReader in(data, size);
    ObjectReadError error = ObjectReadError::EndsEarly;
    std::string text;
    model = ObjectModel{};
    for (int i = 0; i < 2; ++i) {
        if (!in.read_text(text)) {
            return ObjectReadError::EndsEarly;
        }
    }
    // These are the five i16 values that object_model_write stores as zeros.
    if (!in.skip(5 * 2)) {
        return ObjectReadError::EndsEarly;
    }
    if (!skip_groups(in, error)) {
        return error;
    }
    for (int i = 0; i < 6; ++i) {
        if (!in.read_text(text)) {
            return ObjectReadError::EndsEarly;
        }
    }
    i16 vertexCount = 0;
    if (!read_count(in, VERTEX_MIN, vertexCount, error)) {
        return error;
    }
    model.vertices.resize(static_cast<std::size_t>(vertexCount));
    for (ObjectVertex& v : model.vertices) {
        f32 xyz[3] = {};
        i16 ignored = 0;
        if (!in.read_i16(v.id) || !read_numbers(in, xyz, 3) || !in.read_i16(ignored)) {
            return ObjectReadError::EndsEarly;
        }
        v.x = xyz[0];
        v.y = xyz[1];
        v.z = xyz[2];
    }
    if (!skip_groups(in, error)) {
        return error;
    }
    i16 faceCount = 0;
    if (!read_count(in, FACE_BYTES, faceCount, error)) {
        return error;
    }
    model.faces.resize(static_cast<std::size_t>(faceCount));
    for (ObjectFace& f : model.faces) {
        i16 ignored = 0;
        if (!in.read_i16(f.id) || !in.read_i16(f.corners[0]) || !in.read_i16(f.corners[1]) ||
            !in.read_i16(f.corners[2]) || !in.read_i16(f.corners[3]) || !in.read_i16(f.texture) ||
            !in.read_i16(ignored)) {
            return ObjectReadError::EndsEarly;
        }
    }
    i16 textureCount = 0;
    if (!read_count(in, TEXTURE_MIN, textureCount, error)) {
        return error;
    }
    model.textures.resize(static_cast<std::size_t>(textureCount));
    for (ObjectTexture& t : model.textures) {
        i32 bytes = 0;
        if (!in.read_i16(t.reference) || !in.read_text(t.label) || !in.read_i32(bytes)) {
            return ObjectReadError::EndsEarly;
        }
        if (bytes < 0) {
            return ObjectReadError::NegativeCount;
        }
        // Tested before the copy below, which reads straight from the input. The same test means
        // the skip after the copy stays within the data.
        if (static_cast<std::size_t>(bytes) > in.remaining()) {
            return ObjectReadError::EndsEarly;
        }
        t.bytes.assign(in.here(), in.here() + bytes);
        in.skip(static_cast<std::size_t>(bytes));
    }
    // Every kept face must name vertices the file defines.
    std::unordered_map<i16, int> ids;
    // The keys alone matter, the stored 1 is never looked at. Vertices that share an id make one
    // entry and are not refused.
    for (const ObjectVertex& v : model.vertices) {
        ids[v.id] = 1;
    }
    for (const ObjectFace& f : model.faces) {
        // A face without a texture is dropped on loading, so its corners may name ids that do not
        // exist.
        if (f.texture == 0) {
            continue;
        }
        for (i16 corner : f.corners) {
            if (ids.find(corner) == ids.end()) {
                return ObjectReadError::UnknownVertex;
            }
        }
    }
    // Set after the vertex check, so a caller gets an offset for accepted models alone.
    end = in.position();
    return ObjectReadError::None;
}

// The conditions joined by || run from left to right and stop at the first failure, so their order
// is the field order of the file. On an error the section may be partly filled.
ObjectReadError car_section_read(const u8* data, std::size_t size, std::size_t offset,
                                 CarSection& section) {
    MemberReader in(data, size);
    section = CarSection{};
    std::string text;
    f32 reserved[4] = {};
    u8 flag = 0;
    if (!in.skip(offset) || !in.read_text(section.name) || !in.read_i16(section.overlayKey) ||
        !in.read_i16(section.overlayTexture) || !in.read_text(section.wheelMember)) {
        return ObjectReadError::EndsEarly;
    }
    for (auto& wheel : section.wheels) {
        if (!read_numbers(in, wheel.data(), 3)) {
            return ObjectReadError::EndsEarly;
        }
    }
    // One number, a byte and three more numbers close the section. They are not kept, but a file
    // that ends before them is still refused.
    if (!read_numbers(in, reserved, 1) || !in.read_u8(flag) || !read_numbers(in, reserved + 1, 3)) {
        return ObjectReadError::EndsEarly;
    }
    return ObjectReadError::None;
}

ObjectReadError wheel_section_read(const u8* data, std::size_t size, std::size_t offset,
                                   WheelSection& section) {
    MemberReader in(data, size);
    std::string text;
    section = WheelSection{};
    if (!in.skip(offset) || !in.read_text(text) || !in.read_i16(section.overlayKey) ||
        !in.read_i16(section.overlayTexture)) {
        return ObjectReadError::EndsEarly;
    }
    return ObjectReadError::None;
}

// Nothing in the file says whether a second position follows the first. The caller has to know
// from the kind of object and pass it as withSecond.
ObjectReadError object_section_read(const u8* data, std::size_t size, std::size_t offset,
                                    bool withSecond, ObjectSection& section) {
    MemberReader in(data, size);
    std::string text;
    i16 ignored = 0;
    section = ObjectSection{};
    if (!in.skip(offset) || !in.read_text(text) || !in.read_i16(ignored) || !in.read_i16(ignored) ||
        !in.read_text(section.childMember) || !read_numbers(in, section.child.data(), 3)) {
        return ObjectReadError::EndsEarly;
    }
    if (withSecond) {
        if (!read_numbers(in, section.second.data(), 3)) {
            return ObjectReadError::EndsEarly;
        }
        // Set once all three numbers are in, so hasSecond is never true for a position that was
        // cut off.
        section.hasSecond = true;
    }
    return ObjectReadError::None;
}

// Fields the reader passes over are filled with zeros or empty texts, and both group lists get one
// group named "all". Counts are stored as i16, so a model may have at most 32767 vertices, faces
// or textures.
std::vector<u8> object_model_write(const ObjectModel& model) {
    std::vector<u8> out;
    put_text(out, "BRISKO OBJECT");
    put_text(out, "1");
    for (int i = 0; i < 5; ++i) {
        put_i16(out, 0);
    }
    put_i16(out, 1); // one vertex group
    put_i16(out, 0);
    put_text(out, "all");
    out.push_back(0);
    for (int i = 0; i < 6; ++i) {
        put_text(out, "");
    }
    put_i16(out, static_cast<i16>(model.vertices.size()));
    for (const ObjectVertex& v : model.vertices) {
        put_i16(out, v.id);
        put_number(out, v.x);
        put_number(out, v.y);
        put_number(out, v.z);
        put_i16(out, 0);
    }
    put_i16(out, 1); // one face group
    put_i16(out, 0);
    put_text(out, "all");
    out.push_back(0);
    put_i16(out, static_cast<i16>(model.faces.size()));
    for (const ObjectFace& f : model.faces) {
        put_i16(out, f.id);
        for (i16 corner : f.corners) {
            put_i16(out, corner);
        }
        put_i16(out, f.texture);
        put_i16(out, 0);
    }
    put_i16(out, static_cast<i16>(model.textures.size()));
    for (const ObjectTexture& t : model.textures) {
        put_i16(out, t.reference);
        put_text(out, t.label);
        put_i32(out, static_cast<i32>(t.bytes.size()));
        out.insert(out.end(), t.bytes.begin(), t.bytes.end());
    }
    return out;
}

// Appends to `out`, which should already hold the bytes from object_model_write; the section then
// starts at the offset the model reader reports.
void car_section_write(const CarSection& section, std::vector<u8>& out) {
    put_text(out, section.name);
    put_i16(out, section.overlayKey);
    put_i16(out, section.overlayTexture);
    put_text(out, section.wheelMember);
    for (const auto& wheel : section.wheels) {
        for (f32 value : wheel) {
            put_number(out, value);
        }
    }
    // Placeholders for the number, byte and three numbers that car_section_read expects after the
    // wheels.
    put_number(out, 0.0f);
    out.push_back(0);
    for (int i = 0; i < 3; ++i) {
        put_number(out, 0.0f);
    }
}

void wheel_section_write(const WheelSection& section, std::vector<u8>& out) {
    put_text(out, "wheel");
    put_i16(out, section.overlayKey);
    put_i16(out, section.overlayTexture);
}

// The second position is written without any mark, so reading the result back needs withSecond
// equal to hasSecond.
void object_section_write(const ObjectSection& section, std::vector<u8>& out) {
    put_text(out, "object");
    put_i16(out, 0);
    put_i16(out, 0);
    put_text(out, section.childMember);
    for (f32 value : section.child) {
        put_number(out, value);
    }
    if (section.hasSecond) {
        for (f32 value : section.second) {
            put_number(out, value);
        }
    }
}

} // namespace brisko
