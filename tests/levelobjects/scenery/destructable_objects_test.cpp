// The triggers that describe entities: the destructable object's damage
// rules, the mesh-swap object that creates its entity, and the dog's
// trigger with its senses, side, scene and creation messages.

#include "levelobjects/level_object_fixture.h"

#include "framework/flow_events.h"

#include "god/god_asset_factory.h"
#include "god/god_database.h"
#include "levelobjects/scenery/destructable_object_trigger.h"
#include "levelobjects/spawning/dog_trigger.h"
#include "levelobjects/scenery/mesh_swap_destructable_object_trigger.h"
#include "god/god_value.h"
#include "world/animation/anim_system.h"
#include "world/banks/god_clump.h"
#include "world/classes/dog_entity.h"
#include "world/classes/mesh_swap_destructable_entity.h"
#include "world/collision/explosion_record.h"
#include "world/collision/hit_record.h"

#include <cmath>

namespace {

constexpr CmdGodId kModel{0x7C, 1};
constexpr CmdGodId kWreck{0x7C, 2};

GodID GDestructableObjects(const CmdGodId& id) { return GodID{id[0], id[1]}; }

// A model record that counts as loaded (it draws nothing).
void LoadedModelRecord(const CmdGodId& id) {
    GodAsset* model = GodAssetCreate(GDestructableObjects(id), GodClump::kType);
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(GodAssetRegister(model));
}

// Registers a number under an id. Attributes such as the effect and the scene carry an id, and the
// trigger takes the value of the record found there, so the tests register the number before they
// create the trigger.
void Number(const CmdGodId& id, std::uint32_t value) {
    auto* v = static_cast<GodValue*>(GodAssetCreate(GDestructableObjects(id), GodValue::kType));
    ASSERT_NE(v, nullptr);
    v->value = value;
    ASSERT_TRUE(GodAssetRegister(v));
}

// The model records are known only while these tests run.
class DestructableObjectsTest : public LevelObjectTest {
protected:
    void SetUp() override {
        // The clump type is registered before the base fixture starts and unregistered only after
        // it has been torn down, so the type is known for as long as the fixture's objects are.
        ASSERT_TRUE(GodAssetRegisterClass<GodClump>(GodClump::kType));
        LevelObjectTest::SetUp();
        AnimSystemStart();
    }
    void TearDown() override {
        LevelObjectTest::TearDown();
        AnimSystemStop();
        GodAssetUnregisterType(GodClump::kType);
    }
};

// Follows the values from the attributes to the trigger and on to the entity that it creates, then
// hits the entity to see that the rules are obeyed.
TEST_F(DestructableObjectsTest, TheMeshSwapObjectsEntityTakesItsDamageRules) {
    LoadedModelRecord(kModel);
    Number({0x7D, 1}, 0x4242);
    LevelObjectWriter w("MeshSwapDestructableObjectTrigger", Id(1));
    // Own writes into the section of the object's own class and In into the section named, here
    // the base class that reads the damage rules. The effect's eight bytes are two little-endian
    // words, 0x7D and 1, the id of the number registered above.
    w.At(5.0f, 0.0f, 5.0f)
        .OwnId(MeshSwapDestructableObjectTrigger::eAttrModel, kModel)
        .OwnId(MeshSwapDestructableObjectTrigger::eAttrDestroyedModel, kWreck)
        .InU32("DestructableObjectTrigger", DestructableObjectTrigger::eAttrHitPoints, 60)
        .InU32("DestructableObjectTrigger", DestructableObjectTrigger::eAttrHurtBySide1, 0)
        .InU32("DestructableObjectTrigger", DestructableObjectTrigger::eAttrKeepCollision, 0)
        .In("DestructableObjectTrigger", DestructableObjectTrigger::eAttrEffect,
            CmdBytes{0x7D, 0, 0, 0, 1, 0, 0, 0});
    auto* crate = CreateAs<MeshSwapDestructableObjectTrigger>(w);
    ASSERT_NE(crate, nullptr);
    EXPECT_EQ(crate->GetTriggerType(), 22);
    EXPECT_EQ(*crate->GetModelId(), crate->m_objectNameId) << "the name, not the model";
    EXPECT_EQ(crate->m_effectId, 0x4242u) << "the number record's value";
    // The wreck was asked for as a model.
    ASSERT_NE(GodAssetFindPending(GDestructableObjects(kWreck)), nullptr);
    EXPECT_EQ(GodAssetFindPending(GDestructableObjects(kWreck))->GetType(), GodClump::kType);

    auto* e = static_cast<MeshSwapDestructableEntity*>(crate->CreateEntity());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetHitPoints(), 60);
    EXPECT_FALSE(e->m_data.keepCollision);
    EXPECT_EQ(e->m_data.destroyedModel, GDestructableObjects(kWreck));
    EXPECT_EQ(e->m_data.destructionParticles, 0x4242u);
    // A side-1 shooter's bullets do nothing, a side-2 one's and blasts hurt.
    KindEntity* ally = KindEntity::Create(0x11);
    // The low three bits of the kind word are the side: 0x11 & 7 is 1 and 0x22 & 7 is 2.
    KindEntity* enemy = KindEntity::Create(0x22);
    HitRecord hit;
    hit.shooter = ally;
    hit.shooterTeam = ally->KindWord();
    hit.damage = 20.0f;
    e->OnHitByBullet(&hit);
    EXPECT_EQ(e->GetHitPoints(), 60);
    hit.shooter = enemy;
    // The record carries the shooter's kind word beside the pointer, so both are changed together.
    hit.shooterTeam = enemy->KindWord();
    e->OnHitByBullet(&hit);
    // The bullet takes 20 from 60, and the blast below takes 15 from the remaining 40, leaving 25.
    // The side-1 bullet before them took nothing.
    EXPECT_EQ(e->GetHitPoints(), 40);
    ExplosionRecord blast;
    blast.damage = 15.0f;
    e->OnHitByExplosion(&blast);
    EXPECT_EQ(e->GetHitPoints(), 25);
    // No blasts: explosions do nothing either.
    LevelObjectWriter sealed("MeshSwapDestructableObjectTrigger", Id(2));
    // No destroyed model is given, and the entity is still made, since its own model was loaded
    // above.
    sealed.OwnId(MeshSwapDestructableObjectTrigger::eAttrModel, kModel)
        .InU32("DestructableObjectTrigger", DestructableObjectTrigger::eAttrHitPoints, 10)
        .InU32("DestructableObjectTrigger", DestructableObjectTrigger::eAttrHurtByBlasts, 0);
    auto* hard = static_cast<MeshSwapDestructableEntity*>(CreateAs<MeshSwapDestructableObjectTrigger>(sealed)->CreateEntity());
    ASSERT_NE(hard, nullptr);
    // The same blast of 15 would use up all 10 hit points if it counted.
    hard->OnHitByExplosion(&blast);
    EXPECT_EQ(hard->GetHitPoints(), 10);
}

