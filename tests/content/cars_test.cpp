#include "archive/archive_fixture.h"
#include "content/car_data.h"
#include "content/model.h"
#include "content/model_file.h"
#include "contentc/cars/car_content.h"
#include "platform/system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace brisko {
namespace {

using testing::literal;

const char* const OBJECTS[4] = {"briskocar15", "dreamcar5", "delta g-1_15", "AM-1_11"};
const char* const CARS[4] = {"briskocar", "dreamcar", "dg-1", "am-1"};

class CarsTest : public testing::ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        model_list_reset();
        car_data_reset();
        model_sort_buffer_allocate();
    }

    // The compiler's members as loose files of "Data/<archive base>/".
    void install(const std::string& archive) {
        tools::ContentBuild build;
        tools::cars_build(build);
        tools::objects_build(build);
        const std::string base = archive.substr(0, archive.size() - 4);
        for (const tools::ContentMember& m : build.archives().at(archive)) {
            write("Data/" + base + "/" + m.name, m.bytes);
        }
        archive_set_root("Data");
        archive_open(archive);
    }

    // Raw file bytes of a member written by install.
    std::vector<u8> member(const std::string& base, const std::string& name) {
        return read("Data/" + base + "/" + name);
    }
};

f32 rpm_at(const GearData& g, f32 maxRpm, f32 v) {
    return v <= g.bandSpeed
               ? v * g.bandRpm / g.bandSpeed
               : g.bandRpm + (maxRpm - g.bandRpm) * (v - g.bandSpeed) / (g.topSpeed - g.bandSpeed);
}

TEST_F(CarsTest, CarLoadDataGivesEachCarItsGearsSpeedAndHandling) {
    install("cardata.zeb");
    const int gears[4] = {5, 5, 6, 7};
    const f32 tops[4] = {200, 220, 250, 270};
    f32 previousAcceleration = 0.0f;
    f32 bars[4][3] = {};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(CARS[i]);
        car_load_data(CARS[i]);
        const CarDataFile intended = tools::car_data_file(static_cast<std::size_t>(i));
        EXPECT_EQ(carData.name, intended.name);
        EXPECT_EQ(carData.gearCount, gears[i]);
        EXPECT_EQ(car_top_speed(), tops[i]);
        EXPECT_LE(carData.maxRpm, 9000.0f);
        EXPECT_EQ(carData.brakeDecel, intended.brakeDecel);
        EXPECT_EQ(carData.coastDecel, intended.coastDecel);
        EXPECT_EQ(carData.steerRate, intended.steerRate);
        EXPECT_EQ(carData.steerReturn, intended.steerReturn);
        EXPECT_EQ(carData.driftFactor, intended.driftFactor);
        EXPECT_EQ(carData.maxBodyRoll, intended.maxBodyRoll);
        EXPECT_EQ(carData.bodyRollFactor, intended.bodyRollFactor);
        EXPECT_EQ(carData.grip, intended.grip);
        EXPECT_GT(carData.acceleration, previousAcceleration);
        previousAcceleration = carData.acceleration;
        // The automatic gearbox must land inside the next gear's band after every upshift,
        // or it would shift straight back down.
        for (int g = 1; g < carData.gearCount; ++g) {
            const GearData& now = gearData[static_cast<std::size_t>(g)];
            const GearData& next = gearData[static_cast<std::size_t>(g + 1)];
            f32 v = 0.0f;
            while (rpm_at(now, carData.maxRpm, v) <= carData.maxRpm * 0.8333333f) {
                v += 0.25f;
            }
            const f32 after = rpm_at(next, carData.maxRpm, v);
            EXPECT_GT(after, carData.maxRpm / 3.0f) << "gear " << g;
            EXPECT_LT(after, carData.maxRpm * 0.8333333f) << "gear " << g;
        }
        f32 grip = 0.0f;
        for (i16 p : carData.grip) {
            grip += p;
        }
        bars[i][0] = 250.0f * carData.acceleration;
        bars[i][1] = 0.5f * grip / 4.0f + 2500.0f * carData.maxSteer;
        bars[i][2] = 50.0f * carData.driftFactor;
    }
    // Car-screen bars: acceleration rises with the car number; car 1 handles worst and
    // drifts most; car 3 handles best.
    for (int i = 1; i < 4; ++i) {
        EXPECT_GT(bars[i][0], bars[i - 1][0] + 10.0f);
    }
    EXPECT_LT(bars[1][1] + 10.0f, bars[0][1]);
    EXPECT_LT(bars[0][1] + 10.0f, bars[2][1]);
    EXPECT_LT(bars[2][1] + 10.0f, bars[3][1]);
    for (int i : {0, 2, 3}) {
        EXPECT_GT(bars[1][2], bars[i][2] + 10.0f);
    }
}

