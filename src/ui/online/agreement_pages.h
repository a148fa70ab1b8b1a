#pragma once
// The two pages between the network log-on and the player setup: the
// user agreement, shown in up to eight screens and accepted on the last,
// and the check that the matchmaking service is available, which goes on
// two seconds after success and offers Try again and Cancel on failure.

#include <string>

#include "ui/online/online_page.h"
#include "ui/ui_text_source.h"

class cEulaPage : public cOnlinePage {
public:
    static constexpr int kScreens = 8;

    cEulaPage();
    ~cEulaPage() override;

    void onEnter() override;
    void update(float seconds) override;

    int accept();
    int back();
    int prevPage();
    int prevPageEnabled() { return m_screen != 0; }

    int screen() const { return m_screen; }
    bool lastScreen() const;
    const cUiTextSource& agreementText() const { return m_agreement; }
    const cUiTextSource& acceptText() const { return m_acceptText; }

private:
    void refresh();

    std::string m_screens[kScreens];
    int m_screen = 0;
    bool m_roadTaken = false;
    cUiTextSource m_agreement;
    cUiTextSource m_acceptText;
    cUiCallback1<cEulaPage> m_back;
    cUiCallback1<cEulaPage> m_accept;
    cUiCallback<cEulaPage> m_prevPage;
};

class cGameSpyConnectPage : public cOnlinePage {
public:
    enum eState : int { kStart = 0, kChecking = 1, kUnavailable = 2, kAvailable = 3 };
    static constexpr float kSuccessWait = 2.0f;

    cGameSpyConnectPage();

    void onEnter() override;
    void update(float seconds) override;

    int back();
    int tryAgain();
    int cancel();

    int state() const { return m_state; }
    const cUiTextSource& status() const { return m_status; }
    const cUiTextSource& failureStatus() const { return m_failureStatus; }
    cOnlinePage& failurePage() { return m_failurePage; }

private:
    int m_state = kStart;
    float m_successTime = 0.0f;
    std::string m_connecting;
    std::string m_success;
    cUiTextSource m_status;
    cUiTextSource m_failureStatus;
    cOnlinePage m_failurePage;
    cUiCallback1<cGameSpyConnectPage> m_back;
    cUiCallback1<cGameSpyConnectPage> m_tryAgain;
    cUiCallback1<cGameSpyConnectPage> m_cancel;
};

// Shows the registry's page of the id on the running front end.
void ShowOnlinePage(int id);
