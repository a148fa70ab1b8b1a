/*
 * Lets a test drive the online front end's pages without a real network. A test sets up a
 * SearchNetGame, hands it to the session with Use, builds the holder and pages with Start, and
 * then works through Show, Press and Frames. Those last three go through the holder, so Start has
 * to come first. The pages reach the game through the session, and the game answers from its
 * public fields, which the test may change between frames or from onPump. Settings, services, pad
 * state and exit flags are global, so SetUp puts them in a known state and TearDown resets or
 * restores them.
 */
#pragma once
// The online front end's pages on a test disc (our page files), a page
// holder over them, and a network game that answers session searches from
// the records a test gives it.

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "core/settings_record.h"
#include "input/controller_input.h"
#include "layout_page_fixture.h"
#include "layouttool/setup_pages.h"
#include "multiplayer/net_game_session.h"
#include "tnet/net_game.h"
#include "ui/exit_flags.h"
#include "ui/online/front_end_road.h"
#include "ui/online/net_settings.h"
#include "ui/online/online_page.h"
#include "ui/online/online_page_holder.h"
#include "ui/online/online_page_registry.h"
#include "ui/online/two_option_prompt.h"
#include "ui/ui_front_end_services.h"

// A network game that lists what the test offers: the link, whether a
// search starts and finishes, and the records found so far.
class SearchNetGame : public cNetGame {
public:
    const char* getLocalAddressText() override { return "10.0.0.2"; }
    bool canStartJoin(int) override { return true; }
    bool isPeerReady(int) override { return true; }
    int receiveOtherEndpointMessage(int, std::uint32_t, int, cBitStream&, std::uint32_t) override { return 1; }
    int onPacketBuilt(const std::uint8_t*, std::uint32_t) override { return 1; }
    int onPacketReceived(int, const std::uint8_t*, std::uint32_t) override { return 1; }
    int getPeerCheckState(int) override { return 0; }
    void setPeerCheckState(int, int) override {}
    void onPeerRemoved(int) override {}
    void onPeerDetails(int, const std::uint8_t*, std::uint32_t) override {}
    void fillPeerAddressBlock(int, std::uint8_t*, std::uint32_t) override {}
    bool usesCheckField(int, int) override { return true; }
    bool monitorsPackets(int) override { return true; }
    void sendPacket(int, const std::uint8_t*, std::uint32_t, int, int) override {}
    bool connectToNewPlayer(int, const sNetPlayerRecord&) override { return true; }
    void disconnectPlayers(std::uint16_t) override {}
    bool isLinkUp() const override { return linkUp; }
    void pollNetworkLink(bool) override {}
    // Counts the pump before calling onPump, so the callback already sees the new number and can
    // change the offered records or the completion at a chosen pump.
    int update(std::int32_t) override {
        ++pumps;
        if (onPump) onPump();
        return 0;
    }
    // A join that fails with the reason given (none: it stays under way).
    void join(const sNetGameSettings& settings, const ServerRecord& server) override {
        // The base join runs before setError, so it cannot overwrite the reason set below.
        cNetGame::join(settings, server);
        ++joins;
        joinedRecord = server;
        if (joinReason) setError(1, joinReason);
    }
    // Starts a search by noting what the page asked for. The call is counted and its arguments are
    // kept even when starts is false and the search is refused.
    int setServerAddress(const sNetGameSettings& settings, const BrowseFilter* f, ServerRecord* records,
                         std::uint32_t bytes) override {
        ++searches;
        joinRecord = settings;
        // A null filter is stored as a default one, so no filter from an earlier search remains.
        filter = f ? *f : BrowseFilter{};
        // The buffer stays the caller's. getServerList writes into it later, so it must live until
        // the search is done with.
        buffer = records;
        // The size comes in bytes, and the division rounds down to whole records, so the copy
        // cannot run past the end.
        capacity = static_cast<int>(bytes / kServerRecordBytes);
        delivered = 0;
        return starts ? 1 : 0;
    }
    int isBrowseComplete() override { return complete ? 1 : 0; }
    ServerRecord* getServerList(int* count) override {
        // What the search has delivered so far, copied into the page's buffer.
        delivered = std::min(static_cast<int>(offered.size()), capacity);
        // The copy starts from the first record at each call, so records added to offered since
        // the last call appear too. With 5 offered and room for 3, the first 3 are delivered.
        for (int i = 0; i < delivered; ++i) buffer[i] = offered[static_cast<std::size_t>(i)];
        *count = delivered;
        // With nothing delivered the list is null and the count 0.
        return delivered ? buffer : nullptr;
    }
    int onClose() override {
        ++closes;
        return 1;
    }

