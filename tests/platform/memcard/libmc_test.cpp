// The card stand-in: host folders as cards, hidden shadows for writers,
// card names, symlinks, format, space and the state file.

#include "cardtool/card_folder_tool.h"
#include "platform/memcard/libmc.h"
#include "platform/memcard/mc_card_folder.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class McStandInTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mc-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_cards = pattern;
        m_saved = McStandInFolder();
        McStandInSetFolder(m_cards.c_str());
        McStandInReset();
        std::string error;
        ASSERT_TRUE(CardToolNew(m_cards, 0, 0, 8000, error)) << error;
        ASSERT_EQ(sceMcInit(), 0);
    }
    void TearDown() override {
        McStandInReset();
        McStandInSetFolder(m_saved.c_str());
        std::error_code ec;
        fs::remove_all(m_cards, ec);
    }
    // Polls the card's pending call to its end; its result.
    int Done() {
        int cmd = 0;
        int result = 0;
        int state;
        while ((state = sceMcSync(0, 0, sceMcSyncNoWait, &cmd, &result)) == sceMcExecRun) {
        }
        return state == sceMcSyncFailed ? -100 : result;
    }
    int Open(const char* name, int mode) {
        if (sceMcOpen(0, 0, name, mode) != 0) return -200;
        return Done();
    }
    std::string Root() const { return McCardRoot(m_cards, 0, 0); }
    void Host(const std::string& rel, const std::string& bytes) const {
        std::ofstream(Root() + "/" + rel, std::ios::binary) << bytes;
    }
    int FreeClusters() {
        int type = 0, free = 0, formatted = 0;
        EXPECT_EQ(sceMcGetInfo(0, 0, &type, &free, &formatted), 0);
        EXPECT_EQ(Done(), 0);
        return free;
    }

    std::string m_cards;
    std::string m_saved;
};

TEST_F(McStandInTest, AWriterWorksOnAHiddenCopyUntilItsClose) {
    Host("f", "old");
    const int fd = Open("/f", SCE_CREAT | SCE_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(sceMcSeek(fd, 0, SCE_SEEK_END), 0);
    EXPECT_EQ(Done(), 3);  // the copy holds the old bytes
    ASSERT_EQ(sceMcWrite(fd, "NEW", 3), 0);
    EXPECT_EQ(Done(), 3);
    // Until the close the name holds its old bytes, and the shadow is not listed.
    std::ifstream before(Root() + "/f");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(before), {}), "old");
    sceMcTblGetDir entry{};
    ASSERT_EQ(sceMcGetDir(0, 0, "/.~mc.f", 1, &entry), sceMcRefused);
    ASSERT_EQ(sceMcClose(fd), 0);
    EXPECT_EQ(Done(), 0);
    std::ifstream after(Root() + "/f");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(after), {}), "oldNEW");
    EXPECT_FALSE(fs::exists(Root() + "/.~mc.f"));
}

TEST_F(McStandInTest, AKilledWritersShadowIsRemovedAtInit) {
    Host(".~mc.slot", "half");
    fs::create_directory(Root() + "/D");
    Host("D/.~mc.x", "half");
    Host("D/x", "whole");
    sceMcEnd();
    ASSERT_EQ(sceMcInit(), 0);
    EXPECT_FALSE(fs::exists(Root() + "/.~mc.slot"));
    EXPECT_FALSE(fs::exists(Root() + "/D/.~mc.x"));
    EXPECT_TRUE(fs::exists(Root() + "/D/x"));
}

