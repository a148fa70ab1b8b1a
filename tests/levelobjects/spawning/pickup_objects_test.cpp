// The pickup objects: the pickup trigger's settings, its creation limit
// over a restart and its replacement countdown near the local player; the
// behaviour that fills a pickup type's record and the selector that asks
// for the pickup assets.

#include "levelobjects/level_object_fixture.h"

#include "framework/flow_events.h"
#include "framework/game_clock.h"
#include "levelobjects/spawning/cpickup_behavior.h"
#include "levelobjects/spawning/cpickup_selector.h"
#include "levelobjects/spawning/pickup_trigger.h"
#include "levelobjects/spawning/pickup_types.h"
#include "platform/rw/rw_frame.h"
#include "world/entity/level_globals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Drives pickup triggers through creation, pickup, countdown and restart, and checks the pickup
// type table and the asset selector. A fake creation service counts requests in this variable and
// makes no entity. Time passes only when a test sends the running tick, and the player's distance
// is set by hand, so countdowns can be checked to the exact frame. The type records and the frame
// time are shared program state, so the fixture saves them before a test and writes them back
// after.
int g_createdPickupObjects = 0;

// Each test starts with no player; PlacePlayer makes one on first use, and TearDown destroys it.
class PickupObjectsTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        g_createdPickupObjects = 0;
        PickupTriggerServices services;
        services.createPickup = [](PickupTrigger*) -> GameEntity* {
            ++g_createdPickupObjects;
            return nullptr;
        };
        SetPickupTriggerServices(services);
        // Registered before any trigger exists, so that a trigger starting its countdown finds the
        // event to listen to.
        m_tick.Register("iMsgRunningTick", nullptr);
        m_savedFrameTime = FrameTime;
        // With a frame time of 1.0 one tick counts as one frame, so tick numbers can be compared
        // directly with the delay in frames.
        FrameTime = 1.0f;
        for (int i = 0; i < kPickupTypeCount; ++i) m_savedTypes[i] = *GetPickupType(i);
    }
    void TearDown() override {
        // The level globals are cleared before the player is destroyed, so that none of them still
        // points to it.
        ClearLevelGlobals();
        if (m_player) GameEntity::DestroyNow(m_player);
        m_player = nullptr;
        m_tick.Unregister();
        FrameTime = m_savedFrameTime;
        for (int i = 0; i < kPickupTypeCount; ++i) *GetPickupType(i) = m_savedTypes[i];
        SetPickupTriggerServices(PickupTriggerServices{});
        LevelObjectTest::TearDown();
    }
    static LevelObjectWriter Writer(std::uint32_t n) { return AtOrigin("PickupTrigger", n, 50.0f); }
    PickupTrigger* Make(const LevelObjectWriter& w) { return CreateAs<PickupTrigger>(w); }
    // The local player, standing at x along the trigger's x axis.
    void PlacePlayer(float x) {
        if (!m_player) {
            m_player = KindEntity::Create(0x10);
            ASSERT_NE(m_player, nullptr);
            m_player->m_rootFrameRef.Set(RwFrameCreate());
            LevelGlobalSet(m_player, 0);
        }
        RwFrameGetMatrix(m_player->GetRootFrame())->pos = RwV3d{x, 0.0f, 0.0f};
    }
    void Tick(int frames) {
        for (int i = 0; i < frames; ++i) m_tick.Send();
    }

    CEvent m_tick;
    float m_savedFrameTime = 1.0f;
    PickupType m_savedTypes[kPickupTypeCount];
    KindEntity* m_player = nullptr;
};

