// A saving program killed after any card call leaves every profile with its
// old block or its new one, and the card takes the next save.

#include "card_fixture.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

int g_calls = 0;
int g_killAt = 0;

void CountCall() {
    if (++g_calls == g_killAt) raise(SIGKILL);
}

class SaveKillTest : public CardTest {
protected:
    void SetUp() override {
        CardTest::SetUp();
        // The icon goes through the lent block: the child needs no heap.
        MC_LendIconBuffer(m_lent.data(), static_cast<int>(m_lent.size()));
    }

    // The card's folder as it stands, to start each run from.
    void Snapshot() {
        m_snapshot = m_cards + "/snapshot";
        std::filesystem::copy(Root(), m_snapshot, std::filesystem::copy_options::recursive);
    }
    void Restore() {
        std::filesystem::remove_all(Root());
        std::filesystem::copy(m_snapshot, Root(), std::filesystem::copy_options::recursive);
    }

    // Saves "Ann" into slot 0 in a child killed after call number killAt
    // (0: never); true when the child was killed.
    bool SaveInChild(int killAt) {
        std::memcpy(m_record.profileName, "Ann", 4);
        const pid_t pid = fork();
        if (pid == 0) {
            g_calls = 0;
            g_killAt = killAt;
            McStandInSetCallObserver(CountCall);
            const int r = MC_SaveProfile(&m_card, 0);
            _exit(r == 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        std::memcpy(m_record.profileName, "Tom", 4);
        if (WIFSIGNALED(status)) return true;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return false;
    }

    // The slots after a kill, read as the game reads them after a restart.
    void ExpectOldOrNew(int killAt, bool hadSave) {
        MC_Stop(&m_card);
        McStandInReset();
        ASSERT_TRUE(MC_Start(&m_card, 0, 0));  // removes what the killed writer left
        ASSERT_EQ(MC_CheckCard(&m_card), 0);
        int status[4];
        char names[4][12];
        MC_LoadProfiles(&m_card, status, names);
        if (hadSave || status[0] == eMcSlotValid) {
            EXPECT_EQ(status[0], eMcSlotValid) << "kill after call " << killAt;
            EXPECT_TRUE(std::strcmp(names[0], "Tom") == 0 || std::strcmp(names[0], "Ann") == 0)
                << "kill after call " << killAt << ": " << names[0];
        } else {
            EXPECT_EQ(status[0], eMcSlotMissing) << "kill after call " << killAt;
        }
        if (hadSave) {
            EXPECT_EQ(status[1], eMcSlotValid) << "kill after call " << killAt;
            EXPECT_STREQ(names[1], "Tom");
        }
        EXPECT_EQ(MC_ScanSlots(&m_card), 0) << "kill after call " << killAt;
        // No shadow is listed or left.
        for (const auto& e : std::filesystem::recursive_directory_iterator(Root())) {
            EXPECT_EQ(e.path().filename().string().rfind(".~mc.", 0), std::string::npos) << e.path();
        }
        // The next save works.
        ASSERT_EQ(MC_CheckCard(&m_card), 0);
        EXPECT_EQ(MC_SaveProfile(&m_card, 0), 0) << "kill after call " << killAt;
        MC_LoadProfiles(&m_card, status, names);
        EXPECT_EQ(status[0], eMcSlotValid);
        EXPECT_STREQ(names[0], "Tom");
    }

    void KillAfterEachCall(bool hadSave) {
        // How many calls a whole save makes.
        g_calls = 0;
        g_killAt = 0;
        McStandInSetCallObserver(CountCall);
        Snapshot();
        std::memcpy(m_record.profileName, "Ann", 4);
        ASSERT_EQ(MC_SaveProfile(&m_card, 0), 0);
        std::memcpy(m_record.profileName, "Tom", 4);
        McStandInSetCallObserver(nullptr);
        const int total = g_calls;
        ASSERT_GT(total, 20);
        for (int k = 1; k <= total; ++k) {
            Restore();
            MC_Stop(&m_card);
            McStandInReset();
            ASSERT_TRUE(MC_Start(&m_card, 0, 0));
            ASSERT_EQ(MC_CheckCard(&m_card), 0);
            EXPECT_TRUE(SaveInChild(k)) << k;
            ExpectOldOrNew(k, hadSave);
            if (HasFatalFailure()) return;
        }
    }

    std::vector<std::uint8_t> m_lent = std::vector<std::uint8_t>(51200);
    std::string m_snapshot;
};

TEST_F(SaveKillTest, AResaveKilledAfterAnyCallLeavesOldOrNewProfiles) {
    ASSERT_EQ(MC_CheckCard(&m_card), 0);
    ASSERT_EQ(MC_SaveProfile(&m_card, 0), 0);
    ASSERT_EQ(MC_SaveProfile(&m_card, 1), 0);
    ASSERT_EQ(MC_CheckCard(&m_card), 0);
    KillAfterEachCall(true);
}

TEST_F(SaveKillTest, AFirstSaveKilledAfterAnyCallLeavesNoProfileOrTheNewOne) {
    ASSERT_EQ(MC_CheckCard(&m_card), 0);
    KillAfterEachCall(false);
}

}  // namespace
