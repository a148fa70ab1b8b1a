// Distance checks: the two lists and their records, the bands and the
// height window, one-shot checks and the per-frame budgets.

#include "ai/ai_perception_fixture.h"

#include "ai/perception/ai_distance_checks.h"
#include "script/objects/ai_object.h"
#include "script/objects/script_object.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using DistanceChecksTest = PerceptionTest;

TEST_F(DistanceChecksTest, EachTypeGoesToItsListAndTypeSixBringsATypeFiveCheck) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    struct Case {
        int type;
        int first, second;
    };
    // Each row gives the type and the entries expected in the first and second list. Type 6 is the
    // only row with both, since its companion type 5 check lands in the second list.
    const Case cases[] = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 1}, {4, 1, 0}, {5, 0, 1}, {6, 1, 1},
                          {7, 0, 1}, {8, 0, 1}, {9, 0, 1}, {10, 0, 1}, {11, 1, 0}, {12, 1, 0}, {13, 1, 0},
                          {14, 1, 0}};
    for (const Case& c : cases) {
        // After the type come the one-shot switch and the switch for in-range events, here 0 and
        // 1, which the flags hold as 2. The band's end is kept squared: 500 * 500 = 250000.
        DistanceCheckEntry* e = AIDistanceChecks::Register(MachineOf(me), c.type, 0, 1, nullptr, -1, -1, 0, 500);
        ASSERT_NE(e, nullptr) << c.type;
        EXPECT_EQ(AIDistanceChecks::FirstList().Count(), c.first) << "type " << c.type;
        EXPECT_EQ(AIDistanceChecks::SecondList().Count(), c.second) << "type " << c.type;
        EXPECT_EQ(AIDistanceChecks::DistanceParamsPool().InUseCount(), c.first + c.second) << "type " << c.type;
        DistanceParams* p = AIDistanceChecks::GetParams(e->a0);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->type, c.type);
        EXPECT_EQ(p->max2, 250000.0f);
        EXPECT_EQ(p->flags, 2u);
        EXPECT_EQ(AIDistanceChecks::FromHandle(e->handle), e) << "scripts name the check by its entry";
        // One call drops all entries of the machine, so type 6 leaves no companion behind and the
        // next case counts from empty lists.
        AIDistanceChecks::Unregister(MachineOf(me));
        EXPECT_EQ(AIDistanceChecks::EntryCount(), 0);
        EXPECT_EQ(AIDistanceChecks::DistanceParamsPool().InUseCount(), 0) << "the remove function frees the records";
    }
    EXPECT_EQ(AIDistanceChecks::Register(nullptr, 3, 0, 0, nullptr, -1, -1, 0, 1), nullptr);
    AIDistanceChecks::UnregisterEntry(nullptr);
    EXPECT_EQ(AIDistanceChecks::FromHandle(0), nullptr);
}

TEST_F(DistanceChecksTest, AOneShotOutCheckDropsAtItsFirstOutService) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    Perceiver* other = NewPerceiver({100, 0, 0}, 2);
    DistanceCheckEntry* e =
        AIDistanceChecks::Register(MachineOf(me), 3, 1, 0, MachineOf(other), -1, -1, 0.0f, 500.0f);
    ASSERT_NE(e, nullptr);
    // At 100 units the target is inside the band of 0 to 500. This tick must neither post an event
    // nor use up the single shot.
    AIDistanceChecks::Tick(1.0f);
    EXPECT_TRUE(TakePosted().empty()) << "in range: the check wants out-of-range events";
    EXPECT_EQ(AIDistanceChecks::EntryCount(), 1);
    other->MoveTo({900, 0, 0});
    AIDistanceChecks::Tick(1.0f);
    const auto posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "TargetOutOfRange");
    // The event goes to the checking entity, not to the one measured. Its arguments are the
    // other's handle and the distance, a float packed into a cell.
    EXPECT_EQ(posted[0].target, me->aiObject->m_handle);
    ASSERT_EQ(posted[0].args.size(), 2u);
    EXPECT_EQ(posted[0].args[0], other->aiObject->m_handle);
    EXPECT_FLOAT_EQ(CellToFloat(posted[0].args[1]), 900.0f);
    EXPECT_EQ(AIDistanceChecks::EntryCount(), 0) << "dropped with its event";
    EXPECT_EQ(AIDistanceChecks::DistanceParamsPool().InUseCount(), 0);
}