TEST_F(CarsTest, CarLoadDataSetsGearboxAndResetsBrakeLight) {
    install("cardata.zeb");
    carData.brakeLight = 200;
    carData.gear = 4;
    settings.manualGearbox = 1;
    car_load_data("dg-1");
    EXPECT_EQ(carData.automatic, 0);
    EXPECT_EQ(carData.gear, 1);
    EXPECT_EQ(carData.brakeLight, 0);
    settings.manualGearbox = 0;
    car_load_data("dg-1");
    EXPECT_EQ(carData.automatic, 1);
    EXPECT_FALSE(exists(archive_extracted_name()));
}

TEST_F(CarsTest, CarLoadDataRefusesTruncatedFiles) {
    install("cardata.zeb");
    const std::vector<u8> full = member("cardata", "am-1.cpd");
    for (std::size_t keep : {std::size_t{0}, std::size_t{30}, full.size() - 1}) {
        SCOPED_TRACE(keep);
        write("Data/cardata/am-1.cpd",
              std::vector<u8>(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(keep)));
        EXPECT_EXIT(car_load_data("am-1"), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                    literal("Fehler: Autodaten <am-1.cpd>"));
    }
}

struct Bounds {
    f32 lo[3] = {1e9f, 1e9f, 1e9f};
    f32 hi[3] = {-1e9f, -1e9f, -1e9f};
    void add(f32 x, f32 y, f32 z) {
        const f32 p[3] = {x, y, z};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], p[k]);
            hi[k] = std::max(hi[k], p[k]);
        }
    }
};

bool has_texture(const Model& m, i16 id) {
    return std::find(m.textures, m.textures + m.textureCount, id) != m.textures + m.textureCount;
}

// Faces with a negative id lie on the road under the car (its contact shadow).
bool ground_face(const ModelFace& f) {
    return f.id < 0;
}

// Every vertex of the body proper, the contact shadow left out (view vertices when view).
template <typename Visit> void for_body_vertex(const Model& m, Visit visit, bool view = false) {
    std::vector<bool> used(static_cast<std::size_t>(m.vertexCount), false);
    for (int i = 0; i < m.faceCount; ++i) {
        if (!ground_face(m.faces[i])) {
            // The face record is packed: copy each corner out rather than bind to it.
            for (int k = 0; k < 4; ++k) {
                const i32 c = m.faces[i].corners[k];
                used[static_cast<std::size_t>(model_corner_index(c))] = true;
            }
        }
    }
    for (int v = 0; v < m.vertexCount; ++v) {
        if (used[static_cast<std::size_t>(v)]) {
            visit(view ? m.viewVertices[v] : m.loadedVertices[v]);
        }
    }
}

