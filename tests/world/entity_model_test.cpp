// Entity models from model assets (the proxy atomic, collision clump or
// atomic and the volume sized from them), the throb and fade passes around
// a draw, and the debris tumble.

#include <gtest/gtest.h>

#include <cmath>

#include "bankwriter/model_writer.h"
#include "framework/game_clock.h"
#include "model_fixture.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_clump.h"
#include "platform/rw/rp_geometry.h"
#include "platform/rw/rp_hanim.h"
#include "platform/rw/rp_material.h"
#include "platform/rw/rw_frame.h"
#include "platform/rw/rw_texture.h"
#include "world/banks/model_helpers.h"
#include "world/entity/entity_pools.h"
#include "world/entity/entity_render.h"
#include "world/entity/entity_services.h"
#include "world/entity/rw_object_owners.h"

namespace {

using namespace bankwriter;

// FrameTime is a global that outlives each test, so it is fixed at 1 during a test and put back
// afterwards.
class EntityModelTest : public ModelTest {
protected:
    void SetUp() override {
        ModelTest::SetUp();
        m_savedFrameTime = FrameTime;
        FrameTime = 1.0f;
    }
    void TearDown() override {
        FrameTime = m_savedFrameTime;
        // The entities' models go before the textures they use.
        EntitySystemShutdown();
        ModelTest::TearDown();
    }
    // A box model whose clump sphere has the radius, with its own collision
    // clump when asked.
    GodClump* Box(const std::string& key, float radius, bool collisionClump) {
        // A cube with half side s has its corners at s * sqrt(3), so the division makes the sphere
        // come out at the radius asked for: 50 gives a half side of about 28.87.
        ModelDesc box = BoxModel(key, radius / std::sqrt(3.0f), "crate");
        // A failed load gives null, which is passed on for the test to assert on.
        GodClump* model = LoadModel(box);
        // A model whose collision part is not there draws its own volume.
        if (model && !collisionClump) model->collisionEntry = GodRefEntry{};
        return model;
    }
    // Starts without a frame or a model; CreateModel supplies both.
    TestEntity* Prop(Trigger* trigger = nullptr) {
        TestEntity::Options o;
        o.trigger = trigger;
        return TestEntity::Create(o);
    }

private:
    float m_savedFrameTime = 0.0f;
};

}  // namespace

TEST_F(EntityModelTest, ACollisionClumpSizesTheEntityFromTheProxySphere) {
    GodClump* model = Box("Props+Crate", 50.0f, true);
    ASSERT_NE(model, nullptr);
    TestEntity* e = Prop();
    // -1 is neither answer, so the 1 below was written by the call.
    int sized = -1;
    ASSERT_EQ(e->CreateModel(model, 0, &sized), 1);
    EXPECT_EQ(sized, 1);
    RpAtomic* proxy = e->m_worldAtomic.Get();
    ASSERT_NE(proxy, nullptr);
    EXPECT_NEAR(RpAtomicGetBoundingSphere(proxy)->radius, 90.0f, 1e-3f);
    // The proxy is a bare sphere without geometry, so it has no shape of its own to draw.
    EXPECT_EQ(RpAtomicGetGeometry(proxy), nullptr);
    EXPECT_EQ(AtomicGetOwnerEntity(proxy), e);
    // The sizes follow from the sphere of 50: the half height is 25, the centre is raised by the
    // same 25 so that the volume stands on the root, and 25 - 40 is negative, so the step is half
    // of 25.
    EXPECT_NEAR(e->m_radius, 50.0f, 1e-3f);
    EXPECT_NEAR(e->m_halfHeight, 25.0f, 1e-3f);
    EXPECT_NEAR(e->m_centreOffset.y, 25.0f, 1e-3f);
    EXPECT_NEAR(e->m_stepHeight, 12.5f, 1e-3f);
    EXPECT_EQ(e->m_hitTestMode, 2);
    EXPECT_EQ(e->m_collisionAtomic.Get(), nullptr) << "the clump stands for collision";
    EXPECT_NE(e->m_collisionClump.Get(), model->GetCollisionClump()) << "a clone";
    // With no collision atomic set, the entity answers with the first atomic of its collision
    // clump.
    EXPECT_EQ(e->GetCollisionAtomic(), e->m_collisionClump.Get()->atomicFirst);
    EXPECT_NE(e->GetRootFrame(), nullptr);
    // Model atomics widened so that the proxy alone decides.
    EXPECT_NEAR(RpAtomicGetBoundingSphere(e->m_renderClump.Get()->atomicFirst)->radius, 91.0f * 5.0f, 1e-2f);

    EXPECT_EQ(e->DestroyModel(), 1);
    EXPECT_EQ(e->m_worldAtomic.Get(), nullptr);
    EXPECT_EQ(e->m_renderClump.Get(), nullptr);
    EXPECT_EQ(e->m_collisionClump.Get(), nullptr);
    // The entity had no frame before CreateModel, so its root goes away together with the model.
    EXPECT_EQ(e->GetRootFrame(), nullptr);
    EXPECT_NE(model->GetClump(), nullptr) << "the asset keeps its own clump";
}