TEST_F(DestructableObjectsTest, NoEntityWithoutItsLoadedModel) {
    // The wreck alone is there; the kind-48 switch asks for type 48.
    LoadedModelRecord(kWreck);
    LevelObjectWriter w("MeshSwapDestructableObjectTrigger", Id(3));
    // Nothing registers {0x7C, 9}, so the object's own model stays pending. A loaded wreck does
    // not stand in for it, and CreateEntity returns null.
    w.OwnU32(MeshSwapDestructableObjectTrigger::eAttrUseKind48, 1)
        .OwnId(MeshSwapDestructableObjectTrigger::eAttrModel, {0x7C, 9})
        .OwnId(MeshSwapDestructableObjectTrigger::eAttrDestroyedModel, kWreck);
    auto* t = CreateAs<MeshSwapDestructableObjectTrigger>(w);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(GodAssetFindPending(GodID{0x7C, 9}), nullptr);
    EXPECT_EQ(GodAssetFindPending(GodID{0x7C, 9})->GetType(), 48);
    EXPECT_EQ(t->CreateEntity(), nullptr);
    // The plain destructable creates nothing at all.
    auto* plain = CreateAs<DestructableObjectTrigger>(LevelObjectWriter("DestructableObjectTrigger", Id(4)));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetTriggerType(), 20);
    EXPECT_EQ(plain->CreateEntity(), nullptr);
}

