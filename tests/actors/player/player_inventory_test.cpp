// The player's inventory and the pickups it takes: selection, caps and
// counts that stay in range, medical kits by difficulty, refusals that
// leave the pickup in the world, ammunition scaled with saturation, the
// HUD panel, and the weapon pickup that swaps out the weapon in hand.

#include "actors/pickup_fixture.h"

#include "actors/player/player_inventory.h"
#include "actors/player/player_pickup_effects.h"
#include "actors/player/weapons/player_weapon_names.h"
#include "levelobjects/spawning/pickup_trigger.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

// Drives the player's inventory in two ways: by direct calls that add, use, select and pick up,
// and through Offer, which puts a pickup at the player's feet and runs one reach step as the game
// would. Results are read from the counts, from the pickup list and from what reaches the HUD,
// which the recording shell keeps as text lines. The shell's log and the help message queue
// outlast a single call, so tests reset them before looking for a new line or message.
constexpr int kGrenadeItem = 10;  // weapon 19
// Pickup type 88, weapon 19 and inventory item 10 are the same grenade in three numberings.
constexpr int kGrenadePickup = 88;

class InventoryTest : public PickupTest {
protected:
    void SetUp() override {
        PickupTest::SetUp();
        // This maximum is what caps the count of item 10 in the tests below.
        GetPlayerWeaponDef(19)->maxAmmo = 4;
        ASSERT_NE(MakePlayer(), nullptr);
        // Registers the player as local player 0. Without an entry there PickUp answers -1 and
        // takes nothing.
        LevelGlobalSet(player, 0);
    }
    PlayerInventory& Inventory() { return player->m_inventory; }
    bool Logged(const std::string& line) const {
        const auto& log = RecordingShell().log;
        return std::find(log.begin(), log.end(), line) != log.end();
    }
    // A pickup at the player's feet, taken (or not) by one reach step.
    PickupEntity* Offer(int type, int amount) {
        UseBox(type);
        const RwV3d* p = player->GetPosition();
        // The player's position is at the eyes, so the eye height is taken off to reach the feet.
        // The pickup must also be the one found in reach, so a leftover from an earlier call has
        // to be destroyed first.
        PickupEntity* pickup = SpawnAt(type, amount, p->x, p->y - player->m_eyeHeight, p->z);
        EXPECT_NE(pickup, nullptr);
        EXPECT_EQ(player->FindPickupInReach(), pickup);
        player->UpdatePickupInReach();
        return pickup;
    }
    // Compares addresses while walking the list and reads state from list members alone, so it can
    // be asked about a pickup that has already been destroyed. One that is waiting for its
    // deferred delete counts as gone.
    bool Live(PickupEntity* pickup) const {
        for (GameEntity* e = GetEntityList(eListPickups).head; e; e = e->m_next)
            if (e == pickup && !e->HasState(eEntityDestroyPending)) return true;
        return false;
    }
};

TEST_F(InventoryTest, SelectionSkipsTheMedicalKitAndWraps) {
    Inventory().Reset();
    Inventory().m_counts[1] = 3;
    EXPECT_FALSE(Inventory().HasItems());
    EXPECT_EQ(Inventory().SelectNext(), 0) << "kits alone select nothing";
    Inventory().m_counts[2] = 1;
    Inventory().m_counts[12] = 1;
    // The search starts after the selected index and wraps past 12. From 2 it finds 12, then goes
    // on through 0 and 1 and returns to 2.
    Inventory().m_selected = 2;
    EXPECT_EQ(Inventory().SelectNext(), 12);
    EXPECT_EQ(Inventory().SelectNext(), 2) << "after 12 comes 1, which is passed over";
    Inventory().m_selected = 40;  // a stray selection starts from the top
    EXPECT_EQ(Inventory().SelectNext(), 2);
    std::int32_t out[14];
    Inventory().CopyTo(out);
    // The copy puts the selection in front, so the count of item i lands at i + 1: item 1 at 2 and
    // item 12 at 13.
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[13], 1);
}

