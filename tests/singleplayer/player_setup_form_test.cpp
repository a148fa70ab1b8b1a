// The single-player setup of the trigger's player: the shared setup, then
// the first weapon-bank slot the carried weapons leave free is the one the
// player streams into.

#include "player_fixture.h"

#include "singleplayer/player/player_trigger_forms.h"
#include "world/banks/weapon_banks.h"

#include <gtest/gtest.h>

namespace {

// Checks which of the three weapon-bank slots the single-player setup leaves to the player for
// streaming. The test installs a service callback that forwards to the player's own
// SetupFromTrigger, then runs the setup for several bank arrangements. The service table and the
// banks are global, so TearDown resets both before the base fixture goes down.
class PlayerSetupFormTest : public PlayerTest {
protected:
    void TearDown() override {
        GetPlayerTriggerServices() = PlayerTriggerServices{};
        WeaponBanks::Reset();
        PlayerTest::TearDown();
    }
};

TEST_F(PlayerSetupFormTest, TheSetupKeepsTheSlotTheCarriedBanksLeaveFreeForStreaming) {
    GetPlayerTriggerServices().setupPlayer = [](GameEntity* e) {
        if (PlayerEntity* p = e ? e->AsPlayerEntity() : nullptr) p->SetupFromTrigger();
    };
    trigger->m_carried[0] = 2;
    trigger->m_carried[1] = 8;
    trigger->m_startWeapon = 2;
    GetPlayerWeaponDef(2)->weaponBank = 7;
    GetPlayerWeaponDef(8)->weaponBank = 9;
    struct Case {
        int banks[3];
        int free;
    };
    // The carried weapons use banks 7 and 9, so the free slot is the one holding neither: {9, 7,
    // -1} leaves slot 2.
    for (const Case& c : {Case{{7, -1, 9}, 1}, Case{{9, 7, -1}, 2}, Case{{-1, 7, 9}, 0}}) {
        for (int slot = 0; slot < 3; ++slot) WeaponBanks::Slot(slot)->loaded = c.banks[slot];
        PlayerEntity* p = PlayerEntity::Create(trigger);
        ASSERT_NE(p, nullptr);
        trigger->m_player = p->GetHandle();
        // No case expects -1, so a match proves that the setup wrote the slot.
        p->m_streamSlot = -1;
        SinglePlayer::SetUpPlayerFromTrigger(trigger);
        EXPECT_EQ(p->m_streamSlot, c.free);
        EXPECT_EQ(p->m_carried[0], 2) << "the shared setup ran";
        GameEntity::DestroyNow(p);
        trigger->m_player = 0;
    }
}

}  // namespace