TEST_F(PickupObjectsTest, TheTriggersSettingsAndFlagsFromLevelData) {
    PickupTrigger* plain = Make(Writer(1));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetTriggerType(), 24);
    EXPECT_EQ(plain->m_pickupType, -1);
    EXPECT_EQ(plain->m_dropped, 1);
    // The delay is given in seconds and kept in frames, 60 to the second. The default of -1
    // becomes -60 here, and the 10 below becomes 600.
    EXPECT_FLOAT_EQ(plain->m_respawnTime, -60.0f);
    EXPECT_EQ(plain->m_spawnsLeft, -1);
    EXPECT_FALSE(plain->HasFlag(Trigger::eFlagMayEvict | Trigger::eFlagEvictable));

    LevelObjectWriter w = Writer(2);
    w.OwnU32(0, 77).OwnU32(1, 3).OwnU32(2, 0).OwnU32(3, 10).OwnU32(4, 2).OwnU32(5, 1).OwnU32(6, 0);
    PickupTrigger* set = Make(w);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->m_pickupType, 77);
    EXPECT_EQ(set->m_amount, 3);
    EXPECT_EQ(set->m_dropped, 0);
    EXPECT_FLOAT_EQ(set->m_respawnTime, 600.0f);
    EXPECT_EQ(set->m_spawnsLeft, 2);
    // The limit is kept apart from the remaining count, so a restart can refill the count after it
    // has been spent.
    EXPECT_EQ(set->m_spawnLimit, 2);
    EXPECT_TRUE(set->HasFlag(Trigger::eFlagMayEvict));
    EXPECT_TRUE(set->HasFlag(Trigger::eFlagEvictable));

    // Attribute 5 = 0 and 6 = 1 leave the flags alone.
    LevelObjectWriter v = Writer(3);
    v.OwnU32(5, 0).OwnU32(6, 1);
    PickupTrigger* alone = Make(v);
    ASSERT_NE(alone, nullptr);
    EXPECT_FALSE(alone->HasFlag(Trigger::eFlagMayEvict | Trigger::eFlagEvictable));
}

TEST_F(PickupObjectsTest, TheCreationLimitComesBackAtEachRestart) {
    struct Case {
        int limit;  // -2: no attribute 4
        int createdBeforeRestart;
    };
    // Five attempts are made each time. A limit of 0 allows none and 2 allows two; a missing
    // attribute leaves -1 and -3 stays -3, and both allow all five.
    for (const Case c : {Case{0, 0}, Case{2, 2}, Case{-2, 5}, Case{-3, 5}}) {
        // Gives each case its own id: limits 0, 2, -2 and -3 become 13, 15, 11 and 10.
        LevelObjectWriter w = Writer(10 + static_cast<std::uint32_t>(c.limit + 3));
        if (c.limit != -2) w.OwnU32(4, static_cast<std::uint32_t>(c.limit));
        PickupTrigger* t = Make(w);
        ASSERT_NE(t, nullptr);
        g_createdPickupObjects = 0;
        for (int i = 0; i < 5; ++i) t->CreateEntity();
        EXPECT_EQ(g_createdPickupObjects, c.createdBeforeRestart) << c.limit;
        if (c.limit < 0) {
            EXPECT_EQ(t->m_spawnsLeft, c.limit == -2 ? -1 : -3) << "a negative count is not spent";
        }
        // The count is refilled at the beginning of the restart, so creations made later in the
        // same restart already see the full limit.
        SendFlow(eFlowRestartSystemBegin);
        g_createdPickupObjects = 0;
        for (int i = 0; i < 5; ++i) t->CreateEntity();
        EXPECT_EQ(g_createdPickupObjects, c.createdBeforeRestart) << c.limit << " after the restart";
    }
}

