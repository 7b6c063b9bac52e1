#pragma once

// Object files (".prc"): a model section with vertices, quad faces and embedded pictures,
// followed by a car, wheel or object section. Readers work on bytes in memory and never read
// past them; writers are for the content compiler and the tests. No platform code here, so
// the tools and fuzzers compile this file alone.

#include "platform/types.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace brisko {

struct ObjectVertex {
    i16 id = 0;
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;
};

struct ObjectFace {
    i16 id = 0;
    std::array<i16, 4> corners{}; // vertex ids, in drawing order
    i16 texture = 0;              // texture reference; 0 = the face is dropped on loading
};

struct ObjectTexture {
    i16 reference = 0;
    std::string label;     // stored, not used
    std::vector<u8> bytes; // a complete BMP or JPEG picture
};

struct ObjectModel {
    std::vector<ObjectVertex> vertices;
    std::vector<ObjectFace> faces;
    std::vector<ObjectTexture> textures;
};

struct CarSection {
    std::string name;       // not used; the car data carry the name
    i16 overlayKey = 0;     // texture reference of the brake-light faces
    i16 overlayTexture = 0; // texture reference of the picture drawn over them
    std::string wheelMember;
    std::array<std::array<f32, 3>, 4> wheels{}; // wheels 1, 2 front, 3, 4 rear
};

struct WheelSection {
    i16 overlayKey = 0;
    i16 overlayTexture = 0;
};

struct ObjectSection {
    std::string childMember; // empty: no child
    std::array<f32, 3> child{};
    bool hasSecond = false; // the helicopter's tail rotor
    std::array<f32, 3> second{};
};

// Why a reader refused its input.
enum class ObjectReadError : u8 {
    None,
    EndsEarly,     // the data end inside the section
    NegativeCount, // a count field below 0
    UnknownVertex, // a kept face names a vertex id the file does not define
};

// Reads the model section; `end` receives the offset just behind it.
ObjectReadError object_model_read(const u8* data, std::size_t size, ObjectModel& model,
                                  std::size_t& end);
// Read the section that starts at `offset` (the end of the model section).
ObjectReadError car_section_read(const u8* data, std::size_t size, std::size_t offset,
                                 CarSection& section);
ObjectReadError wheel_section_read(const u8* data, std::size_t size, std::size_t offset,
                                   WheelSection& section);
ObjectReadError object_section_read(const u8* data, std::size_t size, std::size_t offset,
                                    bool withSecond, ObjectSection& section);

// A text number: a decimal number read like atof, 0 when there is none. Values that are
// not finite read as 0.
f32 text_number(const std::string& text);

std::vector<u8> object_model_write(const ObjectModel& model);
void car_section_write(const CarSection& section, std::vector<u8>& out);
void wheel_section_write(const WheelSection& section, std::vector<u8>& out);
void object_section_write(const ObjectSection& section, std::vector<u8>& out);

} // namespace brisko
