#include "script/objects/performance_services.h"
#include "script/objects/pobject.h"
#include "script/objects/script_objects.h"
#include "script/script_objects_fixture.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

#include <cstdint>
#include <vector>

namespace {

using Ints = std::vector<int>;
using Keys = std::vector<std::uint32_t>;

// An entity that keeps what it was asked to play.
class PerformingEntity : public GameEntity {
public:
    int UsesAsset(GodID) override { return 0; }
    AIObject* GetAIObject() override { return AIObject::Resolve(ai); }
    const void* GetPerformanceData() override { return hasRecord ? record : nullptr; }
    int PlayAnim(std::uint32_t key, int, int, int, float, float, float) override {
        played.push_back(key);
        return key == failing ? 0 : 1;
    }
    void SetPosture(int value) override { posture = value; }

    ObjectHandle ai = 0;
    Keys played;
    std::uint32_t failing = 0;
    bool hasRecord = false;
    std::uint8_t record[12] = {};
    int posture = -1;
};

const std::uint32_t kTransition[3] = {0x71, 0x72, 0x73};

class PObjectTest : public ScriptObjectsTest {
protected:
    void SetUp() override {
        ScriptObjectsTest::SetUp();
        EntityHandleTableClear();
        EntityHandleAllocate(&entity);
        Register(R"(blob class id=90
state 0
  handler PerformanceFinished finished
  handler CoverTransitionFinished cover
finished:
  push 4
  call Print
  stop
cover:
  push 5
  call Print
  stop
)");
        AIObject* ai = NewAIObject();
        ai->SetStateMachine(90, false);
        entity.ai = ai->m_handle;
        player = static_cast<PObject*>(CreateScriptObject(eHandlePObject));
        ASSERT_NE(player, nullptr);
        player->Init(&entity, 2);
    }
    void TearDown() override {
        SetPerformanceServices(PerformanceServices{});
        EntityHandleTableSlotFree(entity.GetHandle());
        ScriptObjectsTest::TearDown();
    }
    // Requests and applies a performance, then ends animations until the
    // player is done (at most limit times).
    void Play(std::int32_t id, int limit = 10) {
        player->RequestPerformance(id, nullptr, nullptr, 0, 0, 0, 0, 0);
        player->UpdatePerformance(1.0f);
        for (int i = 0; i < limit && !player->Done(); ++i) player->OnPerformanceDone(0, 0);
        Tick();
    }

