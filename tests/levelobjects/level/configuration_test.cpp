// The catalogue and the level configuration objects: every class is known
// with the room its host object needs, path nodes are never made, and the
// section, starting-section, pool-size and stream-clump objects write what
// the loaders read.

#include "levelobjects/level_object_fixture.h"

#include "framework/behavior_registry.h"
#include "framework/cevent.h"
#include "framework/framework_start.h"
#include "framework/instance_registry.h"
#include "framework/level_sections.h"
#include "levelobjects/level/cpool_sizes.h"
#include "levelobjects/level/level_info.h"
#include "levelobjects/trigger/level_object_catalogue.h"
#include "levelobjects/trigger/level_object_create.h"
#include "levelobjects/level/section_info.h"
#include "levelobjects/level/section_trigger.h"
#include "levelobjects/level/starting_sections.h"
#include "levelobjects/streaming/stream_clump_trigger.h"
#include "script/objects/script_objects.h"
#include "support/framework_fixture.h"
#include "world/entity/entity_pools.h"
#include "world/entity/game_entity_pool.h"
#include "world/entity/level_globals.h"

#include <cmath>
#include <limits>

namespace {

// SectionInfo, StartingSections and LevelInfo are driven through static calls, so SetUp starts all
// three afresh after the base fixture is up. A test that expects defaults would otherwise see
// values written by the test before it.
class ConfigurationTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        SectionInfo::LevelStart();
        StartingSections::LevelStart();
        LevelInfo::LevelStart();
    }
};

TEST_F(ConfigurationTest, EveryClassIsRegisteredWithRoomForItsHostObject) {
    const char* names[] = {"Trigger",         "SplinePath",       "SectionInfo",        "StartingSections",
                           "LevelInfo",       "CPoolSizes",       "PS2PadMap",          "PathNode",
                           "SectionTrigger",  "StreamClumpTrigger", "LevelClumpBankParamTrigger"};
    for (const char* name : names) {
        const BehaviorClassInfo* info = FindBehaviorClass(name);
        // ASSERT rather than EXPECT, because the next line reads through info.
        ASSERT_NE(info, nullptr) << name;
        // Registered sizes are kept in whole 64-byte steps: a host object of 65 bytes needs 128.
        EXPECT_EQ(info->size % 64, 0u) << name;
    }
    EXPECT_GE(BehaviorClassSize("Trigger"), sizeof(Trigger));
    EXPECT_GE(BehaviorClassSize("SectionTrigger"), sizeof(SectionTrigger));
    // The base SetUp has already registered the classes, so this is a repeat call and must still
    // answer true.
    EXPECT_TRUE(RegisterLevelObjectClasses()) << "registering again is harmless";
    // Path nodes arrive with the path graph; the stream never makes one.
    Create(LevelObjectWriter("PathNode", Id(1)));
    // The class name is known to the registry, yet replaying its packet must leave no instance
    // behind.
    EXPECT_EQ(InstanceRegistryCount(), 0);
}

