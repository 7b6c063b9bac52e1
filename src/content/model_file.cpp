#include "content/model_file.h"

#include "archive/archive.h"
#include "archive/media.h"
#include "content/car_data.h"
#include "content/object_reader.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "render/model.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

namespace brisko {
namespace {

constexpr const char* TEMP_FILE = "zeb.temp";

std::size_t g_sectionEnd = 0;
// Reference -> media ID of the textures of the model loaded last, in file order.
std::vector<std::pair<i16, i16>> g_lastTextures;

// Smallest number of bytes a record can take, to refuse counts that cannot fit before any
// memory is taken for them.
constexpr std::size_t GROUP_MIN = 2 + 1 + 1;
constexpr std::size_t VERTEX_MIN = 2 + 1 + 1 + 1 + 2;
constexpr std::size_t FACE_BYTES = 7 * 2;
constexpr std::size_t TEXTURE_MIN = 2 + 1 + 4;

bool read_count(ObjectReader& in, std::size_t recordMin, i16& count, ObjectReadError& error) {
    if (!in.read_i16(count)) {
        error = ObjectReadError::EndsEarly;
        return false;
    }
    if (count < 0) {
        error = ObjectReadError::NegativeCount;
        return false;
    }
    if (static_cast<std::size_t>(count) * recordMin > in.remaining()) {
        error = ObjectReadError::EndsEarly;
        return false;
    }
    return true;
}

bool skip_groups(ObjectReader& in, ObjectReadError& error) {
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

bool read_numbers(ObjectReader& in, f32* values, int count) {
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

void put_i16(std::vector<u8>& out, i16 value) {
    const u16 bits = static_cast<u16>(value);
    out.push_back(static_cast<u8>(bits & 0xFF));
    out.push_back(static_cast<u8>(bits >> 8));
}

void put_i32(std::vector<u8>& out, i32 value) {
    const u32 bits = static_cast<u32>(value);
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<u8>((bits >> shift) & 0xFF));
    }
}

void put_number(std::vector<u8>& out, f32 value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    put_text(out, std::string(buffer, result.ptr));
}

std::string member_label(const char* fileName, const char* member) {
    return member != nullptr ? member : fileName;
}

[[noreturn]] void object_fatal(const std::string& member, const std::string& reason) {
    const std::string text = "Objektdatei <" + member +
                             "> ist besch\xe4"
                             "digt (" +
                             reason + ")!";
    message_box("Fehler", text.c_str(), MessageIcon::Error);
    platform_exit(0);
}

const char* error_reason(ObjectReadError error) {
    switch (error) {
    case ObjectReadError::EndsEarly:
        return "sie endet vorzeitig";
    case ObjectReadError::NegativeCount:
        return "negative Anzahl";
    case ObjectReadError::UnknownVertex:
        return "eine Fl\xe4"
               "che nennt einen unbekannten Eckpunkt";
    case ObjectReadError::None:
        break;
    }
    return "";
}

i16 texture_id(const std::vector<std::pair<i16, i16>>& textures, i16 reference) {
    for (const auto& [ref, id] : textures) {
        if (ref == reference) {
            return id;
        }
    }
    return 0;
}

// Overlay textures are references that become media IDs; one no texture has stays as it is.
i16 overlay_id(const std::vector<std::pair<i16, i16>>& textures, i16 reference) {
    for (const auto& [ref, id] : textures) {
        if (ref == reference) {
            return id;
        }
    }
    return reference;
}

u8* alloc_block(i16& id, std::size_t size) {
    id = media_new_memory_id();
    return memory_alloc(id, size);
}

} // namespace

f32 text_number(const std::string& text) {
    const double value = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(value) || std::fabs(value) > 3.0e38) {
        return 0.0f;
    }
    return static_cast<f32>(value);
}

