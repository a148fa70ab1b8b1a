#pragma once
// The page where the player sets up and hosts a new session: the game
// settings group with presets for each game type, an advanced sub-page for
// the less common settings, and Create, which stores the settings, starts
// hosting and ends the front end. Back returns to where it came from.

#include "ui/online/game_settings_group.h"
#include "ui/online/online_page.h"
#include "ui/ui_widget_map.h"

class cCreateSessionPageBase : public cOnlinePage {
public:
    explicit cCreateSessionPageBase(const char* layoutName);

    void onEnter() override;
    void update(float seconds) override;

    // False when hosting did not start.
    virtual bool startHosting() { return false; }
    virtual int returnPage() { return 0; }

    int create();
    int createEnabled();
    int back();
    int openAdvanced();
    int cancelAdvanced();
    int closeAdvanced();
    // The game type's presets; the listeners are not called.
    void presets();

    cGameSettingsGroup& settings() { return m_settings; }
    cOnlinePage& advancedPage() { return m_advanced; }

private:
    class cGroup : public cGameSettingsGroup {
    public:
        cGroup(cCreateSessionPageBase* page, cUiWidgetMap& nodes) : cGameSettingsGroup(1, nodes), m_page(page) {}
        void onGameTypeChanged() override { m_page->presets(); }

    private:
        cCreateSessionPageBase* m_page;
    };

    cUiWidgetMap m_nodes;
    cGroup m_settings;
    cOnlinePage m_advanced;
    cUiCallback<cCreateSessionPageBase> m_create;
    cUiCallback1<cCreateSessionPageBase> m_back;
    cUiCallback1<cCreateSessionPageBase> m_openAdvanced;
    cUiCallback1<cCreateSessionPageBase> m_cancelAdvanced;
    cUiCallback1<cCreateSessionPageBase> m_closeAdvanced;
    cWidget* m_mainFocus = nullptr;
    cWidget* m_advancedFocus = nullptr;
    bool m_roadTaken = false;
};

// Page 0.
class cCreateSessionPage : public cCreateSessionPageBase {
public:
    cCreateSessionPage() : cCreateSessionPageBase("CreateSession.layout") {}
    bool startHosting() override;
    int returnPage() override;
};
