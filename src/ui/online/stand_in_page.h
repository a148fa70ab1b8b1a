#pragma once
// Stand-ins for the set-up pages (agreement, matchmaking connect, player
// setup, play online, find and create session, instant action, message,
// options), listed in src/game/waiting_hooks.md: each shows its layout of
// ours with the actions that keep the road between the pages, and takes the
// host options' pad-free road on its own.

#include "ui/online/online_page.h"

class cStandInOnlinePage : public cOnlinePage {
public:
    explicit cStandInOnlinePage(int id);

    void update(float seconds) override;
    void onEnter() override;

    int id() const { return m_id; }
    static const char* layoutOf(int id);

    // The road's actions.
    int accept();
    int back();
    int playOnline();
    int findSession();
    int createSession();
    int instantAction();
    int options();
    int find();
    int create();

private:
    void show(int id);

    int m_id;
    bool m_roadTaken = false;
    cUiCallback1<cStandInOnlinePage> m_accept;
    cUiCallback1<cStandInOnlinePage> m_back;
    cUiCallback1<cStandInOnlinePage> m_playOnline;
    cUiCallback1<cStandInOnlinePage> m_findSession;
    cUiCallback1<cStandInOnlinePage> m_createSession;
    cUiCallback1<cStandInOnlinePage> m_instantAction;
    cUiCallback1<cStandInOnlinePage> m_options;
    cUiCallback1<cStandInOnlinePage> m_find;
    cUiCallback1<cStandInOnlinePage> m_create;
};

// The find-session page's filter choices the session list searches with.
struct sFindSessionChoices {
    int playersChoice = 8;  // 1, 2, 4 for 4, 8, 16 players; others any
    int minPlayers = 0;     // 0 any
    int gameVariant = 4;    // 4 any, 2 yes, others no
    int teamBalancing = 4;
    int friendlyFire = 4;
};
sFindSessionChoices& FindSessionChoices();
