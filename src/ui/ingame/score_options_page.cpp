/*
 * Binds a scoreboard's named buttons according to the page's kind and whether this machine hosts.
 * Kind 1 gives the host a settings page, a map list and a countdown, and other players quit and
 * wait; other kinds keep just continue. List, settings and countdown share one next map: a new
 * pick, or the settings closing, stores it and restarts the countdown, whose expiry acknowledges
 * the end scores.
 */
#include "ui/ingame/score_options_page.h"

#include "core/host_log.h"
#include "core/loc_text.h"
#include "multiplayer/net_game_flow.h"
#include "ui/online/net_menu_calls.h"
#include "ui/online/net_settings.h"
#include "ui/online/two_option_prompt.h"
#include "ui/ui_proxy_widget.h"

cScoreOptionsPage::cScoreOptionsPage(int kind, const char* layout, cIngameSubPage* owner)
    : cIngameSubPage(layout, owner),
      m_kind(kind),
      m_settingsCallback(this, &cScoreOptionsPage::openSettings),
      m_continue(this, &cScoreOptionsPage::pressContinue, &cScoreOptionsPage::continueAllowed),
      m_levelChanged(this, &cScoreOptionsPage::levelChanged),
      m_quit(this, &cScoreOptionsPage::pressQuit),
      m_wait(this, &cScoreOptionsPage::wait),
      m_quitYes(this, &cScoreOptionsPage::quitYes),
      m_quitNo(this, &cScoreOptionsPage::quitNo),
      m_maps(0, &m_levelChanged) {
    m_maps.fill();
    bind("continue", &m_continue);
    if (kind != 1) return;
    if (IsHost()) {
        bind("settings", &m_settingsCallback);
        bind("Level", &m_maps);
        bind("countdown", &m_countdownText);
        // Made just for the host of a kind 1 page, so the later null tests on m_settings also tell
        // that case apart.
        m_settings = std::make_unique<cEndRoundSettingsPage>(this);
    } else {
        bind("quit", &m_quit);
        bind("wait", &m_wait);
    }
}

cScoreOptionsPage::~cScoreOptionsPage() {
    // The layer has to let go of the settings page before m_settings frees it.
    if (m_settings && settingsOnLayer()) GetUiProxyWidget()->remove(m_settings.get());
}

bool cScoreOptionsPage::settingsOnLayer() const {
    const cUiProxyWidget* layer = GetUiProxyWidget();
    return m_settings && layer && layer->contains(m_settings.get());
}

void cScoreOptionsPage::onBuilt() {
    // Holds continue back until query() sets the flag to 1; continueAllowed() hands the flag to
    // the button.
    if (m_kind == 2 && IsHost()) m_continueEnabled = 0;
}

int cScoreOptionsPage::openSettings() {
    if (!m_settings) return 0;
    if (cUiProxyWidget* layer = GetUiProxyWidget(); layer && !layer->contains(m_settings.get()))
        layer->push(m_settings.get());
    m_settings->show();
    return 1;
}

int cScoreOptionsPage::pressContinue() {
    ConfirmSpawnChoice();
    return 1;
}

int cScoreOptionsPage::levelChanged() {
    // Changes to the list while the page is hidden leave the next map and the countdown alone.
    if (!isShown()) return 0;
    SetNextMap(m_maps.currentIndex());
    m_countdown.reset();
    return 1;
}

int cScoreOptionsPage::pressQuit() {
    return ShowTwoOptionPrompt(LocText("QUIT_GAME"), LocText("QUIT_GAME?"), LocText("Yes"), &m_quitYes,
                               LocText("No"), &m_quitNo, nullptr)
               ? 1
               : 0;
}

int cScoreOptionsPage::quitYes() {
    LeaveNetGame();
    return 1;
}

void cScoreOptionsPage::show() {
    baseShow();
    if (m_kind == 1) {
        m_maps.fill();
        m_maps.selectIndex(GetFlowMapIndex());
    }
    // The settings wait behind the options until "settings" brings them up.
    if (m_settings) m_settings->show();
}

void cScoreOptionsPage::hide() {
    if (m_settings) {
        if (settingsOnLayer()) GetUiProxyWidget()->remove(m_settings.get());
        m_settings->hide();
    }
    // The prompt's yes and no callbacks are members of this page, so it does not stay up once the
    // page hides.
    CloseTwoOptionPrompt();
    baseHide();
}

int cScoreOptionsPage::notify(std::int32_t code, std::int32_t value) {
    if (code != cEndRoundSettingsPage::kClosed) return cIngameSubPage::notify(code, value);
    if (settingsOnLayer()) GetUiProxyWidget()->remove(m_settings.get());
    // The list moves to the flow's map first, so SetNextMap() gets that index and not the one held
    // before the settings opened.
    m_maps.selectIndex(GetFlowMapIndex());
    SetNextMap(m_maps.currentIndex());
    m_countdown.reset();
    return 1;
}

int cScoreOptionsPage::query() {
    // The line a pad script waits on before it selects "continue".
    if (!m_continueEnabled) HostLog("menus: the board's continue is enabled\n");
    m_continueEnabled = 1;
    return 1;
}

std::int32_t cScoreOptionsPage::legendFlags() {
    if (m_settings) return kLegendsSelectMoveChange;
    if (!m_continueEnabled) return 0;
    return IsHost() ? kUiLegendSelect : kLegendsSelectMove;
}

void cScoreOptionsPage::update(float seconds) {
    cIngameSubPage::update(seconds);
    std::string text;
    // A false result from step() skips both the text and the expiry test for this frame.
    if (!m_countdown.step(seconds, settingsOnLayer(), &text)) return;
    m_countdownText.setText(text);
    if (m_countdown.expired()) SetEndScoresAcknowledged();
}