TEST_F(ConfigurationTest, SectionMemoryDefaultsAndOddSizesGiveEightMegabytes) {
    // 0x800000 is 8 * 1024 * 1024, the same eight megabytes that GetSectionValue gives as a float.
    EXPECT_EQ(SectionInfo::SharedSectionBytes(), 0x800000u);
    EXPECT_FLOAT_EQ(SectionInfo::GetSectionValue(), 8.0f);
    // Zero, a negative and a NaN must all fall back to the default. The NaN needs its own case
    // because it compares false with everything, so a plain "not above zero" test written as mb <=
    // 0 would let it through.
    for (float mb : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        Create(LevelObjectWriter("SectionInfo", Id(1)).OwnFloat(0, mb));
        EXPECT_EQ(SectionInfo::SharedSectionBytes(), 0x800000u) << mb;
    }
    // 2.5 MB is 2.5 * 1048576 = 2621440 bytes, or 0x280000. The shared size keeps the half
    // megabyte, while the settings record holds whole megabytes and so rounds up to 3.
    Create(LevelObjectWriter("SectionInfo", Id(1)).OwnFloat(0, 2.5f));
    EXPECT_EQ(SectionInfo::SharedSectionBytes(), 0x280000u);
    EXPECT_EQ(GetSectionSettings().sizeSettingMb, 3u) << "whole megabytes, never fewer than asked";
    EXPECT_FALSE(GetSectionSettings().HasPerSectionSizes());
    // Slot mode: the four budgets size the slots.
    Create(LevelObjectWriter("SectionInfo", Id(2)).OwnU32(1, 1).OwnU32(3, 0x100000).OwnU32(9, 7).OwnU32(18, 1));
    EXPECT_EQ(SectionInfo::GetSectionFlag(), 1);
    EXPECT_EQ(GetSectionSettings().sectionSizes[0], 0x180000u);
    EXPECT_EQ(GetSectionSettings().sectionSizes[1], 0x100000u);
    EXPECT_TRUE(GetWantedSections().perSlotMode);
    EXPECT_EQ(SectionInfo::Group(1).slotMode, 0) << "attribute 7 belongs to the unread second group";
    EXPECT_EQ(SectionInfo::Group(1).slotBudget[1], 7);
    // A level start must undo slot mode in both places, the class's own flag and the
    // wanted-sections record.
    SectionInfo::LevelStart();
    EXPECT_EQ(SectionInfo::GetSectionFlag(), 0);
    EXPECT_FALSE(GetWantedSections().perSlotMode);
}

TEST_F(ConfigurationTest, StartingSectionsAndLevelInfoFillTheLevelSettings) {
    // Sections and target slots alternate from attribute 1: entry i has its section at 1 + 2i and
    // its slot at 2 + 2i. Entry 3 thus reads 7 and 8. Attribute 8 is left out, so its slot stays
    // at the default 4, and the 5 in attribute 9 must not land there.
    Create(LevelObjectWriter("StartingSections", Id(1)).OwnU32(0, 1).OwnU32(1, 7).OwnU32(2, 3).OwnU32(7, 9).OwnU32(9, 5));
    // Held by reference, so the checks after LevelStart see the reset record and not a copy taken
    // before it.
    const WantedSections& wanted = GetWantedSections();
    EXPECT_TRUE(wanted.present);
    EXPECT_EQ(wanted.sections[0], 7);
    EXPECT_EQ(wanted.targetSlots[0], 3);
    EXPECT_EQ(wanted.sections[3], 9);
    EXPECT_EQ(wanted.targetSlots[3], 4) << "attribute 9 is not one of its own";
    StartingSections::LevelStart();
    EXPECT_FALSE(wanted.present);
    EXPECT_EQ(wanted.sections[0], 1);
    Create(LevelObjectWriter("LevelInfo", Id(2)).OwnFloat(4, 2.5f).OwnFloat(5, 9.0f));
    EXPECT_FLOAT_EQ(LevelInfo::Value(4), 2.5f);
}