// A figure on a skeleton: its clone's hierarchy gets an interpolator of
// its own for its animations to pose, and when the entity goes every frame
// of the model goes with it, the skeleton's under the root as well.
TEST_F(EntityModelTest, ASkeletonsCloneIsPosedAndLeavesNoFrameBehind) {
    ModelDesc figure = BoxModel("Props+Figure", 20.0f, "crate");
    rwwriter::FrameDesc bone;
    // Frame 0 is the box's own, so the bone becomes frame 1 and the hand, naming 1 as its parent,
    // hangs below it. The bone's hierarchy lists both by node id.
    bone.parent = 0;
    bone.nodeId = 100;
    bone.hierarchy = {{100, 0}, {101, 1}};
    rwwriter::FrameDesc hand;
    hand.parent = 1;
    hand.nodeId = 101;
    figure.geometry.frames.push_back(bone);
    figure.geometry.frames.push_back(hand);
    GodClump* model = LoadModel(figure);
    ASSERT_NE(model, nullptr);
    // Counted after loading, so the asset's own frames are already in the number and the
    // difference is the clone's alone.
    const int before = RwFrameGetRegistry().LiveObjects();
    TestEntity* e = Prop();
    ASSERT_EQ(e->CreateModel(model, 0, nullptr), 1);
    RpHAnimHierarchy* h = ClumpGetAnimHierarchy(e->m_renderClump.Get());
    ASSERT_NE(h, nullptr);
    EXPECT_NE(RpHAnimHierarchyGetInterpolator(h), nullptr) << "the clone's own";
    EXPECT_EQ(RpHAnimHierarchyGetInterpolator(ClumpGetAnimHierarchy(model->GetClump())), nullptr)
        << "the asset's stays unbound";
    // Three more frames: copies of the box's own, the bone and the hand.
    EXPECT_EQ(RwFrameGetRegistry().LiveObjects(), before + 3);
    // The entity is gone after this call, so e must not be used again.
    GameEntity::DestroyNow(e);
    EXPECT_EQ(RwFrameGetRegistry().LiveObjects(), before);
}

