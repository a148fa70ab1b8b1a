#pragma once
// The page of search filters (level, game type, player limits, subtype,
// team balance, friendly fire, a host-name text) that the session list
// searches with: Find stores them where the list reads them.

#include "ui/online/online_page.h"
#include "ui/online/session_option_lists.h"
#include "ui/ui_widget_map.h"

// The filter choices Find stores and the session list searches with.
struct sFindSessionChoices {
    int playersChoice = 8;  // 1, 2, 4 for 4, 8, 16 players; others any
    int minPlayers = 0;     // 0 any
    int gameVariant = 4;    // 4 any, 2 yes, others no
    int teamBalancing = 4;
    int friendlyFire = 4;
};
sFindSessionChoices& FindSessionChoices();

class cFindSessionPage : public cOnlinePage {
public:
    cFindSessionPage();

    void onEnter() override;
    void update(float seconds) override;

    int find();
    int back();
    int resetSettings();
    int maxPlayersChanged();

    cMapOptions& level() { return m_level; }
    cGameTypeOptions& gameType() { return m_gameType; }
    cMaxPlayersOptions& maxPlayers() { return m_maxPlayers; }
    cUiRangeSource& minPlayers() { return m_minPlayers; }
    cYesNoOptions& gameSubtype() { return m_subtype; }
    cYesNoOptions& teamBalance() { return m_teamBalance; }
    cYesNoOptions& friendlyFire() { return m_friendlyFire; }
    cOptionText& name() { return m_name; }

private:
    int nothing() { return 0; }

    cUiWidgetMap m_nodes;
    cWidget* m_nameBox = nullptr;
    cWidget* m_nameLabel = nullptr;
    int m_ready = 0;
    cUiCallback1<cFindSessionPage> m_maxPlayersListener;
    cUiCallback1<cFindSessionPage> m_minPlayersListener;
    cMapOptions m_level;
    cGameTypeOptions m_gameType;
    cMaxPlayersOptions m_maxPlayers;
    cUiRangeSource m_minPlayers;
    cYesNoOptions m_subtype;
    cYesNoOptions m_teamBalance;
    cYesNoOptions m_friendlyFire;
    cOptionText m_name;
    cUiCallback1<cFindSessionPage> m_find;
    cUiCallback1<cFindSessionPage> m_back;
    cUiCallback1<cFindSessionPage> m_reset;
    bool m_roadTaken = false;
};

// A yes/no/any key as the session list's filter word: 2 Yes, 4 Any, 0 No.
int FilterWordOfKey(int key);
