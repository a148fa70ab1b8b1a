/*
 * Searches for sessions, keeps the results as sorted rows and joins the selected one. Entering or
 * refreshing sets m_step to 0; update then walks the steps to startSearch and rebuilds the list
 * each frame until the browse is complete. m_entries owns the rows while the list box holds plain
 * pointers to them, so the box is emptied before the entries go. join() stays inside joinGame
 * while nested frames keep the page alive, and m_joining is how those frames tell it that the
 * player backed out.
 */
#include "ui/online/session_browser_page.h"

#include <algorithm>
#include <cstring>

#include "core/host_log.h"
#include "core/loc_text.h"
#include "multiplayer/net_address_text.h"
#include "multiplayer/net_game_session.h"
#include "multiplayer/net_page_step.h"
#include "tnet/game_spy_net_game.h"
#include "tnet/net_connection.h"
#include "tnet/net_time.h"
#include "tnet/udp_net_game.h"
#include "ui/list_box_widget.h"
#include "ui/named_value_list.h"
#include "ui/online/find_session_page.h"
#include "ui/online/front_end_road.h"
#include "ui/online/net_settings.h"
#include "ui/online/online_page_holder.h"
#include "ui/online/online_page_registry.h"
#include "ui/ui_proxy_widget.h"

int SessionListSortKey = 0;

namespace {

// Indexed by SessionListSortKey, so the order must match the cases of
// cSessionListEntry::orderedBefore. It is not the order of the columns, where the game type comes
// second.
constexpr const char* kSortNames[] = {"Name", "Map", "Number of players", "Game type"};

// Choice 4 gives -1 and choice 2 gives 1; the rest, such as 0 or 1, give 0.
int FilterWord(int choice) { return choice == 4 ? -1 : choice == 2 ? 1 : 0; }

// Having no game counts as up, so startSearch goes on to its own test for a game and shows a
// failure instead of quietly going back.
bool NetworkUp() {
    cNetGame* game = GetNetGameSession().netGame();
    if (!game) return true;
    if (auto* spy = dynamic_cast<cGameSpyNetGame*>(game)) return spy->isNetworkUp();
    return game->isLinkUp();
}

// Installed by join() for the length of joinGame. The nested frame lets the page redraw its status
// and take a Back press while join() has not yet returned.
void JoinPageStep() {
    if (cOnlinePageHolder* holder = cOnlinePageHolder::get()) holder->nestedFrame(true);
}

}  // namespace

void cSessionListSource::onSelect(cListBoxWidget*, const sUiEvent&) { m_page->join(); }
void cSessionListSource::onCancel(cListBoxWidget*, const sUiEvent&) { m_page->back(); }

cSessionBrowserPage::cSessionBrowserPage(const char* layoutName, int warningFlag)
    : cOnlinePage(layoutName, nullptr, warningFlag),
      m_source(this),
      m_noSessionsPage("NoSessionsFound.layout", nullptr, 1),
      m_joinFailedPage("JoinFailed.layout", nullptr, 1),
      m_searchingPage("SearchingForGames.layout", nullptr, 1),
      m_join(this, &cSessionBrowserPage::join, &cSessionBrowserPage::joinEnabled),
      m_back(this, &cSessionBrowserPage::back),
      m_create(this, &cSessionBrowserPage::createAction),
      m_noSessionsBack(this, &cSessionBrowserPage::noSessionsBack),
      m_joinFailedBack(this, &cSessionBrowserPage::joinFailedBack),
      m_refresh(this, &cSessionBrowserPage::refresh),
      m_nextSort(this, &cSessionBrowserPage::nextSort) {
    bind("Cancel", &m_back);
    bind("Refresh", &m_refresh);
    bind("Back", &m_back);
    bind("sessionsactive", &m_source);
    bind("NextSort", &m_nextSort);
    bind("SortText", &m_sortText);
    // Back on the search page shares m_back and leaves the browser. These two pages get handlers
    // of their own, because they must close themselves and, for a join, may have to stop it.
    m_noSessionsPage.bind("Create", &m_create);
    m_noSessionsPage.bind("Back", &m_noSessionsBack);
    m_joinFailedPage.bind("Back", &m_joinFailedBack);
    m_joinFailedPage.bind("Reason", &m_reason);
    m_joinFailedPage.bind("FailHeader", &m_header);
    m_searchingPage.bind("Back", &m_back);
    m_searchingPage.bind("Searching", &m_searchingText);
}

