#pragma once
// The host's settings of the running session from inside a level: name,
// level, game type, limits and map rotation on the page, swap sides, team
// balancing, respawn time and friendly fire on an advanced page over it.
// The maximum number of players stays as the session has it. Saving hands
// the settings to the game flow for the next round; the pause menu's form
// (with "SaveNow") hands them over at once.

#include "ui/ingame/ingame_sub_page.h"
#include "ui/online/game_settings_group.h"
#include "ui/online/online_page.h"
#include "ui/ui_widget_map.h"

class cOnlineSettingsPage : public cIngameSubPage {
public:
    cOnlineSettingsPage(const char* layout, const char* advancedLayout, cIngameSubPage* pauseMenu, int levelMayChange);

    // Starts from the settings the game flow holds.
    void show() override;
    // Leaving with the advanced page open cancels it.
    void hide() override;
    std::int32_t legendFlags() override { return kLegendsAll; }

    int save();
    int openAdvanced();
    int cancelAdvanced();
    int closeAdvanced();

    cGameSettingsGroup& group() { return m_group; }
    cOnlinePage& advancedPage() { return m_advanced; }

private:
    cUiWidgetMap m_nodes;
    cGameSettingsGroup m_group;
    cUiCallback1<cOnlineSettingsPage> m_save;
    cUiCallback1<cOnlineSettingsPage> m_openAdvanced;
    cUiCallback1<cOnlineSettingsPage> m_cancelAdvanced;
    cUiCallback1<cOnlineSettingsPage> m_closeAdvanced;
    cOnlinePage m_advanced;
};

// Sub-page 16 of the pause menu.
class cOnlineSettingsNowPage : public cOnlineSettingsPage {
public:
    explicit cOnlineSettingsNowPage(cIngameSubPage* pauseMenu);

    // The settings stored, the pause left, the flow given them at once.
    int saveNow();

private:
    cUiCallback1<cOnlineSettingsNowPage> m_saveNow;
};
