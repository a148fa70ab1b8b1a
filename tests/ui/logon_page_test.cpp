// The network log-on page: the card's configurations, the no-card,
// bad-file and connection failures, the log-on road and Back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

#include "cardtool/card_folder_tool.h"
#include "core/language_mapping.h"
#include "core/loc_tables.h"
#include "front_end_fixture.h"
#include "locwriter/loc_writer.h"
#include "platform/kernel/clock_source.h"
#include "platform/netstack/ez_net_ctl.h"
#include "platform/netstack/net_stack.h"
#include "tnet/net_config_list.h"
#include "tnet/net_connection.h"
#include "tnet/net_modules.h"
#include "tnet/net_time.h"
#include "tnet/net_warn.h"
#include "ui/list_box_widget.h"
#include "ui/online/logon_page.h"
#include "ui/ui_pad_input.h"

namespace {

namespace fs = std::filesystem;

// File scope: the card hooks are plain functions; the test sets what they answer.
int g_card[2] = {0, 0};
// Holds the port last passed to selectCard. The checkCard hook takes no argument, so it answers
// for this port.
int g_port = 0;

// The set of module names that count as loaded. It is reached through a function because the
// service hooks are lambdas without captures. It lives as long as the process, so TearDown empties
// it between tests.
std::set<std::string>& Loaded() {
    static std::set<std::string> loaded;
    return loaded;
}

// Each test starts with two cards in a temporary folder, port 0 holding two configurations and
// port 1 blank. A test changes the hooks' answers or the card folders, calls Enter and then reads
// the page through Rows and Error.
class LogOn : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        clockWas = ClockSourceMode();
        // The clock mode is global and outlives the fixture, so the mode in force is saved first
        // and TearDown puts it back as its last step.
        ClockSourceSetMode(ClockMode::Virtual);
        NetWarnSetEnabled(false);
        NetModuleServices s;
        // The comma expression inserts the name and then yields true, so loading a module twice
        // succeeds as well. The unload hook likewise reports success for a name that was not in
        // the set.
        s.load = [](const char* name, int, const char*) { return Loaded().insert(name), true; };
        s.isLoaded = [](const char* name) { return Loaded().count(name) != 0; };
        s.unload = [](const char* name) { return Loaded().erase(name), true; };
        s.markNotLoaded = [](const char* name) { Loaded().erase(name); };
        SetNetModuleServices(s);
        // The process id keeps test programs running side by side out of each other's cards. Tests
        // in one process share the name, so TearDown has to delete the folder.
        folder = fs::temp_directory_path() / ("logon_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        std::string error;
        // A fatal failure in SetUp skips the test body, so no test runs against a card that could
        // not be made.
        ASSERT_TRUE(CardToolNew(folder, 0, 0, 8000, error)) << error;
        ASSERT_TRUE(CardToolNew(folder, 1, 0, 8000, error)) << error;
        ezNetCnfSetCardFolder(folder.c_str());
        // In these tests 0 means a card is present, -1 no card and -2 a changed card. The array
        // outlives a test, so a pulled card has to be put back here.
        g_card[0] = g_card[1] = 0;
        UiFrontEndServices& hooks = GetUiFrontEndServices();
        hooks.selectCard = [](int port) {
            g_port = port;
            return g_card[port];
        };
        hooks.checkCard = [] { return g_card[g_port]; };
        LocWriter w;
        // The slot number replaces %1, counted from one: port 0 reads "slot 1". This is the only
        // entry in the file written here; the log-on failure tests expect keys such as
        // NO_NETWORK_CARD as they are.
        w.Add("LOGIN_NO_MEMCARD%s", "No memory card in slot %1");
        disc->Write("LOC/US/GLOBAL.loc", w.Build());
        // The text file is written and the language set before the group is loaded, so that the
        // load finds the text above.
        LocSetLanguage(MapProfileLanguage(0).textLanguage);
        ASSERT_TRUE(LocLoadGroup(eLocGroupGlobal));
        MakeConfigs(0, {"Home", "Office"});
    }
    // The connection and the list are closed while the module hooks and the card folder are still
    // in place. The rest resets global switches that would otherwise carry over into the next
    // test.
    void TearDown() override {
        GetNetConnection().disconnect();
        GetNetConfigList().close();
        ezNetCtlSetUpAfterQueries(2);
        ezNetCtlSetProviderError(0);
        NetStackSetLinkUp(true);
        SetNetModuleServices(NetModuleServices{});
        Loaded().clear();
        ezNetCnfSetCardFolder(nullptr);
        LocUnloadGroup(eLocGroupGlobal);
        fs::remove_all(folder);
        NetWarnSetEnabled(true);
        FrontEndTest::TearDown();
        ClockSourceSetMode(clockWas);
    }
    // The list as the card tool writes it onto the card in slot 0 of the port.
    void MakeConfigs(int port, const std::vector<std::string>& names, const CardToolNetConfigOptions& how = {}) {
        // A failed ASSERT in a helper returns from the helper only. The calling test goes on, with
        // the failure recorded.
        std::string error;
        ASSERT_TRUE(CardToolNetConfig(folder, port, names, how, error)) << error;
    }
    // Lines the tool does not write (other connection types).
    void WriteConfigs(int port, const std::string& text) {
        // The temporary stream replaces the old file and closes at the end of the statement, so
        // the text is written out before a page reads it. The card's folder must exist already, as
        // a stream creates no directories.
        std::ofstream(folder / ("port" + std::to_string(port) + "-slot0") / "NETCNF.TXT") << text;
    }
    // The cast is unchecked and relies on page 12 being the log-on page. The page is looked up on
    // each call because some tests destroy the pages and enter again, which would leave a kept
    // reference dangling.
    cSelectPlayerPage& Page() { return *static_cast<cSelectPlayerPage*>(cOnlinePageRegistry::getPage(12)); }
    // The log-on page entered and its first update run.
    void Enter() {
        // Start is part of entering because the looping tests drop the holder and destroy the
        // pages after each case.
        Start();
        Show(12);
        Frames(1);
    }
    int Rows() { return Page().configList().itemCount(); }
    // An empty result means that no error page is open, but an error page with empty text would
    // give the same. Where that matters, a test asks errorShown as well.
    std::string Error() { return Page().errorShown() ? Page().errorPage().text().text() : std::string(); }