TEST_F(CarsTest, CarLoadModelsBuildsBodyWithFourWheels) {
    install("cardata.zeb");
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(OBJECTS[i]);
        model_free_all();
        car_load_models(OBJECTS[i]);
        ASSERT_EQ(model_count(), 3);
        const Model& body = *model_find(carData.bodyModel);
        const Model& front = *model_find(carData.frontWheelModel);
        const Model& rear = *model_find(carData.rearWheelModel);
        EXPECT_GE(body.faceCount, 150);
        EXPECT_LE(body.faceCount, 600);
        EXPECT_EQ(std::make_tuple(body.blendSrc, body.blendDst, body.overlayBlendSrc,
                                  body.overlayBlendDst, body.drawAttachments, body.backfaceTest),
                  std::make_tuple(5, 1, 5, 2, 1, 0));
        EXPECT_EQ(body.sortScale, 1.5f);
        // Overlay references became media IDs of the body's own pictures, and the brake-light
        // faces carry the trigger texture.
        EXPECT_TRUE(has_texture(body, body.overlayKey));
        EXPECT_TRUE(has_texture(body, body.overlayTexture));
        EXPECT_NE(body.overlayKey, body.overlayTexture);
        EXPECT_TRUE(std::any_of(body.faces, body.faces + body.faceCount,
                                [&](const ModelFace& f) { return f.texture == body.overlayKey; }));
        for (const Model* wheel : {&front, &rear}) {
            EXPECT_EQ(std::make_tuple(wheel->blendSrc, wheel->blendDst, wheel->drawAttachments,
                                      wheel->backfaceTest),
                      std::make_tuple(12, 1, 0, 1));
            EXPECT_EQ(wheel->overlayKey, 0);
        }
        ASSERT_EQ(body.attachmentCount, 4);
        const i16 children[4] = {carData.frontWheelModel, carData.frontWheelModel,
                                 carData.rearWheelModel, carData.rearWheelModel};
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(+body.loadedPoints[k].child, children[k]);
            // Moved with the body: wheel centres at the corners, half a wheel above the road.
            EXPECT_NEAR(std::fabs(body.loadedPoints[k].x), 1.2f, 1e-5f);
            EXPECT_NEAR(+body.loadedPoints[k].z, -0.5f, 1e-5f);
        }
        EXPECT_NEAR(+body.loadedPoints[0].y, -0.6f, 1e-5f);
        EXPECT_NEAR(+body.loadedPoints[2].y, -4.85f, 1e-5f);
        // After the move the body fills the collision rectangle and stands on the road.
        Bounds b;
        for_body_vertex(body, [&](const ModelVertex& v) { b.add(v.x, v.y, +v.z); });
        EXPECT_NEAR(b.lo[0], -1.5f, 1e-4f);
        EXPECT_NEAR(b.hi[0], 1.5f, 1e-4f);
        EXPECT_NEAR(b.lo[1], -6.0f, 1e-4f);
        EXPECT_NEAR(b.hi[1], 0.75f, 1e-4f);
        EXPECT_LT(b.hi[2], -0.2f); // model z is down: the underside is above the road
        EXPECT_LT(b.lo[2], -1.3f);
        // Front wheel narrowed to 0.9 of the rear one.
        ASSERT_EQ(front.vertexCount, rear.vertexCount);
        for (int v = 0; v < front.vertexCount; ++v) {
            EXPECT_FLOAT_EQ(+front.loadedVertices[v].x, +rear.loadedVertices[v].x * 0.9f);
            EXPECT_FLOAT_EQ(+front.loadedVertices[v].y, +rear.loadedVertices[v].y);
        }
    }
}

// Corner k of face f in the view buffer.
struct P {
    f32 x, y, z;
};
P corner(const Model& m, const ModelFace& f, int k) {
    const ModelVertex& v = m.viewVertices[model_corner_index(f.corners[k])];
    return {v.x, v.y, v.z};
}

