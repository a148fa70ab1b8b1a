#pragma once
// The pause menu's sub-pages with work of their own: the defect page that
// confirms a change of side, the player's own options, the host's options
// and the debug page.

#include "ui/ingame/ingame_sub_page.h"
#include "ui/online/options_group.h"

class cDefectPage : public cIngameSubPage {
public:
    explicit cDefectPage(cIngameSubPage* pauseMenu);

private:
    int yes();
    int no();

    cUiCallback1<cDefectPage> m_yes;
    cUiCallback1<cDefectPage> m_no;
};

class cGameSettingsPage : public cIngameSubPage {
public:
    explicit cGameSettingsPage(cIngameSubPage* pauseMenu);

    // The options group loads the profile's values.
    void show() override;
    std::int32_t legendFlags() override { return kLegendsAll; }
    cOptionsGroup& group() { return m_group; }

private:
    int accept();
    int kill();
    int changed() { return 0; }

    cUiCallback1<cGameSettingsPage> m_change;
    cOptionsGroup m_group;
    cUiCallback1<cGameSettingsPage> m_accept;
    cUiCallback1<cGameSettingsPage> m_kill;
};

class cHostOptionsPage : public cIngameSubPage {
public:
    explicit cHostOptionsPage(cIngameSubPage* pauseMenu);

private:
    int settings();
    int kick();
    // Another player to kick is connected.
    int kickEnabled();

    cUiCallback1<cHostOptionsPage> m_settings;
    cUiCallback<cHostOptionsPage> m_kick;
};

class cDebugPage : public cIngameSubPage {
public:
    explicit cDebugPage(cIngameSubPage* pauseMenu);

private:
    int kill();
    int reset();
    int round();
    int round5();
    // The main page, then play goes on.
    int done();

    cUiCallback1<cDebugPage> m_kill;
    cUiCallback1<cDebugPage> m_reset;
    cUiCallback1<cDebugPage> m_round;
    cUiCallback1<cDebugPage> m_round5;
};
