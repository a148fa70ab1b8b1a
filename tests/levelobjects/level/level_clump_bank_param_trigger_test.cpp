// The level's bank set-up object: its attributes set the bank memory and the
// starting clump bank; the system's start and each restart's end load that
// bank (for a named map) and the weapon banks the slots want.

#include "core/settings_record.h"
#include "framework/flow_events.h"
#include "framework/framework_hooks.h"
#include "framework/framework_start.h"
#include "framework/instance_registry.h"
#include "framework/level_sections.h"
#include "levelobjects/level/level_clump_bank_param_trigger.h"
#include "levelobjects/trigger/level_object_catalogue.h"
#include "platform/rw/rw_memory.h"
#include "support/framework_fixture.h"
#include "support/temp_disc.h"
#include "world/banks/clump_banks.h"
#include "world/banks/weapon_banks.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Kept outside the fixture because the hook that fills it is a lambda without captures and cannot
// reach a member. SetUp empties it for each test.
std::vector<int> g_stepsLevelClumpBankParamTrigger;

class LevelClumpBankParamTriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(RegisterLevelObjectClasses());
        FrameworkStart(512, 448, 32);
        RegisterFlowEvents();
        SetCurrentLevel(0);
        ClumpBanks::Init();
        WeaponBanks::Init();
        g_stepsLevelClumpBankParamTrigger.clear();
        // The hooks are saved whole and put back in TearDown. The test installs a copy with just
        // loadingStep replaced, so the framework's other hooks go on working.
        m_hooks = GetFrameworkHooks();
        FrameworkHooks steps = m_hooks;
        steps.loadingStep = [](int kind) { g_stepsLevelClumpBankParamTrigger.push_back(kind); };
        SetFrameworkHooks(steps);
    }
    void TearDown() override {
        InstanceRegistryClear();
        UnregisterFlowEvents();
        FrameworkStop();
        // Drops the map name a test may have set; the next test relies on starting without one.
        SetLevelMapName(nullptr);
        SetFrameworkHooks(m_hooks);
        ClumpBanks::Reset();
        WeaponBanks::Shutdown();
    }
    // Builds the packet in three pieces: the class and instance id, the caller's attribute
    // records, then eight zero bytes that close the list. The id is fixed so a test can address
    // the same object again with SetAttributes.
    static void Create(const AttributePacketWriter& attributes) {
        AttributePacketWriter p;
        p.Section(LevelClumpBankParamTrigger::kClassName).InstanceId({0, 0, 0, 1});
        CmdBytes packet = p.Records();
        const CmdBytes& more = attributes.Records();
        packet.insert(packet.end(), more.begin(), more.end());
        packet.insert(packet.end(), 8, 0);
        // This fixture sets up no instance block of its own, so the stream reserves room for one
        // object before creating it.
        Replay(CommandStreamWriter().Preallocate({{LevelClumpBankParamTrigger::kClassName, 1}}).CreateInstance(false, packet));
    }

private:
    FrameworkHooks m_hooks;
};

TEST_F(LevelClumpBankParamTriggerTest, AttributesSetTheBankMemoryAndTheStartingBank) {
    ASSERT_TRUE(LevelClumpBankParamTrigger::Registered());
    // Attribute 1 is the clump window and 2 the weapon memory, both in kilobytes; 0 is the
    // starting bank.
    Create(AttributePacketWriter().U32(1, 256).U32(2, 96).U32(0, 4));
    EXPECT_EQ(ClumpBanks::WindowConsoleSize(), 256u * 1024);
    // The weapon memory is shared out in three equal parts with integer division, so the total is
    // three times one part: 98304 / 3 = 32768, and here nothing is lost to rounding.
    EXPECT_EQ(WeaponBanks::TotalBudget(), 3u * (96u * 1024 / 3));
    EXPECT_EQ(ClumpBanks::DefaultClumpBank, 4);
    // A later packet without the sizes counts them as 0; -1 keeps the bank.
    Replay(CommandStreamWriter().SetAttributes(AttributePacketWriter()
                                                   .InstanceId({0, 0, 0, 1})
                                                   .Section(LevelClumpBankParamTrigger::kClassName)
                                                   .U32(0, 0xFFFFFFFFu)
                                                   .Bytes()));
    EXPECT_EQ(ClumpBanks::WindowConsoleSize(), 0u);
    EXPECT_EQ(ClumpBanks::DefaultClumpBank, 4);
    // Negative sizes become 0. At the other end 0x7FFFFFFF * 1024 needs more than 32 bits, so the
    // result stops at the largest value instead of wrapping to a small one.
    EXPECT_EQ(LevelClumpBankParamTrigger::KilobytesToBytes(-5), 0u);
    EXPECT_EQ(LevelClumpBankParamTrigger::KilobytesToBytes(0x7FFFFFFF), 0xFFFFFFFFu) << "kept within 32 bits";
}

TEST_F(LevelClumpBankParamTriggerTest, TheStartLoadsTheBanksOfANamedMapOnce) {
    // The disc holds no bank files, so every load fails to open. The logged failures are how the
    // test sees which banks were asked for.
    TempDisc disc;
    LogCapture log;
    Create(AttributePacketWriter().U32(1, 64).U32(0, 5));
    WeaponBanks::SetWantedBank(1, 27);
    // Without a map name the clump bank is not loaded; the weapon banks are.
    SendFlowEvent(eFlowStartSystem);
    EXPECT_FALSE(log.Contains("CBANK_05.BIN"));
    EXPECT_TRUE(log.Contains("weapon banks: bank 27 for slot 1 cannot be opened")) << log.Text();
    // Both loading steps are reported even though the clump bank was skipped for want of a map
    // name.
    EXPECT_EQ(g_stepsLevelClumpBankParamTrigger, (std::vector<int>{8, 9}));
    EXPECT_EQ(SendFlowEvent(eFlowStartSystem), 0) << "it leaves the start event after the first";

    // Five bytes take the four letters and the terminator. The test hands the block to
    // SetLevelMapName and does not free it.
    auto* name = static_cast<char*>(RwMalloc(5, rwMEMHINTDUR_EVENT));
    std::memcpy(name, "MP_1", 5);
    SetLevelMapName(name);
    SendFlowEvent(eFlowRestartSystemEnd);
    EXPECT_TRUE(log.Contains("LEVELS\\L_NULL\\CLUMPS\\CBANK_05.BIN cannot be opened")) << log.Text();
    // Two steps from the first start, none from the second, and two from the restart. The object
    // left the start event but still answers the restart's end.
    EXPECT_EQ(g_stepsLevelClumpBankParamTrigger.size(), 4u);
}

}  // namespace
