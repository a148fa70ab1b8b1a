/*
 * Finds a session for a chosen game type and joins it with few steps. The first page stores the
 * type in InstantActionGameType; the details page reads it when its search starts, ranks the
 * results and shows them one at a time, best first. update() drives the search through m_step and
 * m_searching, while join() runs to its end within one call and keeps the pages alive through a
 * step callback. The searching, join-failed and no-sessions pages are layers pushed over the
 * details page, so each way out has to remove them.
 */
#include "ui/online/instant_action_pages.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/host_log.h"
#include "core/loc_text.h"
#include "multiplayer/game_type_names.h"
#include "multiplayer/net_address_text.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/net_page_step.h"
#include "tnet/game_spy_net_game.h"
#include "tnet/net_connection.h"
#include "tnet/net_game_session_management.h"
#include "tnet/net_time.h"
#include "ui/online/agreement_pages.h"
#include "ui/online/front_end_road.h"
#include "ui/online/net_settings.h"
#include "ui/online/online_page_holder.h"
#include "ui/online/online_page_registry.h"
#include "ui/online/session_browser_page.h"
#include "ui/online/session_list_entry.h"
#include "ui/ui_proxy_widget.h"

int InstantActionGameType = 32;

namespace {

constexpr int kPingMax = 65535;
// From this ping spread upward the ping no longer counts in the score.
constexpr int kSpreadLimit = 5000;

// Without a net game the answer is yes; callers that need the game test for it themselves.
bool NetworkUp() {
    cNetGame* game = GetNetGameSession().netGame();
    if (!game) return true;
    if (auto* spy = dynamic_cast<cGameSpyNetGame*>(game)) return spy->isNetworkUp();
    return game->isLinkUp();
}

// The contains test lets update() call this every frame without stacking the page twice.
void Push(cOnlinePage& page) {
    cUiProxyWidget* layer = GetUiProxyWidget();
    if (layer && !layer->contains(&page)) layer->push(&page);
}

void Remove(cOnlinePage& page) {
    cUiProxyWidget* layer = GetUiProxyWidget();
    if (layer && layer->contains(&page)) layer->remove(&page);
}

// Installed by join() while joinGame() runs, so the holder gets frames although the call has not
// returned.
void JoinPageStep() {
    if (cOnlinePageHolder* holder = cOnlinePageHolder::get()) holder->nestedFrame(true);
}

int PingOf(const ServerRecord& r) { return std::clamp(r.averagePing, 0, kPingMax); }

}  // namespace

// Scores the listable records by how full they are and by ping, and returns copies with the
// highest score first. Two passes are needed, because the ping part depends on the lowest and
// highest ping of the whole set.
std::vector<sFoundSession> RankFoundSessions(const ServerRecord* records, int count) {
    std::vector<sFoundSession> found;
    int lowest = kPingMax, highest = 0;
    for (int i = 0; i < count; ++i) {
        // Another version's record, or a map outside the table, is never offered.
        if (!SessionRecordListable(records[i])) continue;
        found.push_back({records[i], 0});
        lowest = std::min(lowest, PingOf(records[i]));
        highest = std::max(highest, PingOf(records[i]));
    }
    const int spread = highest - lowest;
    for (sFoundSession& f : found) {
        const int n = f.record.playerCount;
        const int m = f.record.maxPlayers;
        // Integer steps: with 16 places, 12 or more players give 15 points, 8 to 11 give 10 and
        // fewer give 0.
        const int base = n >= (3 * m) / 4 ? 15 : n >= m / 2 ? 10 : 0;
        // Ping adds 10 for the lowest down to -10 for the highest. With pings from 50 to 150, 50
        // adds 10, 100 adds 0 and 150 takes 10 away, so 12 of 16 players at 150 scores 5 and loses
        // to 4 of 16 at 50 with 10. A spread of 0 is left out, which also avoids dividing by zero.
        f.score = spread >= 1 && spread < kSpreadLimit ? base + 10 - ((PingOf(f.record) - lowest) * 20) / spread : base;
    }
    // A stable sort, so sessions with equal scores keep the order of the records.
    std::stable_sort(found.begin(), found.end(),
                     [](const sFoundSession& a, const sFoundSession& b) { return a.score > b.score; });
    return found;
}

cInstantActionPage::cInstantActionPage()
    : cOnlinePage("InstantAction.layout", nullptr, 1),
      m_any(this, &cInstantActionPage::any),
      m_deathmatch(this, &cInstantActionPage::deathmatch),
      m_teamDeathmatch(this, &cInstantActionPage::teamDeathmatch),
      m_captureTheFlag(this, &cInstantActionPage::captureTheFlag),
      m_searchAndDestroy(this, &cInstantActionPage::searchAndDestroy),
      m_back(this, &cInstantActionPage::back) {
    bind("Any", &m_any);
    bind("Deathmatch", &m_deathmatch);
    bind("TeamDeathmatch", &m_teamDeathmatch);
    bind("CaptureTheFlag", &m_captureTheFlag);
    bind("SearchAndDestroy", &m_searchAndDestroy);
    bind("Back", &m_back);
}

