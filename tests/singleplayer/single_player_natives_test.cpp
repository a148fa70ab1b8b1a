/*
 * Calls the single-player script natives directly on a small hand-made stack and checks where the
 * stack pointer ends and what is left in the cells, then checks that the variant list is found by
 * name. The script machine's stack pointer and the variant list are global, so TearDown restores
 * the first and clears the second.
 */
#include "singleplayer/natives/single_player_natives.h"

#include "script/image/script_image.h"
#include "script/vm/script_vm.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// A stack with the arguments pushed, the record as an image binds it.
class SinglePlayerNativesTest : public ::testing::Test {
protected:
    void SetUp() override { m_keptSp = ScriptVM::sp; }
    void TearDown() override {
        ScriptVM::sp = m_keptSp;
        SetNativeVariants(nullptr, 0);
    }

    ScriptNativeRecord& Record(const char* name, int args, int results) {
        m_record = ScriptNativeRecord{name, 0, args, results, nullptr, m_argIndex};
        for (int i = 0; i < 8; ++i) m_argIndex[i] = static_cast<std::int8_t>(i);
        // Fills the stack with a known pattern and starts four cells up, so that a native popping
        // too far or writing below its arguments can be seen.
        for (ScriptCell& c : m_stack) c = 0x5A5A5A5Au;
        m_before = m_stack + 4;
        ScriptVM::sp = m_before;
        // The arguments are 7, 8 and so on, none of them 0, so a result of 0 cannot be an argument
        // left in place.
        for (int i = 0; i < args; ++i) *ScriptVM::sp++ = IntToCell(7 + i);
        return m_record;
    }

    ScriptCell m_stack[16];
    ScriptCell* m_before = nullptr;

private:
    ScriptCell* m_keptSp = nullptr;
    ScriptNativeRecord m_record{};
    std::int8_t m_argIndex[8] = {};
};

TEST_F(SinglePlayerNativesTest, CreateFlagWithTwoArgumentsLeavesTheStackAsBefore) {
    SinglePlayer::NativeGameModeStub(0, &Record("CreateFlag", 2, 0));
    EXPECT_EQ(ScriptVM::sp, m_before);
    EXPECT_EQ(m_stack[3], 0x5A5A5A5Au) << "nothing below is touched";
}

TEST_F(SinglePlayerNativesTest, GetGameTypeIsZero) {
    SinglePlayer::NativeGetGameType(0, &Record("GetGameType", 1, 1));
    // One argument is popped and one result pushed, so the result sits in the cell where the
    // argument 7 was.
    EXPECT_EQ(ScriptVM::sp, m_before + 1);
    EXPECT_EQ(CellToInt(m_before[0]), 0);
}

TEST_F(SinglePlayerNativesTest, DropPickupWithoutAnOwnerEntityOnlyPops) {
    SinglePlayer::NativeDropPickup(0, &Record("DropPickup", 1, 0));
    EXPECT_EQ(ScriptVM::sp, m_before);
}

// The program's list binds in place of the table's rows, whatever cells the
// image declares; a name the table lacks binds nothing.
TEST_F(SinglePlayerNativesTest, TheVariantsBindByName) {
    EXPECT_NE(FindNative("CreateFlag"), &SinglePlayer::NativeGameModeStub);
    SetNativeVariants(SinglePlayer::kNativeVariants, SinglePlayer::kNativeVariantCount);
    // The lower-case "createflag" is in the list to show that the lookup ignores case.
    for (const char* name : {"SetBombSiteInProximity", "CreateBomb", "DeclareBombSite", "DeclareBombPlanted",
                             "DeclareCaptureFlagBase", "createflag", "SetCaptureFlagBaseInProximity",
                             "FlagRenderTimeOut", "SDObjectivesComplete"})
        EXPECT_EQ(FindNative(name), &SinglePlayer::NativeGameModeStub) << name;
    EXPECT_EQ(FindNative("GetGameType"), &SinglePlayer::NativeGetGameType);
    EXPECT_EQ(FindNative("DropPickup"), &SinglePlayer::NativeDropPickup);
    EXPECT_EQ(FindNative("NoSuchNative"), nullptr);
    // Clearing the list must bring the table's own native back.
    SetNativeVariants(nullptr, 0);
    EXPECT_NE(FindNative("DropPickup"), &SinglePlayer::NativeDropPickup);
}

}  // namespace