cSessionBrowserPage::~cSessionBrowserPage() {
    // The box goes first: it points at entries that the next line destroys.
    if (listBox()) listBox()->clearItems();
    m_entries.clear();
}

// Codes outside 1 to 4 share the last text. That includes 0, the value join() starts from, so a
// failure that sets no code still gets a reason.
const char* cSessionBrowserPage::ReasonKey(int code) {
    switch (code) {
        case 1: return "Game session is full";
        case 2: return "Blocked from game session";
        case 3: return "PEER_CONNECTION_FAILED";
        case 4: return "SERVER_CONNECTION_FAILED";
        default: return "UNEXPECTED_CONNECTION_FAILURE";
    }
}

// The contains test makes repeated calls harmless; update pushes the search page on every frame of
// a search.
void cSessionBrowserPage::pushSubPage(cOnlinePage& page) {
    if (cUiProxyWidget* layer = GetUiProxyWidget(); layer && !layer->contains(&page)) layer->push(&page);
}

void cSessionBrowserPage::closeSubPage(cOnlinePage& page) {
    if (cUiProxyWidget* layer = GetUiProxyWidget(); layer && layer->contains(&page)) layer->remove(&page);
}

void cSessionBrowserPage::onBuilt() {
    // One weight for each column that cSessionListEntry::onAttached fills: host name, game type,
    // map and players.
    const std::int32_t weights[] = {201, 83, 157, 74};
    for (int c = 0; c < 4; ++c) {
        m_source.setColumnAlignment(c, 0);
        m_source.setColumnWidth(c, weights[c]);
    }
    // The weights become widths of the list box's width.
    if (cListBoxWidget* box = listBox()) m_source.attach(box);
    BuildPageNow(&m_noSessionsPage);
    BuildPageNow(&m_joinFailedPage);
    BuildPageNow(&m_searchingPage);
}

void cSessionBrowserPage::onEnter() {
    m_step = 0;
    m_joining = false;
    SessionListSortKey = 0;
    updateSortText();
    GetNetGameSession().clearJoinStatus();
}

void cSessionBrowserPage::onLeave() {
    // Should the page be left from a nested frame, join() finds the flag down and treats the
    // attempt as aborted.
    m_joining = false;
    if (cNetGame* game = GetNetGameSession().netGame()) game->onClose();
    clearEntries();
    closeSubPage(m_joinFailedPage);
}

void cSessionBrowserPage::clearEntries() {
    if (listBox()) listBox()->clearItems();
    m_entries.clear();
}

void cSessionBrowserPage::updateSortText() {
    // A key outside 0 to 3 is named as 0, which agrees with orderedBefore, where unknown keys sort
    // by name.
    const int key = SessionListSortKey >= 0 && SessionListSortKey < 4 ? SessionListSortKey : 0;
    m_sortText.setText(LocTextFormat1("Sorting by %1", LocText(kSortNames[key]).c_str()));
}

