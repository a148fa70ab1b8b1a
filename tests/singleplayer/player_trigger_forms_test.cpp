// The single-player player trigger: the player made once at the system's
// start and set up once at the game's, made and set up again at every
// system restart; the table-form loadout carried in from the level before,
// its third weapon in bank slot 2, and the level restart's loadout again.

#include "level_object_fixture.h"

#include "core/settings_record.h"
#include "framework/flow_events.h"
#include "framework/run_state.h"
#include "god/god_database.h"
#include "levelobjects/spawning/player_trigger.h"
#include "singleplayer/player/player_trigger_forms.h"
#include "world/banks/god_weapon_def.h"
#include "world/banks/model_records.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Runs the single-player forms of the player trigger against fake services that count how often a
// player is created and set up, and reads back the loadout the trigger takes from the settings
// record. SetUp puts the event handler and the loadout reader into the global variant table, and
// flow events then drive the trigger through start and restart. The counters sit at file level so
// that the captureless callbacks can reach them. TearDown puts the tables, the restart count, the
// level globals and the profile back, as later tests share them.
int g_created = 0, g_setUp = 0;

class PlayerTriggerFormsTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        // The weapon records' maker comes before the pools are made.
        GodAssetPoolsShutdown();
        ModelRegisterGodRecords();
        GodAssetPoolsInit();
        ProfileDefaults();
        PlayerTrigger::LevelStart();
        // A carried loadout is refused once a restart has happened, so the count must start at 0
        // for the carry-over tests.
        RestartCount = 0;
        g_created = g_setUp = 0;
        PlayerTriggerVariants& v = GetPlayerTriggerVariants();
        v.handleEvents = SinglePlayer::PlayerTriggerEvents;
        v.carriedLoadout = SinglePlayer::CarriedLoadout;
        PlayerTriggerServices& s = GetPlayerTriggerServices();
        // Hands back a bare entity instead of a real player, which is enough for the trigger to
        // hold a handle to it and for the tests to see that handle go stale.
        s.createPlayer = [](PlayerTrigger*) -> GameEntity* {
            ++g_created;
            return KindEntity::Create(0x10 | 1);
        };
        s.setupPlayer = [](GameEntity*) { ++g_setUp; };
        // Every type gets an id built from the type itself, so BankSlotAsked can rebuild the same
        // id and find the record the trigger asked for.
        s.weaponAsset = [](int type, GodID* asset) {
            *asset = GodID{0x77, static_cast<std::uint32_t>(type)};
            return true;
        };
    }
    void TearDown() override {
        GetPlayerTriggerVariants() = PlayerTriggerVariants{};
        GetPlayerTriggerServices() = PlayerTriggerServices{};
        RestartCount = 0;
        ClearLevelGlobals();
        PlayerTrigger::LevelStop();
        ProfileDefaults();
        LevelObjectTest::TearDown();
    }
    // Packs the words as raw bytes, four to a word, into the object's own property 5. The number
    // of words matters as well as their values: {999} is read as the table form, while {0, 1, 8,
    // 8} is read as the list form.
    PlayerTrigger* Make(const std::vector<std::int32_t>& loadout) {
        CmdBytes words(loadout.size() * 4);
        std::memcpy(words.data(), loadout.data(), words.size());
        return CreateAs<PlayerTrigger>(LevelObjectWriter("PlayerTrigger", Id(1)).Own(5, words));
    }
    // What level 37 handed on: the rifle (type 2) with 90 rounds, two
    // grenades (item 10), the weapon in hand, three quarters of his health.
    static void CarriedFrom(int level, int inHand = 2) {
        SettingsRecord* r = GetSettingsRecord();
        r->progressRecorded = 1;
        CarryOverState& c = r->carriedState;
        // With the default of 2 the weapon in hand is also the first carried one. Passing a type
        // outside carriedWeaponTypes, such as 8, makes it a third weapon.
        c.currentWeaponType = inHand;
        c.currentWeaponSlot = 0;
        c.carriedWeaponTypes[0] = 2;
        c.carriedWeaponTypes[1] = -1;
        c.carriedWeaponAmmo[0] = 90;
        c.carriedWeaponAmmo[1] = 0;
        c.inventoryEntries = 10;
        std::memset(c.inventoryCounts, 0, sizeof c.inventoryCounts);
        c.inventoryCounts[10] = 2;
        c.inventoryCounts[2] = 3;  // never goes over
        c.maxHealth = 100;
        c.healthFraction = 0.75f;
        c.recordedLevel = level;
    }
    // Looks among the found assets first and then among the pending ones, because a weapon's
    // record may still be waiting to load when the test asks. The answer -9 means that no weapon
    // record exists under the id, which keeps it apart from the slots 0 and 2 that the tests
    // expect.
    static int BankSlotAsked(int type) {
        const GodID id{0x77, static_cast<std::uint32_t>(type)};
        GodAsset* a = GodAssetFind(id);
        if (!a) a = GodAssetFindPending(id);
        return a && a->GetType() == GodWeaponDef::kType ? static_cast<int>(static_cast<GodWeaponDef*>(a)->bankSlot) : -9;
    }
};