int cInstantActionPage::choose(int gameType) {
    // Stored before the page changes, so that the search started there reads the new choice.
    InstantActionGameType = gameType;
    ShowOnlinePage(3);
    return 0;
}

int cInstantActionPage::back() {
    ShowOnlinePage(6);
    return 0;
}

cInstantActionDetailsPage::cInstantActionDetailsPage()
    : cOnlinePage("InstantActionDetails.layout", nullptr, 1),
      m_searchingPage("Searching.layout", nullptr, 1),
      m_joinFailedPage("JoinFailed.layout", nullptr, 1),
      m_noSessionsPage("NoSessionsFound.layout", nullptr, 0),
      m_back(this, &cInstantActionDetailsPage::back),
      m_join(this, &cInstantActionDetailsPage::join),
      m_next(this, &cInstantActionDetailsPage::next),
      m_joinFailedBack(this, &cInstantActionDetailsPage::joinFailedBack),
      m_noSessionsCreate(this, &cInstantActionDetailsPage::noSessionsCreate),
      m_noSessionsBack(this, &cInstantActionDetailsPage::noSessionsBack) {
    bind("Back", &m_back);
    bind("Join", &m_join);
    bind("Next", &m_next);
    bind("Details", &m_details);
    m_joinFailedPage.bind("Reason", &m_reason);
    m_joinFailedPage.bind("FailHeader", &m_header);
    m_joinFailedPage.bind("Back", &m_joinFailedBack);
    m_searchingPage.bind("SearchText", &m_searchText);
    m_searchingPage.bind("Back", &m_back);
    m_noSessionsPage.bind("Create", &m_noSessionsCreate);
    m_noSessionsPage.bind("Back", &m_noSessionsBack);
    BuildPageNow(&m_searchingPage);
    BuildPageNow(&m_joinFailedPage);
}

void cInstantActionDetailsPage::clearFound() {
    m_found.clear();
    m_current = 0;
}

void cInstantActionDetailsPage::onEnter() {
    GetNetGameSession().clearJoinStatus();
    // Makes update() count its steps again and start a new search for this visit.
    m_step = 0;
    m_joining = false;
}

void cInstantActionDetailsPage::onLeave() {
    // Only a running search is closed. After a successful join m_searching is already false, so
    // leaving the page does not close the joined game.
    if (m_searching) {
        if (cNetGame* game = GetNetGameSession().netGame()) game->onClose();
        m_searching = false;
    }
    clearFound();
    m_joining = false;
}

int cInstantActionDetailsPage::back() {
    // The layers go first, since showing another page does not itself take them off here;
    // startSearch() also comes this way when the network is down.
    Remove(m_searchingPage);
    Remove(m_joinFailedPage);
    ShowOnlinePage(2);
    return 0;
}

int cInstantActionDetailsPage::next() {
    if (m_found.empty()) return 0;
    // Wraps round: with three sessions the index goes 0, 1, 2, 0.
    m_current = m_current + 1 < m_found.size() ? m_current + 1 : 0;
    showDetails();
    return 0;
}

void cInstantActionDetailsPage::update(float seconds) {
    cOnlinePage::update(seconds);
    // The search starts on the third update after entering, two updates after the searching page
    // was pushed. The step then reaches 3 even if the start failed, so it is not tried again until
    // the page is entered anew.
    if (m_step < 3) {
        if (m_step == 0) {
            Push(m_searchingPage);
            m_searchText.setText(AnimateDots(LocText("Searching..."), seconds * 2.0f));
        }
        if (m_step == 2) startSearch();
        ++m_step;
    }
    // m_joining is true only inside join(), so this runs in the frames that come while joinGame()
    // is still working.
    if (m_joining) {
        m_header.setText(AnimateDots(LocText("Joining"), seconds));
        m_reason.setText(GetNetGameSession().joinStatusText());
    }
    if (!m_searching) return;
    Push(m_searchingPage);
    m_searchText.setText(AnimateDots(LocText("Searching..."), seconds * 2.0f));
    cNetGame* game = GetNetGameSession().netGame();
    // A net game that has gone away also ends the search; collect() then finds nothing and the
    // no-sessions page comes up.
    if (!game || game->isBrowseComplete()) {
        // The results are collected before onClose(), because they are read from the net game's
        // list.
        collect();
        HostLog("front end: instant action details: %d sessions found\n", static_cast<int>(m_found.size()));
        showDetails();
        Remove(m_searchingPage);
        if (game) game->onClose();
        m_searching = false;
    }
    GetNetGameSession().pumpNetwork(GetNetTimeMs(), true, false);
}