TEST_F(InventoryTest, CountsStayWithinZeroAndTheWeaponsMaximum) {
    Inventory().Reset();
    struct Case {
        int index, amount, expected;
    };
    // Item 10 stands for weapon 19, whose maximum is 4.
    for (const Case c : {Case{kGrenadeItem, 3, 3}, Case{kGrenadeItem, 5, 4}, Case{kGrenadeItem, -9, 0},
                         Case{3, std::numeric_limits<int>::max(), std::numeric_limits<int>::max()}, Case{3, 1,
                         std::numeric_limits<int>::max()}, Case{13, 5, 0}, Case{-1, 5, 0}}) {
        // The cases share one inventory and depend on their order: 3, then 3 + 5 cut to 4, then 4
        // - 9 raised to 0. Item 3 has no weapon maximum, so it saturates at the largest int.
        // Indexes 13 and -1 answer 0.
        EXPECT_EQ(Inventory().AddItem(c.index, c.amount), c.expected) << c.index << " " << c.amount;
        EXPECT_EQ(Inventory().Count(c.index), c.expected) << c.index;
    }
    EXPECT_EQ(Inventory().m_selected, 3) << "an item of no weapon is selected";
    RecordingShell().Reset();
    Inventory().AddItem(1, 2);
    // The last number is the new kit count, 0 + 2.
    EXPECT_TRUE(Logged("hudmsg 7 -1 2"));
    EXPECT_TRUE(Logged("flashgroups"));
    // Carried counts: only indexes 0..12, never below 0.
    Inventory().Reset();
    Inventory().Carry(13, 5);
    Inventory().Carry(-1, 5);
    Inventory().Carry(4, -3);
    for (int i = 0; i < PlayerInventory::kItems; ++i) EXPECT_EQ(Inventory().Count(i), 0) << i;
}

TEST_F(InventoryTest, AmountsScaleWithSaturation) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        std::int32_t amount;
        float factor;
        std::int32_t expected;
    };
    // Fractions are dropped, so 3 x 0.5 gives 1. Converting a float that is NaN or out of range to
    // an integer is undefined in C++, so those products need handling before the cast: NaN becomes
    // 0 and the others stop at the nearest limit.
    for (const Case c : {Case{10, 1.5f, 15}, Case{3, 0.5f, 1}, Case{kMax, 2.0f, kMax}, Case{kMax, -2.0f, kMin},
                         Case{5, std::nanf(""), 0}, Case{5, 1e30f, kMax}}) {
        EXPECT_EQ(ScaleAmount(c.amount, c.factor), c.expected) << c.amount << " x " << c.factor;
    }
    EXPECT_EQ(AddSaturated(kMax, 1), kMax);
    // Sums also stop at 0 from below: 2 - 5 gives 0, not -3.
    EXPECT_EQ(AddSaturated(2, -5), 0);
}

TEST_F(InventoryTest, AMedicalKitAtFullHealthIsKeptAndHealsOtherwise) {
    Inventory().Reset();
    Inventory().m_counts[1] = 2;
    player->m_health = 1.0f;
    Inventory().UseItem(1, 0);
    EXPECT_EQ(Inventory().Count(1), 2);
    EXPECT_EQ(HelpMessageQueue::CurrentHelpMessage(), GodNameToId(kHealthFullHelp));
    EXPECT_EQ(HelpMessageQueue::DisplayedCount(), 1);
    Inventory().UseItem(1, 0);
    EXPECT_EQ(HelpMessageQueue::DisplayedCount(), 1) << "not again while it is the current message";

    // At a scale of 0.6 a kit heals 0.3, so 0.2 rises to 0.5, while 0.9 + 0.3 is cut to 1.0.
    SetDifficultyScale(9, 0, 0.6f);
    player->m_health = 0.2f;
    Inventory().UseItem(1, 0);
    EXPECT_FLOAT_EQ(player->m_health, 0.5f);
    EXPECT_EQ(Inventory().Count(1), 1);
    player->m_health = 0.9f;
    Inventory().UseItem(1, 0);
    EXPECT_FLOAT_EQ(player->m_health, 1.0f) << "never above full";
    EXPECT_EQ(Inventory().Count(1), 0);
    Inventory().UseItem(1, 0);  // none left: nothing
    EXPECT_EQ(Inventory().Count(1), 0);
    EXPECT_EQ(Inventory().m_selected, 0) << "the kit is never selected";
}

