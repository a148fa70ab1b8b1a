// Vision: registration and its records, the per-frame bounds, the type
// filter, range, view cone, walls and cover, the shared pair test, the far
// countdown and the messages of the current target.

#include "ai/ai_perception_fixture.h"

#include "ai/perception/ai_vision.h"
#include "ai/paths/path_graph_node.h"
#include "script/objects/ai_object.h"
#include "script/objects/script_object.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Places characters and walls, runs the vision code and reads the outcome from the seer's record
// of the other: sight bit 1 means seen, bit 2 potentially visible. Register puts a character on
// the lists that AIVision::Tick works through with a budget per frame, while SeeTest tests one
// pair directly with a record from Params. Records outlive a test, and a later one may skip the
// pair or copy the other side's bit, so creation order, sight range and old bits matter. Changes
// concerning the current target also post messages, taken between steps.
constexpr std::uint32_t kScans = 0x20;

class VisionTest : public PerceptionTest {
protected:
    // A refused registration is not reported here, so the tests ask IsRegistered afterwards.
    void Register(Perceiver* e) { AIVision::Register(MachineOf(e), 2, nullptr); }
    // A missing record gives 0xFF, which can be mistaken neither for 0, not visible, nor for the
    // bits 2 and 3.
    static std::uint32_t Bits(Perceiver* me, Perceiver* other) {
        const TargetRecord* r = me->ai.GetTargetRecord(other);
        return r ? r->sightBits : 0xFFu;
    }
    // A registration's own record (the plain type-2 test of the lists).
    static VisionParams Params(float range) {
        // The record holds the range squared, so Params(200) stores 40000. The 2 before it is the
        // type that filters by side.
        return VisionParams{0, 2, range * range, 0, 0, 0, 0, {0, 0, 0}};
    }
    // A cover node in place: no orientation, type 3 with the first peek
    // bit (its peek point 100 to the side and 130 up).
    PathGraphNode* CoverNode(const RwV3d& at) {
        // There is one buffer per test, so a second call overwrites the first node and returns the
        // same address.
        std::memset(m_node, 0, sizeof m_node);
        auto* node = reinterpret_cast<PathGraphNode*>(m_node);
        node->flags = NODE_COVER | NODE_PEEK_1;
        node->type = 3;
        node->position = at;
        return node;
    }
    // Larger than the node's head, because an orientation quaternion is written straight behind
    // it. The alignment is what those floats need.
    alignas(4) std::uint8_t m_node[64] = {};
};

TEST_F(VisionTest, ARegistrationTakesTwoRecordsOnceAndAtMost32AreMade) {
    std::vector<Perceiver*> all;
    for (int i = 0; i < 33; ++i) all.push_back(NewPerceiver({0, 0, 0}, 1));
    for (int i = 0; i < 32; ++i) Register(all[i]);
    const std::uint32_t firstHandle = AIVision::TargetList().Head()->a0;
    Register(all[0]);
    EXPECT_EQ(AIVision::RegisteredCount(), 32);
    // Two records for each of 32 characters make 64. A repeated registration that took new records
    // first would push this up or lose the old ones.
    EXPECT_EQ(AIVision::VisionParamsPool().InUseCount(), 64) << "registering again strands no record";
    EXPECT_EQ(AIVision::TargetList().Head()->a0, firstHandle) << "and changes nothing";
    Register(all[32]);
    EXPECT_FALSE(AIVision::IsRegistered(MachineOf(all[32])));
    // Unregistering gives both records back, 64 to 62, which is what lets the 33rd character in
    // below. Null is ignored.
    AIVision::Unregister(MachineOf(all[3]));
    AIVision::Unregister(nullptr);
    EXPECT_EQ(AIVision::VisionParamsPool().InUseCount(), 62);
    Register(all[32]);
    EXPECT_TRUE(AIVision::IsRegistered(MachineOf(all[32])));
    AIVision::Restart();
    EXPECT_EQ(AIVision::RegisteredCount(), 0);
    EXPECT_EQ(AIVision::VisionParamsPool().InUseCount(), 0);
}