    fs::path folder;
    ClockMode clockWas = ClockMode::Virtual;
};

}  // namespace

TEST_F(LogOn, TheCardsConfigurationsAreListedFirstRowChosen) {
    Enter();
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Page().configList().listBox()->selectedIndex(), 0);
    EXPECT_EQ(Page().logonText().text(), "Login");
    EXPECT_EQ(Page().chosenSlot(), 0) << "without a combo box slot 1 shows";
    EXPECT_EQ(Error(), "");
}

TEST_F(LogOn, APulledCardShowsTheNoCardTextWithin62FramesAndItsReturnReloads) {
    Enter();
    ASSERT_EQ(Rows(), 2);
    // Only the hook's answer changes and the card's folder stays, so the same two rows can come
    // back later.
    g_card[0] = -1;
    int frames = 0;
    // The loop stops at the first frame with an error, so an earlier reaction passes too. The
    // limit keeps a page that never reacts from hanging the test.
    while (Error().empty() && frames < 62) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(Error(), "No memory card in slot 1");
    EXPECT_EQ(Rows(), 0);
    g_card[0] = 0;
    Frames(62);
    EXPECT_EQ(Rows(), 2);
}

TEST_F(LogOn, AnEmptySecondSlotNamesSlot2) {
    Enter();
    g_card[1] = -1;
    // No frame runs between this step and the checks, so changing the slot must itself look at the
    // card and raise the error.
    Page().cardList().next(1);
    EXPECT_EQ(Page().chosenSlot(), 1);
    EXPECT_EQ(Error(), "No memory card in slot 2");
}

TEST_F(LogOn, ABadOrDamagedFileShowsItsError) {
    CardToolNetConfigOptions badMagic, truncated;
    badMagic.badMagic = true;
    truncated.truncate = true;
    const struct {
        CardToolNetConfigOptions how;
        const char* error;
    } cases[] = {{badMagic, "YNC Magic Error"}, {truncated, "YNC Corrupt"}};
    for (const auto& c : cases) {
        MakeConfigs(0, {"Home", "Office"}, c.how);
        Enter();
        EXPECT_EQ(Error(), c.error);
        EXPECT_EQ(Rows(), 0);
        // The holder goes before the pages it shows. The next case then enters a newly made page,
        // and its error cannot be one left over from the case before.
        holder.reset();
        cOnlinePageRegistry::destroyPages();
    }
}

TEST_F(LogOn, EntriesMarkedInvalidAreSkipped) {
    CardToolNetConfigOptions how;
    // This is not a count of entries to drop: two of the three rows remain.
    how.invalid = 2;
    MakeConfigs(0, {"Home", "Gone", "Office"}, how);
    Enter();
    ASSERT_EQ(Rows(), 2);
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(Page().configList().listBox()->selectedIndex(), 0);
}

