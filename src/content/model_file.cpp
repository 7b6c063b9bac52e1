/*
 * Turns object files into entries of the model list, with textures and memory blocks registered
 * under media IDs, and assembles a car from a body and two wheel models. model_load leaves two
 * results behind for its caller: the offset where the object part ends and the map from file
 * references to texture IDs. Both are overwritten by the next load, so the car or wheel section
 * that follows the object part must be handled before another model is loaded. Damaged data ends
 * the program with a message box, and model_free_all releases what the loads have registered.
 */
#include "content/model_file.h"

#include "archive/archive.h"
#include "archive/media.h"
#include "content/car_data.h"
#include "content/model.h"
#include "platform/gfx.h"
#include "platform/system.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace brisko {
namespace {

std::size_t g_sectionEnd = 0;
// Reference -> media ID of the textures of the model loaded last, in file order.
std::vector<std::pair<i16, i16>> g_lastTextures;

// Lets a message name the archive member instead of the extracted file that is actually read.
std::string member_label(const char* fileName, const char* member) {
    return member != nullptr ? member : fileName;
}

// The noreturn mark lets callers go on without a failure path after the call.
[[noreturn]] void object_fatal(const std::string& member, const std::string& reason) {
    // The literal is split after \xe4 because the following d is a hex digit and would be taken
    // into the escape.
    const std::string text = "Objektdatei <" + member +
                             "> ist besch\xe4"
                             "digt (" +
                             reason + ")!";
    message_box("Fehler", text.c_str(), MessageIcon::Error);
    platform_exit(EXIT_AFTER_ERROR);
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

// The first match wins if a reference occurs twice. An unknown one gives 0, unlike overlay_id,
// which hands the reference back.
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

// Stores the ID beside the pointer because model_free_all releases the blocks by ID, not by
// address.
u8* alloc_block(i16& id, std::size_t size) {
    id = media_new_memory_id();
    return memory_alloc(id, size);
}

} // namespace

// There is no failure value: an unreadable file, a decoding error or a picture that cannot be
// loaded ends the program. The model joins the list last, when its blocks and textures are filled.
i16 model_load(const char* fileName, const char* member) {
    std::vector<u8> bytes;
    if (!file_read_all(fileName, bytes)) {
        message_box("Fehler", "Keine Autodaten an der angegebenen Position gefunden!",
                    MessageIcon::Error);
        platform_exit(EXIT_AFTER_ERROR);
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
    // Faces with texture reference 0 are dropped here, before the face block is sized, so
    // faceCount can be smaller than the number in the file. The pointers lead into file.faces,
    // which must not change while they are used.
    std::vector<const ObjectFace*> kept;
    for (const ObjectFace& f : file.faces) {
        if (f.texture != 0) {
            kept.push_back(&f);
        }
    }
    m.faceCount = static_cast<i16>(kept.size());

    m.textures = reinterpret_cast<i16*>(
        alloc_block(m.texturesId, 2 * static_cast<std::size_t>(m.textureCount)));
    // Set before the loop so that the default is in place when the sprites are loaded.
    sprite_set_default_key_colour(255, 0, 255);
    g_lastTextures.clear();
    for (std::size_t i = 0; i < file.textures.size(); ++i) {
        const ObjectTexture& t = file.textures[i];
        const i16 id = media_new_graphics_id(true, true);
        m.textures[i] = id;
        g_lastTextures.emplace_back(t.reference, id);
        // Sprite and quad share one ID, so the number kept in m.textures and in the faces names
        // both.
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
    // Both point blocks are sized for the maximum at once, so model_attach can add points later
    // without allocating.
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
            // Corners go from vertex ID to list index to byte offset: an ID found at index 3 is
            // stored as 42. The lookup would yield index 0 for an ID without a vertex; the reader
            // has an error of its own for such faces, UnknownVertex.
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
    const i16 body = model_load(archive_extracted_name(), member.c_str());
    // Kept as a copy because every model_load clears g_lastTextures, and the body's overlay
    // references only make sense with the body's own textures.
    const std::vector<std::pair<i16, i16>> bodyTextures = g_lastTextures;

    std::vector<u8> bytes;
    if (!file_read_all(archive_extracted_name(), bytes)) {
        object_fatal(member, "sie endet vorzeitig");
    }
    CarSection car;
    // The car section starts where the body's object part ended, so this call has to come before
    // the wheel loads move g_sectionEnd.
    const ObjectReadError error = car_section_read(bytes.data(), bytes.size(), g_sectionEnd, car);
    if (error != ObjectReadError::None) {
        object_fatal(member, error_reason(error));
    }
    model_setup(body, 5, 1, 5, 2, overlay_id(bodyTextures, car.overlayKey),
                overlay_id(bodyTextures, car.overlayTexture), 1, 0);
    carData.bodyModel = body;
    // Stays at -1 for a car without wheels, a position model_find rejects; 0 would name the first
    // model in the list.
    carData.frontWheelModel = -1;
    carData.rearWheelModel = -1;

    // A car whose wheel member is named empty, or cannot be opened or is empty, has no wheels.
    bytes.clear();
    if (!car.wheelMember.empty()) {
        archive_extract(car.wheelMember);
        if (!file_read_all(archive_extracted_name(), bytes)) {
            bytes.clear();
        }
    }
    if (!bytes.empty()) {
        // The same member is loaded twice to get separate front and rear models. The front one is
        // narrowed in its loaded vertices further down, which would change the rear wheels as well
        // if they shared a model.
        i16 wheels[2] = {};
        for (i16& wheel : wheels) {
            wheel = model_load(archive_extracted_name(), car.wheelMember.c_str());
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
            // Points 0 and 1 carry the front model, 2 and 3 the rear one. Together they use up all
            // four attachment slots of the body.
            model_attach(body, wheels[i < 2 ? 0 : 1], p[0], p[1], p[2], 0.0f, 0.0f, 0.0f);
        }
        model_scale(wheels[0], 0.9f, 1.0f, 1.0f, ModelBuffer::Loaded, ModelBuffer::Loaded);
        carData.frontWheelModel = wheels[0];
        carData.rearWheelModel = wheels[1];
    }

    model_set_sort_scale(body, 1.5f);
    // This has to follow model_attach, as the move also shifts the wheel points: one at (1, 3,
    // 0.25) ends at (1, 0.5, 0). Attached afterwards, the wheels would miss the shift and sit
    // apart from the body.
    model_translate(body, 0.0f, -2.5f, -0.25f, ModelBuffer::Loaded, ModelBuffer::Loaded, false);
    archive_delete_extracted();
}

void model_free_all() {
    for (const Model& m : model_list()) {
        // The graphic IDs lie in the block named by texturesId, so they are freed before that
        // block is released.
        for (int i = 0; i < m.textureCount; ++i) {
            media_free_graphic(m.textures[i]);
        }
        for (i16 id : {m.loadedVerticesId, m.viewVerticesId, m.facesId, m.loadedPointsId,
                       m.viewPointsId, m.texturesId}) {
            media_release_memory_id(id);
        }
    }
    // Model positions saved elsewhere, such as those in carData, now name nothing until new models
    // take those places.
    model_list_reset();
}

} // namespace brisko