TEST_F(VisionTest, AHalfMadeOrOwnerlessRegistrationLeavesNothingBehind) {
    std::vector<Perceiver*> all;
    for (int i = 0; i < 32; ++i) all.push_back(NewPerceiver({0, 0, 0}, 1));
    for (int i = 0; i < 31; ++i) Register(all[i]);
    // The 31 registrations hold 62 records and this loose one makes 63. Of the 64 one is left, so
    // the next registration gets its first record and fails on its second.
    VisionParams* loose = AIVision::MakeParams(2, nullptr);
    ASSERT_NE(loose, nullptr);
    Register(all[31]);
    EXPECT_FALSE(AIVision::IsRegistered(MachineOf(all[31]))) << "its second record could not be had";
    EXPECT_EQ(AIVision::VisionParamsPool().InUseCount(), 63) << "the first record went back";
    EXPECT_EQ(AIVision::TargetList().Count(), 31);
    // Hands the loose record back by its handle.
    AIVision::OnRemove(nullptr, loose->handle, 0, 0);

    Perceiver* uncontrolled = NewPerceiver({0, 0, 0}, 1);
    uncontrolled->withController = false;
    // Room is made first, so a full pool cannot be why the next registration is refused.
    AIVision::Unregister(MachineOf(all[0]));
    Register(uncontrolled);
    EXPECT_FALSE(AIVision::IsRegistered(MachineOf(uncontrolled))) << "an AI without controller sees nothing";
}

TEST_F(VisionTest, WithoutTheScanFlagOnlyTheCurrentTargetIsTested) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    Perceiver* target = NewPerceiver({0, 0, 500}, 2);
    // The bystander stands in view and in range, almost beside the target, so only the missing
    // scan flag keeps it unseen.
    Perceiver* bystander = NewPerceiver({100, 0, 500}, 2);
    StoreEntityHandle(&me->ai.m_target, target);
    Register(me);
    for (int i = 0; i < 4; ++i) AIVision::Tick(1.0f);
    EXPECT_EQ(Bits(me, target), 3u);
    EXPECT_EQ(Bits(me, bystander), 0u) << "never scanned";
    me->ai.m_aiFlags |= kScans;
    for (int i = 0; i < 4; ++i) AIVision::Tick(1.0f);
    EXPECT_EQ(Bits(me, bystander), 3u);
}

TEST_F(VisionTest, TheTypeFilterDropsTheOwnSideAndSidesZeroAndFour) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    Perceiver* other = NewPerceiver({0, 0, 0}, 2);
    const VisionParams p = Params(5000);
    struct Case {
        int mine, theirs, passes;
    };
    // The filter is not symmetrical: side 1 passes over sides 0 and 4, yet seers of side 0 and
    // side 4 do see others. Side 5 is dropped for side 1 as well.
    for (const Case c : {Case{1, 2, 1}, Case{2, 1, 1}, Case{1, 1, 0}, Case{1, 0, 0}, Case{1, 4, 0}, Case{1, 5, 0},
                         Case{0, 1, 1}, Case{4, 2, 1}}) {
        // The side sits in the low bits of the kind word, so side 5 gives 0x25.
        me->SetKindWord(0x20u | static_cast<std::uint32_t>(c.mine));
        other->SetKindWord(0x20u | static_cast<std::uint32_t>(c.theirs));
        EXPECT_EQ(AIVision::PassesTypeFilter(me, other, &p), c.passes) << c.mine << " sees " << c.theirs;
    }
    // A type 3 record names one target by handle and serial number, and sides play no part in it.
    // Swapped round, the target offered is not the named one and fails.
    const VisionParams named{0, 3, 1e8f, other->aiObject->m_handle, other->aiObject->Serial(), 0, 0, {0, 0, 0}};
    EXPECT_EQ(AIVision::PassesTypeFilter(me, other, &named), 1);
    EXPECT_EQ(AIVision::PassesTypeFilter(other, me, &named), 0);
}

TEST_F(VisionTest, TheTargetIsSeenInTheConeThenLostBehindAWall) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    Perceiver* target = NewPerceiver({0, 0, -500}, 2);
    StoreEntityHandle(&me->ai.m_target, target);
    // The straight line to (500, 0, 800) is at x 250 when it reaches z 400, inside the wall's 200
    // to 700. The line to (0, 0, 500) keeps x 0 and passes beside it.
    AddWall({200, -100, 400}, {700, 300, 420});
    VisionParams p = Params(5000);

    AIVision::SeeTest(me, target, &p);
    EXPECT_EQ(Bits(me, target), 2u) << "behind me: in the line of sight, outside the cone";
    auto posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "CanPotentiallySeeTarget");
    EXPECT_EQ(posted[0].args[0], target->aiObject->m_handle);
    AIVision::SeeTest(me, target, &p);
    EXPECT_TRUE(TakePosted().empty()) << "each message once per change";

    target->MoveTo({0, 0, 500});
    AIVision::SeeTest(me, target, &p);
    EXPECT_EQ(Bits(me, target), 3u);
    posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "TargetSeen");
    // This mark stays with the AI; the squad tests use it as the condition for joining fire and
    // movement.
    EXPECT_EQ(me->ai.m_hadTarget, 1);

    target->MoveTo({500, 0, 800});
    AIVision::SeeTest(me, target, &p);
    EXPECT_EQ(Bits(me, target), 0u);
    posted = TakePosted();
    EXPECT_EQ(Count(posted, "TargetLostLOS"), 1);
    EXPECT_EQ(Count(posted, "CannotPotentiallySeeTarget"), 1);
}

