// Path blocking: the probe ahead of a walking controller over the collision
// world's atomics, its reports to the script, and the friendly soldier in
// the way that is asked to move.

#include "ai/ai_script_fixture.h"

#include "framework/atomic_flag_plugin.h"
#include "framework/level_sections.h"
#include "platform/rw/rp_atomic.h"
#include "platform/rw/rp_world.h"
#include "world/entity/rw_object_owners.h"

#include <vector>

namespace {

// The probe meets atomics, not entities. Each body therefore gets an atomic in the collision world
// of section slot 0, and the fixture keeps the list so that it can take them out again.
class PathBlockingTest : public ScriptedAITest {
protected:
    void SetUp() override {
        ScriptedAITest::SetUp();
        // A wall far off gives section slot 0 its collision world.
        AddWall({5000, 0, 5000}, {5100, 100, 5100});
        m_world = GetSectionSlot(0).collision;
    }
    void TearDown() override {
        // Each atomic leaves the world and lets go of the entity's frame before it is destroyed,
        // and this happens before the base teardown, while world and frames are still in use.
        for (RpAtomic* a : m_atomics) {
            RpWorldRemoveAtomic(m_world, a);
            RpAtomicSetFrame(a, nullptr);
            RpAtomicDestroy(a);
        }
        m_atomics.clear();
        ScriptedAITest::TearDown();
    }

    // The walker at the origin on a path, its steering point ahead (off
    // both axes unless told otherwise).
    AIEntity* Walker(const RwV3d& steer = {300, 0, 10}) {
        // A cursor above 0 means there is path left to walk. At 0 the probe is not run and the
        // stored flags answer instead.
        AIEntity* me = NewScriptedEntity({0, 0, 0}, 1);
        me->ai.m_activePath.cursor = 2;
        me->ai.m_movePoint = steer;
        return me;
    }
    // A character in the collision world with a body the probe can meet.
    AIEntity* Body(const RwV3d& at, int side, bool scripted = true) {
        AIEntity* e = scripted ? NewScriptedEntity(at, side) : NewEntity(at, side);
        e->SetState(eEntityCollision);
        e->m_radius = 30.0f;
        e->m_halfHeight = 90.0f;
        e->m_hitTestMode = 0;
        RpAtomic* a = RpAtomicCreate();
        const RwSphere sphere{{0, 0, 0}, 60};
        RpAtomicSetBoundingSphere(a, &sphere);
        // The atomic hangs on the entity's own root frame, so a later MoveTo carries the body
        // along without touching the collision world.
        RpAtomicSetFrame(a, e->GetRootFrame());
        SetAtomicFlag(a, 1);
        // The owner link is what leads from an atomic that was hit back to the entity whose handle
        // is recorded.
        AtomicSetOwner(a, e);
        RpWorldAddAtomic(m_world, a);
        m_atomics.push_back(a);
        return e;
    }
    // The answer is 1 for blocked and 0 for clear, or the last answer where no probe is run.
    int Probe(AIEntity* me) { return me->ai.CheckPathBlocked(1, 260.0f, 300.0f); }

