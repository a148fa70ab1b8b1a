// Line of fire and grenade hints: the can-shoot queue's tests and what
// they post, and the grenade-hint gathering.

#include "ai/ai_perception_fixture.h"

#include "ai/perception/ai_line_of_fire.h"
#include "script/objects/ai_object.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Checks how often queued characters have their shooting path tested, what a result posts, and
// which path nodes become grenade hints. SetUp replaces the path test and the grenade count with
// stubs that take their answers from g_shot and count the tests there, so a test fills g_shot
// before it registers a character or ticks. Registering tests a character at once, and
// AILineOfFire::Tick then serves the queue in turns. TearDown puts the saved services back.
struct Shot {
    int clear = 0;
    int flag = 0;
    int grenades = 0;
    int tests = 0;
};
Shot g_shot;

class LineOfFireTest : public PerceptionTest {
protected:
    void SetUp() override {
        PerceptionTest::SetUp();
        m_saved = GetAILineOfFireServices();
        g_shot = Shot{};
        AILineOfFireServices s;
        // Returns 1 for a clear path and 0 for a blocked one. The lambda captures nothing, so its
        // answers come through g_shot, and it writes both out values on every call.
        s.shootingPathTest = [](GameEntity*, const RwV3d* aim, GameEntity*, int, int* flag, float* distance, int posture) {
            ++g_shot.tests;
            EXPECT_EQ(aim->z, 30.0f);
            EXPECT_EQ(posture, -1) << "the current posture";
            *flag = g_shot.flag;
            *distance = 250.0f;
            return g_shot.clear;
        };
        s.grenadeCount = [](GameEntity*) { return g_shot.grenades; };
        SetAILineOfFireServices(s);
    }
    void TearDown() override {
        SetAILineOfFireServices(m_saved);
        PerceptionTest::TearDown();
    }
    AILineOfFireServices m_saved;
};

TEST_F(LineOfFireTest, TwentyFiveCharactersAreEachTestedAboutEverySeventhFrame) {
    std::vector<Perceiver*> all;
    for (int i = 0; i < 25; ++i) {
        all.push_back(NewPerceiver({0, 0, 0}, 1));
        EXPECT_EQ(AILineOfFire::RegisterCanShoot(all.back()->aiObject), 1);
    }
    EXPECT_EQ(g_shot.tests, 25) << "each tested at once";
    // The messages of the registrations are thrown away, so the map below counts the ticks alone.
    TakePosted();
    std::map<std::uint32_t, int> tested;
    for (int frame = 0; frame < 7; ++frame) {
        AILineOfFire::Tick(1.0f);
        // With g_shot.clear at 0 each test posts one blocked message, so counting messages by
        // target counts the tests per character.
        for (const PostedMessage& p : TakePosted()) tested[p.target] += 1;
    }
    // Reaching 25 characters in 7 frames takes at least 4 tests a frame: 7 times 3 is 21 and would
    // leave four out. The limit of 2 below shows that the turns go round evenly.
    EXPECT_EQ(g_shot.tests, 25 + 7 * AILineOfFire::kCanShootBudget);
    EXPECT_EQ(tested.size(), 25u) << "every one within 7 frames";
    for (const auto& t : tested) EXPECT_LE(t.second, 2);
    EXPECT_EQ(AILineOfFire::RegisterCanShoot(nullptr), 0);
}

TEST_F(LineOfFireTest, ABlockedShotIsPostedAtEveryServiceWithItsDistance) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    AILineOfFire::RegisterCanShoot(me->aiObject);
    AILineOfFire::Tick(1.0f);
    const auto posted = TakePosted();
    ASSERT_EQ(Count(posted, "ShootingPathBlocked"), 2) << "at registration and at the service: not only on a change";
    EXPECT_EQ(CellToFloat(posted[1].args[0]), 250.0f);
    // The last result is kept as 1 for blocked and 2 for clear, as the next test shows.
    EXPECT_EQ(me->ai.m_lineOfFire, 1);
}

TEST_F(LineOfFireTest, OnlyASoldierWithGrenadesIsToldToThrowOne) {
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    g_shot.clear = 1;
    // The path stays clear and the flag set for the whole test, so the grenade count and then
    // isSoldier are what change the outcome.
    g_shot.flag = 1;
    AILineOfFire::RegisterCanShoot(me->aiObject);
    EXPECT_TRUE(TakePosted().empty()) << "no grenades";
    EXPECT_EQ(me->ai.m_lineOfFire, 2);
    g_shot.grenades = 2;
    AILineOfFire::Tick(1.0f);
    auto posted = TakePosted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].name, "MaybeThrowAGrenade");
    me->isSoldier = false;
    AILineOfFire::Tick(1.0f);
    EXPECT_TRUE(TakePosted().empty()) << "not a soldier";
    AILineOfFire::UnregisterCanShoot(me->aiObject);
    EXPECT_EQ(AILineOfFire::CanShootMembers(), 0);
    EXPECT_EQ(me->ai.m_lineOfFire, 2) << "the result stays after leaving";
}

TEST_F(LineOfFireTest, GrenadeHintsAreTheNearestThreeHintNodesWithin1000) {
    // Node 3 is in range at about 424 but has no hint type, and node 4 has one but lies 1200 away.
    // That leaves nodes 1 and 2.
    ASSERT_TRUE(LoadGraph("cellsize 4000\n"
                          "node 1 400 0 0 type 15 orient 0 0 0 0\n"
                          "node 2 0 0 600 type 16 orient 0 0.7071068 0 0.7071068\n"
                          "node 3 300 0 300\n"
                          "node 4 1200 0 0 type 15\n"));
    Perceiver* me = NewPerceiver({0, 0, 0}, 1);
    EXPECT_NE(AILineOfFire::RegisterGrenadeHint(me->aiObject), 0);
    EXPECT_NE(AILineOfFire::RegisterGrenadeHint(me->aiObject), 0);
    EXPECT_EQ(AILineOfFire::GrenadeHintMembers(), 1) << "one entry however often";
    AILineOfFire::Tick(1.0f);
    ASSERT_EQ(me->ai.m_grenadeHintCount, 2);
    // The order of the two hints is not fixed, so the slot of the type 15 node is looked up first.
    // Its mask bit follows the slot: 1 for slot 0, 2 for slot 1.
    int type15 = me->ai.m_grenadeHintPos[0].x == 400.0f ? 0 : 1;
    EXPECT_EQ(me->ai.m_grenadeHintMask, 1u << type15);
    EXPECT_EQ(me->ai.m_grenadeHintDir[type15].z, 1.0f) << "a zero quaternion turns nothing";
    EXPECT_NEAR(me->ai.m_grenadeHintDir[1 - type15].x, 1.0f, 1e-5f) << "a quarter turn about the vertical";
    // The next tick gathers afresh, so hints left behind must vanish together with their mask
    // bits.
    me->MoveTo({5000, 0, 5000});
    AILineOfFire::Tick(1.0f);
    EXPECT_EQ(me->ai.m_grenadeHintCount, 0);
    EXPECT_EQ(me->ai.m_grenadeHintMask, 0u);
    AILineOfFire::UnregisterGrenadeHint(me->aiObject);
    EXPECT_EQ(AILineOfFire::GrenadeHintMembers(), 0);
}

}  // namespace