ObjectReadError object_model_read(const u8* data, std::size_t size, ObjectModel& model,
                                  std::size_t& end) {
    ObjectReader in(data, size);
    ObjectReadError error = ObjectReadError::EndsEarly;
    std::string text;
    model = ObjectModel{};
    for (int i = 0; i < 2; ++i) {
        if (!in.read_text(text)) {
            return ObjectReadError::EndsEarly;
        }
    }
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
        if (static_cast<std::size_t>(bytes) > in.remaining()) {
            return ObjectReadError::EndsEarly;
        }
        t.bytes.assign(in.here(), in.here() + bytes);
        in.skip(static_cast<std::size_t>(bytes));
    }
    // Every kept face must name vertices the file defines.
    std::unordered_map<i16, int> ids;
    for (const ObjectVertex& v : model.vertices) {
        ids[v.id] = 1;
    }
    for (const ObjectFace& f : model.faces) {
        if (f.texture == 0) {
            continue;
        }
        for (i16 corner : f.corners) {
            if (ids.find(corner) == ids.end()) {
                return ObjectReadError::UnknownVertex;
            }
        }
    }
    end = in.position();
    return ObjectReadError::None;
}

ObjectReadError car_section_read(const u8* data, std::size_t size, std::size_t offset,
                                 CarSection& section) {
    ObjectReader in(data, size);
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
    if (!read_numbers(in, reserved, 1) || !in.read_u8(flag) || !read_numbers(in, reserved + 1, 3)) {
        return ObjectReadError::EndsEarly;
    }
    return ObjectReadError::None;
}

ObjectReadError wheel_section_read(const u8* data, std::size_t size, std::size_t offset,
                                   WheelSection& section) {
    ObjectReader in(data, size);
    std::string text;
    section = WheelSection{};
    if (!in.skip(offset) || !in.read_text(text) || !in.read_i16(section.overlayKey) ||
        !in.read_i16(section.overlayTexture)) {
        return ObjectReadError::EndsEarly;
    }
    return ObjectReadError::None;
}

ObjectReadError object_section_read(const u8* data, std::size_t size, std::size_t offset,
                                    bool withSecond, ObjectSection& section) {
    ObjectReader in(data, size);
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
        section.hasSecond = true;
    }
    return ObjectReadError::None;
}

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

i16 model_load(const char* fileName, const char* member) {
    std::vector<u8> bytes;
    if (!file_read_all(fileName, bytes)) {
        message_box("Fehler", "Keine Autodaten an der angegebenen Position gefunden!",
                    MessageIcon::Error);
        platform_exit(0);
    }
    const std::string label = member_label(fileName, member);
    ObjectModel file;
    std::size_t end = 0;
    const ObjectReadError error = object_model_read(bytes.data(), bytes.size(), file, end);
    if (error != ObjectReadError::None) {
        object_fatal(label, error_reason(error));
    }

    Model m;
    m.vertexCount = static_cast<i16>(file.vertices.size());
    m.textureCount = static_cast<i16>(file.textures.size());
    std::vector<const ObjectFace*> kept;
    for (const ObjectFace& f : file.faces) {
        if (f.texture != 0) {
            kept.push_back(&f);
        }
    }
    m.faceCount = static_cast<i16>(kept.size());

    m.textures = reinterpret_cast<i16*>(
        alloc_block(m.texturesId, 2 * static_cast<std::size_t>(m.textureCount)));
    sprite_set_default_key_colour(255, 0, 255);
    g_lastTextures.clear();
    for (std::size_t i = 0; i < file.textures.size(); ++i) {
        const ObjectTexture& t = file.textures[i];
        const i16 id = media_new_graphics_id(true, true);
        m.textures[i] = id;
        g_lastTextures.emplace_back(t.reference, id);
        if (!sprite_load_memory(id, t.bytes.data(), t.bytes.size(), SpriteMode::Texture) ||
            !quad_create(id, id)) {
            object_fatal(label,
                         "Bild " + std::to_string(t.reference) + " l\xe4sst sich nicht laden");
        }
    }

    const std::size_t vertexBytes = MODEL_VERTEX_BYTES * static_cast<std::size_t>(m.vertexCount);
    m.loadedVertices = reinterpret_cast<ModelVertex*>(alloc_block(m.loadedVerticesId, vertexBytes));
    m.viewVertices = reinterpret_cast<ModelVertex*>(alloc_block(m.viewVerticesId, vertexBytes));
    m.faces = reinterpret_cast<ModelFace*>(
        alloc_block(m.facesId, MODEL_FACE_BYTES * static_cast<std::size_t>(m.faceCount)));
    const std::size_t pointBytes = MODEL_ATTACHMENT_BYTES * MODEL_MAX_ATTACHMENTS;
    m.loadedPoints = reinterpret_cast<ModelAttachment*>(alloc_block(m.loadedPointsId, pointBytes));
    m.viewPoints = reinterpret_cast<ModelAttachment*>(alloc_block(m.viewPointsId, pointBytes));

    std::unordered_map<i16, i32> vertexIndex; // the last vertex of an id wins
    for (std::size_t i = 0; i < file.vertices.size(); ++i) {
        const ObjectVertex& v = file.vertices[i];
        m.loadedVertices[i] = ModelVertex{v.id, v.x, v.y, v.z};
        vertexIndex[v.id] = static_cast<i32>(i);
    }
    for (std::size_t i = 0; i < kept.size(); ++i) {
        const ObjectFace& f = *kept[i];
        ModelFace out{};
        out.id = f.id;
        for (int k = 0; k < 4; ++k) {
            out.corners[k] =
                vertexIndex[f.corners[static_cast<std::size_t>(k)]] * MODEL_VERTEX_BYTES;
        }
        out.texture = texture_id(g_lastTextures, f.texture);
        out.hidden = 0;
        m.faces[i] = out;
    }
    m.sortScale = 1.0f;
    g_sectionEnd = end;
    return model_list_add(m);
}