TEST_F(VisionTest, OutOfRangeLosesBothBitsUnlessThePlayerIsNearWhereItWasSeen) {
    for (const bool player : {false, true}) {
        Perceiver* me = NewPerceiver({0, 0, 0}, 1);
        me->vision = 200.0f;
        Perceiver* target = NewPerceiver({0, 0, 100}, 2, player);
        StoreEntityHandle(&me->ai.m_target, target);
        // The record's range and the seer's own vision are both 200, so moving the target from 100
        // to 250 puts it outside either limit.
        VisionParams p = Params(200);
        AIVision::SeeTest(me, target, &p);
        ASSERT_EQ(Bits(me, target), 3u);
        TakePosted();
        target->MoveTo({0, 0, 250});
        AIVision::SeeTest(me, target, &p);
        // The bits go in both rounds. For a player 150 from where it was seen only the two
        // messages are held back.
        EXPECT_EQ(Bits(me, target), 0u);
        const auto posted = TakePosted();
        EXPECT_EQ(Count(posted, "TargetLostLOS"), player ? 0 : 1) << (player ? "the player" : "a soldier");
        EXPECT_EQ(Count(posted, "CannotPotentiallySeeTarget"), player ? 0 : 1);
    }
}

TEST_F(VisionTest, AnAIInCoverSeesAllRoundFromItsPeekPointNotFromItsHead) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    Perceiver* target = NewPerceiver({0, 0, -600}, 2);
    StoreEntityHandle(&me->ai.m_target, target);
    me->ai.m_currentCover = CoverNode({0, 0, 0});
    me->ai.m_aiMode = AIMODE_IN_COVER;
    ASSERT_TRUE(IsEntityInCover(me, target));
    const RwV3d peek = CoverNodePeekPoint(me->ai.m_currentCover);
    EXPECT_FLOAT_EQ(peek.x, 100.0f);
    EXPECT_FLOAT_EQ(peek.y, 130.0f);
    VisionParams p = Params(5000);
    AIVision::SeeTest(me, target, &p);
    EXPECT_EQ(Bits(me, target), 3u) << "behind it, yet seen from cover";
    // A wall before the peek point only: the head's line is not tested.
    AddWall({50, -100, -300}, {150, 400, -290});
    // From the peek point at x 100 to the target at x 0 the line is at about x 51 at z -295, just
    // inside the wall's 50 to 150. The head's line keeps x 0 and misses it.
    AIVision::SeeTest(me, target, &p);
    EXPECT_EQ(Bits(me, target), 0u);
    RwV3d head;
    me->GetHeadPosition(&head);
    EXPECT_EQ(LineOfSightRayTest(&head, target->GetPosition(), me, target), 1) << "the head's line is clear";
    // The node is only the fixture's buffer, so the AI lets go of it before tear-down.
    me->ai.m_currentCover = nullptr;
    me->ai.m_aiMode = 0;
}

TEST_F(VisionTest, APeekPointTurnsWithItsNodeAndAZeroQuaternionTurnsNothing) {
    PathGraphNode* node = CoverNode({10, 0, 20});
    node->flags |= NODE_ORIENTED;
    // The quaternion lies directly behind the node's head, in the order x, y, z, w.
    float* q = reinterpret_cast<float*>(m_node + kPathNodeHeadBytes);
    q[0] = q[1] = q[2] = q[3] = 0.0f;
    RwV3d p = CoverNodePeekPoint(node);
    EXPECT_FLOAT_EQ(p.x, 110.0f);
    EXPECT_FLOAT_EQ(p.y, 130.0f);
    EXPECT_FLOAT_EQ(p.z, 20.0f);
    // Half a turn about the vertical, not of unit length: s = 2 / |q|^2.
    q[1] = 2.0f;
    // The squared length is 4, so s is 0.5 and the x factor is 1 - 0.5 * 4 = -1, giving 10 - 100 =
    // -90. Taken as a unit quaternion it would give a factor of -7 and an x of -690.
    p = CoverNodePeekPoint(node);
    EXPECT_NEAR(p.x, -90.0f, 1e-3f);
    EXPECT_NEAR(p.z, 20.0f, 1e-3f);
}

