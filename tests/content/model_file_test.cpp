/*
 * Checks that object models, car sections and car data survive being written and read back, and
 * that model_load either builds a usable model or ends the process with a message. The common
 * input is a small hand-made model; tests alter a copy, write it as zeb.temp and load it from
 * there. The fixture empties the model list and the car data first, which is why a first load can
 * be expected at index 0.
 */
#include "archive/archive_fixture.h"
#include "content/car_data.h"
#include "content/model.h"
#include "content/model_file.h"
#include "platform/system.h"

#include "common/image.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace brisko {
namespace {

using testing::literal;

std::vector<u8> picture(u32 colour) {
    tools::Image img(16, 16, colour);
    return tools::bmp_encode(img);
}

// Two quads over six vertices, one face dropped (reference 0), one naming no texture.
ObjectModel small_model() {
    ObjectModel m;
    for (i16 i = 1; i <= 6; ++i) {
        // Vertex 2, for example, is (1, -2.5, 5). All these values are exact in binary, so the
        // tests can compare them without a tolerance.
        m.vertices.push_back({i, 0.5f * i, -1.25f * i, 3.0f + i});
    }
    // Corners name vertices by id, not by position, and the last number is a texture reference
    // that is looked up among the textures below.
    m.faces.push_back({10, {1, 2, 3, 4}, 7});
    m.faces.push_back({11, {3, 4, 5, 6}, 0});
    m.faces.push_back({12, {6, 5, 2, 1}, 99});
    m.textures.push_back({7, "red", picture(tools::rgb(200, 0, 0))});
    m.textures.push_back({8, "glow", picture(tools::rgb(0, 0, 200))});
    return m;
}

class ModelFileTest : public testing::ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        model_list_reset();
        car_data_reset();
    }
};

TEST(ObjectFormat, WriterAndReaderRoundTrip) {
    const ObjectModel m = small_model();
    std::vector<u8> bytes = object_model_write(m);
    CarSection car;
    car.name = "x";
    car.overlayKey = 7;
    car.overlayTexture = 8;
    car.wheelMember = "w.prc";
    car.wheels = {
        {{1.25f, 2.0f, -0.3f}, {-1.25f, 2.0f, -0.3f}, {1.0f, -3.0f, 0.1f}, {-1.0f, -3.0f, 1e-7f}}};
    // The car section is appended to the same buffer. object_model_read reports through `end`
    // where the model stops, and that offset is where car_section_read has to start, so the two
    // reads must run in this order.
    car_section_write(car, bytes);
    ObjectModel back;
    std::size_t end = 0;
    ASSERT_EQ(object_model_read(bytes.data(), bytes.size(), back, end), ObjectReadError::None);
    ASSERT_EQ(back.vertices.size(), m.vertices.size());
    for (std::size_t i = 0; i < m.vertices.size(); ++i) {
        EXPECT_EQ(back.vertices[i].id, m.vertices[i].id);
        EXPECT_EQ(back.vertices[i].x, m.vertices[i].x);
        EXPECT_EQ(back.vertices[i].y, m.vertices[i].y);
        EXPECT_EQ(back.vertices[i].z, m.vertices[i].z);
    }
    // The reader keeps all three faces, even those with reference 0 or 99. Dropping faces and
    // resolving references is left to model_load.
    ASSERT_EQ(back.faces.size(), 3u);
    EXPECT_EQ(back.faces[2].corners, m.faces[2].corners);
    EXPECT_EQ(back.faces[2].texture, 99);
    ASSERT_EQ(back.textures.size(), 2u);
    EXPECT_EQ(back.textures[1].bytes, m.textures[1].bytes);
    CarSection carBack;
    ASSERT_EQ(car_section_read(bytes.data(), bytes.size(), end, carBack), ObjectReadError::None);
    EXPECT_EQ(carBack.wheelMember, "w.prc");
    EXPECT_EQ(carBack.overlayTexture, 8);
    EXPECT_EQ(carBack.wheels, car.wheels);

    CarDataFile data;
    data.name = "Name";
    data.maxRpm = 7000.5f;
    // Only gear 3 is marked as not present; gear 4 keeps its default, so the checks below see both
    // values of the flag.
    data.gears[3] = {4000.0f, 1.0f, 50.0f, 120.0f, 0};
    data.grip = {1, -2, 300, 32767};
    data.bodyRollFactor = 0.25f;
    const std::vector<u8> cpd = car_data_write(data);
    CarDataFile dataBack;
    ASSERT_TRUE(car_data_read(cpd.data(), cpd.size(), dataBack));
    EXPECT_EQ(dataBack.name, "Name");
    EXPECT_EQ(dataBack.maxRpm, 7000.5f);
    EXPECT_EQ(dataBack.gears[3].topSpeed, 120.0f);
    EXPECT_EQ(dataBack.gears[3].present, 0);
    EXPECT_EQ(dataBack.gears[4].present, 1);
    EXPECT_EQ(dataBack.grip, data.grip);
    EXPECT_EQ(dataBack.bodyRollFactor, 0.25f);
    // A file that is one byte short must be refused, not read with a missing last value.
    EXPECT_FALSE(car_data_read(cpd.data(), cpd.size() - 1, dataBack));
}

// A leading number is used and the text after it ignored; text without a number gives 0. "nan" and
// 1e60, which is beyond the range of a float, also give 0, so no non-finite value reaches the
// caller.
TEST(TextNumber, ReadsLikeAtof) {
    EXPECT_EQ(text_number("1.5abc"), 1.5f);
    EXPECT_EQ(text_number(""), 0.0f);
    EXPECT_EQ(text_number("  -2.25"), -2.25f);
    EXPECT_EQ(text_number("x1"), 0.0f);
    EXPECT_EQ(text_number("nan"), 0.0f);
    EXPECT_EQ(text_number("1e60"), 0.0f);
}

