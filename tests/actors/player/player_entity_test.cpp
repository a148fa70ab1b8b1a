// The player entity: what a trigger of another type leaves out, carry-over,
// the loadout counts, the weapon type tables, the hit-point operations, the
// context actions, quitting and death, the frozen states and the movement
// lock.

#include "actors/player_fixture.h"

#include <gtest/gtest.h>

namespace {

// Builds player entities from a trigger and follows what setup takes out of it and how the entity
// behaves over later updates. A test changes the trigger first and calls MakePlayer afterwards,
// because setup reads those fields while the entity is built. From then on SetInput feeds the
// controls, and Update or Step turns them into state. RunState and GameInputBlock are global, so
// their order of change matters within a test.
constexpr int kRiflePlayerEntity = 8;

class PlayerEntityTest : public PlayerTest {
protected:
    // The base fixture runs first because it supplies the trigger written to below. The 8-round
    // clip is the number behind the loadout sums.
    void SetUp() override {
        PlayerTest::SetUp();
        PlayerWeaponDef* d = GetPlayerWeaponDef(kRiflePlayerEntity);
        d->clipSize = 8;
        d->usesAmmo = 1;
        d->fireInterval = 6.0f;
        trigger->m_carried[0] = kRiflePlayerEntity;
        trigger->m_startWeapon = kRiflePlayerEntity;
    }
};

// A null trigger still gives an entity, but setup hands out no weapon and Update ignores a move
// input held full on. Health and the maximum keep their defaults of 1.0 and 100.
TEST_F(PlayerEntityTest, ATriggerOfAnotherTypeLeavesTheTriggerStepsOut) {
    player = PlayerEntity::Create(nullptr);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Trigger(), nullptr);
    player->SetupFromTrigger();
    EXPECT_EQ(player->CurrentWeapon(), nullptr);
    SetInput(PlayerEntity::eInputMove, 1.0f);
    player->Update(1.0f);
    EXPECT_EQ(player->m_localVelocity.z, 0.0f) << "no update without a player trigger";
    EXPECT_FLOAT_EQ(player->m_health, 1.0f);
    EXPECT_EQ(player->m_maxHitPoints, 100);
}

TEST_F(PlayerEntityTest, CarryOverRestoresFiveItemsAndTheHealth) {
    SettingsRecord* s = GetSettingsRecord();
    // With every saved count at 2, a 0 after setup marks an item that was passed over, not one
    // that was empty in the record.
    for (int i = 0; i < 13; ++i) s->carriedState.inventoryCounts[i] = 2;
    s->carriedState.maxHealth = 150;
    s->carriedState.healthFraction = 0.4f;
    trigger->m_carryOver = 1;
    ASSERT_NE(MakePlayer(), nullptr);
    for (int item : {0, 1, 3, 4, 6}) EXPECT_EQ(player->m_inventory[item], 2) << item;
    for (int item : {2, 5}) EXPECT_EQ(player->m_inventory[item], 0) << item;
    EXPECT_EQ(player->m_maxHitPoints, 150);
    EXPECT_FLOAT_EQ(player->m_health, 0.4f);
    EXPECT_EQ(trigger->m_carryOver, 0) << "setup clears the carry-over flag";
}