TEST_F(McStandInTest, CardNamesAreCheckedAndSymlinksNeverFollowed) {
    for (const char* bad : {"/../x", "/a..b", "/a\\b", "/a\x01", "/0123456789012345678901234567890123", "/.~mc.f"}) {
        EXPECT_EQ(sceMcMkdir(0, 0, bad), sceMcRefused) << bad;
    }
    EXPECT_EQ(sceMcRename(0, 0, "a", "b/c"), sceMcRefused);
    EXPECT_EQ(sceMcOpen(0, 0, "/f", 0x4), sceMcRefused);  // no such mode
    // A symlink on the card leads nowhere: not opened, not listed, and a
    // writer replaces the link itself.
    const std::string outside = m_cards + "/outside";
    std::ofstream(outside) << "secret";
    fs::create_symlink(outside, Root() + "/link");
    fs::create_directory_symlink(m_cards, Root() + "/dirlink");
    EXPECT_EQ(Open("/link", SCE_RDONLY), sceMcResNoEntry);
    EXPECT_EQ(Open("/dirlink/outside", SCE_RDONLY), sceMcResNoEntry);
    sceMcTblGetDir entry{};
    ASSERT_EQ(sceMcGetDir(0, 0, "/link", 1, &entry), 0);
    EXPECT_EQ(Done(), 0);
    const int fd = Open("/link", SCE_CREAT | SCE_WRONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(sceMcWrite(fd, "mine", 4), 0);
    EXPECT_EQ(Done(), 4);
    ASSERT_EQ(sceMcClose(fd), 0);
    EXPECT_EQ(Done(), 0);
    std::ifstream kept(outside);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "secret");
    EXPECT_FALSE(fs::is_symlink(Root() + "/link"));
    // Format empties the card's folder and nothing through a link.
    ASSERT_EQ(sceMcFormat(0, 0), 0);
    EXPECT_EQ(Done(), 0);
    EXPECT_TRUE(fs::is_empty(Root()));
    EXPECT_TRUE(fs::exists(outside));
    EXPECT_TRUE(fs::exists(McCardStatePath(m_cards, 0, 0)));
}

TEST_F(McStandInTest, RenameReplacesAndDeleteTakesEmptyFolders) {
    fs::create_directory(Root() + "/D");
    Host("D/a", "A");
    Host("D/b", "B");
    ASSERT_EQ(sceMcChdir(0, 0, "/D"), 0);
    EXPECT_EQ(Done(), 0);
    ASSERT_EQ(sceMcRename(0, 0, "a", "b"), 0);
    EXPECT_EQ(Done(), 0);
    std::ifstream b(Root() + "/D/b");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(b), {}), "A");
    EXPECT_FALSE(fs::exists(Root() + "/D/a"));
    ASSERT_EQ(sceMcRename(0, 0, "a", "c"), 0);
    EXPECT_EQ(Done(), sceMcResNoEntry);
    ASSERT_EQ(sceMcDelete(0, 0, "/D"), 0);
    EXPECT_EQ(Done(), sceMcResNoEntry);  // not empty
    ASSERT_EQ(sceMcDelete(0, 0, "b"), 0);  // relative to /D
    EXPECT_EQ(Done(), 0);
    ASSERT_EQ(sceMcDelete(0, 0, "/D"), 0);
    EXPECT_EQ(Done(), 0);
    EXPECT_FALSE(fs::exists(Root() + "/D"));
}

TEST_F(McStandInTest, SpaceIsCountedInClustersAndAWriteThatDoesNotFitIsShort) {
    EXPECT_EQ(FreeClusters(), 8000);
    fs::create_directory(Root() + "/D");
    EXPECT_EQ(FreeClusters(), 8000 - 1);  // (0 + 2 + 1) / 2
    Host("D/a", std::string(1025, 'x'));
    EXPECT_EQ(FreeClusters(), 8000 - 1 - 2 - 1);  // two clusters, (1 + 2 + 1) / 2
    McStandInSetCapacity(0, 0, 4 + 1);
    EXPECT_EQ(FreeClusters(), 1);
    const int fd = Open("/D/b", SCE_CREAT | SCE_WRONLY);
    ASSERT_GE(fd, 0);
    const std::string big(3000, 'y');
    ASSERT_EQ(sceMcWrite(fd, big.data(), 3000), 0);
    EXPECT_EQ(Done(), 1024);
    ASSERT_EQ(sceMcClose(fd), 0);
    EXPECT_EQ(Done(), 0);
}

