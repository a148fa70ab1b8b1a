// The demo's entity models are drawn in their paint: a geometry that does
// not ask to be modulated by its material's colour draws white, whatever
// the paint, so the fixed guns, the generator's turret and figures and the
// vehicles all showed as bare white boxes.

#include "bankwriter/twin_gun_model.h"
#include "bankwriter/vehicle_models.h"
#include "disctool/demo_generators.h"
#include "disctool/demo_mounted.h"
#include "disctool/demo_paint.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kModulated = 0x40;

RwV3d Sub(const RwV3d& a, const RwV3d& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
RwV3d Cross(const RwV3d& a, const RwV3d& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Dot(const RwV3d& a, const RwV3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Every painted geometry of the model (one its atomics draw) asks for its
// material's colour; the shaded ones carry a colour a vertex, shaded face
// by face, and each triangle faces out of its part.
void ExpectPainted(const bankwriter::ModelDesc& model, bool shaded) {
    const rwwriter::ClumpDesc& c = model.geometry;
    ASSERT_FALSE(c.atomics.empty()) << model.key;
    int painted = 0;
    for (const rwwriter::AtomicDesc& a : c.atomics) {
        ASSERT_LT(a.geometry, c.geometries.size()) << model.key;
        const rwwriter::GeometryDesc& g = c.geometries[a.geometry];
        ASSERT_FALSE(g.materials.empty());
        const std::uint8_t* paint = g.materials[0].colour;
        if (paint[0] == 255 && paint[1] == 255 && paint[2] == 255) continue;  // unpainted
        ++painted;
        EXPECT_TRUE(g.flags & kModulated) << model.key << " part " << a.geometry << " draws white";
        if (!shaded) continue;
        ASSERT_EQ(g.prelit.size(), g.vertices.size()) << model.key;
        RwV3d centre{0, 0, 0};
        for (const RwV3d& v : g.vertices) centre = {centre.x + v.x, centre.y + v.y, centre.z + v.z};
        const float n = static_cast<float>(g.vertices.size());
        centre = {centre.x / n, centre.y / n, centre.z / n};
        std::set<int> shades;
        for (std::size_t t = 0; t + 3 < g.triangles.size(); t += 4) {
            const RwV3d& v0 = g.vertices[g.triangles[t]];
            const RwV3d face = Cross(Sub(g.vertices[g.triangles[t + 1]], v0), Sub(g.vertices[g.triangles[t + 2]], v0));
            EXPECT_GT(Dot(face, Sub(v0, centre)), 0.0f) << model.key << " triangle " << t / 4 << " faces in";
            shades.insert(g.prelit[g.triangles[t]].red);
        }
        EXPECT_GE(shades.size(), 3u) << model.key << ": its faces are shaded apart";
    }
    EXPECT_GT(painted, 0) << model.key;
}

TEST(DemoPaint, APaintedBoxIsShadedInItsPaintWithItsFacesOutward) {
    const rwwriter::GeometryDesc box = demopaint::PaintedBox({-1, 0, -2}, {1, 3, 2}, 10, 20, 30);
    EXPECT_EQ(box.vertices.size(), 24u) << "each face its own corners";
    EXPECT_EQ(box.triangles.size(), 12u * 4u);
    ASSERT_EQ(box.materials.size(), 1u);
    EXPECT_EQ(box.materials[0].colour[0], 10);
    EXPECT_EQ(box.materials[0].colour[1], 20);
    EXPECT_EQ(box.materials[0].colour[2], 30);
    EXPECT_TRUE(box.materials[0].texture.empty());
    EXPECT_TRUE(box.texCoords.empty());
    bankwriter::ModelDesc model;
    model.key = "box";
    model.geometry.geometries = {box};
    model.geometry.atomics = {rwwriter::AtomicDesc{0, 0, 0x05}};
    ExpectPainted(model, true);
    // The top, under the sun, is the brightest face.
    int top = 0, brightest = 0;
    for (std::size_t i = 0; i < box.vertices.size(); ++i) {
        brightest = std::max<int>(brightest, box.prelit[i].red);
        if (box.vertices[i].y == 3.0f) top = std::max<int>(top, box.prelit[i].red);
    }
    EXPECT_EQ(top, brightest);
}

TEST(DemoPaint, TheFixedGunsTurretFiguresAndVehiclesShowTheirPaint) {
    ExpectPainted(DemoMountedGunModel(), true);
    const std::vector<bankwriter::ModelDesc> generator = DemoGeneratorModels();
    ASSERT_EQ(generator.size(), 4u);
    for (const bankwriter::ModelDesc& m : generator) ExpectPainted(m, true);
    ExpectPainted(bankwriter::TruckModel("truck"), false);
    ExpectPainted(bankwriter::TankModel("tank"), false);
    ExpectPainted(bankwriter::FlakModel("flak"), false);
    ExpectPainted(bankwriter::TwinGunModel("twin"), false);
}

}  // namespace