TEST_F(EntityModelTest, WithoutACollisionClumpAnAtomicStandsForCollision) {
    GodClump* model = Box("Props+Barrel", 36.0f, false);
    ASSERT_NE(model, nullptr);
    FakeTrigger* placed = NewTrigger();
    TestEntity* e = Prop(placed->AsTrigger());
    int sized = 0;
    ASSERT_EQ(e->CreateModel(model, 0, &sized), 1);
    EXPECT_EQ(sized, 1);
    // This state goes with the collision atomic: the entity below whose trigger forbids the pass
    // gets neither.
    EXPECT_TRUE(e->HasState(eEntityEntityPass));
    RpAtomic* c = e->m_collisionAtomic.Get();
    ASSERT_NE(c, nullptr);
    EXPECT_NEAR(RpAtomicGetBoundingSphere(c)->radius, 36.0f, 1e-3f);
    EXPECT_EQ(RpAtomicGetFlags(c), 0u) << "neither drawn nor tested by the engine";
    EXPECT_EQ(e->GetCollisionAtomic(), c);
    EXPECT_NEAR(e->m_radius, 36.0f, 1e-3f);
    EXPECT_NEAR(e->m_stepHeight, 9.0f, 1e-3f) << "half of 18 when 18 - 40 is negative";
    e->DestroyModel();
    EXPECT_EQ(e->m_collisionAtomic.Get(), nullptr);

    // A trigger without the entity-against-entity pass: no collision atomic.
    FakeTrigger* noPass = NewTrigger();
    noPass->flags = kTriggerFlagNoEntityPass;
    TestEntity* f = Prop(noPass->AsTrigger());
    // sized still holds 1 from the first entity, so the 0 checked below was written by this call.
    ASSERT_EQ(f->CreateModel(model, 0, &sized), 1);
    EXPECT_FALSE(f->HasState(eEntityEntityPass));
    EXPECT_EQ(f->m_collisionAtomic.Get(), nullptr);
    EXPECT_EQ(sized, 0);

    // noCollision: none either, whatever the trigger says.
    TestEntity* g = Prop();
    ASSERT_EQ(g->CreateModel(model, 1, nullptr), 1);
    EXPECT_EQ(g->m_collisionAtomic.Get(), nullptr);
    // A null model is refused without taking down the current one, so the entity stays usable
    // after a failed build.
    EXPECT_EQ(g->CreateModel(nullptr, 0, &sized), 0);
    EXPECT_NE(g->m_renderClump.Get(), nullptr) << "a failed build keeps the old parts";
}

// CreateModel has not run, so there is no proxy sphere to measure and fixed sizes are used. Centre
// offset and half height are both 90, which puts the bottom of the volume at the root.
TEST_F(EntityModelTest, CollisionSizeWithoutAProxyIsAStandingFigure) {
    TestEntity* e = Prop();
    e->ComputeCollisionSize();
    EXPECT_EQ(e->m_radius, 45.0f);
    EXPECT_EQ(e->m_halfHeight, 90.0f);
    EXPECT_EQ(e->m_centreOffset.y, 90.0f);
    EXPECT_EQ(e->m_stepHeight, 80.0f);
}

TEST_F(EntityModelTest, ThrobAndFadeTimers) {
    TestEntity* e = Prop();
    // The timer runs back and forth between 0 and 30. It is clamped at each end, where the
    // direction flag flips: 29.5 + 1 stops at 30, and later 0.5 - 1 stops at 0.
    e->m_throbTimer = 29.5f;
    e->SetFlag2(eFlag2ThrobUp, true);
    e->UpdateThrob(1.0f);
    EXPECT_EQ(e->m_throbTimer, 30.0f);
    EXPECT_FALSE(e->Flag2(eFlag2ThrobUp));
    e->UpdateThrob(1.0f);
    EXPECT_EQ(e->m_throbTimer, 29.0f);
    e->m_throbTimer = 0.5f;
    e->UpdateThrob(1.0f);
    EXPECT_EQ(e->m_throbTimer, 0.0f);
    EXPECT_TRUE(e->Flag2(eFlag2ThrobUp));

    e->SetState(eEntityThrobbing | eEntityBlobShadow);
    // 0.1 s is raised to 0.2 s, which is 12 frames at 60 a second. Starting the fade also ends the
    // throb and the blob shadow.
    e->SetFadeOut(1, 0.1f);
    EXPECT_EQ(e->m_fadeTime, 12.0f) << "at least 0.2 s";
    EXPECT_TRUE(e->HasState(eEntityFading));
    EXPECT_FALSE(e->HasState(eEntityThrobbing));
    EXPECT_FALSE(e->HasState(eEntityBlobShadow));
    // The level drops by 1/12 a frame and reaches 0 on the twelfth.
    for (int frame = 1; frame <= 12; ++frame) {
        e->UpdateFade(1.0f);
        EXPECT_NEAR(e->m_fadeLevel, 1.0f - frame / 12.0f, 1e-5f) << frame;
    }
    e->SetFadeOut(0, 1.0f);
    EXPECT_EQ(e->m_fadeLevel, 0.0f);
    // One second is 60 frames, hence 1/60 a frame.
    EXPECT_NEAR(e->m_fadeRate, 1.0f / 60.0f, 1e-7f);
    e->SetFadeLevel(0.5f);
    EXPECT_EQ(e->m_fadeLevel, 0.5f);
}