// Share of faces whose visible side (the hidden-face test's normal) points away from c.
double outward_share(const Model& m, P c) {
    int out = 0;
    for (int i = 0; i < m.faceCount; ++i) {
        const ModelFace& f = m.faces[i];
        // Both triangles of the hidden-face test together.
        P n{0.0f, 0.0f, 0.0f};
        for (int t = 0; t < 2; ++t) {
            const P p1 = corner(m, f, t), p2 = corner(m, f, t + 1), p3 = corner(m, f, t + 2);
            const P a{p1.x - p2.x, p1.y - p2.y, p1.z - p2.z};
            const P b{p3.x - p2.x, p3.y - p2.y, p3.z - p2.z};
            n = P{n.x + a.y * b.z - a.z * b.y, n.y + a.z * b.x - a.x * b.z,
                  n.z + a.x * b.y - a.y * b.x};
        }
        const P q = corner(m, f, 1);
        out += (n.x * (q.x - c.x) + n.y * (q.y - c.y) + n.z * (q.z - c.z)) > 0.0f ? 1 : 0;
    }
    return static_cast<double>(out) / m.faceCount;
}

P sub(P a, P b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
P cross3(P a, P b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
f32 dot3(P a, P b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Whether the ray from o along d passes through the triangle a, b, c.
bool ray_hits(P o, P d, P a, P b, P c) {
    const P e1 = sub(b, a), e2 = sub(c, a);
    const P h = cross3(d, e2);
    const f32 det = dot3(e1, h);
    if (std::fabs(det) < 1e-9f) {
        return false;
    }
    const P s = sub(o, a);
    const f32 u = dot3(s, h) / det;
    const P q = cross3(s, e1);
    const f32 v = dot3(d, q) / det;
    return u >= 0.0f && v >= 0.0f && u + v <= 1.0f && dot3(e2, q) / det > 0.0f;
}

// Faces whose visible side (the hidden-face test's normal) faces into the model: a ray from
// the face's centre along that normal leaves through an odd number of other faces.
int inward_faces(const Model& m) {
    int inward = 0;
    for (int i = 0; i < m.faceCount; ++i) {
        const ModelFace& f = m.faces[i];
        if (ground_face(f)) {
            continue; // the shadow lies under the body and faces up into it
        }
        const P c0 = corner(m, f, 0), c1 = corner(m, f, 1), c2 = corner(m, f, 2),
                c3 = corner(m, f, 3);
        P n = cross3(sub(c0, c1), sub(c2, c1));
        const P n2 = cross3(sub(c1, c2), sub(c3, c2));
        n = {n.x + n2.x, n.y + n2.y, n.z + n2.z};
        const f32 len = std::sqrt(dot3(n, n));
        if (len < 1e-6f) {
            continue;
        }
        n = {n.x / len, n.y / len, n.z / len};
        // Slightly off the centre, so the ray misses the edges of the grid it starts in.
        const P o{(c0.x + c1.x + c2.x + c3.x) * 0.25f + n.x * 1e-3f + 1.3e-4f,
                  (c0.y + c1.y + c2.y + c3.y) * 0.25f + n.y * 1e-3f + 0.7e-4f,
                  (c0.z + c1.z + c2.z + c3.z) * 0.25f + n.z * 1e-3f};
        int hits = 0;
        for (int j = 0; j < m.faceCount; ++j) {
            if (j == i) {
                continue;
            }
            const ModelFace& g = m.faces[j];
            if (ground_face(g)) {
                continue;
            }
            const P a = corner(m, g, 0), b = corner(m, g, 1), c = corner(m, g, 2),
                    d = corner(m, g, 3);
            hits += ray_hits(o, n, a, b, c) ? 1 : 0;
            hits += ray_hits(o, n, a, c, d) ? 1 : 0;
        }
        if (hits % 2 == 1) {
            ADD_FAILURE() << "face " << i << " at (" << o.x << ", " << o.y << ", " << o.z
                          << ") along (" << n.x << ", " << n.y << ", " << n.z << ") faces inward";
            ++inward;
        }
    }
    return inward;
}

TEST_F(CarsTest, BodiesAndWheelsWindOutwardAndClearTheChaseCameras) {
    install("cardata.zeb");
    const f32 pi = std::numbers::pi_v<f32>;
    // The eyes of the chase cameras that sit on the car (B forward and back), in the car's
    // frame with the road at 0: hood and roof must stay below them, or the camera looks into
    // the body.
    struct Eye {
        f32 y, z;
    };
    const Eye eyes[4][2] = {{{-1.8f, 1.2f}, {-3.6f, 1.15f}},
                            {{-1.8f, 1.2f}, {-3.6f, 1.15f}},
                            {{-5.25f, 1.75f}, {-3.6f, 1.5f}},
                            {{-5.25f, 1.75f}, {-1.6f, 1.75f}}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(OBJECTS[i]);
        model_free_all();
        car_load_models(OBJECTS[i]);
        for (i16 part : {carData.bodyModel, carData.frontWheelModel}) {
            model_rotate(part, 0.0f, pi, 0.0f, ModelBuffer::Loaded, ModelBuffer::View);
            EXPECT_EQ(inward_faces(*model_find(part)), 0);
        }
        const Model& body = *model_find(carData.bodyModel);
        EXPECT_LE(body.faceCount + body.attachmentCount, MODEL_SORT_ROWS);
        // Forward from B the hood (cars 0, 1) or the roof (cars 2, 3) lies under the eye;
        // the back camera of cars 0 and 1 looks out of the cabin.
        const int checked = i < 2 ? 1 : 2;
        for (int e = 0; e < checked; ++e) {
            const Eye eye = eyes[i][e];
            f32 top = 0.0f;
            for (int v = 0; v < body.vertexCount; ++v) {
                const ModelVertex& p = body.viewVertices[v];
                // What lies in view: up to half a unit ahead of the eye (behind it for the
                // back camera).
                const f32 ahead = e == 0 ? p.y - eye.y : eye.y - p.y;
                if (std::fabs(p.x) < 0.9f && ahead > -0.05f && ahead < 0.5f) {
                    top = std::max(top, +p.z);
                }
            }
            EXPECT_LT(top, eye.z - 0.08f) << "eye " << e;
            EXPECT_GT(top, eye.z - 0.8f) << "eye " << e; // but the car is seen below it
        }
    }
}

// Hood, roof and deck are two halves that meet on the centre line. Seen from the chase
// cameras over them, the halves must look alike there: the same picture and brightness on
// both, and the picture's rows running the same way (its last rows on the centre line on
// both halves), or a seam runs down the middle of the screen.
TEST_F(CarsTest, BodyHalvesMeetOnTheCentreLineWithoutASeam) {
    install("cardata.zeb");
    const f32 pi = std::numbers::pi_v<f32>;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(OBJECTS[i]);
        model_free_all();
        car_load_models(OBJECTS[i]);
        model_rotate(carData.bodyModel, 0.0f, pi, 0.0f, ModelBuffer::Loaded, ModelBuffer::View);
        const Model& body = *model_find(carData.bodyModel);
        // Faces with an edge on the centre line: which corners lie on it, and its picture.
        struct CentreFace {
            f32 y, z;       // the middle of its centre-line edge
            bool rightSide; // the rest of it lies at x > 0
            int onLine;     // bit k: corner k on the centre line
            i16 texture;
        };
        std::vector<CentreFace> faces;
        for (int f = 0; f < body.faceCount; ++f) {
            const ModelFace& face = body.faces[f];
            if (ground_face(face)) {
                continue;
            }
            CentreFace c{0, 0, false, 0, face.texture};
            int count = 0;
            for (int k = 0; k < 4; ++k) {
                const P p = corner(body, face, k);
                if (std::fabs(p.x) < 1e-4f) {
                    c.onLine |= 1 << k;
                    c.y += p.y;
                    c.z += p.z;
                    ++count;
                } else {
                    c.rightSide = p.x > 0;
                }
            }
            if (count == 2) {
                c.y /= 2;
                c.z /= 2;
                faces.push_back(c);
            }
        }
        int pairs = 0;
        for (const CentreFace& r : faces) {
            if (!r.rightSide) {
                continue;
            }
            for (const CentreFace& l : faces) {
                if (l.rightSide || std::fabs(l.y - r.y) > 1e-4f || std::fabs(l.z - r.z) > 1e-4f) {
                    continue;
                }
                ++pairs;
                EXPECT_EQ(l.texture, r.texture) << "at y " << r.y << ", z " << r.z;
                // Corners 3 and 4 carry the picture's last rows.
                EXPECT_EQ((l.onLine & 0b1100) != 0, (r.onLine & 0b1100) != 0)
                    << "at y " << r.y << ", z " << r.z;
            }
        }
        EXPECT_GT(pairs, 10);
    }
}

TEST_F(CarsTest, EveryBodyCastsAContactShadowUnderItsWholeFootprint) {
    install("cardata.zeb");
    const f32 pi = std::numbers::pi_v<f32>;
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(OBJECTS[i]);
        model_free_all();
        car_load_models(OBJECTS[i]);
        model_rotate(carData.bodyModel, 0.0f, pi, 0.0f, ModelBuffer::Loaded, ModelBuffer::View);
        const Model& body = *model_find(carData.bodyModel);
        Bounds car;
        for_body_vertex(
            body, [&](const ModelVertex& p) { car.add(p.x, p.y, p.z); }, true);
        int shadows = 0;
        Bounds widest;
        for (int f = 0; f < body.faceCount; ++f) {
            const ModelFace& face = body.faces[f];
            if (!ground_face(face)) {
                continue;
            }
            ++shadows;
            Bounds b;
            for (int k = 0; k < 4; ++k) {
                const P c = corner(body, face, k);
                b.add(c.x, c.y, c.z);
                // Flat on the road, below the wheels' lowest point and the body.
                EXPECT_GE(c.z, 0.0f);
                EXPECT_LT(c.z, 0.05f);
            }
            if (b.hi[0] - b.lo[0] > widest.hi[0] - widest.lo[0]) {
                widest = b;
            }
        }
        ASSERT_GE(shadows, 1);
        // The outermost face reaches beyond the body on every side, but not far.
        for (int axis = 0; axis < 2; ++axis) {
            EXPECT_LT(widest.lo[axis], car.lo[axis] - 0.1f) << axis;
            EXPECT_GT(widest.hi[axis], car.hi[axis] + 0.1f) << axis;
            EXPECT_GT(widest.lo[axis], car.lo[axis] - 1.0f) << axis;
            EXPECT_LT(widest.hi[axis], car.hi[axis] + 1.0f) << axis;
        }
    }
}

TEST_F(CarsTest, CarStandsUprightAndFacesItsHeading) {
    install("cardata.zeb");
    const f32 pi = std::numbers::pi_v<f32>;
    car_load_models("briskocar15");
    const Model& body = *model_find(carData.bodyModel);
    for (f32 heading : {0.0f, pi / 2.0f, 4.0f}) {
        SCOPED_TRACE(heading);
        model_rotate(carData.bodyModel, 0.0f, pi, -heading, ModelBuffer::Loaded, ModelBuffer::View);
        Bounds b;
        f32 forward = 0.0f;
        for_body_vertex(
            body,
            [&](const ModelVertex& p) {
                b.add(p.x, p.y, p.z);
                const f32 along = p.x * std::sin(heading) + p.y * std::cos(heading);
                forward = std::max(forward, along);
            },
            true);
        EXPECT_GT(b.lo[2], 0.2f); // the underside is above the road, the roof up
        EXPECT_GT(b.hi[2], 1.5f);
        EXPECT_NEAR(forward, 0.75f, 1e-3f); // the nose leads along (sin h, cos h)
        // Brake lights at the tail.
        for (int i = 0; i < body.faceCount; ++i) {
            if (body.faces[i].texture == body.overlayKey) {
                const P c = corner(body, body.faces[i], 0);
                EXPECT_LT(c.x * std::sin(heading) + c.y * std::cos(heading), -5.5f);
            }
        }
    }
}

TEST_F(CarsTest, TrackObjectsLoadWithTheirChildrenAndStandUp) {
    install("trackdata_3.zeb");
    const f32 pi = std::numbers::pi_v<f32>;
    struct Case {
        const char* file;
        bool second;
        const char* child;
        f32 minTop; // world height of the highest point with rotation 0
        f32 minBottom;
        bool closed; // a convex-ish shape, for the winding check
    };
    const Case cases[] = {
        {"windkraftwerk03.prc", false, "windkraftwerk03_rotor.prc", 60.0f, -0.01f, true},
        {"ampel.prc", false, "ampel_lampe.prc", 4.9f, -0.01f, true},
        {"helikopter_10.prc", true, "helikopter_rotor.prc", 16.0f, 10.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        archive_extract(c.file);
        const i16 m = model_load(archive_extracted_name(), c.file);
        const std::vector<u8> bytes = read(archive_extracted_name());
        ObjectSection section;
        ASSERT_EQ(
            object_section_read(bytes.data(), bytes.size(), model_section_end(), c.second, section),
            ObjectReadError::None);
        EXPECT_EQ(section.childMember, c.child);
        EXPECT_EQ(section.hasSecond, c.second);
        archive_extract(section.childMember);
        const i16 child = model_load(archive_extracted_name(), c.child);
        EXPECT_GT(model_find(child)->faceCount, 3);
        model_attach(m, child, section.child[0], section.child[1], section.child[2], 0, 0, 0);
        model_rotate(m, 0.0f, pi, pi, ModelBuffer::Loaded, ModelBuffer::View);
        const Model& model = *model_find(m);
        Bounds b;
        for (int v = 0; v < model.vertexCount; ++v) {
            b.add(model.viewVertices[v].x, model.viewVertices[v].y, model.viewVertices[v].z);
        }
        EXPECT_GT(b.lo[2], c.minBottom);
        EXPECT_GT(b.hi[2], c.minTop);
        EXPECT_GT(+model.viewPoints[0].z, 0.5f * c.minTop); // the child sits up on the object
        if (c.closed) { // parts overlap (the tower runs into the nacelle): no ray test
            EXPECT_GT(outward_share(model, P{0.0f, 0.0f, (b.lo[2] + b.hi[2]) * 0.5f}), 0.8);
        }
        model_rotate(child, 0.0f, pi, pi, ModelBuffer::Loaded, ModelBuffer::View);
        EXPECT_EQ(inward_faces(*model_find(child)), 0);
    }
    archive_delete_extracted();
}

TEST_F(CarsTest, ModelFreeAllEmptiesTheRegistry) {
    install("cardata.zeb");
    car_load_models("AM-1_11");
    const i16 someTexture = model_find(0)->textures[0];
    EXPECT_TRUE(sprite_exists(someTexture));
    model_free_all();
    EXPECT_EQ(model_count(), 0);
    EXPECT_TRUE(mediaLists.graphics.empty());
    EXPECT_TRUE(mediaLists.textures.empty());
    EXPECT_TRUE(mediaLists.memory.empty());
    EXPECT_FALSE(sprite_exists(someTexture));
    EXPECT_FALSE(quad_exists(someTexture));
}

TEST_F(CarsTest, CarWithoutLoadableWheelsHasNone) {
    install("cardata.zeb");
    write("Data/cardata/briskocar15_wheel.prc", {});
    car_load_models("briskocar15");
    EXPECT_EQ(model_count(), 1);
    EXPECT_EQ(carData.frontWheelModel, -1);
    EXPECT_EQ(model_find(carData.bodyModel)->attachmentCount, 0);
    std::filesystem::remove(path("Data/cardata/briskocar15_wheel.prc"));
    archive_open("cardata.zeb");
    EXPECT_EXIT(car_load_models("briskocar15"), ::testing::ExitedWithCode(EXIT_AFTER_ERROR),
                literal("ZEB-Warnung: Datei <briskocar15_wheel.prc>"));
}

} // namespace
} // namespace brisko