TEST_F(InventoryTest, PickUpByTypeRange) {
    player->m_health = 0.5f;
    PlayerWeapon* rifle = player->Weapon(11);
    ASSERT_NE(rifle, nullptr);
    rifle->reserve = 0;
    if (rifle->def) rifle->def->maxAmmo = 100;
    struct Case {
        int type, amount, result;
    };
    // The order matters, because counts build up from case to case. Two grenades are taken, nine
    // more are cut to the maximum of 4, and the next one is refused with -1. Types 66, 107 and 2
    // are refused as well.
    for (const Case c : {Case{18, 30, 13}, Case{20, 200, 13}, Case{75, 0, 1}, Case{77, 1, 0}, Case{88, 2, 0},
                         Case{88, 9, 2}, Case{88, 1, -1}, Case{66, 1, -1}, Case{107, 1, -1}, Case{2, 1, -1}}) {
        UseBox(c.type);
        PickupEntity* p = SpawnAt(c.type, c.amount, 0.0f, 0.0f, 0.0f);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(Inventory().PickUp(*p), c.result) << c.type << " x" << c.amount;
        // PickUp reports the outcome and leaves the entity in place, so the test destroys it.
        GameEntity::DestroyNow(p);
    }
    EXPECT_EQ(rifle->reserve, 100) << "capped at the maximum";
    EXPECT_FLOAT_EQ(player->m_health, 0.75f);
    EXPECT_EQ(Inventory().Count(kGrenadeItem), 4);
    EXPECT_EQ(Inventory().m_selected, kGrenadeItem) << "the first item selects itself";

    // With no local player nothing is taken.
    ClearLevelGlobals();
    UseBox(77);
    PickupEntity* p = SpawnAt(77, 1, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(Inventory().PickUp(*p), -1);
}

TEST_F(InventoryTest, MedicalKitsStopAtTheDifficultysCap) {
    struct Case {
        int difficulty, cap;
    };
    // An unset difficulty of -1 gets the same cap of 2 as difficulty 2.
    for (const Case c : {Case{0, 6}, Case{1, 4}, Case{2, 2}, Case{-1, 2}}) {
        SetGameDifficulty(c.difficulty);
        Inventory().Reset();
        // Empties the queue, since the previous case left its refusal message as the current one.
        HelpMessageQueue::LevelStart();
        for (int i = 0; i < c.cap; ++i) {
            PickupEntity* kit = Offer(77, 1);
            EXPECT_FALSE(Live(kit)) << c.difficulty << " kit " << i;
        }
        EXPECT_EQ(Inventory().Count(1), c.cap);
        PickupEntity* more = Offer(77, 1);
        EXPECT_TRUE(Live(more)) << "refused, it stays";
        EXPECT_EQ(player->m_inventoryFull, 1);
        EXPECT_TRUE(HelpMessageQueue::CurrentHelpMessage().IsNone()) << "only once the action asks";
        SetInput(PlayerEntity::eInputAction, 1.0f);
        // Arms the action by hand, so the held input counts as a new press without an Update that
        // sees it released.
        player->m_actionArmed = 1;
        player->UpdatePickupInReach();
        SetInput(PlayerEntity::eInputAction, 0.0f);
        EXPECT_EQ(HelpMessageQueue::CurrentHelpMessage(), GodNameToId(kInventoryFullHelp)) << c.difficulty;
        EXPECT_TRUE(Live(more));
        EXPECT_EQ(Inventory().Count(1), c.cap);
        // The refused pickup is still at the player's feet and would compete with the next one
        // offered.
        GameEntity::DestroyNow(more);
        player->m_inventoryFull = 0;
    }
    // An unset difficulty scales by 1.0.
    SetGameDifficulty(-1);
    // The scale of 3.0 must not show up in either factor while no difficulty is set.
    SetDifficultyScale(10, 0, 3.0f);
    EXPECT_FLOAT_EQ(AmmunitionFactor(), 1.0f);
    EXPECT_FLOAT_EQ(HealingFactor(), 1.0f);
}

TEST_F(InventoryTest, AnItemAtItsMaximumStaysInTheWorld) {
    Inventory().Reset();
    PickupEntity* first = Offer(kGrenadePickup, 3);
    EXPECT_FALSE(Live(first));
    EXPECT_EQ(Inventory().Count(kGrenadeItem), 3);
    // A pickup that fits in part is used up whole: 3 + 3 gives 4, and the other two grenades are
    // lost. At the full count the pickup stays, and the message appears without the action input,
    // unlike for medical kits.
    PickupEntity* second = Offer(kGrenadePickup, 3);
    EXPECT_FALSE(Live(second));
    EXPECT_EQ(Inventory().Count(kGrenadeItem), 4) << "capped";
    PickupEntity* third = Offer(kGrenadePickup, 3);
    EXPECT_TRUE(Live(third)) << "refused at the maximum";
    EXPECT_EQ(HelpMessageQueue::CurrentHelpMessage(), GodNameToId(kAmmunitionFullHelp));
}

TEST_F(InventoryTest, ATakenPickupTellsItsTriggerAndAnActionPickupWaitsForTheInput) {
    UseBox(90);
    auto* pickupTrigger = new (std::nothrow) PickupTrigger();
    pickupTrigger->m_pickupType = 90;
    pickupTrigger->m_dropped = 0;
    pickupTrigger->m_respawnTime = 600.0f;
    RwMatrix* m = RwFrameGetMatrix(player->GetRootFrame());
    pickupTrigger->SetPosition(m->pos.x, m->pos.y - player->m_eyeHeight + 1.0f, m->pos.z);
    PickupEntity* bear = PickupEntity::CreateFromTrigger(pickupTrigger);
    ASSERT_NE(bear, nullptr);
    player->m_health = 0.5f;
    player->UpdatePickupInReach();
    EXPECT_TRUE(Live(bear)) << "waits for action 11";
    EXPECT_TRUE(Logged("icon 5")) << "offered with its icon";
    SetInput(PlayerEntity::eInputAction, 1.0f);
    // The same reach step now finds the input pressed. Taking the pickup uses up the press and
    // withdraws action 11.
    player->UpdatePickupInReach();
    SetInput(PlayerEntity::eInputAction, 0.0f);
    EXPECT_FALSE(Live(bear));
    EXPECT_EQ(pickupTrigger->m_respawnPending, 1) << "its pickupTrigger heard of it";
    EXPECT_EQ(player->m_actionArmed, 0);
    EXPECT_EQ(player->m_actions[11], 0);
    EXPECT_FLOAT_EQ(player->m_health, 0.75f);
    // The taken pickup is so far just marked for deletion. It has to go while its trigger still
    // exists, hence before the delete below.
    GameEntity::ProcessDeferredDeletes(1);
    delete pickupTrigger;
}

TEST_F(InventoryTest, TheHudPanelSlidesWithTheSelection) {
    Inventory().Reset();
    RecordingShell().Reset();
    Inventory().UpdateHud(10.0f);
    EXPECT_FLOAT_EQ(PlayerInventory::PanelAlpha(), 0.9f);
    EXPECT_TRUE(Logged("alpha 20 0.900"));
    Inventory().m_counts[2] = 7;
    Inventory().m_selected = 2;
    // The panel's alpha is read through the class and carries over between updates: from 0.9 this
    // long step would pass 1.0 and is held there.
    Inventory().UpdateHud(50.0f);
    EXPECT_FLOAT_EQ(PlayerInventory::PanelAlpha(), 1.0f) << "clamped";
    EXPECT_TRUE(Logged("hudmsg 4 -1 7"));
    const std::size_t lines = RecordingShell().log.size();
    Inventory().UpdateHud(1.0f);
    EXPECT_EQ(RecordingShell().log.size(), lines) << "an unchanged panel is not sent again";
}

TEST_F(InventoryTest, AThirdWeaponDropsTheHandsWithItsLoadedRounds) {
    // Prepares the pickup type of weapon 2, which is spawned when that weapon is dropped.
    UseBox(WeaponTypeToPickupType(2));
    for (int w : {2, 8, 10}) {
        PlayerWeaponDef* d = GetPlayerWeaponDef(w);
        d->clipSize = 10;
        d->maxAmmo = 90;
    }
    player->m_carried[0] = 2;
    player->m_carried[1] = 8;
    player->m_activeCarried = 0;
    player->PickUpWeapon(2);
    ASSERT_EQ(player->m_currentWeapon, 2);
    player->Weapon(2)->rounds = 5;
    player->Weapon(2)->reserve = 40;
    player->Weapon(10)->reserve = 0;

    // Pickup type 5 is weapon 10: taken only with the action input.
    PickupEntity* pickup = Offer(5, 30);
    EXPECT_TRUE(Live(pickup));
    EXPECT_EQ(player->m_actions[12], 1);
    // The action's icon, and the weapon's name as the action text.
    const std::vector<std::string>& log = RecordingShell().log;
    EXPECT_NE(std::find(log.begin(), log.end(), "icon 6"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), std::string("hudmsg 6 -1 ") + player->m_weaponNames[10]), log.end());
    EXPECT_STREQ(player->m_weaponNames[10], "Carbine");
    SetInput(PlayerEntity::eInputAction, 1.0f);
    player->UpdatePickupInReach();
    SetInput(PlayerEntity::eInputAction, 0.0f);
    EXPECT_FALSE(Live(pickup));
    EXPECT_EQ(player->m_currentWeapon, 10);
    // The new weapon takes over the slot of the one in hand, and slot 1 is untouched. Its 30
    // rounds fill the clip of 10 and leave 20 in reserve.
    EXPECT_EQ(player->m_carried[0], 10);
    EXPECT_EQ(player->m_carried[1], 8);
    EXPECT_EQ(player->Weapon(10)->rounds, 10);
    EXPECT_EQ(player->Weapon(10)->reserve, 20);
    EXPECT_EQ(player->Weapon(2)->rounds, 0) << "its loaded rounds went with it";
    // The dropped one: the hand's pickup type with those rounds.
    PickupEntity* dropped = nullptr;
    // The pickup just taken may still be in the list awaiting its delete, so entries marked for
    // destruction are skipped.
    for (GameEntity* e = GetEntityList(eListPickups).head; e; e = e->m_next)
        if (!e->HasState(eEntityDestroyPending)) dropped = static_cast<PickupEntity*>(e);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->GetType(), WeaponTypeToPickupType(2));
    // The 5 loaded rounds travel with the weapon; the 40 in reserve are not part of the amount.
    EXPECT_EQ(dropped->m_info.amount, 5);
}

TEST(PlayerWeaponNames, ByTypeInTheProfilesLanguage) {
    struct Case {
        int language, type;
        const char* name;
    };
    // Languages 1 and 3 share the German names, and 5 and 14 give the English ones. Types -1 and
    // 39 have no name and give an empty string. Umlauts are spelled out in plain letters.
    const Case cases[] = {
        {0, 11, "Rifle"},         {1, 11, "Gewehr"}, {3, 11, "Gewehr"},     {2, 11, "Fusil"},
        {4, 19, "Grenade"},       {5, 11, "Rifle"},  {14, 29, "Tank Gun"}, {0, 39, ""},
        {0, -1, ""},              {1, 27, "Rueckstossfr. Geschuetz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + "/" + std::to_string(c.type));
        char name[kPlayerWeaponNameLength + 1];
        // Filling the buffer with x exposes a missing terminator, which a zeroed buffer would
        // hide.
        std::memset(name, 'x', sizeof name);
        CopyPlayerWeaponName(c.language, c.type, name);
        EXPECT_STREQ(name, c.name);
    }
}

}  // namespace
