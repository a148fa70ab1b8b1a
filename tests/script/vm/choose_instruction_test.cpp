#include "script/objects/pobject.h"
#include "script/objects/script_objects.h"
#include "script/vm/script_vm.h"
#include "script/script_objects_fixture.h"
#include "world/entity/entity_handle.h"
#include "world/entity/game_entity.h"

#include <cstdint>
#include <cstring>

namespace {

class PlayingEntity : public GameEntity {
public:
    int UsesAsset(GodID) override { return 0; }
    int PlayAnim(std::uint32_t, int, int, int, float, float, float) override { return 1; }
};

// The choose waits behind one looped animation, so the test can spoil the
// definition between runs of the player, as data that slipped past the
// loader would.
const char* const kChoosing = R"(blob performance id=21
row
  branch there low=0 high=10
  push 1
  playloop 0 0xB1
  push 5
  choose 0 2
  endperf finish
there:
  endperf finish
)";

class ChooseInstructionTest : public ScriptObjectsTest {
protected:
    void SetUp() override {
        ScriptObjectsTest::SetUp();
        EntityHandleTableClear();
        EntityHandleAllocate(&entity);
        player = static_cast<PObject*>(CreateScriptObject(eHandlePObject));
        ASSERT_NE(player, nullptr);
        player->Init(&entity, 2);
    }
    void TearDown() override {
        EntityHandleTableSlotFree(entity.GetHandle());
        ScriptObjectsTest::TearDown();
    }

    PlayingEntity entity;
    PObject* player = nullptr;
};

// A choice whose target lies outside the running blob stops the run with
// an instruction-pointer fault before the target is formed (the second
// case would wrap the address space, which the sanitizer reports), and the
// player keeps the registers it had before the run.
TEST_F(ChooseInstructionTest, AChoiceOutsideTheBlobIsRefusedBeforeItsTargetIsFormed) {
    struct Case {
        const char* what;
        std::uint16_t offset;  // words from the definition's code
        bool codeAtTheTop;     // the definition's code not in the blob
    };
    const Case cases[] = {
        {"an offset past the blob's end", 0xFFFF, false},
        {"a code position outside the blob", 64, true},
    };
    const ScriptBlob* registered = Register(kChoosing);
    ASSERT_NE(registered, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        player->RequestPerformance(21, nullptr, nullptr, 1, 0, 0, 0, 0);  // again from its start
        player->UpdatePerformance(1.0f);
        ASSERT_EQ(player->Definition(), registered);
        ASSERT_FALSE(player->Done()) << "waiting on the looped animation";

        auto* blob = const_cast<ScriptBlob*>(registered);
        unsigned char branch[kScriptChoiceBranchSize] = {};
        const std::int16_t low = 0, high = 10;
        std::memcpy(branch, &low, 2);
        std::memcpy(branch + 2, &high, 2);
        std::memcpy(branch + 4, &c.offset, 2);
        const unsigned char* const kept = blob->rows[0].branches;
        const std::uint32_t* const keptCode = blob->code;
        blob->rows[0].branches = branch;
        if (c.codeAtTheTop) blob->code = reinterpret_cast<const std::uint32_t*>(~std::uintptr_t{15});

        const int faults = ScriptVM::FaultCount();
        player->OnPerformanceDone(0, 0);
        EXPECT_EQ(ScriptVM::FaultCount(), faults + 1);
        EXPECT_EQ(ScriptVM::LastFault(), eScriptFaultInstructionPointer);

        blob->rows[0].branches = kept;
        blob->code = keptCode;
    }
}

// The same choice inside the blob is taken.
TEST_F(ChooseInstructionTest, AChoiceInsideTheBlobIsTaken) {
    ASSERT_NE(Register(kChoosing), nullptr);
    player->RequestPerformance(21, nullptr, nullptr, 0, 0, 0, 0, 0);
    player->UpdatePerformance(1.0f);
    const int faults = ScriptVM::FaultCount();
    player->OnPerformanceDone(0, 0);
    EXPECT_EQ(ScriptVM::FaultCount(), faults);
    EXPECT_TRUE(player->Done());
}

}  // namespace