TEST_F(ConfigurationTest, PoolSizesAreClampedAndAppliedWhenTheSystemStarts) {
    // Attribute numbers do not follow pool numbers: 7 fills pool 6, 6 fills pool 7 and 3 fills
    // pool 4. Attributes 9 and 10 are not entity pools at all but the script task settings. The
    // word 0xFFFFFFFF is read as -1.
    auto* sizes = CreateAs<CPoolSizes>(LevelObjectWriter("CPoolSizes", Id(1))
                                           .OwnU32(7, 40)
                                           .OwnU32(6, 0xFFFFFFFFu)
                                           .OwnU32(3, 4)
                                           .OwnU32(9, 60)
                                           .OwnU32(10, 2));
    ASSERT_NE(sizes, nullptr);
    EXPECT_EQ(sizes->Counts()[6], 33) << "pool 6 holds at most 33";
    EXPECT_EQ(sizes->Counts()[7], 0) << "a negative count is none";
    EXPECT_EQ(sizes->Counts()[4], 4) << "attribute 3 fills pool 4";
    // No attribute was written for pool 0, so 25 is its default.
    EXPECT_EQ(sizes->Counts()[0], 25);
    EXPECT_EQ(CPoolSizes::TaskPoolCount(), 60);
    EXPECT_EQ(CPoolSizes::InputListsPerTask(), 2);

    // The entity pools are made with the counts when the system starts.
    EntitySystemShutdown();
    CEvent& startSystem = FrameworkEventHandle(eFwStartSystem);
    ASSERT_TRUE(startSystem.HasLinks()) << "the object waits for the start";
    startSystem.Send(0);
    ASSERT_TRUE(EntitySystemStarted());
    // Entries 4, 6 and 7 come from the packet, the last two after clamping (40 to 33, -1 to 0).
    // The others are defaults.
    const std::uint32_t made[kEntityPoolCount] = {25, 30, 30, 5, 4, 1, 33, 0, 30};
    for (int i = 0; i < kEntityPoolCount; ++i) {
        EXPECT_EQ(GetGameEntityPool(i).m_recordCount, made[i]) << "pool " << i;
        EXPECT_EQ(GetGameEntityPool(i).m_recordSize, static_cast<std::uint32_t>(kEntityPoolRecordSizes[i])) << i;
    }
    EXPECT_FALSE(startSystem.HasLinks()) << "once started the object lets go of the event";
    // So a later start makes no pools of its own.
    EntitySystemShutdown();
    startSystem.Send(0);
    EXPECT_FALSE(EntitySystemStarted());
    // Puts back the pools that the fixture's SetUp made, so TearDown meets the state it expects.
    GameEntityPoolsInit();

    // The script pools also exist since SetUp. They are stopped and started again so that the
    // sizes can be set before ScriptObjectsCreatePools, which is the step that uses them.
    ScriptObjectsStop();
    ScriptObjectsStart();
    ScriptObjectsSetTaskPoolSizes(CPoolSizes::TaskPoolCount(), 2.0f);
    ScriptObjectsCreatePools();
    EXPECT_EQ(ScriptTaskPool().Capacity(), 60);
}

TEST_F(ConfigurationTest, SectionAndStreamClumpTriggersGiveTheirWords) {
    auto* section = CreateAs<SectionTrigger>(
        LevelObjectWriter("SectionTrigger", Id(1)).OwnU32(0, 2).OwnU32(1, 3).OwnU32(2, 4).OwnU32(3, 5).OwnU32(4, 2));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->GetTriggerType(), 4);
    // The five attributes come back unchanged as type words 0 to 4.
    const std::int32_t words[] = {2, 3, 4, 5, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(section->TypeWord(i), words[i]) << i;
    // With a weapon stream and no local player the trigger does nothing.
    ClearLevelGlobals();
    auto* stream = CreateAs<StreamClumpTrigger>(LevelObjectWriter("StreamClumpTrigger", Id(2)).OwnU32(0, 3).OwnU32(1, 1));
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->GetTriggerType(), 28);
    // No expectation follows: the check is that entering with a null entity and no player returns
    // normally.
    stream->OnClassEnter(nullptr);
}

}  // namespace

namespace {

// A class name taken by a smaller class is a broken build: the class is
// refused.
struct Cramped : public CBehavior {
    static constexpr const char* kClassName = "CrampedForTest";
    static constexpr std::uint32_t kConsoleSize = 0x40;
    // Pushes the host object well past the 64 bytes (0x40) the class declares, so that size cannot
    // hold it.
    char room[500] = {};
};

// A placeholder for registration; the test creates no instance through it.
CBehavior* NoCreate(const AttributePacket&) { return nullptr; }

class LevelObjectCatalogue : public ::testing::Test {
protected:
    // The name sits in the process-wide class registry and would otherwise still be taken when
    // later tests run.
    void TearDown() override { UnregisterBehaviorClass(Cramped::kClassName); }
};

TEST_F(LevelObjectCatalogue, AClassWithoutRoomForItsHostObjectIsRefusedByName) {
    // The order matters: the name has to be held at 64 bytes before RegisterLevelObjectClass
    // compares that room with the size of Cramped, which is over 500.
    ASSERT_TRUE(RegisterBehaviorClass(Cramped::kClassName, NoCreate, 64, true));
    EXPECT_FALSE(RegisterLevelObjectClass<Cramped>());
    EXPECT_EQ(BehaviorClassSize(Cramped::kClassName), 64u) << "the smaller class keeps the name";
}

}  // namespace
