#pragma once
// Page 7 of the online front end: the session browser reached from the
// find-session page. Back returns there, Create goes to the create-session
// page (whose Back comes here), and an aborted join closes the game's
// connections; the host options' join road picks its target's row.

#include <cstdint>

#include "ui/online/session_browser_page.h"

class cSessionListPage : public cSessionBrowserPage {
public:
    // How long the join road looks for its host before it leaves.
    static constexpr std::uint32_t kRoadSearchMs = 20000;

    cSessionListPage();

    void update(float seconds) override;
    void onEnter() override;

    int joinRecordByte() override;
    void goBack() override;
    void create() override;
    void noSessionsBackHook() override {}
    void joinFailedBackNotJoining() override { refresh(); }
    void abortJoin() override;

private:
    bool m_roadTaken = false;
    std::uint32_t m_roadStart = 0;
};
