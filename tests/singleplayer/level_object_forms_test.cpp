// The campaign's level-object forms: the ambient bank that the sound-bank
// selector loads, a different one after each restart, and the soldier
// budget read from the animation system's character objects.

#include "audio/audio_banks.h"
#include "framework/run_state.h"
#include "levelobjects/sound/level_sound.h"
#include "singleplayer/entities/entity_forms.h"
#include "singleplayer/levelobjects/level_object_forms.h"
#include "world/animation/anim_system.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class LevelObjectFormsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_restarts = RestartCount;
        RecordingSound().Reset();
        for (int i = 0; i < 10; ++i) {
            m_ambient[i].id = GodID{2, static_cast<std::uint32_t>(i + 1)};
            m_ambient[i].slot = 5;
            m_ambient[i].bank = static_cast<std::int16_t>(50 + i);
        }
    }
    void TearDown() override {
        RestartCount = m_restarts;
        RecordingSound().Reset();
    }
    std::vector<std::string> Loads() {
        std::vector<std::string> out;
        for (const std::string& line : RecordingSound().log)
            if (line.rfind("load", 0) == 0) out.push_back(line);
        RecordingSound().log.clear();
        return out;
    }
    SoundBankRef m_ambient[10];
    std::uint32_t m_restarts = 0;
};

TEST_F(LevelObjectFormsTest, TheAmbientBankFollowsTheRestartCount) {
    struct Case {
        unsigned restarts;
        int entry;
    } cases[] = {{0, 0}, {3, 3}, {13, 3}, {9, 9}, {10, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(SinglePlayer::AmbientBankEntry(m_ambient, 10, c.restarts), c.entry) << c.restarts;
        RestartCount = c.restarts;
        SinglePlayer::LoadAmbientBank(m_ambient, 10);
        EXPECT_EQ(Loads(), std::vector<std::string>{"load 5:" + std::to_string(50 + c.entry)}) << c.restarts;
    }
}

TEST_F(LevelObjectFormsTest, EmptyEntriesAreWalkedPastCyclically) {
    for (int i : {3, 4, 5}) m_ambient[i].Clear();
    EXPECT_EQ(SinglePlayer::AmbientBankEntry(m_ambient, 10, 3), 6);
    for (int i : {6, 7, 8, 9}) m_ambient[i].Clear();
    EXPECT_EQ(SinglePlayer::AmbientBankEntry(m_ambient, 10, 4), 0) << "round past the end";
    // One word of -1 is not an empty entry.
    for (SoundBankRef& r : m_ambient) r.Clear();
    m_ambient[8].id.second = 7;
    EXPECT_EQ(SinglePlayer::AmbientBankEntry(m_ambient, 10, 2), 8);
    m_ambient[8].Clear();
    EXPECT_EQ(SinglePlayer::AmbientBankEntry(m_ambient, 10, 2), -1);
    RestartCount = 2;
    SinglePlayer::LoadAmbientBank(m_ambient, 10);
    EXPECT_TRUE(Loads().empty()) << "all empty: nothing loads";
    EXPECT_EQ(SinglePlayer::AmbientBankEntry(nullptr, 10, 0), -1);
    EXPECT_EQ(SinglePlayer::AmbientBankEntry(m_ambient, 0, 0), -1);
}

// The budget is the animation system's free character objects: each soldier
// (and dog) made takes one, each gone gives it back. Without the system
// there is no limit; a fixed budget wins while it is set.
TEST_F(LevelObjectFormsTest, TheSoldierBudgetCountsTheFreeCharacterObjects) {
    EXPECT_EQ(SinglePlayer::SoldierBudget(), -1) << "no animation system: no limit";
    AnimSystemStart();
    const int all = SinglePlayer::SoldierBudget();
    EXPECT_EQ(all, 34);
    std::vector<AnimObjectHandle> taken;
    for (int i = 0; i < 3; ++i) taken.push_back(AnimObjectCreate(2));
    EXPECT_EQ(SinglePlayer::SoldierBudget(), all - 3);
    AnimObjectRelease(taken.back());
    taken.pop_back();
    EXPECT_EQ(SinglePlayer::SoldierBudget(), all - 2);
    while (AnimObjectPoolFree(2) > 0) taken.push_back(AnimObjectCreate(2));
    EXPECT_EQ(SinglePlayer::SoldierBudget(), 0);
    SinglePlayer::SetSoldierBudget(5);
    EXPECT_EQ(SinglePlayer::SoldierBudget(), 5);
    SinglePlayer::SetSoldierBudget(-1);
    EXPECT_EQ(SinglePlayer::SoldierBudget(), 0);
    for (AnimObjectHandle h : taken) AnimObjectRelease(h);
    AnimSystemStop();
}

}  // namespace