    PerformingEntity entity;
    PObject* player = nullptr;
};

// The code plays a list, loops an animation twice (one per animation end)
// and ends, which posts "PerformanceFinished" to the entity's AI object.
TEST_F(PObjectTest, APerformancePlaysItsListsAndLoopsThenReportsItsEnd) {
    Register(R"(blob performance id=5
  playlist 0 0xA1 0xA2
  push 2
  playloop 0 0xB1
  endperf finish
)");
    player->RequestPerformance(5, nullptr, nullptr, 0, 0, 0, 0, 0);
    EXPECT_EQ(player->Pending(), 5);
    player->UpdatePerformance(1.0f);
    EXPECT_EQ(entity.played, (Keys{0xA1, 0xA2, 0xB1}));
    EXPECT_FALSE(player->Done());
    player->OnPerformanceDone(0, 0);
    EXPECT_EQ(entity.played, (Keys{0xA1, 0xA2, 0xB1, 0xB1}));
    player->OnPerformanceDone(0, 0);
    EXPECT_TRUE(player->Done());
    EXPECT_TRUE(Printed().empty()) << "posted, not delivered yet";
    Tick();
    EXPECT_EQ(Printed(), (Ints{4}));
    EXPECT_EQ(player->UpdatePerformance(1.0f), -1) << "nothing pending";
}

// An id without a definition plays nothing and is over at once.
TEST_F(PObjectTest, AnUnknownPerformanceFinishesAtOnce) {
    Play(999);
    EXPECT_TRUE(entity.played.empty());
    EXPECT_TRUE(player->Done());
    EXPECT_EQ(Printed(), (Ints{4}));
}

// A transition of three animations plays them on three animation ends, then
// the performance's code runs; a failing animation ends the transition and
// runs the code at once.
TEST_F(PObjectTest, TransitionsPlayTheirAnimationsOneByOneBeforeTheCode) {
    Register("blob performance id=5\n  playlist 0 0xA1\n  endperf finish\n");
    Register("blob performance id=6\n  playlist 0 0xC1\n  endperf finish\n");
    PerformanceServices services;
    services.findByPerformance = [](std::int32_t current, std::int32_t target) {
        PerformanceTransition t;
        if (current == 5 && target == 6) t = PerformanceTransition{true, 3, 0, 0, kTransition};
        return t;
    };
    SetPerformanceServices(services);
    Play(5);
    entity.played.clear();
    player->RequestPerformance(6, nullptr, nullptr, 0, 0, 0, 0, 0);
    player->UpdatePerformance(1.0f);
    EXPECT_EQ(entity.played, (Keys{0x71}));
    EXPECT_TRUE(player->TransitionPlaying());
    player->OnPerformanceDone(0, 0);
    player->OnPerformanceDone(0, 0);
    EXPECT_EQ(entity.played, (Keys{0x71, 0x72, 0x73}));
    player->OnPerformanceDone(0, 0);
    EXPECT_EQ(entity.played, (Keys{0x71, 0x72, 0x73, 0xC1}));
    EXPECT_FALSE(player->TransitionPlaying());

    // Back to 5 (no transition), then to 6 with the second animation failing.
    Play(5);
    entity.played.clear();
    entity.failing = 0x72;
    player->RequestPerformance(6, nullptr, nullptr, 0, 0, 0, 0, 0);
    player->UpdatePerformance(1.0f);
    player->OnPerformanceDone(0, 0);
    EXPECT_EQ(entity.played, (Keys{0x71, 0x72, 0xC1}));
}

// The request rules: the running performance again only clears pending; a
// locked request ignores unlocked ones until the next update; a forced one
// waits for the current animation to end.
TEST_F(PObjectTest, RequestsRunningLockedAndForced) {
    Register("blob performance id=5\n  push 3\n  playloop 0 0xA1\n  endperf finish\n");
    Register("blob performance id=6\n  playlist 0 0xC1\n  endperf finish\n");
    player->RequestPerformance(5, nullptr, nullptr, 0, 0, 0, 0, 0);
    player->UpdatePerformance(1.0f);
    ASSERT_FALSE(player->Done());
    player->RequestPerformance(5, nullptr, nullptr, 0, 0, 0, 0, 0);
    EXPECT_EQ(player->Pending(), -1) << "already playing";

    player->RequestPerformance(6, nullptr, nullptr, 0, 0, 1, 0, 0);
    player->RequestPerformance(5, nullptr, nullptr, 1, 0, 0, 0, 0);
    EXPECT_EQ(player->Pending(), 6) << "locked: the unlocked request is ignored";
    player->UpdatePerformance(1.0f);
    EXPECT_FALSE(player->Locked()) << "the update clears the lock";
    EXPECT_EQ(player->CurrentId(), 6);

    Tick();  // the end of 6
    Printed().clear();
    player->ForcePerformance(6);
    player->OnPerformanceDone(0, 0);
    Tick();
    EXPECT_EQ(Printed(), (Ints{4})) << "forcing the current performance only reports its end";
    EXPECT_EQ(player->CurrentId(), 6);

    player->ForcePerformance(5);
    EXPECT_EQ(player->RequestFlags(), static_cast<std::uint32_t>(ePerfRequestForced));
    player->UpdatePerformance(1.0f);
    EXPECT_EQ(player->CurrentId(), 6) << "a forced request is not applied by the update";
    player->OnPerformanceDone(0, 0);
    EXPECT_EQ(player->Pending(), 5) << "asked again without options when the animation ends";
    player->UpdatePerformance(1.0f);
    EXPECT_EQ(player->CurrentId(), 5);

}

// Branches chosen by range, by weight after a range miss and by order;
// uses are counted per definition.
TEST_F(PObjectTest, ChooseBranchByRangeWeightAndOrder) {
    Register(R"(blob performance id=7
row
  branch low_ low=0 high=10
  branch high_ low=11 high=20 uses=1
row
  branch a low=1 high=1 norepeat=1
  branch b low=2 high=2
  endperf finish
low_:
  endperf finish
high_:
  endperf finish
a:
  endperf finish
b:
  endperf finish
)");
    player->RequestPerformance(7, nullptr, nullptr, 0, 0, 0, 0, 0);
    player->UpdatePerformance(1.0f);
    ASSERT_NE(player->Definition(), nullptr);
    int low = player->ChooseBranch(0, 2, 5);
    int high = player->ChooseBranch(0, 2, 15);
    EXPECT_GT(low, 0);
    EXPECT_GT(high, low);
    EXPECT_EQ(player->ChooseBranch(0, 2, 15), 0) << "used up";
    EXPECT_EQ(player->ChooseBranch(0, 1, 15), low) << "weighted among what is left";
    EXPECT_EQ(player->ChooseBranch(0, 2, 99), 0) << "no range holds it";
    int a = player->ChooseBranch(1, 3, 0);
    EXPECT_GT(a, 0);
    EXPECT_NE(player->ChooseBranch(1, 3, 0), a) << "no repeat of the last chosen";
    EXPECT_EQ(player->ChooseBranch(1, 9, 0), 0) << "other modes choose nothing";
    EXPECT_EQ(player->ChooseBranch(5, 2, 0), 0) << "a row the definition has not";
}

// The performance record's posture reaches the entity; a cover request
// posts "CoverTransitionFinished".
TEST_F(PObjectTest, RecordPostureAndCoverTransitions) {
    Register("blob performance id=8\n  endperf finish\n");
    entity.hasRecord = true;
    entity.record[2] = 42;
    RwV3d at{1.0f, 2.0f, 3.0f};
    player->RequestPerformance(8, &at, nullptr, 0, 0, 0, 1, 0);
    EXPECT_EQ(player->RequestFlags(), static_cast<std::uint32_t>(ePerfRequestCover));
    player->UpdatePerformance(1.0f);
    Tick();
    EXPECT_EQ(entity.posture, 42);
    EXPECT_EQ(Printed(), (Ints{5, 4}));
}

}  // namespace
