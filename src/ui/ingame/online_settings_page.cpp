/*
 * Lets the host edit the session's settings through one settings group shared by a main page and
 * an advanced page. Showing the page refreshes the group from the game flow, and saving writes the
 * group back to the settings and then to the flow. The advanced page is pushed on the proxy layer
 * over this one, with its values kept aside on opening so that cancelling can restore them.
 */
#include "ui/ingame/online_settings_page.h"

#include "ui/ingame/pause_menu_page.h"
#include "ui/online/net_settings.h"
#include "ui/ui_proxy_widget.h"

// Members are initialised in declaration order, so m_nodes must stay declared ahead of m_group,
// whose constructor receives it.
cOnlineSettingsPage::cOnlineSettingsPage(const char* layout, const char* advancedLayout, cIngameSubPage* pauseMenu,
                                         int levelMayChange)
    : cIngameSubPage(layout, pauseMenu, &m_nodes),
      m_group(levelMayChange, m_nodes),
      m_save(this, &cOnlineSettingsPage::save),
      m_openAdvanced(this, &cOnlineSettingsPage::openAdvanced),
      m_cancelAdvanced(this, &cOnlineSettingsPage::cancelAdvanced),
      m_closeAdvanced(this, &cOnlineSettingsPage::closeAdvanced),
      m_advanced(advancedLayout, nullptr, 0) {
    m_group.setMaxPlayersMayChange(0);
    bind("Save", &m_save);
    bind("Name", &m_group.name);
    bind("ScoreLimit", &m_group.scoreLimit);
    bind("MapRotation", &m_group.mapRotation);
    bind("TimeLimit", &m_group.timeLimit);
    bind("MaxPlayers", &m_group.maxPlayers);
    bind("MapType", &m_group.gameTypes());
    bind("Level", &m_group.level);
    bind("OpenAdvanced", &m_openAdvanced);
    m_advanced.bind("SwapSides", &m_group.swapSides);
    m_advanced.bind("TeamBalancing", &m_group.teamBalancing);
    m_advanced.bind("RespawnTime", &m_group.respawnTime);
    m_advanced.bind("FriendlyFire", &m_group.friendlyFire);
    m_advanced.bind("CancelAdvanced", &m_cancelAdvanced);
    m_advanced.bind("CloseAdvanced", &m_closeAdvanced);
    m_group.name.setText(GetSessionName());
    BuildPageNow(&m_advanced);
}

void cOnlineSettingsPage::show() {
    cIngameSubPage::show();
    // The copy must come before the load, or the group would start from older settings. Edits not
    // saved before the page closed are lost here.
    CopyFlowSettings();
    m_group.loadFromSettings();
}

void cOnlineSettingsPage::hide() {
    // An advanced page already closed is no longer in the layer, so the values accepted there are
    // not rolled back.
    if (const cUiProxyWidget* layer = GetUiProxyWidget(); layer && layer->contains(&m_advanced)) cancelAdvanced();
    cIngameSubPage::hide();
}

int cOnlineSettingsPage::save() {
    m_group.storeToSettings();
    ApplySettingsToFlow(false);
    return back();
}

int cOnlineSettingsPage::openAdvanced() {
    m_group.saveAdvanced();
    if (cUiProxyWidget* layer = GetUiProxyWidget(); layer && !layer->contains(&m_advanced)) layer->push(&m_advanced);
    return 0;
}

int cOnlineSettingsPage::cancelAdvanced() {
    m_group.restoreAdvanced();
    return closeAdvanced();
}

// Leaves the edited values in the group; they reach the settings when save or saveNow stores them.
int cOnlineSettingsPage::closeAdvanced() {
    if (cUiProxyWidget* layer = GetUiProxyWidget()) layer->remove(&m_advanced);
    return 0;
}

cOnlineSettingsNowPage::cOnlineSettingsNowPage(cIngameSubPage* pauseMenu)
    : cOnlineSettingsPage("OnlineSettings.layout", "OnlineSettingsAdvanced.layout", pauseMenu, 1),
      m_saveNow(this, &cOnlineSettingsNowPage::saveNow) {
    bind("SaveNow", &m_saveNow);
}

int cOnlineSettingsNowPage::saveNow() {
    group().storeToSettings();
    // The owner is known only as a sub-page, and resume belongs to the pause menu class, hence the
    // cast. With another owner or none, the settings are still applied.
    if (auto* menu = dynamic_cast<cPauseMenuPage*>(pauseMenu())) menu->resume();
    ApplySettingsToFlow(true);
    return 0;
}