TEST_F(VisionTest, APeekPointWithinThreeHundredthsOfTheTargetSeesItWithoutARay) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    Perceiver* target = NewPerceiver({0, 0, 0}, 2);
    PathGraphNode* node = CoverNode({-100, -130, 0});
    ASSERT_FLOAT_EQ(CoverNodePeekPoint(node).x, 0.0f);
    // A thin wall between the two points blocks any ray, so a result of 1 proves that none was
    // needed.
    AddWall({-0.005f, -50, -50}, {0.005f, 50, 50});
    for (const float offset : {0.015f, 0.02f}) {
        target->MoveTo({offset, 0, 0});
        // Point and target move apart to both sides, so their distance is twice the offset: 0.03,
        // squared 0.0009, then 0.04, squared 0.0016.
        node->position.x = -100.0f - offset;
        EXPECT_EQ(CoverPointSightTest(me, target, node), offset < 0.0158f ? 1 : 0) << offset;
    }
}

TEST_F(VisionTest, TheSeerWithTheShorterSightTakesThePairFromTheOtherEqualOnesFromTheEarlier) {
    // The order of creation matters: with equal sight the earlier made character does the ray
    // test, and a is the earlier one.
    Perceiver* a = NewPerceiver({0, 0, 0}, 1);
    Perceiver* b = NewPerceiver({10, 0, 500}, 2);
    // b looks along +z, away from a. Thresholds near -1 let it see all round, so its cone cannot
    // hide what the copied bit does.
    b->horizontalCos = b->verticalCos = -0.99999964f;
    AddWall({-200, -100, 240}, {200, 300, 260});
    VisionParams p = Params(5000);
    // b's memory of a says "potentially visible": whoever copies it sees
    // through the wall.
    a->ai.GetTargetRecord(b)->sightBits = 2;
    // The planted 2 is in a's record of b, the other half of the pair. b takes that bit without a
    // ray, adds its own cone test and ends with 3 although the wall is between them.
    AIVision::SeeTest(b, a, &p);
    EXPECT_EQ(Bits(b, a), 3u) << "equal distances: the later made copies the earlier's bit";
    a->ai.GetTargetRecord(b)->sightBits = 0;
    // b's record of a now holds 3 from the step before. Had a copied it, the result would be 3 and
    // not 0.
    AIVision::SeeTest(a, b, &p);
    EXPECT_EQ(Bits(a, b), 0u) << "the earlier made ray-tests";
    // Now a has the shorter sight and takes the bit from b's record, which still holds 3.
    a->vision = 4000.0f;
    AIVision::SeeTest(a, b, &p);
    EXPECT_EQ(Bits(a, b), 3u) << "the shorter sight copies";
}

TEST_F(VisionTest, ACosineAtItsThresholdIsInsideAndAnAllRoundViewerSeesStraightBesideIt) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    Perceiver* beside = NewPerceiver({300, 0, 0}, 2);
    // The viewer faces +z and the other stands on the x axis, so the cosine is exactly 0. It must
    // count as inside at a threshold of 0 and as outside at one of 0.000001.
    me->horizontalCos = 0.0f;
    me->verticalCos = 0.0f;
    EXPECT_EQ(IsInViewCone(me, beside), 1) << "h.A == 0 at a threshold of 0";
    me->horizontalCos = 1e-6f;
    EXPECT_EQ(IsInViewCone(me, beside), 0);
    me->horizontalCos = me->verticalCos = -0.99999964f;
    EXPECT_EQ(IsInViewCone(me, beside), 1) << "no NaN from the zero vertical vector";
    Perceiver* above = NewPerceiver({0, 500, 0}, 2);
    EXPECT_EQ(IsInViewCone(me, above), 1);
}