TEST_F(McStandInTest, TheStateFileSaysWhatCardIsInTheSlot) {
    McCardState state;
    std::string error;
    ASSERT_TRUE(McCardReadState(m_cards, 0, 0, state, error)) << error;
    EXPECT_EQ(state.type, 2);
    EXPECT_EQ(state.formatted, 1);
    EXPECT_EQ(state.clusters, 8000);
    // A malformed file is no card, and says why.
    std::ofstream(McCardStatePath(m_cards, 0, 0)) << "mcard 1\nclusters lots\n";
    EXPECT_FALSE(McCardReadState(m_cards, 0, 0, state, error));
    EXPECT_NE(error.find("clusters"), std::string::npos);
    int type = 0, free = 0, formatted = 0;
    ASSERT_EQ(sceMcGetInfo(0, 0, &type, &free, &formatted), 0);
    EXPECT_EQ(Done(), sceMcResNoCard);
    // No folder, no card; insert makes one.
    ASSERT_EQ(sceMcGetInfo(0, 1, &type, &free, &formatted), 0);
    int cmd = 0, result = 0;
    while (sceMcSync(0, 1, sceMcSyncNoWait, &cmd, &result) == sceMcExecRun) {
    }
    EXPECT_EQ(result, sceMcResNoCard);
    McStandInInsert(0, 1);
    EXPECT_TRUE(fs::is_directory(McCardRoot(m_cards, 0, 1)));
    std::string listing;
    ASSERT_TRUE(CardToolList(m_cards, 0, 1, listing, error)) << error;
    EXPECT_NE(listing.find("0 of 8000 clusters used"), std::string::npos) << listing;
    EXPECT_NE(listing.find("slot 3: missing"), std::string::npos);
    EXPECT_FALSE(CardToolNew(m_cards, 0, 1, 8000, error));
}

// The power cut: the card's first change starts the count, and the chosen
// call ends the process by SIGKILL with the card as that call left it; the
// count comes from the environment at the library's init too.
TEST_F(McStandInTest, APowerCutEndsTheProcessRightAfterTheChosenCallFromTheFirstChange) {
    struct Case {
        int after;
        bool fromEnvironment;
        bool folder, file;  // what the card shows after the cut
    };
    // The calls: info (before any change: not counted), mkdir A (1), open
    // A/f to write (2), its write (3), its close (4), info (5).
    const Case cases[] = {
        {1, false, true, false}, {3, false, true, false}, {3, true, true, false},
        {4, false, true, true},  {4, true, true, true},
    };
    for (const Case& c : cases) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (c.fromEnvironment) {
                setenv("MC_POWER_CUT_AFTER", std::to_string(c.after).c_str(), 1);
                McStandInReset();
                sceMcInit();
            } else {
                McStandInCutPowerAfter(c.after);
            }
            FreeClusters();
            bool ok = sceMcMkdir(0, 0, "/A") == 0 && Done() == 0;
            const int fd = ok ? Open("/A/f", SCE_RDWR | SCE_CREAT) : -1;
            ok = fd >= 0 && sceMcWrite(fd, "save", 4) == 0 && Done() == 4 && sceMcClose(fd) == 0 && Done() == 0;
            FreeClusters();
            _exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        const std::string what = "cut after call " + std::to_string(c.after) + (c.fromEnvironment ? " (environment)" : "");
        ASSERT_TRUE(WIFSIGNALED(status)) << what;
        EXPECT_EQ(WTERMSIG(status), SIGKILL) << what;
        EXPECT_EQ(fs::is_directory(Root() + "/A"), c.folder) << what;
        EXPECT_EQ(fs::exists(Root() + "/A/f"), c.file) << what;
        if (c.file) {
            EXPECT_EQ(fs::file_size(Root() + "/A/f"), 4u) << what;
        }
        fs::remove_all(Root() + "/A");
    }
    // Not set, nothing is cut: this process ran every call above itself.
    EXPECT_EQ(sceMcMkdir(0, 0, "/B"), 0);
    EXPECT_EQ(Done(), 0);
}

}  // namespace
