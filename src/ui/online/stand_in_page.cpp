/*
 * Runs the set-up pages from one class: the id picks the layout, and the actions look at it to
 * decide which page comes next. The constructor binds the actions by name, so a layout's button
 * and the automatic road in update end in the same methods. On a road other than the pad's, update
 * takes one step per entry, which walks 9, 10, 11, 6 and then 0 or 1 without input. find and
 * create write the shared settings before they leave the page, for the search or the hosting that
 * follows.
 */
#include "ui/online/stand_in_page.h"

#include "core/host_log.h"
#include "multiplayer/net_game_session.h"
#include "tnet/net_game.h"
#include "ui/online/front_end_road.h"
#include "ui/online/net_settings.h"
#include "ui/online/online_page_holder.h"
#include "ui/online/online_page_registry.h"

namespace {

// Indexed by page id, so the order has to match the registry; ids 7, 8 and 12 have no layout here.
constexpr const char* kLayouts[cOnlinePageRegistry::kPageIds] = {
    "CreateSession.layout", "FindSession.layout", "InstantAction.layout", "InstantActionDetails.layout",
    "Message.layout",       "Options.layout",     "PlayOnline.layout",    nullptr,
    nullptr,                "EULA.layout",        "GameSpy.layout",       "PlayerSetup.layout",
    nullptr};

}  // namespace

sFindSessionChoices& FindSessionChoices() {
    // File scope: the find-session page's choices, read by the session list.
    static sFindSessionChoices choices;
    return choices;
}

const char* cStandInOnlinePage::layoutOf(int id) {
    return id >= 0 && id < cOnlinePageRegistry::kPageIds ? kLayouts[id] : nullptr;
}

cStandInOnlinePage::cStandInOnlinePage(int id)
    : cOnlinePage(layoutOf(id), nullptr, 1),
      m_id(id),
      m_accept(this, &cStandInOnlinePage::accept),
      m_back(this, &cStandInOnlinePage::back),
      m_playOnline(this, &cStandInOnlinePage::playOnline),
      m_findSession(this, &cStandInOnlinePage::findSession),
      m_createSession(this, &cStandInOnlinePage::createSession),
      m_instantAction(this, &cStandInOnlinePage::instantAction),
      m_options(this, &cStandInOnlinePage::options),
      m_find(this, &cStandInOnlinePage::find),
      m_create(this, &cStandInOnlinePage::create) {
    bind("Accept", &m_accept);
    bind("Back", &m_back);
    // Shares Back's callback, so both names leave by the same route.
    bind("Cancel", &m_back);
    bind("PlayOnline", &m_playOnline);
    bind("FindSession", &m_findSession);
    bind("CreateSession", &m_createSession);
    bind("InstantAction", &m_instantAction);
    bind("Options", &m_options);
    bind("Find", &m_find);
    bind("Create", &m_create);
}

void cStandInOnlinePage::show(int id) {
    if (cOnlinePageHolder* holder = cOnlinePageHolder::get()) holder->showPage(cOnlinePageRegistry::getPage(id));
}

void cStandInOnlinePage::onEnter() {
    // Rearms the automatic step, so a page entered again takes it again.
    m_roadTaken = false;
    // The player setup page marks the player logged on each time it shows.
    if (m_id == 11) OnlineLoggedOn = 1;
}

void cStandInOnlinePage::update(float seconds) {
    cOnlinePage::update(seconds);
    // The step waits until the holder's current page is this one; otherwise an update of a page
    // that is not shown could switch pages.
    if (m_roadTaken || cOnlinePageHolder::get() == nullptr || cOnlinePageHolder::get()->currentPage() != this) return;
    // The matchmaking connect page goes on at once, the player or not.
    if (m_id == 10) {
        m_roadTaken = true;
        show(11);
        return;
    }
    const int road = FrontEndRoad().road;
    if (road == kRoadPad) return;
    // Set before the action, because a step can fail and leave the page up: when create cannot
    // start hosting, the flag keeps it from trying again on each frame until the page is next
    // entered.
    m_roadTaken = true;
    switch (m_id) {
        case 9: accept(); break;
        case 11: playOnline(); break;
        case 6: road == kRoadHost ? createSession() : findSession(); break;
        case 1: find(); break;
        case 0: create(); break;
        // Ids 2 to 5 lie off the road and retreat to it: 3 goes back to 2, and 2 goes back to 6,
        // where the road carries on.
        default: back(); break;
    }
}

int cStandInOnlinePage::accept() {
    show(m_id == 9 ? 10 : 6);
    return 0;
}

int cStandInOnlinePage::back() {
    switch (m_id) {
        case 9:
        case 10:
        case 11: show(12); break;
        case 6: show(11); break;
        case 3: show(2); break;
        // Back returns to the page that opened this one: code 1 gives page 1, code 2 gives page 7,
        // and other values, such as the 0 set by createSession, give page 6.
        case 0: show(CreateSessionReturnCode == 1 ? 1 : CreateSessionReturnCode == 2 ? 7 : 6); break;
        default: show(6); break;
    }
    return 0;
}

int cStandInOnlinePage::playOnline() {
    show(6);
    return 0;
}

int cStandInOnlinePage::findSession() {
    show(1);
    return 0;
}

int cStandInOnlinePage::createSession() {
    CreateSessionReturnCode = 0;
    show(0);
    return 0;
}

int cStandInOnlinePage::instantAction() {
    show(2);
    return 0;
}

int cStandInOnlinePage::options() {
    show(5);
    return 0;
}

int cStandInOnlinePage::find() {
    // Every filter at "any".
    sNetSessionSettings& settings = GetNetSettings();
    // -1 and 32 are the same values the option lists use for "Any" map and "Any" game type.
    settings.mapIndex = -1;
    settings.gameType = 32;
    FindSessionChoices() = sFindSessionChoices{};
    show(cOnlinePageRegistry::kSessionListPage);
    return 0;
}

int cStandInOnlinePage::create() {
    // The deathmatch presets.
    sNetSessionSettings& settings = GetNetSettings();
    settings.gameType = 1;
    // A search before this leaves mapIndex at -1 (see find), which is no map to host; a value
    // outside the table becomes map 0.
    if (settings.mapIndex < 0 || settings.mapIndex >= kNetSettingsMaps) settings.mapIndex = 0;
    settings.mapRotation = 3;
    settings.timeLimit = 5 * 60.0f;
    settings.scoreLimit = 0;
    settings.respawnTime = 5.0f;
    settings.friendlyFire = 0;
    SetMaxPlayersChoice(FrontEndRoad().sessionSize);
    GetNetGameSession().setSessionSizeOption(FrontEndRoad().sessionSize);
    HostLog("front end: hosting a game of up to %d players as \"%s\"\n", MaxPlayersOfChoice(GetMaxPlayersChoice()),
            GetSessionName());
    // A failed start returns with the page still open and the return code unchanged; code 3 and
    // closing the page follow only once hosting has started. The logged error is -1 when there is
    // no net game to ask.
    if (!StartHostingFromSettings(FrontEndServiceFlag())) {
        const cNetGame* game = GetNetGameSession().netGame();
        HostLog("front end: hosting failed (error %d)\n", game ? game->error() : -1);
        return 0;
    }
    CreateSessionReturnCode = 3;
    if (cOnlinePageHolder* holder = cOnlinePageHolder::get()) holder->closePage();
    return 0;
}