TEST_F(VisionTest, FarEntitiesAreTestedEverySecondServiceAndAgeBetween) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    Perceiver* far = NewPerceiver({0, 0, 2500}, 2);
    far->vision = 1000.0f;  // my sight is the longer: I ray-test the pair
    VisionParams p = Params(5000);
    // A countdown of 1 skips a far entity for this service, and 0 tests it.
    p.countdown = 1;
    AIVision::SeeTest(me, far, &p);
    EXPECT_EQ(Bits(me, far), 0u) << "skipped: only aged";
    p.countdown = 0;
    AIVision::SeeTest(me, far, &p);
    EXPECT_EQ(Bits(me, far), 3u);
    // Through the scan list: countdown 0 or 1 at first, then alternating.
    me->ai.m_aiFlags |= kScans;
    Register(me);
    int tested = 0;
    for (int i = 0; i < 8; ++i) {
        // Bits and toggle are set back before every tick, so a 3 after it can come only from a
        // test in that tick. Eight ticks give four tests, whether the countdown starts at 0 or at
        // 1.
        me->ai.GetTargetRecord(far)->sightBits = 0;
        me->ai.GetTargetRecord(far)->toggle = 1;
        AIVision::Tick(1.0f);
        tested += Bits(me, far) == 3u ? 1 : 0;
    }
    EXPECT_EQ(tested, 4);
}

TEST_F(VisionTest, APotentiallyVisibleEntityIsRetestedEverySecondTime) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    Perceiver* other = NewPerceiver({0, 0, -300}, 2);
    other->vision = 1000.0f;
    VisionParams p = Params(5000);
    AIVision::SeeTest(me, other, &p);
    ASSERT_EQ(Bits(me, other), 2u);
    // Now it stands in front, but a potentially visible entity is passed over every other time, so
    // the seer notices one test late.
    other->MoveTo({0, 0, 300});
    AIVision::SeeTest(me, other, &p);
    EXPECT_EQ(Bits(me, other), 2u) << "the toggle skips it";
    AIVision::SeeTest(me, other, &p);
    EXPECT_EQ(Bits(me, other), 3u);
}

TEST_F(VisionTest, AFrameTestsAtMostThreeTargetsAndScansOnce) {
    std::vector<Perceiver*> seers;
    for (int i = 0; i < 5; ++i) {
        Perceiver* me = NewPerceiver({300.0f * i, 0, 0}, 1);
        Perceiver* target = NewPerceiver({300.0f * i, 0, 300}, 2);
        StoreEntityHandle(&me->ai.m_target, target);
        me->ai.m_aiFlags |= kScans;
        Register(me);
        seers.push_back(me);
    }
    // One tick with five registered seers, each with a target of its own 300 ahead, shows both
    // budgets at once.
    AIVision::Tick(1.0f);
    int targetsSeen = 0, othersSeen = 0;
    for (Perceiver* me : seers) {
        GameEntity* target = EntityFromHandle(&me->ai.m_target);
        // Reading the memory directly finds what the tick wrote. The fellow seers share the side
        // and are filtered out, so the others counted here are targets of other seers.
        for (const TargetRecord& r : me->ai.m_targetMemory) {
            GameEntity* e = EntityFromHandle(&r.entity);
            if (e == target && (r.sightBits & 1)) ++targetsSeen;
            if (e && e != target && r.sightBits) ++othersSeen;
        }
    }
    EXPECT_EQ(targetsSeen, 3);
    EXPECT_EQ(othersSeen, 4) << "one scan: one seer's view of the four other targets";
}

TEST_F(VisionTest, AnImmediateTestTestsFarEntitiesFullyAndKeepsTheAgingTime) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    Perceiver* far = NewPerceiver({0, 0, 3000}, 2);
    Perceiver* target = NewPerceiver({0, 0, 100}, 2);
    StoreEntityHandle(&me->ai.m_target, target);
    Register(me);
    AIVision::Tick(2.5f);
    ASSERT_EQ(AIVision::Elapsed(), 2.5f);
    // One call is enough even at 3000, where the lists would test only every second time. The
    // elapsed time of the last tick, 2.5, must stay as it was, since aging reads it.
    AIVision::TestNow(me, far);
    EXPECT_EQ(Bits(me, far), 3u);
    EXPECT_EQ(AIVision::Elapsed(), 2.5f);
    Perceiver* mute = NewPerceiver({0, 0, 200}, 2);
    mute->aiObject = nullptr;
    AIVision::TestNow(me, mute);
    EXPECT_EQ(Bits(me, mute), 0u) << "without an AI object: nothing";
}

}  // namespace