namespace {
// What the draw hook saw while drawing. Render puts the materials back before it returns, so a
// check afterwards could not tell that they had changed. The hook captures nothing and therefore
// writes to a global.
struct DrawSeen {
    int draws = 0;
    RwRGBA colour{};
    RwTexture* texture = nullptr;
    RwUInt32 flags = 0;
};
DrawSeen g_seen;
}  // namespace

TEST_F(EntityModelTest, AThrobbingDrawIsRedWithoutTexturesAndPutsThemBack) {
    GodClump* model = Box("Props+Lamp", 20.0f, false);
    ASSERT_NE(model, nullptr);
    TestEntity* e = Prop();
    ASSERT_EQ(e->CreateModel(model, 0, nullptr), 1);
    // Works on a copy of the current services and replaces one hook, so the others stay as they
    // were.
    EntityServices s = GetEntityServices();
    s.renderClumpAtomics = [](RpClump* clump, int) {
        RpGeometry* g = RpAtomicGetGeometry(clump->atomicFirst);
        RpMaterial* m = RpGeometryGetMaterial(g, 0);
        ++g_seen.draws;
        g_seen.colour = *RpMaterialGetColor(m);
        g_seen.texture = RpMaterialGetTexture(m);
        g_seen.flags = g->flags;
    };
    SetEntityServices(s);
    RpGeometry* g = RpAtomicGetGeometry(e->m_renderClump.Get()->atomicFirst);
    RpMaterial* m = RpGeometryGetMaterial(g, 0);
    RwTexture* texture = RpMaterialGetTexture(m);
    // Without a texture to begin with, the null seen during the throb would prove nothing.
    ASSERT_NE(texture, nullptr);
    // Kept to show that taking the texture off and putting it back leaves its reference count
    // balanced.
    const int refs = texture->refCount;
    const RwUInt32 flags = g->flags;

    g_seen = DrawSeen{};
    EXPECT_EQ(e->Render(nullptr), 1);
    EXPECT_EQ(g_seen.draws, 1);
    EXPECT_EQ(g_seen.texture, texture) << "not throbbing: as it is";

    e->SetThrobbing(1);
    // Halfway through the range of 0 to 30 gives half alpha: 255 * 15 / 30 = 127.5, with the
    // fraction dropped.
    e->m_throbTimer = 15.0f;
    g_seen = DrawSeen{};
    e->Render(nullptr);
    EXPECT_EQ(g_seen.texture, nullptr);
    EXPECT_EQ(g_seen.colour.red, 255);
    EXPECT_EQ(g_seen.colour.green, 0);
    EXPECT_EQ(g_seen.colour.alpha, 127);
    // Material colours only tint a geometry that has this flag, so without it the red would not
    // show.
    EXPECT_TRUE(g_seen.flags & rpGEOMETRYMODULATEMATERIALCOLOR);
    EXPECT_EQ(RpMaterialGetTexture(m), texture);
    EXPECT_EQ(texture->refCount, refs);
    EXPECT_EQ(RpMaterialGetColor(m)->green, 255);
    EXPECT_EQ(g->flags, flags);
    EXPECT_EQ(e->m_savedCount, 0);

    // The fade pass changes the alpha byte alone.
    ResetModelSaveAreas();
    FadeAtomicBegin(e->m_renderClump.Get()->atomicFirst, 64);
    EXPECT_EQ(RpMaterialGetColor(m)->alpha, 64);
    EXPECT_EQ(RpMaterialGetColor(m)->green, 255);
    // Rewinds the save areas without losing what they hold: the end pass goes through them from
    // the start again and finds the old alpha.
    ResetModelSaveAreas();
    FadeAtomicEnd(e->m_renderClump.Get()->atomicFirst);
    EXPECT_EQ(RpMaterialGetColor(m)->alpha, 255);
    EXPECT_EQ(g->flags, flags);

    // Drops the hook so that later draws do not write to g_seen.
    SetEntityServices(EntityServices{});
    TestEntity* bare = Prop();
    EXPECT_EQ(bare->Render(nullptr), 0);
}