TEST_F(PickupObjectsTest, ATakenPickupIsReplacedAfterItsDelayOnlyWithThePlayerNear) {
    LevelObjectWriter w = Writer(20);
    w.OwnU32(3, 10);
    PickupTrigger* t = Make(w);
    ASSERT_NE(t, nullptr);
    // One unit inside the range of 5000, which itself no longer counts as near.
    PlacePlayer(4999.0f);
    t->OnPickedUp();
    t->OnPickedUp();  // one countdown only
    EXPECT_EQ(t->m_respawnPending, 1);
    // The timer must pass the delay, not just reach it: 10 seconds are 600 frames, and the pickup
    // returns on tick 601.
    Tick(600);
    EXPECT_EQ(g_createdPickupObjects, 0) << "not at 600 frames";
    Tick(1);
    EXPECT_EQ(g_createdPickupObjects, 1) << "on the first tick past 600";
    EXPECT_EQ(t->m_respawnPending, 0);
    Tick(700);
    EXPECT_EQ(g_createdPickupObjects, 1) << "the countdown ended";

    // Exactly 5000 away: a whole new countdown.
    PlacePlayer(5000.0f);
    t->OnPickedUp();
    // Enough ticks for a full countdown, but the player is too far away. The timer is back at 0,
    // so moving the player close does not bring the pickup at once; another 601 ticks are needed.
    Tick(601);
    EXPECT_EQ(g_createdPickupObjects, 1);
    EXPECT_FLOAT_EQ(t->m_respawnTimer, 0.0f);
    PlacePlayer(0.0f);
    Tick(600);
    EXPECT_EQ(g_createdPickupObjects, 1);
    Tick(1);
    EXPECT_EQ(g_createdPickupObjects, 2);
}

// Having no player differs from having a distant one: 200 ticks are far more than the 60 frame
// delay, yet the timer does not move. The countdown then takes its full 61 ticks once a player is
// there.
TEST_F(PickupObjectsTest, TheCountdownWaitsWithoutAPlayerAndNeverRunsWithoutADelay) {
    LevelObjectWriter w = Writer(21);
    w.OwnU32(3, 1);
    PickupTrigger* t = Make(w);
    ASSERT_NE(t, nullptr);
    t->OnPickedUp();
    Tick(200);
    EXPECT_EQ(g_createdPickupObjects, 0);
    EXPECT_FLOAT_EQ(t->m_respawnTimer, 0.0f) << "no local player: nothing counted";
    PlacePlayer(0.0f);
    Tick(61);
    EXPECT_EQ(g_createdPickupObjects, 1);

    // A delay of 0 or -1 seconds means no replacement, so the pickup does not even start a
    // countdown.
    for (std::uint32_t seconds : {0u, 0xFFFFFFFFu}) {
        LevelObjectWriter n = Writer(22 + (seconds & 1));
        n.OwnU32(3, seconds);
        PickupTrigger* never = Make(n);
        ASSERT_NE(never, nullptr);
        never->OnPickedUp();
        EXPECT_EQ(never->m_respawnPending, 0) << seconds;
    }
}

TEST_F(PickupObjectsTest, ACountdownEndingWithNoCreationsLeftStaysPending) {
    LevelObjectWriter w = Writer(24);
    w.OwnU32(3, 1).OwnU32(4, 1);
    PickupTrigger* t = Make(w);
    ASSERT_NE(t, nullptr);
    // Spends the single creation directly, so the countdown below ends with nothing left to
    // create.
    t->CreateEntity();
    EXPECT_EQ(g_createdPickupObjects, 1);
    PlacePlayer(0.0f);
    t->OnPickedUp();
    Tick(61);
    EXPECT_EQ(g_createdPickupObjects, 1);
    EXPECT_EQ(t->m_respawnPending, 1) << "kept as it always was";
    // Because the trigger is still pending, the next OnPickedUp is ignored, and the 100 ticks
    // after it leave the timer where it stopped.
    const float timer = t->m_respawnTimer;
    t->OnPickedUp();
    Tick(100);
    EXPECT_FLOAT_EQ(t->m_respawnTimer, timer) << "no new countdown, and the old one unlinked";
}

