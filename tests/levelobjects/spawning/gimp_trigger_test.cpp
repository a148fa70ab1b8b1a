// The puppet trigger: its settings from level data, the base flags its
// attributes set, spawn counts, the weapon resolved when the system starts
// and the refusal to create without a character definition.

#include "levelobjects/level_object_fixture.h"

#include "framework/flow_events.h"
#include "god/god_database.h"
#include "levelobjects/spawning/gimp_trigger.h"

namespace {

// Creates puppet triggers from written level data and reads the settings back through their
// accessors. Creation only stores ids and counts; the weapon id becomes an index later, when the
// start event arrives, and the spawn count is reloaded from its limit at the end of a restart.
// Work outside the trigger goes through a table of service functions, which the last test fills
// with fakes that note their calls. Those fakes must be installed before the events are sent.
class GimpTriggerTest : public TriggerClassTest<GimpTrigger, GimpTriggerServices, SetGimpTriggerServices> {};

TEST_F(GimpTriggerTest, DefaultsAndSettingsFromLevelData) {
    GimpTrigger* plain = Make(Writer(1));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetTriggerType(), 31);
    EXPECT_EQ(plain->GetPoolSlot(), 2);
    EXPECT_EQ(plain->GetPoolBank(), 0);  // no character definition: no side
    // Without attribute 11 there is no limit, and without attribute 9 the weapon index is -1.
    EXPECT_EQ(plain->GetMaxPoolCount(), GimpTrigger::kUnlimited);
    EXPECT_EQ(plain->WeaponDef(), -1);
    EXPECT_EQ(plain->HitBySide1(), 1);
    EXPECT_EQ(plain->HitBySide2(), 1);
    EXPECT_EQ(plain->TakesBullets(), 1);
    EXPECT_EQ(plain->TakesExplosions(), 1);
    EXPECT_EQ(plain->SceneData().a, 1);
    EXPECT_EQ(plain->SceneMessage(0), -1);
    EXPECT_FALSE(plain->HasFlag(GimpTrigger::kFlagEvictable));

    LevelObjectWriter w = Writer(2);
    w.OwnId(0, {0x46, 1}).OwnId(15, {0x47, 2}).OwnU32(5, 3).OwnFloat(8, 150.7f).OwnU32(10, 1).OwnFloat(12, 2.5f)
        .OwnU32(14, 77).OwnU32(16, 1).OwnU32(17, 2).OwnU32(18, 0).OwnU32(19, 0).OwnU32(20, 0).OwnU32(21, 0)
        .OwnU32(23, 1).OwnU32(25, 1).OwnFloat(26, 5.0f).OwnU32(27, 9).OwnU32(4, 6).OwnU32(40, 1);
    GimpTrigger* t = Make(w);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->ObjectId(), (GodID{0x46, 1}));
    // The model id is the object id from attribute 0, not the trigger's own name.
    EXPECT_EQ(*t->GetModelId(), (GodID{0x46, 1}));
    EXPECT_EQ(t->SplinePathId(), (GodID{0x47, 2}));
    EXPECT_EQ(t->CollisionPriority(), 3);
    EXPECT_FLOAT_EQ(t->HitPoints(), 150.7f);
    EXPECT_EQ(t->IsOnlyLiveOnce(), 1);
    EXPECT_FLOAT_EQ(t->DeletionDelay(), 2.5f);
    EXPECT_EQ(t->ScriptWord(), 77);
    EXPECT_EQ(t->SplineBySpeed(), 1);
    EXPECT_EQ(t->GroundMode(), 2);
    // The four permissions default to 1, as the plain trigger shows, so a sum of 0 means that all
    // four attributes were read.
    EXPECT_EQ(t->HitBySide1() + t->HitBySide2() + t->TakesBullets() + t->TakesExplosions(), 0);
    EXPECT_TRUE(t->HasFlag(GimpTrigger::kFlagCreateWithoutRoom));
    EXPECT_TRUE(t->HasFlag(GimpTrigger::kFlagRangeCheck));
    // The value is scaled by 100 on reading: 5.0 becomes 500.0.
    EXPECT_FLOAT_EQ(t->Value26(), 500.0f);
    EXPECT_EQ(t->Attr27(), 9);
    EXPECT_EQ(t->Attr4(), 6);
    // The damage permissions are those four words, in their order.
    *t->DamageWord(1) = 1;
    EXPECT_EQ(t->HitBySide2(), 1);
    EXPECT_EQ(t->DamageWord(4), nullptr);
    // The named object is asked for as type 46.
    ASSERT_NE(GodAssetFindPending(GodID{0x46, 1}), nullptr);
    EXPECT_EQ(GodAssetFindPending(GodID{0x46, 1})->GetType(), 46);
}

