// The texture animation of an entity's model: a model whose asset brings a
// UV animation dictionary is marked for it, and each update advances the
// UV-transform materials of its render clump by a quarter of the frame time
// in the animation's seconds; other materials and unmarked models stay put.

#include <gtest/gtest.h>

#include "bankwriter/model_writer.h"
#include "framework/game_clock.h"
#include "model_fixture.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_mat_fx.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rp_uv_anim.h"
#include "world/entity/entity_pools.h"
#include "world/entity/game_entity.h"

namespace {

using namespace bankwriter;

class EntityUVAnimTest : public ModelTest {
protected:
    void AttachPlugins() override {
        ModelTest::AttachPlugins();
        ASSERT_TRUE(RpMatFXPluginAttach());
    }
    void SetUp() override {
        ModelTest::SetUp();
        m_savedFrameTime = FrameTime;
        FrameTime = 1.0f;
    }
    void TearDown() override {
        FrameTime = m_savedFrameTime;
        EntitySystemShutdown();
        ModelTest::TearDown();
    }
    // A box whose one material plays "flow" (its u offset runs 0 to 0.5 over
    // the animation's second) under the effect given; withDictionary false
    // leaves the animation out of the model's record.
    GodClump* FlowingBox(const std::string& key, std::int32_t effect, bool withDictionary) {
        ModelDesc box = BoxModel(key, 10.0f, "water");
        rwwriter::MaterialDesc& material = box.geometry.geometries[0].materials[0];
        material.effects = effect;
        material.uvAnims = {"flow"};
        if (withDictionary)
            box.uvAnims.push_back(rwwriter::UvAnimDesc{"flow", 1.0f, {{0, 1, 1, 0, 0, 0}, {1, 1, 1, 0, 0.5f, 0}}});
        return LoadModel(box);
    }
    static RpMaterial* FirstMaterial(GameEntity* e) {
        RpClump* clump = e->m_renderClump.Get();
        RpGeometry* geometry = clump && clump->atomicFirst ? RpAtomicGetGeometry(clump->atomicFirst) : nullptr;
        return geometry && RpGeometryGetNumMaterials(geometry) > 0 ? RpGeometryGetMaterial(geometry, 0) : nullptr;
    }
    TestEntity* Prop(GodClump* model) {
        TestEntity* e = TestEntity::Create(TestEntity::Options{});
        if (e && model) {
            EXPECT_EQ(e->CreateModel(model, 1, nullptr), 1);
        }
        return e;
    }

private:
    float m_savedFrameTime = 0.0f;
};

}  // namespace

TEST_F(EntityUVAnimTest, AMarkedModelAdvancesItsUVTransformMaterialsEachUpdate) {
    GodClump* model = FlowingBox("Props+Trough", rpMATFXEFFECTUVTRANSFORM, true);
    ASSERT_NE(model, nullptr);
    TestEntity* e = Prop(model);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->Flag2(eFlag2AnimTextures)) << "the asset's dictionary marks the model";
    RpMaterial* material = FirstMaterial(e);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(material->uvAnim.anim, nullptr) << "the material names its animation";
    EXPECT_EQ(RpMaterialUVAnimGetTransform(material), nullptr) << "nothing applied before the first update";

    // Sixty frames of frame time 1 are a quarter of the animation's second:
    // the u offset is a quarter of the way to 0.5.
    for (int i = 0; i < 60; ++i) e->Update(FrameTime);
    const RwReal* m = RpMaterialUVAnimGetTransform(material);
    ASSERT_NE(m, nullptr);
    EXPECT_NEAR(m[2], 0.125f, 1e-4f);
    EXPECT_NEAR(m[0], 1.0f, 1e-5f);
    // The step follows the frame time: two frames of 1.5 more add 3/240 s.
    FrameTime = 1.5f;
    e->Update(FrameTime);
    e->Update(FrameTime);
    EXPECT_NEAR(RpMaterialUVAnimGetTransform(material)[2], 0.5f * (0.25f + 3.0f / 240.0f), 1e-4f);
}

TEST_F(EntityUVAnimTest, MaterialsOfOtherEffectsAndUnmarkedModelsStayPut) {
    struct Case {
        const char* key;
        std::int32_t effect;
        bool dictionary;
        const char* why;
    } cases[] = {
        {"Props+EnvTrough", rpMATFXEFFECTENVMAP, true, "a material of another effect is not advanced"},
        {"Props+PlainTrough", rpMATFXEFFECTUVTRANSFORM, false, "a model without the dictionary is not marked"},
    };
    for (const Case& c : cases) {
        GodClump* model = FlowingBox(c.key, c.effect, c.dictionary);
        ASSERT_NE(model, nullptr) << c.key;
        TestEntity* e = Prop(model);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->Flag2(eFlag2AnimTextures), c.dictionary) << c.key;
        RpMaterial* material = FirstMaterial(e);
        ASSERT_NE(material, nullptr) << c.key;
        for (int i = 0; i < 10; ++i) e->Update(FrameTime);
        EXPECT_EQ(RpMaterialUVAnimGetTransform(material), nullptr) << c.why;
        EXPECT_EQ(material->uvAnim.time, 0.0f) << c.why;
    }
    // A marked entity whose model is gone skips the step.
    GodClump* model = FlowingBox("Props+GoneTrough", rpMATFXEFFECTUVTRANSFORM, true);
    TestEntity* e = Prop(model);
    ASSERT_NE(e, nullptr);
    e->DestroyModel();
    EXPECT_TRUE(e->Flag2(eFlag2AnimTextures));
    e->Update(FrameTime);
}