TEST_F(LogOn, TheListIsReadFromTheCardInTheChosenSlotAndGoesWithIt) {
    MakeConfigs(1, {"Elsewhere"});
    // Where the list lived before: a folder beside the cards is no card.
    fs::create_directories(folder / "mc0");
    // A well-formed list with one entry. If the page read this folder, the first count below would
    // be 1 instead of 0.
    std::ofstream(folder / "mc0" / "NETCNF.TXT") << "NETCNF 1\nStale;3;127.0.0.1\n";
    // SetUp wrote Home and Office onto this card, so it is replaced by a blank one.
    fs::remove_all(folder / "port0-slot0");
    std::string error;
    ASSERT_TRUE(CardToolNew(folder, 0, 0, 8000, error)) << error;
    Enter();
    EXPECT_EQ(Rows(), 0) << "a blank card in slot 1 lists nothing";
    EXPECT_EQ(Error(), "");
    Page().cardList().next(1);
    EXPECT_EQ(Rows(), 1) << "slot 2 lists its own card's list";

    // Pulled, a card takes its list along; another card put in has none.
    MakeConfigs(0, {"Home", "Office"});
    // Another step from the second slot wraps round to the first, whose list is read again from
    // the card.
    Page().cardList().next(1);
    ASSERT_EQ(Rows(), 2);
    // The hook decides whether a card is there and the folder what is on it, so pulling a card
    // changes both. The renamed folder keeps the list for later.
    fs::rename(folder / "port0-slot0", folder / "pulled");
    g_card[0] = -1;
    Frames(62);
    EXPECT_EQ(Error(), "No memory card in slot 1");
    ASSERT_TRUE(CardToolNew(folder, 0, 0, 8000, error)) << error;
    g_card[0] = 0;
    Frames(62);
    EXPECT_EQ(Rows(), 0);
    // The blank card has to go first, because a directory cannot be renamed onto one that is not
    // empty. No frame runs until the hook's answer has changed too.
    fs::remove_all(folder / "port0-slot0");
    fs::rename(folder / "pulled", folder / "port0-slot0");
    g_card[0] = -2;  // a changed card is still a card, and a new state reloads
    Frames(62);
    EXPECT_EQ(Rows(), 2);
}

TEST_F(LogOn, FailuresShowTheirTextAndTakeTheInterfaceDown) {
    struct Case {
        const char* name;
        const char* configs;
        void (*arrange)();
        const char* error;
    };
    const Case cases[] = {
        {"no adapter", "NETCNF 1\nModem;2;10.0.0.2\n", [] {}, "NO_NETWORK_CARD"},
        {"no link", "NETCNF 1\nHome;3;127.0.0.1\n", [] { NetStackSetLinkUp(false); }, "NO_NETWORK_CONNECTION"},
        {"time-out", "NETCNF 1\nHome;3;127.0.0.1\n", [] { ezNetCtlSetUpAfterQueries(-1); },
         "NETWORK_CONNECTION_TIMEOUT"},
    };
    for (const Case& c : cases) {
        WriteConfigs(0, c.configs);
        // The page is entered before arrange runs, so the list loads normally and the failure
        // strikes during the log-on itself.
        Enter();
        ASSERT_EQ(Rows(), 1) << c.name;
        c.arrange();
        // The call runs the whole attempt and returns when it is over, so the results are checked
        // without running more frames.
        Page().logon();
        EXPECT_EQ(Error(), c.error) << c.name;
        EXPECT_FALSE(GetNetConnection().interfaceAttached()) << c.name;
        EXPECT_EQ(holder->currentPage(), &Page());
        EXPECT_EQ(Page().logonText().text(), "Login");
        // The switches are put back inside the loop. A link left down by the second case would
        // give the third its error in place of the time-out.
        NetStackSetLinkUp(true);
        ezNetCtlSetUpAfterQueries(2);
        holder.reset();
        cOnlinePageRegistry::destroyPages();
    }
}