TEST_F(EntityModelTest, DebrisTumblesFallsBackAndSettlesUpright) {
    TestEntity::Options o;
    o.withFrame = true;
    o.position = {10, 100, -5};
    TestEntity* crate = TestEntity::Create(o);
    ASSERT_TRUE(crate->CanStartDebris());
    crate->StartDebris();
    ASSERT_NE(crate->m_debris, nullptr);
    DebrisRecord* first = crate->m_debris;
    crate->StartDebris();
    EXPECT_EQ(crate->m_debris, first) << "one effect at a time";
    bool wentUp = false, bounced = false;
    int frames = 0;
    // The record goes away once the crate has settled, which ends the loop. The limit of 5000
    // makes an endless tumble fail instead of hang.
    for (; crate->m_debris && frames < 5000; ++frames) {
        crate->UpdateDebris();
        const RwMatrix* m = RwFrameGetMatrix(crate->GetRootFrame());
        // The starting height is the lowest point of the motion, and x and z are compared exactly,
        // since only height and rotation may change.
        EXPECT_GE(m->pos.y, 100.0f);
        EXPECT_EQ(m->pos.x, 10.0f);
        EXPECT_EQ(m->pos.z, -5.0f);
        wentUp |= m->pos.y > 100.0f;
        // Waits until the crate has left its starting height; otherwise a first frame still at 100
        // would pass for a landing.
        bounced |= wentUp && m->pos.y == 100.0f;
    }
    EXPECT_EQ(crate->m_debris, nullptr) << "settled within " << frames << " frames";
    EXPECT_TRUE(wentUp);
    EXPECT_TRUE(bounced);
    const RwMatrix* m = RwFrameGetMatrix(crate->GetRootFrame());
    EXPECT_EQ(m->up.y, 1.0f);
    EXPECT_EQ(m->pos.y, 100.0f);
    // With up.y at 1 the right axis lies flat, so a turn about y may remain but no tilt.
    EXPECT_NEAR(m->right.x * m->right.x + m->right.z * m->right.z, 1.0f, 1e-4f);

    // On its side, or a soldier, or not allowed: none.
    TestEntity* lying = TestEntity::Create(o);
    const RwV3d z{0, 0, 1};
    // After 80 degrees about z, up.y is cos 80, about 0.17, so the entity counts as lying on its
    // side.
    RwFrameRotate(lying->GetRootFrame(), &z, 80.0f, rwCOMBINEREPLACE);
    EXPECT_FALSE(lying->CanStartDebris());
    o.kind = 0x21;
    o.list = eListSoldiers;
    EXPECT_FALSE(TestEntity::Create(o)->CanStartDebris());
    // Back to a kind and list that are not a soldier's, so that m_debrisAllowed alone decides.
    o.kind = 0x100;
    o.list = eListAnimatedBG;
    TestEntity* kept = TestEntity::Create(o);
    kept->m_debrisAllowed = 0;
    EXPECT_FALSE(kept->CanStartDebris());
    EXPECT_FALSE(Prop()->CanStartDebris()) << "no frame";
}

