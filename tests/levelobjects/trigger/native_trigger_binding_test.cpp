// The natives' trigger services as the trigger base class fills them: the
// trigger rows of the natives are thin calls into a level's real triggers.

#include "levelobjects/level_object_fixture.h"

#include "god/god_database.h"
#include "god/god_named_object.h"
#include "levelobjects/trigger/trigger.h"
#include "script/natives/services/native_services.h"
#include "levelobjects/trigger/native_trigger_binding.h"

#include <new>

namespace {

class NativeTriggerBindingTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        InstallNativeTriggerServices();
    }
    void TearDown() override {
        SetNativeTriggerServices(NativeTriggerServices{});
        LevelObjectTest::TearDown();
    }
};

TEST_F(NativeTriggerBindingTest, TheServicesReachTheTriggerAndItsNamedObject) {
    // The name is loaded before the trigger asks for it, so it binds at once.
    const GodID name{0x55, 1};
    void* memory = GodAssetPoolAlloc(static_cast<int>(sizeof(GodNamedObject)));
    ASSERT_NE(memory, nullptr);
    auto* named = new (memory) GodNamedObject(name);
    ASSERT_TRUE(GodAssetRegister(named));

    LevelObjectWriter w("Trigger", Id(1));
    w.At(10, 0, 0).Volume(2, 4, 5, 6).TriggerId(0, CmdGodId{0x55, 1});
    Trigger* trigger = CreateAs<Trigger>(w);
    ASSERT_NE(trigger, nullptr);
    const NativeTriggerServices& s = GetNativeTriggerServices();

    EXPECT_EQ(s.namedObjectTrigger(named), trigger);
    EXPECT_EQ(s.type(trigger), 0);
    EXPECT_EQ(s.boxSize(trigger, 0), 4.0f);
    EXPECT_EQ(s.boxSize(trigger, 2), 6.0f);
    EXPECT_EQ(s.matrix(trigger)->pos.x, 10.0f);
    const RwV3d inside{11.0f, 0.0f, 0.0f}, outside{15.0f, 0.0f, 0.0f};
    EXPECT_TRUE(s.contains(trigger, &inside));
    EXPECT_FALSE(s.contains(trigger, &outside));
    EXPECT_FALSE(s.contains(nullptr, &inside));

    s.setPosition(trigger, 100.0f, 0.0f, 0.0f);
    EXPECT_EQ(trigger->Position().x, 100.0f);
    s.restorePosition(trigger);
    EXPECT_EQ(trigger->Position().x, 10.0f);
    s.setActionIcon(trigger, 5);
    EXPECT_EQ(trigger->ActionIcon() & 0x0F, 5);
    s.setProximityChecksOff(trigger, true);
    EXPECT_TRUE(trigger->HasFlag(Trigger::eFlagNoProximity));
    s.setProximityChecksOff(trigger, false);
    EXPECT_FALSE(trigger->HasFlag(Trigger::eFlagNoProximity));
    EXPECT_EQ(s.spawnEntity(trigger), nullptr) << "a plain trigger spawns nothing";

    // A reference that is no trigger of the level is compared, never followed.
    const std::uintptr_t bound = named->target;
    named->target = bound + 64;
    EXPECT_EQ(s.namedObjectTrigger(named), nullptr);
    named->target = bound;
    named->flags = 0;
    EXPECT_EQ(s.namedObjectTrigger(named), nullptr) << "without the trigger flag the reference is not read";
}

}  // namespace