TEST_F(PlayerEntityTest, LoadoutCounts) {
    struct Case {
        std::int32_t count, maxAmmo, carryOver;
        std::int32_t rounds, reserve;
    };
    // With a clip of 8, a fresh loadout loads min(count, 8) and reserves the rest. A carried-over
    // one divides: 20 = 2 x 8 + 4 loads 4 and reserves 16, while 16 leaves 0 over and so loads 8
    // and reserves 8. A maximum of -1 sets no cap.
    const Case cases[] = {
        {5, -1, 0, 5, 0},     // below the loaded rounds: exactly that many, no reserve
        {20, -1, 0, 8, 12},   // the clip stays full
        {20, 10, 0, 8, 10},   // the reserve capped at the maximum
        {20, -1, 1, 4, 16},   // carried over: the clip takes the remainder
        {16, -1, 1, 8, 8},    // a remainder of 0 keeps the clip
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " max " << c.maxAmmo << " carry " << c.carryOver);
        GetPlayerWeaponDef(kRiflePlayerEntity)->maxAmmo = c.maxAmmo;
        trigger->m_startCounts[kRiflePlayerEntity] = c.count;
        trigger->m_startCounts[19] = 3;  // a grenade: an inventory item
        trigger->m_carryOver = c.carryOver;
        ASSERT_NE(MakePlayer(), nullptr);
        EXPECT_EQ(player->Weapon(kRiflePlayerEntity)->rounds, c.rounds);
        EXPECT_EQ(player->Weapon(kRiflePlayerEntity)->reserve, c.reserve);
        EXPECT_EQ(player->m_inventory[10], 3);
        EXPECT_EQ(player->m_currentWeapon, kRiflePlayerEntity);
        EXPECT_EQ(player->CurrentWeapon()->equipped, 1);
        // The next case needs a new entity for setup to run again, and the pointer must not go on
        // referring to the destroyed one.
        GameEntity::DestroyNow(player);
        player = nullptr;
    }
}

TEST_F(PlayerEntityTest, WeaponTypeTables) {
    EXPECT_FALSE(IsAmmoForWeapon(60, 0)) << "type 0 never matches";
    EXPECT_TRUE(IsAmmoForWeapon(63, 1));
    EXPECT_TRUE(IsAmmoForWeapon(45, 23));
    EXPECT_FALSE(IsAmmoForWeapon(45, 24));
    EXPECT_FALSE(IsAmmoForWeapon(-1, 19)) << "no pickup gives a grenade's ammunition";
    EXPECT_FALSE(IsAmmoForWeapon(106, 39));
    EXPECT_EQ(WeaponTypeToPickupType(23), 11);
    EXPECT_EQ(WeaponTypeToPickupType(30), 3);
    EXPECT_EQ(PickupTypeToWeaponType(98), 16);
    // A result of -1 means there is no counterpart: pickup 1 gives no weapon, and weapon 8 below
    // is no inventory item.
    EXPECT_EQ(PickupTypeToWeaponType(1), -1);
    EXPECT_EQ(InventoryItemOfWeapon(38), 12);
    EXPECT_EQ(InventoryItemOfWeapon(8), -1);
}

TEST_F(PlayerEntityTest, HitPointsAndSettingsFromTheTrigger) {
    trigger->m_maxHitPoints = 200;
    trigger->m_viewConeCosH = 0.5f;
    trigger->m_padPort = 2;
    ASSERT_NE(MakePlayer(), nullptr);
    EXPECT_EQ(player->m_maxHitPoints, 200);
    EXPECT_FLOAT_EQ(player->GetHorizontalViewCos(), 0.5f);
    EXPECT_EQ(player->m_padPort, 2);
    EXPECT_EQ(player->GetHitPoints(), 200);
    player->SetHitPoints(50);
    // Setting and adding count in hundredths of full health whatever the maximum: at 200, 50
    // points give 0.5 and 80 more give 1.3. GetHitPoints does scale with the maximum, which is why
    // full health read as 200.
    EXPECT_FLOAT_EQ(player->GetHealthFraction(), 0.5f);
    player->AddHitPoints(80);
    EXPECT_FLOAT_EQ(player->m_health, 1.3f) << "no cap, as it always was";
    EXPECT_EQ(player->GetPosture(), 0);
    player->m_stance = 2;
    EXPECT_EQ(player->GetPosture(), 8);
    EXPECT_EQ(player->GetWeaponGroup(), 0);
}