TEST_F(ModelFileTest, ModelLoadKeepsTexturedFacesAndMapsReferences) {
    ObjectModel m = small_model();
    m.vertices.push_back({2, 9.0f, 9.0f, 9.0f}); // a repeated id: the last one counts
    write("zeb.temp", object_model_write(m));
    // The first argument is the file that is read, the second the name that appears in error
    // messages.
    const i16 index = model_load("zeb.temp", "small.prc");
    ASSERT_EQ(index, 0);
    const Model& model = *model_find(index);
    // The repeated vertex is not merged with the earlier one but keeps a slot of its own, the
    // seventh.
    EXPECT_EQ(model.vertexCount, 7);
    EXPECT_EQ(model.faceCount, 2);
    EXPECT_EQ(model.textureCount, 2);
    EXPECT_EQ(model.attachmentCount, 0);
    EXPECT_EQ(model.sortScale, 1.0f);
    // Face 11 had reference 0 and is gone, so face 12 moves up to index 1. The unary plus hands
    // EXPECT_EQ a temporary value, as the macro would otherwise bind a reference to the field
    // itself.
    EXPECT_EQ(+model.faces[0].id, 10);
    EXPECT_EQ(+model.faces[0].texture, model.textures[0]);
    EXPECT_EQ(+model.faces[1].id, 12);
    EXPECT_EQ(+model.faces[1].texture, 0); // no texture has reference 99
    // Loaded corners are byte offsets into the vertex buffer, no longer ids. Id 2 resolves to the
    // repeated vertex in slot 6, id 3 to slot 2.
    EXPECT_EQ(+model.faces[0].corners[1], 6 * MODEL_VERTEX_BYTES);
    EXPECT_EQ(+model.faces[0].corners[2], 2 * MODEL_VERTEX_BYTES);
    EXPECT_EQ(+model.loadedVertices[2].z, 6.0f);
    EXPECT_TRUE(quad_exists(model.textures[1]));
    // Nothing follows the model in this file, so its section ends exactly at the file size.
    EXPECT_EQ(model_section_end(), read("zeb.temp").size());
}

TEST_F(ModelFileTest, ModelLoadRefusesDamagedFiles) {
    const std::vector<u8> good = object_model_write(small_model());
    // Returns the bytes of a fresh small model after one change, so each damaged file has a single
    // defect.
    auto with = [&](auto change) {
        ObjectModel m = small_model();
        change(m);
        return object_model_write(m);
    };
    std::vector<u8> negative = good;
    // The vertex count follows six empty text fields.
    const std::string sixEmpty = "\r\n\r\n\r\n\r\n\r\n\r\n";
    const auto at = std::search(negative.begin(), negative.end(), sixEmpty.begin(), sixEmpty.end());
    ASSERT_NE(at, negative.end());
    const std::size_t countAt = static_cast<std::size_t>(at - negative.begin()) + sixEmpty.size();
    // Guards the patch below: if the search had hit another run of line breaks, the byte here
    // would hardly be the count of six vertices.
    ASSERT_EQ(negative[countAt], 6);
    // Two bytes of 0xFF turn the 16-bit count into -1.
    negative[countAt] = 0xFF;
    negative[countAt + 1] = 0xFF;
    std::vector<u8> oversized = good;
    oversized.resize(good.size() - 20); // the last picture's size runs past the end
    struct Case {
        const char* name;
        std::vector<u8> bytes;
        const char* reason;
    };
    // The messages are Latin-1 bytes. A literal is split after \xe4 where the next letter is a hex
    // digit, as in "che", because the escape would otherwise swallow it. "Bild 8" names the
    // texture's reference, not its position.
    const Case cases[] = {
        {"empty", {}, "sie endet vorzeitig"},
        {"cut in the vertices", std::vector<u8>(good.begin(), good.begin() + 70),
         "sie endet vorzeitig"},
        {"negative count", negative, "negative Anzahl"},
        {"picture past the end", oversized, "sie endet vorzeitig"},
        {"unknown vertex", with([](ObjectModel& m) { m.faces[0].corners[3] = 42; }),
         "eine Fl\xe4"
         "che nennt einen unbekannten Eckpunkt"},
        {"bad picture", with([](ObjectModel& m) {
             m.textures[1].bytes = {1, 2, 3};
         }),
         "Bild 8 l\xe4sst sich nicht laden"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write("zeb.temp", c.bytes);
        // EXPECT_EXIT runs the load in a child process and matches what it prints to stderr, so
        // the exit does not end the test run and the next case starts from an unchanged model
        // list.
        EXPECT_EXIT(model_load("zeb.temp", "bad.prc"), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                    literal(std::string("Fehler: Objektdatei <bad.prc> ist besch\xe4") + "digt (" +
                            c.reason + ")!"));
    }
    EXPECT_EXIT(model_load("missing.prc"), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                literal("Fehler: Keine Autodaten an der angegebenen Position gefunden!"));
}

TEST_F(ModelFileTest, FacesWithoutTextureLeaveAnEmptyModel) {
    ObjectModel m = small_model();
    for (ObjectFace& f : m.faces) {
        // Reference 0 drops a face, whereas an unknown reference such as 99 keeps it with texture
        // 0. With every face dropped the load still succeeds.
        f.texture = 0;
    }
    m.faces[0].corners[0] = 77; // dropped faces are not checked
    write("zeb.temp", object_model_write(m));
    const i16 index = model_load("zeb.temp", "empty.prc");
    EXPECT_EQ(model_find(index)->faceCount, 0);
}

} // namespace
} // namespace brisko
