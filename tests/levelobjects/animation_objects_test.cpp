// The level's animation objects: the bank slot sizes, made once when the
// system starts, and the packs the slots load from the disc by their names.

#include "level_object_fixture.h"

#include "animwriter/anim_bank_writer.h"
#include "core/name_hash.h"
#include "framework/flow_events.h"
#include "framework/framework_start.h"
#include "god/god_database.h"
#include "godwriter/god_records.h"
#include "godwriter/god_writer.h"
#include "god/god_memory_stream.h"
#include "god/god_record_header.h"
#include "levelobjects/canim_bank_info.h"
#include "levelobjects/canim_pack_selector.h"
#include "support/temp_disc.h"
#include "world/animation/anim_banks.h"
#include "world/animation/anim_system.h"

#include <vector>

namespace {

CmdBytes Words(const std::vector<std::uint32_t>& words) {
    CmdBytes out;
    for (std::uint32_t w : words)
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(w >> (8 * i)));
    return out;
}

class AnimationObjectsTest : public LevelObjectTest {
protected:
    void SetUp() override {
        LevelObjectTest::SetUp();
        AnimSystemStart();
        AnimBanksInit();
    }
    void TearDown() override {
        AnimBanksShutdown();
        AnimSystemStop();
        LevelObjectTest::TearDown();
    }
    static int StartSystem() { return FrameworkEventHandle(eFwStartSystem).Send(); }
    // A text record as the level's database file brings it.
    static void Deliver(GodID id, const std::string& text) {
        const GodBytes bytes = GodWriteRecords({GodRecords::String(id, text)});
        GodMemoryStream in(bytes.data(), bytes.size());
        GodRecordHeader header;
        ASSERT_TRUE(GodReadRecordHeader(in, &header));
        GodAssetDeliver(in, header);
    }
};

// Sizes are kept rounded up to whole words, only the first six make the
// slots, and only the first start makes them.
TEST_F(AnimationObjectsTest, BankInfoMakesItsSixSlotsOnceWhenTheSystemStarts) {
    auto* info = CreateAs<CAnimBankInfo>(
        LevelObjectWriter("CAnimBankInfo", Id(1)).OwnU32(0, 1001).OwnU32(1, 4096).OwnU32(6, 8).OwnU32(12, 9));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->BankSizes()[0], 1004u);
    EXPECT_EQ(info->BankSizes()[1], 4096u);
    EXPECT_EQ(info->BankSizes()[2], CAnimBankInfo::kDefaultSize) << "sizes not given stay at a megabyte";
    EXPECT_EQ(AnimBankSlotCount(), 0);
    StartSystem();
    ASSERT_EQ(AnimBankSlotCount(), 6);
    EXPECT_EQ(AnimBankSlotAt(0)->bufferSize, 1004u);
    EXPECT_EQ(AnimBankSlotAt(1)->bufferSize, 4096u);
    EXPECT_EQ(AnimBankSlotAt(5)->bufferSize, CAnimBankInfo::kDefaultSize);
    AnimBankSlotAt(1)->loaded = 1;
    StartSystem();
    EXPECT_EQ(AnimBankSlotAt(1)->loaded, 1) << "a second start leaves the slots as they are";
}

// Each slot loads the pack its name record names, from ANIMGRPS; a pack
// already in its slot is not loaded again, and the restart set replaces
// the level's own after a restart.
TEST_F(AnimationObjectsTest, PackSelectorLoadsTheNamedPacksIntoTheirSlots) {
    TempDisc disc;
    animwriter::Bank bank;
    bank.entries.push_back(animwriter::Entry{animwriter::TurningClip("CH_WAVE", 1.0f), 0});
    disc.Write("ANIMGRPS/MP_1B/MP_1B_WAVE", animwriter::WriteBank(bank));
    animwriter::Bank other;
    other.entries.push_back(animwriter::Entry{animwriter::TurningClip("CH_SIT", 1.0f), 0});
    disc.Write("ANIMGRPS/MP_1B/MP_1B_SIT", animwriter::WriteBank(other));
    ASSERT_TRUE(AnimBanksSetup(6, 8192, nullptr));

    const GodID wave{0x77, 1}, sit{0x77, 2};
    auto* selector = CreateAs<CAnimPackSelector>(
        LevelObjectWriter("CAnimPackSelector", Id(1)).Own(0, Words({0, 0, wave.first, wave.second, 0, 0, 0, 0, 0, 0, 0, 0})));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(CAnimPackSelector::Current(), selector);
    Deliver(wave, "MP_1B_WAVE");
    EXPECT_STREQ(selector->LevelPack(1).name, "MP_1B_WAVE");

    const AnimClip* clip = nullptr;
    const AnimEventList* events = nullptr;
    SendFlow(eFlowStartSystem);
    EXPECT_TRUE(AnimBankIsLoaded(wave, 1));
    EXPECT_FALSE(AnimBankIsLoaded(wave, 0)) << "an empty entry loads nothing";
    EXPECT_TRUE(FindAnimation(Fnv1Hash32("CH_WAVE"), &clip, &events));

    selector->RequestAnimPack(1, sit);
    Deliver(sit, "MP_1B_SIT");
    EXPECT_EQ(selector->GetAnimPackId(1), sit);
    SendFlow(eFlowStartSystem);
    EXPECT_TRUE(AnimBankIsLoaded(wave, 1)) << "the start comes once";
    SendFlow(eFlowRestartSystemEnd);
    EXPECT_TRUE(AnimBankIsLoaded(sit, 1)) << "the restart set wins after a restart";
    EXPECT_TRUE(FindAnimation(Fnv1Hash32("CH_SIT"), &clip, &events));
    EXPECT_FALSE(FindAnimation(Fnv1Hash32("CH_WAVE"), &clip, &events));
}

}  // namespace