void cSessionBrowserPage::update(float seconds) {
    cOnlinePage::update(seconds);
    // The start is spread over three updates: the first puts up the search page, the second
    // passes, the third calls startSearch. The player thus sees the page before the search begins.
    // Step 3 is the resting state, and m_searching, if set there, is already acted on in the same
    // update.
    switch (m_step) {
        case 0:
            pushSubPage(m_searchingPage);
            m_searchingText.setText(AnimateDots(LocText("Searching..."), seconds));
            m_step = 1;
            break;
        case 1: m_step = 2; break;
        case 2:
            m_step = 3;
            startSearch();
            break;
        default: break;
    }
    cNetGameSession& session = GetNetGameSession();
    if (m_searching) {
        pushSubPage(m_searchingPage);
        m_searchingText.setText(AnimateDots(LocText("Searching..."), seconds));
        // Read before the completion test, so that the last results are in the list when emptiness
        // is judged below.
        refreshFromResults();
        cNetGame* game = session.netGame();
        // Without a game nothing could ever report completion, so the search counts as done.
        const bool done = !game || game->isBrowseComplete();
        m_searching = !done;
        if (done) {
            HostLog("front end: the search listed %d sessions\n", listBox() ? listBox()->itemCount() : 0);
            closeSubPage(m_searchingPage);
            // With the network down an empty list says nothing about sessions, so the page that
            // offers to create one stays away.
            if (m_entries.empty() && NetworkUp()) pushSubPage(m_noSessionsPage);
        }
        session.pumpNetwork(GetNetTimeMs(), true, false);
        return;
    }
    // m_joining is set just while join() is running, so this branch is reached from the nested
    // frames and not from the ordinary ones.
    if (m_joining) {
        m_header.setText(AnimateDots(LocText("Joining"), seconds));
        m_reason.setText(session.joinStatusText());
    }
}

BrowseFilter cSessionBrowserPage::BuildFilter() {
    const sNetSessionSettings& settings = GetNetSettings();
    const sFindSessionChoices& choices = FindSessionChoices();
    BrowseFilter filter;
    filter.gameType = settings.gameType == 32 ? -1 : settings.gameType;
    filter.mapIndex = settings.mapIndex;
    // Choices 1, 2 and 4 mean 4, 8 and 16 players; others, 0 and 3 among them, give -1.
    filter.maxPlayers = choices.playersChoice == 1 ? 4 : choices.playersChoice == 2 ? 8 : choices.playersChoice == 4 ? 16 : -1;
    filter.minPlayers = choices.minPlayers == 0 ? -1 : choices.minPlayers;
    filter.gameVariant = FilterWord(choices.gameVariant);
    filter.teamBalancing = FilterWord(choices.teamBalancing);
    filter.friendlyFire = FilterWord(choices.friendlyFire);
    // A filter longer than the field is cut to fit and still terminated.
    std::snprintf(filter.hostNamePrefix, sizeof filter.hostNamePrefix, "%s", GetSessionNameFilter());
    filter.includeFull = 0;
    return filter;
}

// Serves a search that could not start as well. The texts stay as set here, since update rewrites
// them just while m_joining is up.
void cSessionBrowserPage::showJoinFailure(const char* key) {
    pushSubPage(m_joinFailedPage);
    m_header.setText(LocText("Join Failed"));
    m_reason.setText(LocText(key));
}

void cSessionBrowserPage::startSearch() {
    clearEntries();
    m_joinRecord = sNetGameSettings{};
    ParseAddressText(GetLocalIpAddress(), m_joinRecord.address);
    m_joinRecord.port = FrontEndSearchPort();
    m_joinRecord.playerName = GetPlayerName();
    m_joinRecord.isPublic = static_cast<std::uint8_t>(joinRecordByte());
    const BrowseFilter filter = BuildFilter();
    // back() also closes the search page that update had pushed.
    if (!NetworkUp()) {
        back();
        return;
    }
    // The results arrive in m_records, a member of this page, and its size is passed in bytes, not
    // in records.
    cNetGame* game = GetNetGameSession().netGame();
    // A search that did not start would never report done.
    if (!game || !game->setServerAddress(m_joinRecord, &filter, m_records, sizeof m_records)) {
        HostLog("front end: the session search did not start\n");
        // m_searching is still false here, so update will not push the search page again over the
        // failure.
        closeSubPage(m_searchingPage);
        showJoinFailure("SERVER_CONNECTION_FAILED");
        return;
    }
    m_searching = true;
}