// Attribute 24 sets the evictable flag only with the value 0.
TEST_F(GimpTriggerTest, OnlyAZeroAttribute24MakesItsPuppetsEvictable) {
    // Together with the defaults test this covers three cases: 0 sets the flag, while 1 and a
    // missing attribute leave it clear.
    GimpTrigger* zero = Make(Writer(3).OwnU32(24, 0));
    GimpTrigger* one = Make(Writer(4).OwnU32(24, 1));
    ASSERT_TRUE(zero && one);
    EXPECT_TRUE(zero->HasFlag(GimpTrigger::kFlagEvictable));
    EXPECT_FALSE(one->HasFlag(GimpTrigger::kFlagEvictable));
}

// Sound behaviour: a count that grows saturates below the unlimited value.
TEST_F(GimpTriggerTest, SpawnCountsAddSetAndReloadOnRestart) {
    // A negative limit in the level data reads as unlimited, as a missing one does.
    GimpTrigger* t = Make(Writer(5).OwnU32(11, static_cast<std::uint32_t>(-3)));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->SpawnLimit(), GimpTrigger::kUnlimited);
    // The first argument picks the mode: 1 adds to the count and 0 replaces it. Adding 2 to
    // unlimited leaves it unlimited.
    t->SetNumSpawnableEntities(1, 2);
    EXPECT_EQ(t->GetMaxPoolCount(), GimpTrigger::kUnlimited);
    t->SetNumSpawnableEntities(0, 5);
    EXPECT_EQ(t->GetMaxPoolCount(), 5);
    SendFlow(eFlowRestartSystemEnd);
    EXPECT_EQ(t->GetMaxPoolCount(), GimpTrigger::kUnlimited);

    GimpTrigger* limited = Make(Writer(6).OwnU32(11, 4));
    ASSERT_NE(limited, nullptr);
    EXPECT_EQ(limited->GetMaxPoolCount(), 4);
    // 4 + 0x7FFFFFFE does not fit in a signed 32-bit int. The sum stops at 0x7FFFFFFE, so adding
    // cannot turn a limited trigger into an unlimited one.
    limited->SetNumSpawnableEntities(1, 0x7FFFFFFE);
    EXPECT_EQ(limited->GetMaxPoolCount(), 0x7FFFFFFE) << "below unlimited";
    limited->SetNumSpawnableEntities(0, -1);
    EXPECT_EQ(limited->GetMaxPoolCount(), GimpTrigger::kUnlimited);
    limited->SetNumSpawnableEntities(0, 1);
    // 1 + (-3) = -2 is kept as it is. Only replacing the count with a negative value, as with -1
    // above, means unlimited.
    limited->SetNumSpawnableEntities(1, -3);
    EXPECT_EQ(limited->GetMaxPoolCount(), -2);
    SendFlow(eFlowRestartSystemEnd);
    EXPECT_EQ(limited->GetMaxPoolCount(), 4);
}

int g_requested = -1;
int g_created = 0;

TEST_F(GimpTriggerTest, TheWeaponIsResolvedWhenTheSystemStartsAndNoDefinitionMakesNoPuppet) {
    g_requested = -1;
    g_created = 0;
    GimpTriggerServices s;
    // The fake lookup knows ids whose first word is 0x51 and answers with the second word, so
    // {0x51, 12} gives 12 and {0x99, 3} gives -1.
    s.weaponDefIndex = [](GodID id) { return id.first == 0x51 ? static_cast<int>(id.second) : -1; };
    s.requestWeaponAssets = [](int def) { g_requested = def; };
    // Returns null even when called, so the counter, not the return value, tells a refusal from a
    // creation.
    s.createGimp = [](GimpTrigger*) -> GameEntity* {
        ++g_created;
        return nullptr;
    };
    SetGimpTriggerServices(s);
    // Attribute 2 names a character definition that is never loaded in this test, so CreateEntity
    // has to stop before it reaches the service.
    GimpTrigger* t = Make(Writer(7).OwnId(9, {0x51, 12}).OwnId(2, {0x52, 1}));
    GimpTrigger* unknown = Make(Writer(8).OwnId(9, {0x99, 3}));
    ASSERT_TRUE(t && unknown);
    EXPECT_EQ(t->WeaponDef(), -1);  // before the game started
    SendFlow(eFlowStartSystem);
    EXPECT_EQ(t->WeaponDef(), 12);
    EXPECT_EQ(g_requested, 12);
    EXPECT_EQ(unknown->WeaponDef(), -1);
    // The character definition never came.
    EXPECT_EQ(t->CreateEntity(), nullptr);
    EXPECT_EQ(g_created, 0);
}

}  // namespace
