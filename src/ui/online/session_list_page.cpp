/*
 * Gives the session browser its exits and lets a join road run without the player. After each
 * browser update, a road of kRoadJoin looks for its host in the list, joins it when found,
 * searches again when a search ends without it, and closes the front end once kRoadSearchMs has
 * passed.
 */
#include "ui/online/session_list_page.h"

#include <cstring>

#include "core/host_log.h"
#include "multiplayer/net_game_session.h"
#include "tnet/net_time.h"
#include "ui/exit_flags.h"
#include "tnet/net_game.h"
#include "tnet/net_game_session_management.h"
#include "ui/list_box_widget.h"
#include "ui/online/front_end_road.h"
#include "ui/online/online_page_holder.h"
#include "ui/online/online_page_registry.h"
#include "ui/ui_proxy_widget.h"

namespace {

void Show(int id) {
    if (cOnlinePageHolder* holder = cOnlinePageHolder::get()) holder->showPage(cOnlinePageRegistry::getPage(id));
}

}  // namespace

cSessionListPage::cSessionListPage() : cSessionBrowserPage("SessionList.layout", 1) {}

int cSessionListPage::joinRecordByte() { return FrontEndServiceFlag(); }

void cSessionListPage::goBack() { Show(1); }

void cSessionListPage::create() {
    CreateSessionReturnCode = 2;
    Show(0);
}

// joinFailedBack calls this from inside a running join; without a session there is nothing to
// close.
void cSessionListPage::abortJoin() {
    cNetGame* game = GetNetGameSession().netGame();
    if (!game || !game->session()) return;
    game->session()->closeGame();
    game->setError(7, 10);
}

void cSessionListPage::onEnter() {
    cSessionBrowserPage::onEnter();
    m_roadTaken = false;
    m_roadStart = GetNetTimeMs();
}

void cSessionListPage::update(float seconds) {
    cSessionBrowserPage::update(seconds);
    const sFrontEndRoad& road = FrontEndRoad();
    // Waits for step 3, when the search has been started, and keeps out of the nested frames of a
    // join.
    if (road.road != kRoadJoin || m_roadTaken || joining() || searchStep() != 3) return;
    cListBoxWidget* box = listBox();
    for (int i = 0; box && i < box->itemCount(); ++i) {
        const auto* entry = static_cast<const cSessionListEntry*>(box->itemAt(i));
        // The port too: several hosts may share one address.
        if (std::memcmp(entry->record().publicAddress, road.joinAddress, 4) != 0 ||
            entry->record().publicQueryPort != road.joinPort)
            continue;
        // Set before join(), so the road makes one attempt, even if it fails.
        m_roadTaken = true;
        box->select(i);
        join();
        return;
    }
    // Not listed yet: a busy host may answer a later search, for a while.
    if (GetNetTimeMs() - m_roadStart > kRoadSearchMs) {
        HostLog("front end: no game found at %u.%u.%u.%u:%u\n", road.joinAddress[0], road.joinAddress[1],
                road.joinAddress[2], road.joinAddress[3], road.joinPort);
        m_roadTaken = true;
        ExitToBootProgram = 1;
        if (cOnlinePageHolder* holder = cOnlinePageHolder::get()) holder->closePage();
        return;
    }
    if (!searching()) {
        // A search that found nothing or failed to start may have left either page up.
        closeSubPage(noSessionsPage());
        closeSubPage(joinFailedPage());
        refresh();
    }
}
