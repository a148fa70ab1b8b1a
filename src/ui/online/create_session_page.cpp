/*
 * Lets the player set up a game session and host it. The main page and its advanced page are bound
 * to one shared settings group, so edits on either land in the same place; create writes the group
 * to the net settings and then starts hosting from them. Entering the page lays down presets, then
 * the stored map and session name. CreateSessionReturnCode carries where the back action leads,
 * and cCreateSessionPage supplies the hosting call and that page choice.
 */
#include "ui/online/create_session_page.h"

#include "core/host_log.h"
#include "core/loc_text.h"
#include "multiplayer/net_game_session.h"
#include "tnet/net_game.h"
#include "ui/edit_box_widget.h"
#include "ui/online/agreement_pages.h"
#include "ui/online/front_end_road.h"
#include "ui/online/net_settings.h"
#include "ui/online/online_page_holder.h"
#include "ui/online/online_page_registry.h"
#include "ui/online/player_setup_pages.h"
#include "ui/ui_proxy_widget.h"

namespace {

constexpr int kMessagePage = 4;

bool IsCurrent(const cOnlinePage* page) {
    const cOnlinePageHolder* holder = cOnlinePageHolder::get();
    return holder && holder->currentPage() == page;
}

}  // namespace

cCreateSessionPageBase::cCreateSessionPageBase(const char* layoutName)
    : cOnlinePage(layoutName, &m_nodes, 1),
      m_settings(this, m_nodes),
      m_advanced("CreateSessionAdvanced.layout", nullptr, 1),
      m_create(this, &cCreateSessionPageBase::create, &cCreateSessionPageBase::createEnabled),
      m_back(this, &cCreateSessionPageBase::back),
      m_openAdvanced(this, &cCreateSessionPageBase::openAdvanced),
      m_cancelAdvanced(this, &cCreateSessionPageBase::cancelAdvanced),
      m_closeAdvanced(this, &cCreateSessionPageBase::closeAdvanced) {
    bind("Create", &m_create);
    bind("Back", &m_back);
    bind("Name", &m_settings.name);
    bind("Level", &m_settings.level);
    bind("MapType", &m_settings.gameTypes());
    bind("MaxPlayers", &m_settings.maxPlayers);
    bind("TimeLimit", &m_settings.timeLimit);
    bind("ScoreLimit", &m_settings.scoreLimit);
    bind("MapRotation", &m_settings.mapRotation);
    bind("OpenAdvanced", &m_openAdvanced);
    m_advanced.bind("RespawnTime", &m_settings.respawnTime);
    m_advanced.bind("FriendlyFire", &m_settings.friendlyFire);
    m_advanced.bind("SwapSides", &m_settings.swapSides);
    m_advanced.bind("TeamBalancing", &m_settings.teamBalancing);
    m_advanced.bind("CancelAdvanced", &m_cancelAdvanced);
    m_advanced.bind("CloseAdvanced", &m_closeAdvanced);
    // The box's text until the page is entered, when the session's name
    // replaces it.
    m_settings.name.setText("(placeholder)");
}

// Depends on the game type already selected, so the type has to be chosen first. Some controls are
// skipped for some types and keep their earlier value: type 8 gets time limit 5, friendly fire 1,
// team balancing 0 and swap sides 1 but keeps its score limit, while type 1 gets time limit 5,
// score limit 0 and friendly fire 0 but keeps team balancing and swap sides.
void cCreateSessionPageBase::presets() {
    cGameSettingsGroup& g = m_settings;
    const int type = g.gameType();
    g.mapRotation.select(3);
    g.timeLimit.select(type == 1 || type == 8 ? 5u : 10u);
    if (type != 8) g.scoreLimit.setValue(0);
    g.maxPlayers.select(4);
    g.respawnTime.setValue(5);
    g.friendlyFire.select(type == 1 ? 0 : 1);
    if (type != 1) g.teamBalancing.select(0);
    if (type == 4) g.swapSides.select(0);
    if (type == 8) g.swapSides.select(1);
}

void cCreateSessionPageBase::onEnter() {
    m_roadTaken = false;
    // Deathmatch without the game-type action: the time-limit list stays as the last visit left it.
    m_settings.gameTypes().select(1);
    presets();
    // An index of -1 becomes 0 before the level list is filled and selected from; an index set
    // earlier is kept.
    if (GetNetSettings().mapIndex == -1) SetSettingsMapIndex(0);
    m_settings.level.fill();
    m_settings.level.selectIndex(GetNetSettings().mapIndex);
    m_settings.maxPlayers.select(4);
    m_settings.name.setText(GetSessionName());
}