void cInstantActionDetailsPage::startSearch() {
    clearFound();
    m_own = sNetGameSettings{};
    ParseAddressText(GetLocalIpAddress(), m_own.address);
    m_own.port = FrontEndSearchPort();
    m_own.playerName = GetPlayerName();
    m_own.isPublic = static_cast<std::uint8_t>(FrontEndServiceFlag());
    BrowseFilter filter;
    // Type 32 is sent as -1, the value the filter's other number fields carry here.
    filter.gameType = InstantActionGameType == 32 ? -1 : InstantActionGameType;
    filter.mapIndex = -1;
    filter.maxPlayers = -1;
    filter.minPlayers = -1;
    filter.gameVariant = -1;
    filter.teamBalancing = -1;
    filter.friendlyFire = -1;
    filter.hostNamePrefix[0] = '\0';
    filter.includeFull = 0;
    if (!NetworkUp()) {
        back();
        return;
    }
    cNetGame* game = GetNetGameSession().netGame();
    // A search that did not start would never report done: as on the session list.
    if (!game || !game->setServerAddress(m_own, &filter, m_records, sizeof m_records)) {
        HostLog("front end: the session search did not start\n");
        Remove(m_searchingPage);
        Push(m_joinFailedPage);
        m_header.setText(LocText("Join Failed"));
        m_reason.setText(LocText("SERVER_CONNECTION_FAILED"));
        return;
    }
    m_searching = true;
}

void cInstantActionDetailsPage::collect() {
    int count = 0;
    cNetGame* game = GetNetGameSession().netGame();
    const ServerRecord* records = game ? game->getServerList(&count) : nullptr;
    // Also puts m_current back to 0, so the best-ranked session is shown first.
    clearFound();
    if (!records || count <= 0) return;
    // The count is held to kSearchRecords, and ranking copies the records, so m_found stays valid
    // after the search is closed.
    m_found = RankFoundSessions(records, std::min(count, kSearchRecords));
}

void cInstantActionDetailsPage::showDetails() {
    const sFoundSession* f = current();
    if (!f) {
        Push(m_noSessionsPage);
        return;
    }
    char players[32];
    std::snprintf(players, sizeof players, "  %u/%u", static_cast<unsigned>(f->record.playerCount),
                  static_cast<unsigned>(f->record.maxPlayers));
    const std::string type = LocText(GetGameTypeName(f->record.gameType));
    const std::string map = LocText(GetMapName(f->record.mapIndex).c_str());
    m_details.setText(type + "\n" + map + "\n" + LocText("Players:") + players);
    HostLog("front end: instant action shows %s, %s,%s\n", type.c_str(), map.c_str(), players);
}

int cInstantActionDetailsPage::join() {
    const sFoundSession* f = current();
    // Frames run while a join is under way, so a second press of Join can arrive here and is
    // ignored.
    if (!f || m_joining) return 0;
    // A copy: the search buffer and the list may change while the join pumps.
    const ServerRecord record = f->record;
    SetSettingsMapIndex(record.mapIndex);
    // One page serves both states: it shows the progress now and the reason later if the join
    // fails.
    Push(m_joinFailedPage);
    m_header.setText(LocText("Joining"));
    m_reason.setText("");
    m_joining = true;
    HostLog("front end: joining \"%.*s\"\n", static_cast<int>(strnlen(record.hostName, sizeof record.hostName)),
            record.hostName);
    int failure = 0;
    SetNetPageStep(&JoinPageStep);
    const int joined = GetNetGameSession().joinGame(FrontEndServiceFlag(), record, &failure);
    // Removed as soon as the call returns, on success and failure alike, so that no later network
    // work steps the pages.
    SetNetPageStep(nullptr);
    if (joined) {
        HostLog("front end: joined as player %d\n", GetNetGameSession().getLocalPlayerIndex());
        m_joining = false;
        Remove(m_joinFailedPage);
        if (cOnlinePageHolder* holder = cOnlinePageHolder::get()) holder->closePage();
        return 0;
    }
    HostLog("front end: the join failed (code %d)\n", failure);
    // Code 9 is the one joinFailedBack() sets when the player backs out, and it gets no failure
    // text. With the network down the texts are left alone as well.
    if (NetworkUp() && failure != 9) {
        m_header.setText(LocText("Join Failed"));
        m_reason.setText(LocText(cSessionBrowserPage::ReasonKey(failure)));
    }
    m_joining = false;
    return 0;
}

// Serves as cancel during a join and as plain Back after a failure. During a join, join() is still
// on the call stack: the game is closed and given an error here, and join() finishes only after
// this has returned.
int cInstantActionDetailsPage::joinFailedBack() {
    if (m_joining) {
        m_joining = false;
        cNetGame* game = GetNetGameSession().netGame();
        if (game && game->session()) game->session()->closeGame();
        if (game) game->setError(7, 9);
    }
    Remove(m_joinFailedPage);
    return back();
}

int cInstantActionDetailsPage::noSessionsCreate() {
    Remove(m_noSessionsPage);
    // Set before page 0 is shown; 2 is also the page number back() goes to.
    CreateSessionReturnCode = 2;
    ShowOnlinePage(0);
    return 0;
}

int cInstantActionDetailsPage::noSessionsBack() {
    Remove(m_noSessionsPage);
    // back() removes only the other two layers, so this page has to be taken off first.
    return back();
}