// A status of 5 (the interface down, or its status unreadable) ends the
// log-on loop at once rather than at the poll's limit: the error page shows
// the connection's own text and the interface is taken down.
TEST_F(LogOn, AStatusOfFiveEndsTheLogOnAtOnce) {
    Enter();
    // With -1 the interface does not come up, as in the time-out case above, so only the failing
    // status can end the attempt early.
    ezNetCtlSetUpAfterQueries(-1);
    ezNetCtlSetStatusFails(true);
    const int before = cOnlinePageHolder::framesRun();
    Page().logon();
    // TearDown does not reset this switch, so it is cleared here, before any check.
    ezNetCtlSetStatusFails(false);
    EXPECT_LE(cOnlinePageHolder::framesRun() - before, 2) << "no waiting for the poll's limit";
    EXPECT_TRUE(Page().errorShown());
    EXPECT_NE(Error(), "NETWORK_CONNECTION_TIMEOUT");
    EXPECT_FALSE(GetNetConnection().interfaceAttached());
    EXPECT_EQ(holder->currentPage(), &Page());
    EXPECT_EQ(Page().logonText().text(), "Login");
}

// Coming back with the interface up waits for it to stop at most 5 s: an
// interface that stays disconnecting is brought down after the wait (the
// bring-down's own bounded wait follows it).
TEST_F(LogOn, TheReloadWaitsFiveSecondsForAnInterfaceThatDoesNotStop) {
    Enter();
    Press(kUiButtonSelect);
    ASSERT_EQ(GetNetConnection().getStatus(), cNetConnection::kStateUp);
    ezNetCtlSetStuckDisconnecting(true);
    Show(12);
    // Taken after Show, so only the wait inside the page's update is measured. The unsigned
    // difference stays right even if the counter wraps.
    const std::uint32_t start = GetNetTimeMs();
    Frames(1);
    const std::uint32_t waited = GetNetTimeMs() - start;
    ezNetCtlSetStuckDisconnecting(false);
    // The two waits follow one another, so their sum is the lower limit. The upper one allows a
    // further second.
    EXPECT_GE(waited, kLogOnStopWaitMs + cNetConnection::kDisconnectWaitMs);
    EXPECT_LT(waited, kLogOnStopWaitMs + cNetConnection::kDisconnectWaitMs + 1000);
    EXPECT_FALSE(GetNetConnection().interfaceAttached()) << "brought down after the wait";
    EXPECT_EQ(Rows(), 2) << "and the list reloaded";
}

TEST_F(LogOn, SuccessShowsTheAgreementAndComingBackTakesTheNetworkDown) {
    Enter();
    Press(kUiButtonSelect);  // Logon, the default focus
    EXPECT_EQ(GetNetConnection().getStatus(), cNetConnection::kStateUp);
    EXPECT_EQ(holder->currentPage(), cOnlinePageRegistry::getPage(9));
    Show(12);
    Frames(1);
    EXPECT_NE(GetNetConnection().getStatus(), cNetConnection::kStateUp);
    EXPECT_EQ(Rows(), 2);
}

TEST_F(LogOn, SelectProfileCancelBackBackMovesTheFocusThenLeaves) {
    Enter();
    cListBoxWidget* list = Page().configList().listBox();
    Page().selectProfile();
    EXPECT_EQ(Page().focusedNode(), Page().node("SelectPlayer"));
    Press(kUiButtonDown);
    EXPECT_EQ(list->selectedIndex(), 1);
    // Down had moved the choice from row 0 to row 1. Cancel returns to the row chosen when the
    // list got the focus and gives the focus back to its button.
    Press(kUiButtonCancel);  // the list's cancel
    EXPECT_EQ(list->selectedIndex(), 0) << "the remembered row";
    EXPECT_EQ(Page().focusedNode(), Page().node("selectprofile"));
    EXPECT_TRUE(Page().profileChosen());
    // Leaving takes two calls here. The first uses up the profile choice and the exit count stays
    // 0; the second raises it to 1 and leaves no current page.
    Page().back();
    EXPECT_EQ(Page().focusedNode(), Page().node("selectprofile"));
    EXPECT_EQ(ExitToBootProgram, 0);
    Page().back();
    EXPECT_EQ(ExitToBootProgram, 1);
    EXPECT_EQ(holder->currentPage(), nullptr);
}

TEST_F(LogOn, NetworkConfigYesLeavesForTheConfigurationProgramNoStays) {
    Enter();
    Page().networkConfig();
    ASSERT_EQ(Top(), GetTwoOptionPrompt());
    Press(kUiButtonCancel);  // Back counts as No
    EXPECT_EQ(Top(), &Page());
    EXPECT_EQ(ExitToNetworkSetup, 0);
    Page().networkConfig();
    // Select is pressed without moving first, so Yes must have the focus when the prompt opens.
    Press(kUiButtonSelect);  // Yes
    EXPECT_EQ(ExitToNetworkSetup, 1);
    EXPECT_EQ(holder->currentPage(), nullptr);
}