TEST_F(DistanceChecksTest, AScriptsOwnMessagesGoByIndexAndAReplacedTargetIsSilent) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    Perceiver* other = NewPerceiver({100, 0, 0}, 2);
    // The two 10s select messages of the script by index, where -1 in the other tests leaves
    // default names such as TargetInRange.
    AIDistanceChecks::Register(MachineOf(me), 10, 0, 1, MachineOf(other), 10, 10, 0.0f, 500.0f);
    AIDistanceChecks::Tick(1.0f);
    auto posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "ScriptsOwn");
    // The machine is replaced: a new object with another serial.
    other->aiObject->SetStateMachine(0x341, false);
    // The entity still stands 100 away, well in range; the check is silent only because the
    // machine it was registered for is gone.
    AIDistanceChecks::Tick(1.0f);
    EXPECT_TRUE(TakePosted().empty());
    EXPECT_EQ(AIDistanceChecks::EntryCount(), 1) << "a silent check stays until removed";
}

TEST_F(DistanceChecksTest, ABandFromZeroTo1e37NeverGoesOutOfRange) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    Perceiver* target = NewPerceiver({0, 0, 0}, 2);
    // The type 5 check below is registered without a target, so it measures to the entity that
    // m_target names.
    StoreEntityHandle(&me->ai.m_target, target);
    AIDistanceChecks::Register(MachineOf(me), 5, 0, 0, nullptr, -1, -1, 0.0f, 1e37f);
    // 1e18 squared is 1e36 and still fits a float, while 3e38 squared overflows to infinity; even
    // that must not count as beyond the band.
    for (const float x : {0.0f, 5000.0f, 1e18f, 3e38f}) {
        target->MoveTo({x, 0, 0});
        AIDistanceChecks::Tick(1.0f);
        EXPECT_TRUE(TakePosted().empty()) << x;
    }
}

TEST_F(DistanceChecksTest, ThePlayerIsMeasured120LowerThanItsFrame) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    Perceiver* player = NewPerceiver({0, 200, 0}, 2, true);
    Perceiver* soldier = NewPerceiver({0, 200, 0}, 2);
    float d = 0.0f;
    // 200 - 120 = 80 passes the window, which admits a target up to 125 above the measuring
    // entity; the soldier's full 200 does not.
    EXPECT_TRUE(IsEntityWithinRange(me, player, &d, 0.0f, 1e6f)) << "its feet stand 80 above mine";
    EXPECT_FLOAT_EQ(d, 80.0f);
    EXPECT_FALSE(IsEntityWithinRange(me, soldier, 0.0f, 1e6f)) << "200 above is out of the window";
    // The plain band: a player standing on my floor is at distance 0.
    player->MoveTo({0, 120, 0});
    StoreEntityHandle(&me->ai.m_target, player);
    AIDistanceChecks::Register(MachineOf(me), 5, 0, 1, nullptr, -1, -1, 0.0f, 1.0f);
    AIDistanceChecks::Tick(1.0f);
    const auto posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "TargetInRange");
    EXPECT_FLOAT_EQ(CellToFloat(posted[0].args[1]), 0.0f);
}

TEST_F(DistanceChecksTest, TheWindowHoldsFrom125BelowTo200Above) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    Perceiver* other = NewPerceiver({0, 0, 0}, 2);
    struct Case {
        float myHeight;
        bool in;
    };
    // It is the measuring entity that moves: at -125 the other stands 125 above it, at 200 the
    // other stands 200 below. Both limits are inclusive.
    for (const Case c : {Case{-125.0f, true}, Case{-126.0f, false}, Case{200.0f, true}, Case{201.0f, false}}) {
        me->MoveTo({0, c.myHeight, 0});
        EXPECT_EQ(IsEntityWithinRange(me, other, 0.0f, 1e6f), c.in) << c.myHeight;
    }
    me->MoveTo({0, 0, 0});
    // At equal heights the window passes, but the distance of 0 lies below the band's start of 1.
    EXPECT_FALSE(IsEntityWithinRange(me, other, 1.0f, 1e6f)) << "then the band";
}