// Both questions are needed because orderedBefore is strict: for two sessions on map 3, sorted by
// map, each answers no, which marks the rows as equal. Ownership stays with m_entries; the box
// gets the bare pointer.
void cSessionBrowserPage::insertSorted(cSessionListEntry* entry) {
    cListBoxWidget* box = listBox();
    if (!box) return;
    struct {
        cListBoxWidget* box;
        const cSessionListEntry* entry;
        const cSessionListEntry& row(int i) const { return *static_cast<const cSessionListEntry*>(box->itemAt(i)); }
        bool newBeforeRow(int i) const { return cSessionListEntry::orderedBefore(*entry, row(i), SessionListSortKey); }
        bool rowBeforeNew(int i) const { return cSessionListEntry::orderedBefore(row(i), *entry, SessionListSortKey); }
    } order{box, entry};
    box->insertItem(entry, SortedInsertIndex(box->itemCount(), order));
}

void cSessionBrowserPage::refreshFromResults() {
    cListBoxWidget* box = listBox();
    cNetGame* game = GetNetGameSession().netGame();
    if (!box || !game) return;
    bool remembered = false;
    std::uint8_t address[4] = {};
    std::uint16_t port = 0;
    std::string name;
    int screenRow = 0;
    // The selection is copied out by value, since clearEntries destroys the entry it came from.
    // The screen row is its distance from the top of the view: row 7 with row 5 at the top gives
    // 2.
    if (const auto* selected = static_cast<const cSessionListEntry*>(box->selectedItem())) {
        remembered = true;
        std::memcpy(address, selected->record().publicAddress, 4);
        port = selected->record().publicQueryPort;
        name = selected->hostName();
        screenRow = std::max(box->selectedIndex() - box->firstVisible(), 0);
    }
    int count = 0;
    const ServerRecord* records = game->getServerList(&count);
    // No results yet leaves the present rows standing.
    if (!records || count <= 0) return;
    count = std::min(count, kSearchRecords);
    clearEntries();
    // Counted afresh on each rebuild, because the whole result list is walked again every time.
    m_refused = 0;
    for (int i = 0; i < count; ++i) {
        if (!SessionRecordListable(records[i])) {
            ++m_refused;
            continue;
        }
        m_entries.push_back(std::make_unique<cSessionListEntry>(records[i]));
        insertSorted(m_entries.back().get());
    }
    if (!remembered || box->itemCount() == 0) return;
    int row = -1;
    // Address and port identify the session; its name may be shared by others, and its row may
    // have moved with the new sorting.
    for (int i = 0; i < box->itemCount() && row < 0; ++i) {
        const auto* e = static_cast<const cSessionListEntry*>(box->itemAt(i));
        if (std::memcmp(e->record().publicAddress, address, 4) == 0 && e->record().publicQueryPort == port) row = i;
    }
    if (row < 0) {
        row = 0;
        while (row < entryCount() && SharedStringCompare(m_entries[static_cast<std::size_t>(row)]->hostName(), name) < 0)
            ++row;
        // No name qualifies: the last row.
        row = std::min(row, box->itemCount() - 1);
    }
    // Keeps the selected row at the same height on screen: a session now at row 9 with screen row
    // 2 puts row 7 at the top. A list that fits the box starts at 0.
    box->setFirstVisible(box->itemCount() <= box->visibleRows() ? 0 : std::max(row - screenRow, 0));
    box->select(row);
}

int cSessionBrowserPage::back() {
    closeSubPage(m_searchingPage);
    goBack();
    return 0;
}

// Refused during a join, which still uses the game. The entries outlive their rows here until
// startSearch clears them; step 0 makes the next update begin again.
int cSessionBrowserPage::refresh() {
    if (m_joining) return 0;
    if (cNetGame* game = GetNetGameSession().netGame()) game->onClose();
    m_searching = false;
    if (listBox()) listBox()->clearItems();
    m_step = 0;
    return 0;
}