TEST_F(DestructableObjectsTest, TheDogTriggerReadsItsSensesAndSide) {
    // Side 0 is stored as 2, while the other values tried are stored as they come.
    const struct Case {
        std::uint32_t side;
        std::int32_t stored;
    } sides[] = {{0, 2}, {1, 1}, {4, 4}, {7, 7}};
    std::uint32_t n = 10;
    for (const Case& c : sides) {
        auto* dog = CreateAs<DogTrigger>(LevelObjectWriter("DogTrigger", Id(n++)).OwnU32(DogTrigger::eAttrSide, c.side));
        ASSERT_NE(dog, nullptr);
        EXPECT_EQ(dog->m_side, c.stored) << c.side;
    }
    // The defaults stay as they are written, not as cosines.
    auto* plain = CreateAs<DogTrigger>(LevelObjectWriter("DogTrigger", Id(n++)));
    EXPECT_EQ(plain->GetTriggerType(), 6);
    // Only angles that come as attributes are turned into cosines; these two defaults are left as
    // plain numbers. Code that reads the fields gets one or the other, depending on whether the
    // attribute was given.
    EXPECT_EQ(plain->m_viewCosH, 1.0471976f);
    EXPECT_EQ(plain->m_viewCosV, 0.7853982f);
    EXPECT_EQ(plain->EntityData().attackFactor, 0.5f);
    EXPECT_EQ(plain->m_hitPoints, 100);

    Number({0x7D, 2}, 9);
    LevelObjectWriter w("DogTrigger", Id(n++));
    // A view angle is given in degrees and stored as the cosine of its half: 90 gives cos 45 =
    // 0.70711, and 180 gives cos 90 = 0. Senses 1 and 4 are scaled by a hundred, so 12 becomes
    // 1200 and 3 becomes 300, while sense 3 passes through unscaled.
    w.OwnFloat(DogTrigger::eAttrViewH, 90.0f)
        .OwnFloat(DogTrigger::eAttrViewV, 180.0f)
        .OwnFloat(DogTrigger::eAttrSense1, 12.0f)
        .OwnU32(DogTrigger::eAttrSense3, 0x3E800000u)  // 0.25 as it stands
        .OwnFloat(DogTrigger::eAttrSense4, 3.0f)
        .OwnU32(DogTrigger::eAttrHitPoints, 40)
        .OwnId(DogTrigger::eAttrScene, {0x7D, 2})
        .Own(DogTrigger::eAttrSceneMessages + 1, MessageListPayload({{kMsgOther, 0}}))
        .Own(DogTrigger::eAttrSceneMessages + 2, MessageListPayload({}));
    auto* tuned = CreateAs<DogTrigger>(w);
    ASSERT_NE(tuned, nullptr);
    EXPECT_NEAR(tuned->m_viewCosH, 0.70711f, 1e-5f);
    EXPECT_NEAR(tuned->m_viewCosV, 0.0f, 1e-6f);
    const DogTriggerData d = tuned->EntityData();
    EXPECT_EQ(d.visionDistance, 1200.0f);
    EXPECT_EQ(d.attackFactor, 0.25f);
    EXPECT_EQ(d.aiDistance, 300.0f);
    EXPECT_EQ(d.aiParamA, 2.5f);
    EXPECT_EQ(d.aiParamB, 3.5f);
    EXPECT_EQ(d.hitPoints, 40);
    EXPECT_EQ(d.sceneValues[1], 9) << "the scene id from its number record";
    // Slots that were given no list hold -1, and so does slot 2, whose list was empty. Only slot
    // 1, with one message, gets a real value.
    EXPECT_EQ(d.actionMessages[0], -1);
    EXPECT_NE(d.actionMessages[1], -1);
    EXPECT_EQ(d.actionMessages[2], -1) << "an empty list leaves it";
    EXPECT_EQ(d.actionMessages[4], -1);
}

TEST_F(DestructableObjectsTest, ADogComesOnlyWithItsModelAndTellsItsAIObjectItsCreationMessages) {
    // Not loaded: none, even with the evict switch.
    LevelObjectWriter missing("DogTrigger", Id(20));
    missing.OwnId(DogTrigger::eAttrModel, {0x7C, 7});
    auto* stray = CreateAs<DogTrigger>(missing);
    ASSERT_NE(stray, nullptr);
    // The flag permits eviction, but it does not replace the model: there is still no dog, and the
    // request stays pending as a clump.
    stray->SetFlag(Trigger::eFlagMayEvict, true);
    EXPECT_EQ(stray->CreateEntity(), nullptr);
    EXPECT_EQ(GodAssetFindPending(GodID{0x7C, 7})->GetType(), GodClump::kType);

    LoadedModelRecord(kModel);
    LevelObjectWriter w("DogTrigger", Id(21));
    w.OwnId(DogTrigger::eAttrModel, kModel)
        .OwnU32(DogTrigger::eAttrSide, 0)
        .Own(DogTrigger::eAttrCreationMessages,
             MessageListPayload({{kMsgEnter, 1}, {kMsgLeave, 2}, {kMsgOther, 3}, {kMsgUse, 4}, {kMsgEnded, 5}, {kMsgEnter, 6}}));
    auto* t = CreateAs<DogTrigger>(w);
    ASSERT_NE(t, nullptr);
    auto* dog = static_cast<DogEntity*>(t->CreateEntity());
    ASSERT_NE(dog, nullptr);
    // The side is read from the low three bits of the entity's kind word, so the stored 2 has
    // reached the entity itself.
    EXPECT_EQ(dog->KindWord() & 7u, 2u) << "side 0 makes a side-2 dog";
    LoggingAIObject ai("dog");
    t->SendCreationMessages(&ai);
    // The log is compared once, after both calls, so the exact list also shows that a null AI
    // object receives nothing. Six messages were written, and the sixth, Enter(6), is dropped.
    t->SendCreationMessages(nullptr);
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"Enter(1)->dog", "Leave(2)->dog", "Other(3)->dog", "Use(4)->dog",
                                                      "Ended(5)->dog"}))
        << "at most five";
}

}  // namespace