TEST_F(DistanceChecksTest, TheScanningTypesKeepTheTargetMemoryDistances) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    Perceiver* near = NewPerceiver({300, 0, 0}, 2);
    Perceiver* far = NewPerceiver({3000, 0, 0}, 2);
    Perceiver* sideless = NewPerceiver({100, 0, 0}, 0);
    // A type 6 check scans entities instead of measuring one target. The entity at 300 gets its
    // distance; 3000 is past the band's end of 1000 and its record reads 1e37, as does that of the
    // entity with side 0.
    AIDistanceChecks::Register(MachineOf(me), 6, 0, 0, nullptr, -1, -1, 0.0f, 1000.0f);
    AIDistanceChecks::Tick(1.0f);
    EXPECT_TRUE(TakePosted().empty());
    EXPECT_FLOAT_EQ(me->ai.GetTargetRecord(near)->distance, 300.0f);
    EXPECT_EQ(me->ai.GetTargetRecord(far)->distance, 1e37f);
    EXPECT_EQ(me->ai.GetTargetRecord(sideless)->distance, 1e37f) << "type 6 measures only entities with a side";
}

TEST_F(DistanceChecksTest, TheListsServeThreeAndTwentyOneChecksAFrame) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    Perceiver* other = NewPerceiver({10, 0, 0}, 2);
    // Type 11 without a cover point is always out; type 3 here always in.
    for (int i = 0; i < 5; ++i) AIDistanceChecks::Register(MachineOf(me), 11, 0, 0, nullptr, -1, -1, 0, 1);
    for (int i = 0; i < 25; ++i) AIDistanceChecks::Register(MachineOf(me), 3, 0, 1, MachineOf(other), -1, -1, 0, 100);
    // Each check is in the state its switch asks for, so a served check posts an event and the
    // events count the checks served: 3 of 5 from the first list and 21 of 25 from the second.
    // Neither list uses up the other's budget.
    AIDistanceChecks::Tick(1.0f);
    const auto posted = TakePosted();
    EXPECT_EQ(Count(posted, "TargetOutOfRange"), AIDistanceChecks::kFirstListBudget);
    EXPECT_EQ(Count(posted, "TargetInRange"), AIDistanceChecks::kSecondListBudget);
}

TEST_F(DistanceChecksTest, TheSerialCountsInSixteenUnsignedBitsSkippingZero) {
    std::set<std::uint32_t> seen;
    // 70000 rounds take the serial past 65535 and around again. It fills the upper half of the
    // handle, and the lower half stays 1 because each round frees its record before the next one
    // is made.
    for (int i = 0; i < 70000; ++i) {
        DistanceParams* p = AIDistanceChecks::MakeParams(3, 0, 0, nullptr, -1, -1, 0, 1);
        ASSERT_NE(p, nullptr);
        ASSERT_NE(p->handle >> 16, 0u) << "after " << i << " handles";
        ASSERT_EQ(p->handle & 0xFFFFu, 1u);
        ASSERT_EQ(AIDistanceChecks::GetParams(p->handle), p);
        if (i < 3 || i > 65533) seen.insert(p->handle);
        AIDistanceChecks::OnRemove(nullptr, p->handle, 0, 0);
        ASSERT_EQ(AIDistanceChecks::GetParams(p->handle), nullptr);
    }
    EXPECT_TRUE(seen.count(0xFFFF0001u)) << "the serial runs up to 65535";
    EXPECT_TRUE(seen.count(0x00010001u));
}

TEST_F(DistanceChecksTest, With96HandlesForItsRecordsThe97thIsNotMade) {
    std::vector<DistanceParams*> made;
    for (int i = 0; i < 96; ++i) made.push_back(AIDistanceChecks::MakeParams(3, 0, 0, nullptr, -1, -1, 0, 1));
    for (DistanceParams* p : made) ASSERT_NE(p, nullptr);
    // The refusal comes from the handles, after a record was already taken. That record has to be
    // returned, or the count below would read 97.
    EXPECT_EQ(AIDistanceChecks::MakeParams(3, 0, 0, nullptr, -1, -1, 0, 1), nullptr);
    EXPECT_EQ(AIDistanceChecks::DistanceParamsPool().InUseCount(), 96) << "the record goes back";
    for (DistanceParams* p : made) AIDistanceChecks::OnRemove(nullptr, p->handle, 0, 0);
    EXPECT_EQ(AIDistanceChecks::DistanceParamsPool().InUseCount(), 0);
}

}  // namespace
