/*
 * Wires the widgets of four pause sub-pages to handlers and carries out what the player picks.
 * Each constructor binds member callbacks to widget names, which have to match those in its layout
 * file. The handlers then move on in one of two ways: showSubPage on whatever pause menu the page
 * has, or resume and answerDefect, which need the concrete cPauseMenuPage. With no pause menu
 * those calls are skipped.
 */
#include "ui/ingame/pause_option_pages.h"

#include "ui/ingame/pause_menu_page.h"
#include "ui/online/net_menu_calls.h"
#include "ui/online/net_settings.h"

namespace {

// Null when the page has no pause menu or the menu is of another type, so callers test the result
// before using it.
cPauseMenuPage* MenuOf(const cIngameSubPage* page) { return dynamic_cast<cPauseMenuPage*>(page->pauseMenu()); }

void ShowMain(const cIngameSubPage* page) {
    if (page->pauseMenu()) page->pauseMenu()->showSubPage(0, 0);
}

void LeavePause(const cIngameSubPage* page) {
    if (cPauseMenuPage* menu = MenuOf(page)) menu->resume();
}

}  // namespace

cDefectPage::cDefectPage(cIngameSubPage* pauseMenu)
    : cIngameSubPage("Defect.layout", pauseMenu), m_yes(this, &cDefectPage::yes), m_no(this, &cDefectPage::no) {
    bind("yes", &m_yes);
    bind("no", &m_no);
}

int cDefectPage::yes() {
    if (cPauseMenuPage* menu = MenuOf(this)) menu->answerDefect(true);
    return 0;
}

int cDefectPage::no() {
    if (cPauseMenuPage* menu = MenuOf(this)) menu->answerDefect(false);
    return 0;
}

cGameSettingsPage::cGameSettingsPage(cIngameSubPage* pauseMenu)
    : cIngameSubPage("GameSettings.layout", pauseMenu),
      m_change(this, &cGameSettingsPage::changed),
      m_group(&m_change, &m_change, &m_change),
      m_accept(this, &cGameSettingsPage::accept),
      m_kill(this, &cGameSettingsPage::kill) {
    m_group.bindWidgets(this);
    bind("Accept", &m_accept);
    bind("kill", &m_kill);
}

// The group is loaded on each show, so edits left without Accept give way to the loaded values
// when the page is next shown.
void cGameSettingsPage::show() {
    cIngameSubPage::show();
    m_group.load();
}

int cGameSettingsPage::accept() {
    m_group.save();
    ShowMain(this);
    return 0;
}

// Does not call m_group.save(), so option edits still open on the page are not stored on this way
// out.
int cGameSettingsPage::kill() {
    KillLocalPlayer();
    ShowMain(this);
    LeavePause(this);
    return 0;
}

cHostOptionsPage::cHostOptionsPage(cIngameSubPage* pauseMenu)
    : cIngameSubPage("HostOptions.layout", pauseMenu),
      m_settings(this, &cHostOptionsPage::settings),
      m_kick(this, &cHostOptionsPage::kick, &cHostOptionsPage::kickEnabled) {
    bind("settings", &m_settings);
    bind("kick", &m_kick);
}

int cHostOptionsPage::settings() {
    if (pauseMenu()) pauseMenu()->showSubPage(16, 4);
    return 0;
}

int cHostOptionsPage::kick() {
    if (pauseMenu()) pauseMenu()->showSubPage(17, 4);
    return 0;
}

// The count takes in the local player: 1 gives 0 and there is nobody to kick, 2 gives 1.
int cHostOptionsPage::kickEnabled() { return GetConnectedPlayerCount() > 1 ? 1 : 0; }

cDebugPage::cDebugPage(cIngameSubPage* pauseMenu)
    : cIngameSubPage("DebugMenu.layout", pauseMenu),
      m_kill(this, &cDebugPage::kill),
      m_reset(this, &cDebugPage::reset),
      m_round(this, &cDebugPage::round),
      m_round5(this, &cDebugPage::round5) {
    bind("kill", &m_kill);
    bind("reset", &m_reset);
    bind("round", &m_round);
    bind("round5", &m_round5);
}

// Common ending of the debug handlers: they act first, then return through here.
int cDebugPage::done() {
    ShowMain(this);
    LeavePause(this);
    return 0;
}

int cDebugPage::kill() {
    KillLocalPlayer();
    return done();
}

int cDebugPage::reset() {
    CallLocalSoldierAction();
    return done();
}

int cDebugPage::round() {
    AdjustFlowTimeValue(30.0f);
    return done();
}

int cDebugPage::round5() {
    AdjustFlowTimeValue(5.0f);
    return done();
}