TEST_F(PlayerEntityTest, ActionsTriggerOncePerPressAndNotWithAThrownItem) {
    ASSERT_NE(MakePlayer(), nullptr);
    EXPECT_EQ(player->GetFirstAction(), 19);
    player->SetActionAvailable(9, 1);
    player->SetActionAvailable(12, 1);
    // Indexes -1 and 20 must change nothing. Of the two valid ones, 9 comes before 12, and 19 is
    // the answer when there is no action.
    player->SetActionAvailable(-1, 1);
    player->SetActionAvailable(20, 1);
    EXPECT_EQ(player->GetFirstAction(), 9);
    EXPECT_EQ(player->TakeTriggeredAction(), 19) << "input not pressed";
    SetInput(PlayerEntity::eInputAction, 1.0f);
    EXPECT_EQ(player->TakeTriggeredAction(), 9);
    // A take disarms the input until an Update sees it released. Action 9 itself stays available,
    // so it fires again below without being offered anew.
    for (int i = 0; i < 3; ++i) {
        player->Update(1.0f);
        EXPECT_EQ(player->TakeTriggeredAction(), 19) << "held";
    }
    SetInput(PlayerEntity::eInputAction, 0.0f);
    player->Update(1.0f);
    SetInput(PlayerEntity::eInputAction, 1.0f);
    EXPECT_EQ(player->TakeTriggeredAction(), 9) << "released: armed again";

    player->m_tempWeapon = 1;
    EXPECT_EQ(player->SetActionAvailable(9, 1), 1);
    EXPECT_EQ(player->m_actions[9], 0);
}

TEST_F(PlayerEntityTest, QuittingReadsNothingAndHidesDeath) {
    ASSERT_NE(MakePlayer(), nullptr);
    SetInput(PlayerEntity::eInputMove, 1.0f);
    RunState |= eRunQuitRequested;
    EXPECT_EQ(player->ReadInput(PlayerEntity::eInputMove), 0.0f);
    player->m_health = 0.0f;
    // While the quit flag is set, a health of 0 is passed over. Once RunState is cleared, the next
    // Update treats the same health as a death and blocks the input.
    player->Update(1.0f);
    EXPECT_EQ(player->m_dead, 0);
    EXPECT_EQ(GameInputBlock, 0);
    RunState = 0;
    player->Update(1.0f);
    EXPECT_EQ(player->m_dead, 1);
    EXPECT_EQ(player->m_state, PlayerEntity::eDead);
    EXPECT_EQ(GameInputBlock, 1);
}

TEST_F(PlayerEntityTest, StatesWithoutAHandlerStayFrozen) {
    AddFloorWorld(0.0f);
    ASSERT_NE(MakePlayer(RwV3d{0.0f, 120.0f, 0.0f}), nullptr);
    // The frame sits 120 above the floor, at eye height, so one step settles the player before the
    // positions are compared.
    Step();
    SetInput(PlayerEntity::eInputMove, 1.0f);
    for (int state : {4, 8, 15, -1, 18}) {
        player->m_state = state;
        const RwV3d before = *player->GetPosition();
        for (int i = 0; i < 5; ++i) Step();
        SCOPED_TRACE(state);
        ExpectNear(*player->GetPosition(), before, 1e-3f);
        EXPECT_EQ(player->m_state, state);
    }
}

TEST_F(PlayerEntityTest, LockMovementMasksTheSecondFunctionOnly) {
    ASSERT_NE(MakePlayer(), nullptr);
    // All three inputs start masked, which shows that the lock clears 5 and 11 as well as masking
    // 42.
    for (int input : {5, 42, 11}) g_controllerInput.SetInputFlags(0, input, kInputMasked);
    player->LockMovement(1);
    EXPECT_EQ(g_controllerInput.Port(0).inputs[5].flags, 0);
    EXPECT_EQ(g_controllerInput.Port(0).inputs[42].flags, kInputMasked);
    EXPECT_EQ(g_controllerInput.Port(0).inputs[11].flags, 0);
    player->LockMovement(0);
    EXPECT_EQ(g_controllerInput.Port(0).inputs[42].flags, 0);
}

}  // namespace
