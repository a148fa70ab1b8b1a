// The soldier trigger: its settings from level data, spawn counts, the
// weapons resolved when the system starts, creation messages and the
// refusal to create without a character definition.

#include "levelobjects/level_object_fixture.h"

#include "framework/flow_events.h"
#include "god/god_database.h"
#include "levelobjects/spawning/soldier_trigger.h"

#include <cmath>
#include <string>

namespace {

class SoldierTriggerTest : public TriggerClassTest<SoldierTrigger, SoldierTriggerServices, SetSoldierTriggerServices> {};

TEST_F(SoldierTriggerTest, DefaultsAndSettingsFromLevelData) {
    SoldierTrigger* plain = Make(Writer(1));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetTriggerType(), 5);
    EXPECT_EQ(plain->GetMaxPoolCount(), SoldierTrigger::kUnlimited);
    EXPECT_EQ(plain->HitPoints(), 100);
    EXPECT_FLOAT_EQ(plain->HorizontalViewCos(), 1.5707964f);  // kept as given until set
    EXPECT_FLOAT_EQ(plain->VisionDistance(), 6000.0f);
    EXPECT_FLOAT_EQ(plain->SpreadYaw(), 2.5f);
    EXPECT_EQ(plain->GrenadeMode(), 1);
    EXPECT_EQ(plain->DropPickupType(), -1);
    EXPECT_EQ(plain->GetPoolSlot(), 0);
    EXPECT_EQ(plain->GetPoolBank(), 0);  // no character definition: no side
    EXPECT_EQ(plain->SceneMessage(0), -1);

    LevelObjectWriter w = Writer(2);
    w.OwnFloat(16, 90.0f).OwnFloat(18, 40.0f).OwnFloat(20, 0.5f).OwnFloat(23, 8.0f).OwnU32(22, 250).OwnU32(11, 3)
        .OwnU32(9, 5).OwnU32(29, 1).OwnU32(30, 0).OwnU32(12, 1).OwnFloat(14, 2.5f).OwnU32(43, 4);
    SoldierTrigger* t = Make(w);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(t->HorizontalViewCos(), std::cos(45.0f * 3.14159265f / 180.0f), 1e-6);
    EXPECT_FLOAT_EQ(t->VisionDistance(), 4000.0f);
    EXPECT_FLOAT_EQ(t->RangeFactor(), 0.5f);
    EXPECT_FLOAT_EQ(t->SpreadYaw(), 4.0f);
    EXPECT_EQ(t->HitPoints(), 250);
    EXPECT_EQ(t->GetPoolSlot(), 3);
    EXPECT_EQ(t->StartMode(), 5);
    EXPECT_TRUE(t->HasFlag(SoldierTrigger::kFlagPlacementMayFail));
    EXPECT_TRUE(t->HasFlag(SoldierTrigger::kFlagSoldiersEvictable));
    EXPECT_EQ(t->IsOnlyLiveOnce(), 1);
    EXPECT_FLOAT_EQ(t->DeletionDelay(), 2.5f);
    EXPECT_EQ(t->DropPickupCount(), 4);
}

// Sound behaviour: the name stops at 31 characters and at its payload; a
// drop type outside 0..109 or 107 is none.
TEST_F(SoldierTriggerTest, NamesAreCutAndDropTypesOutOfRangeAreNone) {
    const std::string forty(40, 'N');
    SoldierTrigger* t = Make(Writer(3).OwnString(1, forty));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::string(t->Name()), std::string(31, 'N'));
    // A name filling its payload without a terminator ends with the payload.
    SoldierTrigger* u = Make(Writer(4).Own(1, CmdBytes{'A', 'b', 'c', 'd'}));
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(std::string(u->Name()), "Abcd");
    struct Case {
        std::int32_t given;
        int kept;
    } cases[] = {{0, 0}, {75, 75}, {106, 106}, {107, -1}, {108, 108}, {109, 109}, {110, -1}, {115, -1}, {-3, -1}};
    std::uint32_t n = 10;
    for (const Case& c : cases) {
        SoldierTrigger* s = Make(Writer(n++).OwnU32(42, static_cast<std::uint32_t>(c.given)));
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->DropPickupType(), c.kept) << c.given;
        EXPECT_EQ(SoldierTrigger::DropTypeOf(c.given), c.kept);
    }
}

