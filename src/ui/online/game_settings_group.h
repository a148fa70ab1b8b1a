#pragma once
// The block of option sources shared by the pages that set up a session:
// name, level, game type, players, time and score limits, respawn time,
// map rotation and the three team switches. It enables the choices that
// the game type allows, keeps a time limit in search and destroy, and
// copies everything from and to the session settings.

#include <cstdint>

#include "ui/online/session_option_lists.h"
#include "ui/ui_option_list.h"
#include "ui/ui_range_source.h"
#include "ui/ui_source.h"
#include "ui/ui_widget_map.h"

class cWidget;

class cGameSettingsGroup {
public:
    // Registers "name" and "nametext" in the page's node table.
    cGameSettingsGroup(int levelMayChange, cUiWidgetMap& nodes);
    virtual ~cGameSettingsGroup() = default;
    cGameSettingsGroup(const cGameSettingsGroup&) = delete;
    cGameSettingsGroup& operator=(const cGameSettingsGroup&) = delete;

    // After every change of the game type by the player.
    virtual void onGameTypeChanged() {}

    // Listeners are not called; values from outside are held to the sources' ranges.
    void loadFromSettings();
    void storeToSettings();
    void saveAdvanced();
    void restoreAdvanced();
    // The name label highlighted while the name box has the focus.
    void updateNameLabel();

    // The game type list's action: the search-and-destroy rule, then onGameTypeChanged.
    int gameTypeChanged();
    void setMaxPlayersMayChange(int flag) { m_maxPlayersMayChange = flag; }
    int gameType() const { return m_gameType.hasCurrent() ? m_gameType.currentKey() : 0; }

    cWidget* nameNode() const { return m_nameNode; }

    cOptionText name;
    cMapOptions level;
    cGameTypeOptions& gameTypes() { return m_gameType; }
    cMaxPlayersOptions maxPlayers;
    cUiOptionList<unsigned> timeLimit;
    cLimitOptions scoreLimit;
    cUiRangeSource respawnTime;
    cMapRotationOptions mapRotation;
    cYesNoOptions friendlyFire;
    cYesNoOptions swapSides;
    cYesNoOptions teamBalancing;

    // Set when the search-and-destroy rule took "No limit" away while chosen.
    static int& RemovedNoLimit();

private:
    int nothing() { return 0; }
    int levelMayChange() { return m_levelMayChange; }
    int maxPlayersMayChange() { return m_maxPlayersMayChange; }
    int notSearchAndDestroy() { return gameType() != 8; }
    int notDeathmatch() { return gameType() != 1; }
    int teamSidesMatter() { return gameType() != 1 && gameType() != 2; }

    cUiCallback<cGameSettingsGroup> m_levelListener;
    cUiCallback<cGameSettingsGroup> m_gameTypeListener;
    cUiCallback<cGameSettingsGroup> m_maxPlayersListener;
    cUiCallback<cGameSettingsGroup> m_scoreListener;
    cUiCallback<cGameSettingsGroup> m_friendlyFireListener;
    cUiCallback<cGameSettingsGroup> m_swapSidesListener;
    cUiCallback<cGameSettingsGroup> m_teamBalancingListener;
    cGameTypeOptions m_gameType;
    int m_levelMayChange;
    int m_maxPlayersMayChange = 1;
    int m_savedSwapSides = 0;
    int m_savedTeamBalancing = 0;
    int m_savedFriendlyFire = 0;
    std::int32_t m_savedRespawn = 0;
    cWidget* m_nameNode = nullptr;
    cWidget* m_nameTextNode = nullptr;
};

// Seconds from outside as whole units within a day; 0 when not finite.
std::int32_t WholeSecondsOf(float seconds);
