/*
 * Turns the filter widgets into the words the session list searches with. Entering the page puts
 * each filter back to its default. The player then changes them and presses Find, or update() runs
 * find() itself on the join road. find() writes to two places, the shared net settings (level,
 * game type, player count) and FindSessionChoices(), and does so before it shows the list page.
 */
#include "ui/online/find_session_page.h"

#include "core/loc_text.h"
#include "ui/online/agreement_pages.h"
#include "ui/online/front_end_road.h"
#include "ui/online/net_settings.h"
#include "ui/online/online_page_holder.h"
#include "ui/online/online_page_registry.h"
#include "ui/ui_text.h"

sFindSessionChoices& FindSessionChoices() {
    static sFindSessionChoices choices;
    return choices;
}

// Key 1 gives 2, key 2 gives 4 and other keys give 0, so the default key 2 set by resetSettings()
// is stored as 4.
int FilterWordOfKey(int key) { return key == 1 ? 2 : key == 2 ? 4 : 0; }

cFindSessionPage::cFindSessionPage()
    : cOnlinePage("FindSession.layout", &m_nodes, 1),
      m_maxPlayersListener(this, &cFindSessionPage::maxPlayersChanged),
      m_minPlayersListener(this, &cFindSessionPage::nothing),
      m_level(1, nullptr),
      m_gameType(1, nullptr),
      m_maxPlayers(1, &m_maxPlayersListener),
      m_minPlayers(0, 0, 15, 1, 2, 0, LocText("Any"), "", "", &m_minPlayersListener),
      m_subtype(1, 2, nullptr),
      m_teamBalance(1, 2, nullptr),
      m_friendlyFire(1, 2, nullptr),
      m_find(this, &cFindSessionPage::find),
      m_back(this, &cFindSessionPage::back),
      m_reset(this, &cFindSessionPage::resetSettings) {
    m_nodes.add("findgamename", "editbox", &m_nameBox);
    m_nodes.add("SessionFilterText", "text", &m_nameLabel);
    bind("Find", &m_find);
    bind("ResetSettings", &m_reset);
    bind("Back", &m_back);
    bind("Level", &m_level);
    bind("GameType", &m_gameType);
    bind("MaxPlayers", &m_maxPlayers);
    bind("MinPlayers", &m_minPlayers);
    bind("GameSubtype", &m_subtype);
    bind("TeamBalance", &m_teamBalance);
    bind("FriendlyFire", &m_friendlyFire);
    bind("Name", &m_name);
    // Set last: until then maxPlayersChanged() returns at once, so a listener call during
    // construction cannot reach m_minPlayers, which is built after m_maxPlayers.
    m_ready = 1;
}

void cFindSessionPage::onEnter() {
    m_roadTaken = false;
    resetSettings();
}

int cFindSessionPage::resetSettings() {
    m_level.fill();
    m_level.select(&AnyMapEntry());
    m_gameType.select(32);
    m_maxPlayers.select(8);
    // The range is widened here directly, so the reset does not depend on the players listener
    // being called.
    m_minPlayers.setMaximum(15);
    m_minPlayers.setValue(0);
    m_subtype.select(2);
    m_teamBalance.select(2);
    m_friendlyFire.select(2);
    m_name.setText("");
    return 0;
}

void cFindSessionPage::update(float seconds) {
    cOnlinePage::update(seconds);
    if (auto* label = dynamic_cast<cUiTextTarget*>(m_nameLabel))
        label->setState(m_nameBox && isFocused(m_nameBox) ? kUiStateHighlight : kUiStateNormal);
    // The join road searches with every filter at "any".
    const cOnlinePageHolder* holder = cOnlinePageHolder::get();
    // The flag is set before find() so that one visit searches once; onEnter() clears it for the
    // next visit.
    if (FrontEndRoad().road == kRoadJoin && holder && holder->currentPage() == this && !m_roadTaken) {
        m_roadTaken = true;
        find();
    }
}

int cFindSessionPage::maxPlayersChanged() {
    if (!m_ready) return 0;
    const int key = m_maxPlayers.hasCurrent() ? m_maxPlayers.currentKey() : 8;
    // The minimum stays one below the session size: key 1 is 4 players and allows 3, key 2 is 8
    // players and allows 7, others allow 15.
    m_minPlayers.setMaximum(key == 1 ? 3 : key == 2 ? 7 : 15);
    return 0;
}

int cFindSessionPage::find() {
    // No selection, or an entry with an empty name, is stored as index -1.
    SetSettingsMapIndex(m_level.hasCurrent() && !m_level.currentKey()->hasEmptyName() ? m_level.currentIndex() : -1);
    GetNetSettings().gameType = m_gameType.hasCurrent() ? m_gameType.currentKey() : 32;
    const int players = m_maxPlayers.hasCurrent() ? m_maxPlayers.currentKey() : 8;
    SetMaxPlayersChoice(players);
    sFindSessionChoices& choices = FindSessionChoices();
    choices.playersChoice = players;
    choices.minPlayers = m_minPlayers.value();
    choices.gameVariant = FilterWordOfKey(m_subtype.hasCurrent() ? m_subtype.currentKey() : 2);
    choices.teamBalancing = FilterWordOfKey(m_teamBalance.hasCurrent() ? m_teamBalance.currentKey() : 2);
    choices.friendlyFire = FilterWordOfKey(m_friendlyFire.hasCurrent() ? m_friendlyFire.currentKey() : 2);
    // Kept to the filter's 15 characters; the search sends it as typed.
    SetSessionNameFilter(m_name.text().c_str());
    ShowOnlinePage(cOnlinePageRegistry::kSessionListPage);
    return 0;
}

int cFindSessionPage::back() {
    ShowOnlinePage(6);
    return 0;
}