TEST_F(PlayerTriggerFormsTest, TheStartsMakeAndSetUpThePlayerOnceAndEveryRestartAgain) {
    PlayerTrigger* t = Make({0, 0, 0});
    ASSERT_NE(t, nullptr);
    SendFlow(eFlowStartSystem);
    EXPECT_EQ(g_created, 1) << "made at the system's start";
    EXPECT_EQ(g_setUp, 0);
    ASSERT_NE(t->Player(), nullptr);
    SendFlow(eFlowStartGame);
    EXPECT_EQ(g_setUp, 1) << "set up at the game's start";
    // Sending both starts again must change neither counter: the player is made and set up again
    // by a restart, not by a repeated start event.
    SendFlow(eFlowStartSystem);
    SendFlow(eFlowStartGame);
    EXPECT_EQ(g_created, 1) << "each start is handled once";
    EXPECT_EQ(g_setUp, 1);
    for (int restart = 1; restart <= 2; ++restart) {
        // The handle is copied before the restart because the trigger drops its own. Looking up
        // the old value afterwards shows that the entity itself is gone, not just the trigger's
        // link to it.
        const EntityHandle before = t->m_player;
        SendFlow(eFlowRestartSystemBegin);
        EXPECT_EQ(t->Player(), nullptr);
        EXPECT_EQ(EntityFromHandleValue(before), nullptr);
        SendFlow(eFlowRestartSystemEnd);
        // One creation came from the first start, so the total after restart n is 1 + n: 2 after
        // the first and 3 after the second.
        EXPECT_EQ(g_created, 1 + restart) << "made again";
        SendFlow(eFlowRestartStartGame);
        EXPECT_EQ(g_setUp, 1 + restart) << "set up again";
        EXPECT_NE(t->Player(), nullptr);
    }
}

TEST_F(PlayerTriggerFormsTest, TheEmptyTableTakesTheLoadoutCarriedFromTheLevelBeforeWhenTheCampaignAllowsIt) {
    SetCurrentLevel(38);
    CarriedFrom(37);
    PlayerTrigger* t = Make({999});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_carryOver, 1);
    EXPECT_EQ(t->m_carried[0], 2);
    EXPECT_EQ(t->m_carried[1], -1);
    EXPECT_EQ(t->m_startWeapon, 2);
    // Weapon ammunition is indexed by weapon type, so the 90 rounds of type 2 land in entry 2.
    // Inventory items go to entries of their own, as item 10 does to entry 19.
    EXPECT_EQ(t->m_startCounts[2], 90);
    EXPECT_EQ(t->m_startCounts[19], 2) << "the grenades of item 10";
    EXPECT_EQ(t->m_startCounts[21], -1) << "item 2 never goes over";
    EXPECT_EQ(t->m_thirdWeapon, -1) << "the weapon in hand is carried";
    EXPECT_EQ(t->m_loadoutPending, 1) << "a restart takes it again";
    EXPECT_EQ(BankSlotAsked(2), 0) << "the rifle's bank for slot 0";

    // Refused: after a restart, from another mission, an invalid state, a
    // list form that names its own loadout.
    struct Case {
        int restarts, from, level, valid;
        std::vector<std::int32_t> loadout;
        const char* why;
    };
    // Each row breaks one condition of the accepted case above and leaves the others good. In the
    // second row, level 3 does come just before level 4, so the refusal rests on the mission and
    // not on the order of levels.
    const Case refused[] = {
        {1, 37, 38, {1}, {999}, "a restart has happened"},
        {0, 3, 4, {1}, {999}, "another mission"},
        {0, 37, 38, {0}, {999}, "no carried state"},
        {0, 37, 38, {1}, {0, 1, 8, 8}, "the list form"},
    };
    for (const Case& c : refused) {
        RestartCount = static_cast<std::uint32_t>(c.restarts);
        SetCurrentLevel(c.level);
        CarriedFrom(c.from);
        GetSettingsRecord()->progressRecorded = c.valid;
        PlayerTrigger* u = Make(c.loadout);
        ASSERT_NE(u, nullptr);
        EXPECT_EQ(u->m_carryOver, 0) << c.why;
        // The flag alone could be clear while the counts were still copied, so the carried 90
        // rounds must be absent too.
        EXPECT_NE(u->m_startCounts[2], 90) << c.why;
    }
}

TEST_F(PlayerTriggerFormsTest, AThirdWeaponInHandTakesBankSlotTwoAndARestartTakesTheCarriedLoadoutAgain) {
    SetCurrentLevel(38);
    // Weapon 8 is in hand but the carried types are 2 and -1, so it fits neither carried slot and
    // becomes the third weapon.
    CarriedFrom(37, 8);
    PlayerTrigger* t = Make({999});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->m_thirdWeapon, 8);
    EXPECT_EQ(t->m_startWeapon, 8) << "in hand as it was";
    EXPECT_EQ(t->m_inLoadout[8], 1);
    EXPECT_EQ(BankSlotAsked(8), 2) << "the third weapon's bank for slot 2";
    EXPECT_EQ(BankSlotAsked(2), 0);

    SendFlow(eFlowStartSystem);
    SendFlow(eFlowStartGame);
    t->m_carryOver = 0;  // as the player's setup clears it
    // The level restart: the saved words again.
    std::memset(t->m_inLoadout, 0, sizeof t->m_inLoadout);
    // The loadout is wiped by hand so that the values checked after the restart can only have come
    // from reading the saved state again, not from what the first creation left behind.
    t->m_carried[0] = -1;
    for (std::int32_t& c : t->m_startCounts) c = -1;
    SendFlow(eFlowRestartSystemBegin);
    SendFlow(eFlowRestartSystemEnd);
    SendFlow(eFlowRestartStartGame);
    EXPECT_EQ(t->m_carried[0], 2);
    EXPECT_EQ(t->m_startCounts[2], 90);
    EXPECT_EQ(t->m_startCounts[19], 2);
    EXPECT_EQ(t->m_inLoadout[8], 1) << "the third weapon marked";
    // The restart uses up the pending mark that creation had set to 1.
    EXPECT_EQ(t->m_loadoutPending, 0);
}

}  // namespace