TEST_F(PickupObjectsTest, TheBehaviourFillsItsTypesRecordAndNothingForABadIndex) {
    LevelObjectWriter w("CPickupBehavior", Id(30));
    // Attributes apply in order, and the index comes twice. Size, rotation and sound follow the
    // second one, so they land in record 109.
    w.OwnU32(0, 12).OwnU32(0, 109).OwnFloat(1, 22.5f).OwnVec3(2, 10.0f, 20.0f, 30.0f).OwnId(3, CmdGodId{0x51, 0x52});
    auto* b = CreateAs<CPickupBehavior>(w);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->typeIndex, 109) << "the last index wins";
    const PickupType* t = GetPickupType(109);
    EXPECT_FLOAT_EQ(t->size, 22.5f);
    EXPECT_FLOAT_EQ(t->rotation[0], 10.0f);
    EXPECT_FLOAT_EQ(t->rotation[2], 30.0f);
    EXPECT_EQ(t->pickupSound, (GodID{0x51, 0x52}));
    // Record 12 was named first but keeps its size, since nothing was written while it was the
    // current index.
    EXPECT_FLOAT_EQ(GetPickupType(12)->size, 15.0f);

    // 110 is the first index past the table, and 0xFFFFFFFF is -1 as a signed number. Both objects
    // are still created; just their settings go nowhere.
    for (std::uint32_t index : {110u, 0xFFFFFFFFu}) {
        LevelObjectWriter bad("CPickupBehavior", Id(31 + (index & 1)));
        bad.OwnU32(0, index).OwnFloat(1, 99.0f);
        ASSERT_NE(CreateAs<CPickupBehavior>(bad), nullptr);
    }
    LevelObjectWriter none("CPickupBehavior", Id(33));
    none.OwnFloat(1, 99.0f);
    ASSERT_NE(CreateAs<CPickupBehavior>(none), nullptr);
    // 99.0 serves as a marker: finding it in a record would mean that a bad or missing index had
    // written there.
    for (int i = 0; i < kPickupTypeCount; ++i) EXPECT_NE(GetPickupType(i)->size, 99.0f) << i;

    SendFlow(eFlowStartGame);
    EXPECT_EQ(b->started, 1);
}

TEST_F(PickupObjectsTest, TheSelectorsCountIsBoundedByItsPayload) {
    // Builds a 4 byte count followed by 8 byte ids. The count is passed separately, so it can
    // claim more ids than the payload holds.
    const auto payload = [](std::uint32_t count, int ids) {
        std::vector<std::uint8_t> p(4 + 8 * static_cast<std::size_t>(ids));
        std::memcpy(p.data(), &count, 4);
        for (int i = 0; i < ids; ++i) {
            const GodID id{0x4A00u + static_cast<std::uint32_t>(i), 7};
            std::memcpy(p.data() + 4 + 8 * i, &id, 8);
        }
        return p;
    };
    struct Case {
        std::uint32_t count;
        int ids;
        int requested;
    };
    // The smaller of the count and the ids present wins. A count of 5 with two ids has 20 bytes,
    // and (20 - 4) / 8 = 2 are requested.
    for (const Case c : {Case{0, 2, 0}, Case{2, 2, 2}, Case{5, 2, 2}, Case{0xFFFFFFFFu, 1, 1}}) {
        const std::vector<std::uint8_t> p = payload(c.count, c.ids);
        EXPECT_EQ(CPickupSelector::RequestPickupAssets(p.data(), static_cast<std::uint32_t>(p.size())), c.requested)
            << c.count;
    }
    EXPECT_EQ(CPickupSelector::RequestPickupAssets(nullptr, 0), 0);
    // Three bytes are too few even for the count, so nothing is read and nothing requested.
    const std::uint8_t three[3] = {1, 0, 0};
    EXPECT_EQ(CPickupSelector::RequestPickupAssets(three, 3), 0);

    // Through the object (the pickup assets' maker is the actors' and
    // the game's test shows them arrive).
    const std::vector<std::uint8_t> p = payload(1, 1);
    LevelObjectWriter w("CPickupSelector", Id(40));
    w.Own(0, CmdBytes(p.begin(), p.end()));
    EXPECT_NE(CreateAs<CPickupSelector>(w), nullptr);
}

}  // namespace