std::size_t model_section_end() {
    return g_sectionEnd;
}

void car_load_models(const std::string& objectName) {
    const std::string member = objectName + ".prc";
    archive_extract(member);
    const i16 body = model_load(TEMP_FILE, member.c_str());
    const std::vector<std::pair<i16, i16>> bodyTextures = g_lastTextures;

    std::vector<u8> bytes;
    if (!file_read_all(TEMP_FILE, bytes)) {
        object_fatal(member, "sie endet vorzeitig");
    }
    CarSection car;
    const ObjectReadError error = car_section_read(bytes.data(), bytes.size(), g_sectionEnd, car);
    if (error != ObjectReadError::None) {
        object_fatal(member, error_reason(error));
    }
    model_setup(body, 5, 1, 5, 2, overlay_id(bodyTextures, car.overlayKey),
                overlay_id(bodyTextures, car.overlayTexture), 1, 0);
    carData.bodyModel = body;
    carData.frontWheelModel = -1;
    carData.rearWheelModel = -1;

    // A car whose wheel member is named empty, or cannot be opened or is empty, has no wheels.
    bytes.clear();
    if (!car.wheelMember.empty()) {
        archive_extract(car.wheelMember);
        if (!file_read_all(TEMP_FILE, bytes)) {
            bytes.clear();
        }
    }
    if (!bytes.empty()) {
        i16 wheels[2] = {};
        for (i16& wheel : wheels) {
            wheel = model_load(TEMP_FILE, car.wheelMember.c_str());
            WheelSection section;
            const ObjectReadError wheelError =
                wheel_section_read(bytes.data(), bytes.size(), g_sectionEnd, section);
            if (wheelError != ObjectReadError::None) {
                object_fatal(car.wheelMember, error_reason(wheelError));
            }
            model_setup(wheel, 12, 1, 5, 2, overlay_id(g_lastTextures, section.overlayKey),
                        overlay_id(g_lastTextures, section.overlayTexture), 0, 1);
        }
        for (int i = 0; i < 4; ++i) {
            const auto& p = car.wheels[static_cast<std::size_t>(i)];
            model_attach(body, wheels[i < 2 ? 0 : 1], p[0], p[1], p[2], 0.0f, 0.0f, 0.0f);
        }
        model_scale(wheels[0], 0.9f, 1.0f, 1.0f, ModelBuffer::Loaded, ModelBuffer::Loaded);
        carData.frontWheelModel = wheels[0];
        carData.rearWheelModel = wheels[1];
    }

    model_set_sort_scale(body, 1.5f);
    model_translate(body, 0.0f, -2.5f, -0.25f, ModelBuffer::Loaded, ModelBuffer::Loaded, false);
    archive_delete_extracted();
}

void model_free_all() {
    for (const Model& m : model_list()) {
        for (int i = 0; i < m.textureCount; ++i) {
            media_free_graphic(m.textures[i]);
        }
        for (i16 id : {m.loadedVerticesId, m.viewVerticesId, m.facesId, m.loadedPointsId,
                       m.viewPointsId, m.texturesId}) {
            media_release_memory_id(id);
        }
    }
    model_list_reset();
}

} // namespace brisko