int cSessionBrowserPage::createAction() {
    closeSubPage(m_noSessionsPage);
    create();
    return 0;
}

// The hook runs before back(), while the browser has not yet been left.
int cSessionBrowserPage::noSessionsBack() {
    closeSubPage(m_noSessionsPage);
    noSessionsBackHook();
    back();
    return 0;
}

int cSessionBrowserPage::joinFailedBack() {
    // The same page shows a join's progress and its failure, so Back has two meanings. In
    // progress, the flag drops before abortJoin, and join() reads it once joinGame returns; after
    // a failure the concrete page's own hook runs.
    if (m_joining) {
        m_joining = false;
        abortJoin();
    } else {
        joinFailedBackNotJoining();
    }
    closeSubPage(m_joinFailedPage);
    return 0;
}

int cSessionBrowserPage::nextSort() {
    cListBoxWidget* box = listBox();
    if (m_joining || !box) return 0;
    box->clearSelection();
    // Runs 0, 1, 2, 3 and back to 0. The rows are laid out again from m_entries without a new
    // search, and the selection moves to the top.
    SessionListSortKey = (SessionListSortKey + 1) % 4;
    const int rows = box->itemCount();
    box->clearItems();
    box->reserveItems(rows);
    for (auto& entry : m_entries) insertSorted(entry.get());
    if (box->itemCount() > 0) {
        box->select(0);
        box->setFirstVisible(0);
    }
    updateSortText();
    HostLog("front end: %s\n", m_sortText.text().c_str());
    return 0;
}

int cSessionBrowserPage::joinEnabled() { return listBox() && listBox()->selectedIndex() != -1 ? 1 : 0; }

int cSessionBrowserPage::join() {
    cListBoxWidget* box = listBox();
    const auto* entry = box ? static_cast<const cSessionListEntry*>(box->selectedItem()) : nullptr;
    if (m_joining || !entry) return 0;
    // Pushed before the outcome is known, because it also serves as the progress page with its
    // Back button.
    pushSubPage(m_joinFailedPage);
    // The search may rewrite its buffer and the list while the join pumps.
    const ServerRecord record = entry->record();
    m_joining = true;
    m_header.setText(LocText("Joining"));
    m_reason.setText("");
    CreateSessionReturnCode = 2;
    // The settings take the session's map for the join; the old index is kept to be put back if
    // the join fails.
    const int map = GetNetSettings().mapIndex;
    SetSettingsMapIndex(record.mapIndex);
    // The length is bounded by the field, as a name from the network may lack its terminator.
    HostLog("front end: joining \"%.*s\"\n", static_cast<int>(strnlen(record.hostName, sizeof record.hostName)),
            record.hostName);
    int failure = 0;
    SetNetPageStep(&JoinPageStep);
    const int joined = GetNetGameSession().joinGame(joinRecordByte(), record, &failure);
    // Removed at once, so that no nested frames run outside this join.
    SetNetPageStep(nullptr);
    // Must be read before the next line clears the flag; a flag already down means Back was
    // pressed or the page was left.
    const bool aborted = !m_joining;
    m_joining = false;
    if (joined) {
        HostLog("front end: joined as player %d\n", GetNetGameSession().getLocalPlayerIndex());
        if (cOnlinePageHolder* holder = cOnlinePageHolder::get()) holder->closePage();
        return 0;
    }
    HostLog("front end: the join failed (code %d)\n", failure);
    SetSettingsMapIndex(map);
    // An aborted join or a lost network closes the page without giving a reason.
    if (NetworkUp() && !aborted) {
        m_reason.setText(LocText(ReasonKey(failure)));
        m_header.setText(LocText("Join Failed"));
    } else {
        closeSubPage(m_joinFailedPage);
    }
    return 0;
}
