#pragma once
// The buttons under an end screen's scoreboard: after a round the host's
// continue, settings, next map and countdown, the clients' quit and wait;
// after a game continue, which the host may press only once the game flow
// asked (query).

#include <memory>
#include <string>

#include "ui/ingame/end_round_countdown.h"
#include "ui/ingame/end_round_settings_page.h"
#include "ui/ingame/ingame_sub_page.h"
#include "ui/online/session_option_lists.h"
#include "ui/ui_text_source.h"

class cScoreOptionsPage : public cIngameSubPage {
public:
    cScoreOptionsPage(int kind, const char* layout, cIngameSubPage* owner);
    ~cScoreOptionsPage() override;

    void show() override;
    void hide() override;
    void update(float seconds) override;
    void onBuilt() override;
    int notify(std::int32_t code, std::int32_t value) override;
    int back() override { return 0; }
    int query() override;
    std::int32_t legendFlags() override;

    // The countdown back to ten seconds.
    void resetCountdown() { m_countdown.reset(); }
    const cEndRoundCountdown& countdown() const { return m_countdown; }
    const cUiTextSource& countdownText() const { return m_countdownText; }
    cMapOptions& maps() { return m_maps; }
    cEndRoundSettingsPage* settingsPage() const { return m_settings.get(); }
    int continueEnabled() const { return m_continueEnabled; }

    int openSettings();
    int pressContinue();
    int pressQuit();

private:
    int continueAllowed() { return m_continueEnabled; }
    int levelChanged();
    int wait() { return 1; }
    int quitYes();
    int quitNo() { return 1; }
    bool settingsOnLayer() const;

    int m_kind;
    cUiCallback1<cScoreOptionsPage> m_settingsCallback;
    cUiCallback<cScoreOptionsPage> m_continue;
    cUiCallback1<cScoreOptionsPage> m_levelChanged;
    cUiCallback1<cScoreOptionsPage> m_quit;
    cUiCallback1<cScoreOptionsPage> m_wait;
    cUiCallback1<cScoreOptionsPage> m_quitYes;
    cUiCallback1<cScoreOptionsPage> m_quitNo;
    cMapOptions m_maps;
    cUiTextSource m_countdownText;
    std::unique_ptr<cEndRoundSettingsPage> m_settings;
    cEndRoundCountdown m_countdown;
    int m_continueEnabled = 1;
};