// Sound behaviour: adding to the spawn count saturates instead of wrapping.
TEST_F(SoldierTriggerTest, SpawnCountsAddSetAndReloadOnRestart) {
    SoldierTrigger* t = Make(Writer(5).OwnU32(13, static_cast<std::uint32_t>(-5)));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetMaxPoolCount(), SoldierTrigger::kUnlimited);
    t->SetNumSpawnableEntities(1, 3);
    EXPECT_EQ(t->GetMaxPoolCount(), SoldierTrigger::kUnlimited);  // unlimited stays so
    t->SetNumSpawnableEntities(0, 10);
    t->SetNumSpawnableEntities(1, 3);
    EXPECT_EQ(t->GetMaxPoolCount(), 13);
    t->SetNumSpawnableEntities(1, 0x7FFFFFF5);
    EXPECT_EQ(t->GetMaxPoolCount(), 0x7FFFFFFF);
    t->SetNumSpawnableEntities(0, 2);
    t->SetNumSpawnableEntities(1, static_cast<int>(0x80000000u));
    EXPECT_EQ(t->GetMaxPoolCount(), static_cast<int>(0x80000002u));
    t->SetNumSpawnableEntities(1, -10);
    EXPECT_EQ(t->GetMaxPoolCount(), static_cast<int>(0x80000000u));
    t->SetNumSpawnableEntities(0, -1);
    EXPECT_EQ(t->GetMaxPoolCount(), SoldierTrigger::kUnlimited);

    SoldierTrigger* limited = Make(Writer(6).OwnU32(13, 4));
    limited->SetNumSpawnableEntities(1, -3);
    EXPECT_EQ(limited->GetMaxPoolCount(), 1);
    SendFlow(eFlowRestartSystemEnd);
    EXPECT_EQ(limited->GetMaxPoolCount(), 4);
}

int g_requestedSoldierTrigger[4];
int g_requestCount;

TEST_F(SoldierTriggerTest, WeaponsAreResolvedWhenTheSystemStarts) {
    g_requestCount = 0;
    SoldierTriggerServices s;
    s.weaponDefIndex = [](GodID id) { return id.first == 0x51 ? static_cast<int>(id.second) : -1; };
    s.requestWeaponAssets = [](int def) {
        if (g_requestCount < 4) g_requestedSoldierTrigger[g_requestCount] = def;
        ++g_requestCount;
    };
    SetSoldierTriggerServices(s);
    SoldierTrigger* t = Make(Writer(7).OwnId(38, {0x51, 12}).OwnId(39, {0x99, 1}));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->WeaponDef(), -1);  // before the game started
    // The weapon data is asked for at once, so that it comes with the
    // level's records (a request first made at the start waits for ever).
    ASSERT_NE(GodAssetFindPending(GodID{0x51, 12}), nullptr);
    EXPECT_EQ(GodAssetFindPending(GodID{0x51, 12})->GetType(), 26);
    EXPECT_NE(GodAssetFindPending(GodID{0x99, 1}), nullptr);
    SendFlow(eFlowStartSystem);
    EXPECT_EQ(t->WeaponDef(), 12);
    EXPECT_EQ(t->GrenadeDef(), -1);
    ASSERT_EQ(g_requestCount, 1);
    EXPECT_EQ(g_requestedSoldierTrigger[0], 12);
}

TEST_F(SoldierTriggerTest, CreationMessagesStopAtTheEndIndex) {
    LoggingAIObject soldierAI("soldier");
    SoldierTrigger* t = Make(Writer(8).Own(10, MessageListPayload({{kMsgEnter, 1}, {kMsgUnknown, 2}, {kMsgLeave, 3}})));
    ASSERT_NE(t, nullptr);
    t->SendCreationMessages(&soldierAI);
    t->SendCreationMessages(nullptr);
    // The unknown message reads as the end index: nothing after it goes.
    EXPECT_EQ(Delivered(), (std::vector<std::string>{"Enter(1)->soldier"}));
    SoldierTrigger* five = Make(Writer(9).Own(10, MessageListPayload({{kMsgEnter, 1}, {kMsgLeave, 2}, {kMsgOther, 3},
                                                                        {kMsgUse, 4}, {kMsgEnded, 5}, {kMsgEnter, 6}})));
    five->SendCreationMessages(&soldierAI);
    EXPECT_EQ(Delivered().size(), 5u);
}

TEST_F(SoldierTriggerTest, NoSoldierWithoutALoadedCharacterDefinition) {
    static int created;
    created = 0;
    SoldierTriggerServices s;
    s.createSoldier = [](SoldierTrigger*) -> GameEntity* {
        ++created;
        return nullptr;
    };
    SetSoldierTriggerServices(s);
    SoldierTrigger* t = Make(Writer(20).OwnId(3, {0x33, 0x44}));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->CreateEntity(), nullptr);
    EXPECT_EQ(created, 0);
    EXPECT_EQ(t->GetSide(), 0);
}

}  // namespace