void cCreateSessionPageBase::update(float seconds) {
    cOnlinePage::update(seconds);
    m_settings.updateNameLabel();
    // The host options' road hosts the presets at once, the session size as asked.
    if (FrontEndRoad().road == kRoadHost && IsCurrent(this) && !m_roadTaken) {
        // Set before create, so a failed attempt is not repeated every frame; onEnter arms it
        // again.
        m_roadTaken = true;
        // Replaces the preset choice of 4 before create stores the group.
        m_settings.maxPlayers.select(FrontEndRoad().sessionSize);
        create();
    }
}

int cCreateSessionPageBase::createEnabled() {
    return m_settings.nameNode() && HasVisibleChar(m_settings.name.text()) ? 1 : 0;
}

int cCreateSessionPageBase::create() {
    // Has to come first: the session size, the log lines and startHosting below all work from the
    // stored settings, not from the controls.
    m_settings.storeToSettings();
    GetNetGameSession().setSessionSizeOption(GetMaxPlayersChoice());
    HostLog("front end: hosting a game of up to %d players as \"%s\"\n", MaxPlayersOfChoice(GetMaxPlayersChoice()),
            GetSessionName());
    const sNetSessionSettings& chosen = GetNetSettings();
    HostLog("front end: game type %d, map %d, time limit %d s, score limit %d, friendly fire %d\n", chosen.gameType,
            chosen.mapIndex, static_cast<int>(chosen.timeLimit), chosen.scoreLimit, chosen.friendlyFire);
    if (!startHosting()) {
        // Ending the front end without a hosted game would only start it again from the top.
        const cNetGame* game = GetNetGameSession().netGame();
        // The logged error is -1 when there is no net game to ask.
        HostLog("front end: hosting failed (error %d, map %d)\n", game ? game->error() : -1, GetNetSettings().mapIndex);
        if (cMessagePage* message = cMessagePage::get()) {
            message->message().setText(LocText("SERVER_CONNECTION_FAILED"));
            message->setCallback(nullptr, 0);
            // If the message is still on the layer from an earlier failure, only its text is
            // renewed.
            if (cUiProxyWidget* layer = GetUiProxyWidget(); layer && !layer->contains(message)) layer->push(message);
        }
        // The page stays open with its settings, and CreateSessionReturnCode is untouched, so back
        // still leads where it did before the attempt.
        return 0;
    }
    CreateSessionReturnCode = 3;
    if (cOnlinePageHolder* holder = cOnlinePageHolder::get()) holder->closePage();
    return 0;
}

int cCreateSessionPageBase::back() {
    // Read before the code is reset to 3, since returnPage chooses by that code; the other way
    // round, every return would go to page 6.
    const int page = returnPage();
    CreateSessionReturnCode = 3;
    ShowOnlinePage(page);
    return 0;
}

int cCreateSessionPageBase::openAdvanced() {
    // The snapshot is what cancelAdvanced restores; closeAdvanced alone keeps the edits.
    m_settings.saveAdvanced();
    m_mainFocus = getFocused();
    if (cUiProxyWidget* layer = GetUiProxyWidget()) layer->push(&m_advanced);
    // Null until the advanced page has been closed once with a focused widget; from then on it
    // reopens on that widget.
    if (m_advancedFocus) m_advanced.setFocus(m_advancedFocus);
    return 0;
}

int cCreateSessionPageBase::cancelAdvanced() {
    m_settings.restoreAdvanced();
    return closeAdvanced();
}

int cCreateSessionPageBase::closeAdvanced() {
    // Both ways out of the advanced page pass through here, so its focus is remembered after a
    // cancel too, and the main page gets back the focus saved by openAdvanced.
    m_advancedFocus = m_advanced.getFocused();
    if (cUiProxyWidget* layer = GetUiProxyWidget()) layer->remove(&m_advanced);
    if (m_mainFocus) setFocus(m_mainFocus);
    return 0;
}

bool cCreateSessionPage::startHosting() { return StartHostingFromSettings(FrontEndServiceFlag()); }

int cCreateSessionPage::returnPage() {
    // Code 1 leads to page 1 and code 2 to the session list; the 3 left by back or a successful
    // create falls to page 6, as does any other value.
    switch (CreateSessionReturnCode) {
        case 1: return 1;
        case 2: return cOnlinePageRegistry::kSessionListPage;
        default: return 6;
    }
}