    RpWorld* m_world = nullptr;
    std::vector<RpAtomic*> m_atomics;
};

TEST_F(PathBlockingTest, AFriendInTheWayIsReportedAskedToMoveAndForgottenWhenTheWayClears) {
    AIEntity* me = Walker();
    // The way runs from the origin to (300, 0, 10) and passes z 5 at x 150, so the body stands
    // exactly on it.
    AIEntity* friendAhead = Body({150, 0, 5}, 1);
    EXPECT_EQ(Probe(me), 1);
    EXPECT_EQ(Probe(me), 1) << "still blocked";
    EXPECT_EQ(me->ai.m_pathBlocked, 1);
    EXPECT_EQ(me->ai.m_blockingEntity, friendAhead->GetHandle());
    // The two reports differ in rhythm: the probe posts when the state changes, this call posts
    // each time while a friend is recorded.
    me->ai.UpdateBlockingEntity(1.0f);
    me->ai.UpdateBlockingEntity(1.0f);
    Drain();
    EXPECT_EQ(CountPrinted("AStar_PathBlocked"), 1) << "posted once";
    EXPECT_EQ(CountPrinted("BlockingEntity"), 2) << "asked every frame";

    friendAhead->MoveTo({150, 0, 600});
    EXPECT_EQ(Probe(me), 0);
    Drain();
    EXPECT_EQ(CountPrinted("AStar_PathUnBlocked"), 1);
    EXPECT_EQ(me->ai.m_blockingEntity, 0u) << "the unblocked path forgets its blocker";
}

TEST_F(PathBlockingTest, WhatBlocksAndWhatIsRecorded) {
    // The three results are separate: a player gives blocked 1, nothing recorded and no request to
    // move.
    struct Case {
        const char* what;
        int side;
        bool player;
        bool walksTowardMe;
        int blocked;
        bool recorded;
        int askedToMove;
    };
    const Case cases[] = {
        {"a player blocks but is never recorded", 1, true, false, 1, false, 0},
        {"an enemy is recorded but never asked to move", 2, false, false, 1, true, 0},
        {"an AI walking toward the walker steps aside itself", 1, false, true, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AIEntity* me = Walker();
        AIEntity* other = Body({150, 0, 5}, c.side);
        other->isPlayer = c.player;
        other->isSoldier = !c.player;
        if (c.player) other->SetKindWord(eKindPlayer | 1u);
        if (c.walksTowardMe) {
            other->ai.m_activePath.cursor = 1;
            // From x 150 a steering point at x -200 leads straight through the walker at the
            // origin.
            other->ai.m_movePoint = RwV3d{-200, 0, 0};
        }
        Printed().clear();
        EXPECT_EQ(Probe(me), c.blocked);
        EXPECT_EQ(me->ai.m_blockingEntity != 0, c.recorded);
        me->ai.UpdateBlockingEntity(1.0f);
        Drain();
        EXPECT_EQ(CountPrinted("BlockingEntity"), c.askedToMove);
        // Bodies stay in the world until TearDown, so this one must be out of the way before the
        // next case puts its own there. The extra probe then lifts the block.
        other->MoveTo({-3000, 0, -3000});
        Probe(me);
        me->ai.m_activePath.cursor = 0;
    }
}

TEST_F(PathBlockingTest, NoticeOnlyModePostsOnceUntilTheWayClears) {
    AIEntity* me = Walker();
    // With this bit the block is kept in m_blockedNotice and m_pathBlocked stays 0. The four
    // probes answer 1, 1, 0 and 1, which makes two blocked messages and one unblocked.
    me->ai.m_aiFlags |= 0x2000000;
    AIEntity* other = Body({150, 0, 5}, 1);
    EXPECT_EQ(Probe(me), 1);
    EXPECT_EQ(Probe(me), 1);
    EXPECT_EQ(me->ai.m_blockedNotice, 1);
    EXPECT_EQ(me->ai.m_pathBlocked, 0) << "the walker keeps turning toward its path";
    other->MoveTo({150, 0, 900});
    EXPECT_EQ(Probe(me), 0);
    other->MoveTo({150, 0, 5});
    EXPECT_EQ(Probe(me), 1);
    Drain();
    EXPECT_EQ(CountPrinted("AStar_PathBlocked"), 2);
    EXPECT_EQ(CountPrinted("AStar_PathUnBlocked"), 1);
}

TEST_F(PathBlockingTest, AProbeAlongAnAxisOrWithoutAPathKeepsTheLastAnswer) {
    AIEntity* me = Walker({300, 0, 0});
    // The body stands right on the way, so a probe that ran would answer 1. The 0 therefore comes
    // from the stored flag.
    Body({150, 0, 0}, 1);
    EXPECT_EQ(Probe(me), 0) << "straight along x: not run";
    me->ai.m_pathBlocked = 1;
    EXPECT_EQ(Probe(me), 1);
    me->ai.m_movePoint = RwV3d{0, 0, 300};
    EXPECT_EQ(Probe(me), 1) << "straight along z: not run";
    me->ai.m_activePath.cursor = 0;
    me->ai.m_pathBlocked = 0;
    me->ai.m_movePoint = RwV3d{300, 0, 10};
    EXPECT_EQ(Probe(me), 0) << "no path left: the flags answer";
    Drain();
    EXPECT_EQ(CountPrinted("AStar_PathBlocked"), 0);
}

TEST_F(PathBlockingTest, TheStrafeReportsNeedTheStrafeStepFlag) {
    AIEntity* me = Walker();
    AIEntity* other = Body({150, 0, 5}, 1, false);
    me->ai.m_pathBlocked = 1;
    EXPECT_EQ(me->ai.OnStrafeBlocked(other), 0);
    EXPECT_EQ(me->ai.m_pathBlocked, 0) << "without flag 0x800000 the way is clear";
    // From here the first report records the blocker and returns 0. The repeat returns 1 and posts
    // nothing more.
    me->ai.m_aiFlags |= 0x800000 | 0x8000;
    EXPECT_EQ(me->ai.OnStrafeBlocked(other), 0);
    EXPECT_EQ(me->ai.m_blockedWhileStrafing, 1);
    EXPECT_EQ(me->ai.m_blockingEntity, other->GetHandle());
    EXPECT_EQ(me->ai.OnStrafeBlocked(other), 1) << "already blocked";
    EXPECT_EQ(me->ai.OnStrafeUnblocked(), 0);
    EXPECT_EQ(me->ai.m_blockedWhileStrafing, 0);
    Drain();
    EXPECT_EQ(CountPrinted("AStar_PathBlocked"), 1);
    EXPECT_EQ(CountPrinted("AStar_PathUnBlocked"), 1);
}

TEST_F(PathBlockingTest, SharingADefendArea) {
    AIEntity* me = NewEntity({0, 0, 0});
    AIEntity* other = NewEntity({50, 0, 0});
    EXPECT_FALSE(me->ai.SharesDefendAreaWith(other));
    me->ai.m_followed = other->GetHandle();
    EXPECT_TRUE(me->ai.SharesDefendAreaWith(other)) << "the followed entity";
    // The followed handle is still set, but in this mode it no longer counts: the defend areas are
    // compared instead.
    me->ai.m_aiMode = AIMODE_IN_DEFEND_COVER;
    EXPECT_FALSE(me->ai.SharesDefendAreaWith(other)) << "not in defend cover";
    me->ai.m_aiFlags |= 0x2000;
    other->ai.m_aiFlags |= 0x2000;
    me->ai.m_defendCentre = RwV3d{0, 0, 0};
    // The limit is strict: centres 99 apart share an area, centres exactly 100 apart do not.
    other->ai.m_defendCentre = RwV3d{99, 0, 0};
    EXPECT_TRUE(me->ai.SharesDefendAreaWith(other)) << "centres within 100";
    other->ai.m_defendCentre = RwV3d{100, 0, 0};
    EXPECT_FALSE(me->ai.SharesDefendAreaWith(other));
    // The centres are still 100 apart, so the match comes from the equal object ids alone.
    me->ai.m_defendObjectId[0] = 7;
    other->ai.m_defendObjectId[0] = 7;
    EXPECT_TRUE(me->ai.SharesDefendAreaWith(other)) << "one named object";
}

}  // namespace