namespace {
struct PassSeen {
    int red = 0;
    int untextured = 0;
    int modulated = 0;
    int atomics = 0;
};
PassSeen g_pass;

// Looks at the first material of each geometry and returns the atomic to keep the walk going.
RpAtomic* CountPass(RpAtomic* atomic, void*) {
    RpGeometry* g = RpAtomicGetGeometry(atomic);
    RpMaterial* m = RpGeometryGetMaterial(g, 0);
    ++g_pass.atomics;
    // The box's material has full green when untouched, so a green of 0 marks one that the throb
    // has turned red.
    g_pass.red += RpMaterialGetColor(m)->green == 0;
    g_pass.untextured += RpMaterialGetTexture(m) == nullptr;
    g_pass.modulated += (g->flags & rpGEOMETRYMODULATEMATERIALCOLOR) != 0;
    return atomic;
}
}  // namespace

TEST_F(EntityModelTest, TheThrobPassStopsAtItsSaveAreasAndLeavesTheRestAsItIs) {
    ModelDesc many = BoxModel("Props+Fence", 5.0f, "crate");
    // Copied by value, because the clear below destroys the element it comes from.
    const rwwriter::GeometryDesc box = many.geometry.geometries[0];
    many.geometry.geometries.clear();
    many.geometry.atomics.clear();
    // The count has to stay above the save limits checked below, or the pass would not run out of
    // room and the test would not show where it stops.
    for (std::uint32_t k = 0; k < 34; ++k) {
        many.geometry.geometries.push_back(box);
        // Each atomic names its own geometry k, so a change to one does not show through another
        // and the counts are per atomic.
        many.geometry.atomics.push_back(rwwriter::AtomicDesc{0, k, 5});
    }
    GodClump* model = LoadModel(many);
    ASSERT_NE(model, nullptr);
    TestEntity* e = Prop();
    ASSERT_EQ(e->CreateModel(model, 0, nullptr), 1);
    RpClump* clump = e->m_renderClump.Get();
    // A geometry that had the flag from the start would be counted as changed by the pass.
    for (RpAtomic* a = clump->atomicFirst; a; a = a->clumpNext)
        ASSERT_EQ(RpGeometryGetFlags(RpAtomicGetGeometry(a)) & rpGEOMETRYMODULATEMATERIALCOLOR, 0u);

    EntityServices s = GetEntityServices();
    s.renderClumpAtomics = [](RpClump* c, int) {
        // Cleared inside the hook, so the counts belong to this one draw.
        g_pass = PassSeen{};
        RpClumpForAllAtomics(c, CountPass, nullptr);
    };
    SetEntityServices(s);
    e->SetThrobbing(1);
    e->Render(nullptr);
    EXPECT_EQ(g_pass.atomics, 34);
    // Flags, colours and textures are saved under separate limits, so each is counted against its
    // own.
    EXPECT_EQ(g_pass.modulated, kThrobSavedFlags);
    EXPECT_EQ(g_pass.red, kThrobSavedColours);
    EXPECT_EQ(g_pass.untextured, kSavedTextures);

    // All put back as they were.
    g_pass = PassSeen{};
    // The same walk after Render must find no trace of the throb. Atomics beyond the limits were
    // left alone while drawing, as there was no room to save what they had.
    RpClumpForAllAtomics(clump, CountPass, nullptr);
    EXPECT_EQ(g_pass.modulated, 0);
    EXPECT_EQ(g_pass.red, 0);
    EXPECT_EQ(g_pass.untextured, 0);
    SetEntityServices(EntityServices{});
}