    // Empty unless a test sets it; update checks before calling.
    std::function<void()> onPump;
    int joinReason = 0;
    int joins = 0;
    ServerRecord joinedRecord;
    bool linkUp = true;
    bool starts = true;
    // Independent of the offered records, so a search can list some while still under way.
    bool complete = false;
    std::vector<ServerRecord> offered;
    sNetGameSettings joinRecord;
    BrowseFilter filter;
    ServerRecord* buffer = nullptr;
    int capacity = 0;
    int delivered = 0;
    int searches = 0;
    int closes = 0;
    int pumps = 0;
};

// Builds a record for SearchNetGame::offered. The last argument is the final byte of the host's
// address, so giving it different values makes distinct hosts.
inline ServerRecord Offer(const char* host, int map, int players, int maximum, int type, std::uint8_t last) {
    ServerRecord r;
    // A name too long for the field is cut short and still ends in a zero.
    std::snprintf(r.hostName, sizeof r.hostName, "%s", host);
    // The numeric fields are single bytes, so arguments have to lie in 0..255; 256 would become 0.
    r.mapIndex = static_cast<std::uint8_t>(map);
    r.playerCount = static_cast<std::uint8_t>(players);
    r.maxPlayers = static_cast<std::uint8_t>(maximum);
    r.gameType = static_cast<std::uint8_t>(type);
    r.versionMatch = 1;
    const std::uint8_t address[4] = {10, 0, 0, last};
    std::memcpy(r.publicAddress, address, 4);
    r.publicQueryPort = 2000;
    return r;
}

class FrontEndTest : public LayoutPageTest {
protected:
    void SetUp() override {
        LayoutPageTest::SetUp();
        for (const layouttool::PageText& page : layouttool::AllFrontEndPageTexts()) Write(page.name, page.text, true);
        ProfileDefaults();
        ResetNetSettings();
        OnlineLoggedOn = 0;
        CreateSessionReturnCode = 0;
        ExitToBootProgram = ExitToNetworkSetup = 0;
        FrontEndRoad() = sFrontEndRoad{};
        // The real services are copied aside before being replaced by an empty set, and TearDown
        // puts the copy back.
        services = GetUiFrontEndServices();
        GetUiFrontEndServices() = UiFrontEndServices{};
        padWas = PadPresent;
        PadPresent = 1;
    }
    ~FrontEndTest() override = default;
    void TearDown() override {
        // The session is touched only if the test called Use.
        if (gameInUse) GetNetGameSession().useNetGame(nullptr);
        // The holder shows pages that belong to the registry, so it goes before they are
        // destroyed.
        holder.reset();
        cOnlinePageRegistry::destroyPages();
        DestroyTwoOptionPrompt();
        // The frame limit is static and would outlast the holder.
        cOnlinePageHolder::setFrameLimit(0);
        PadPresent = padWas;
        GetUiFrontEndServices() = services;
        ExitToBootProgram = ExitToNetworkSetup = 0;
        OnlineLoggedOn = 0;
        FrontEndRoad() = sFrontEndRoad{};
        ResetNetSettings();
        ProfileDefaults();
        LayoutPageTest::TearDown();
    }
    // The holder, every page built, as the front end's start leaves them.
    void Start() {
        holder = std::make_unique<cOnlinePageHolder>(nullptr);
        cOnlinePageRegistry::createPages();
        // A failed assertion here leaves Start but not the test that called it, as usual for gtest
        // helpers.
        ASSERT_TRUE(cOnlinePageRegistry::loadAll());
    }
    // The game is borrowed, not owned. The false marks this console as not the host.
    void Use(SearchNetGame& game) {
        GetNetGameSession().useNetGame(&game, false);
        gameInUse = true;
    }
    void Show(int id) { holder->showPage(cOnlinePageRegistry::getPage(id)); }
    void Frames(int n) {
        // Sixty frames make one second of page time.
        for (int i = 0; i < n; ++i) holder->update(1.0f / 60.0f);
    }
    // A press and release on the top page of the layer.
    void Press(std::int32_t button) {
        // No update runs between the two events, so a press here does not last long enough to
        // repeat.
        holder->handleInput(sUiEvent{button, 0});
        holder->handleInput(sUiEvent{button, 1});
    }
    cWidget* Top() { return holder->layer().top(); }

    std::unique_ptr<cOnlinePageHolder> holder;
    UiFrontEndServices services;
    std::int32_t padWas = 0;
    bool gameInUse = false;
};
