/*
 * Handles the yes and no answers of the quit page and of pages that merely return to the main
 * page. A quit answer goes to the pause menu when there is one, otherwise to the parent widget as
 * a notification code.
 */
#include "ui/ingame/confirm_pages.h"

#include "core/loc_text.h"
#include "multiplayer/net_game_flow.h"
#include "ui/ingame/pause_menu_page.h"

namespace {

constexpr int kQuitYes = 2;
constexpr int kQuitNo = 3;

// Gives null both when the page has no pause menu and when that menu is of another class.
cPauseMenuPage* MenuOf(const cIngameSubPage* page) { return dynamic_cast<cPauseMenuPage*>(page->pauseMenu()); }

}  // namespace

cQuitGamePage::cQuitGamePage(cIngameSubPage* pauseMenu)
    : cIngameSubPage("QuitGame.layout", pauseMenu), m_yes(this, &cQuitGamePage::yes), m_no(this, &cQuitGamePage::no) {
    bind("yes", &m_yes);
    bind("no", &m_no);
    bind("Prompt", &m_prompt);
}

void cQuitGamePage::show() {
    cIngameSubPage::show();
    // Chosen at each show, so the wording follows the current host state.
    m_prompt.setText(LocText(IsHost() ? "QUIT_GAME_HOST" : "QUIT_GAME?"));
}

int cQuitGamePage::yes() {
    if (cPauseMenuPage* menu = MenuOf(this))
        menu->answerQuit(true);
    else if (cWidget* parent = cWidget::getParent(this))
        parent->notify(kQuitYes, 0);
    return 0;
}

int cQuitGamePage::no() {
    if (cPauseMenuPage* menu = MenuOf(this))
        menu->answerQuit(false);
    else if (cWidget* parent = cWidget::getParent(this))
        parent->notify(kQuitNo, 0);
    return 0;
}

cReturnPage::cReturnPage(const char* layoutName, cIngameSubPage* pauseMenu)
    : cIngameSubPage(layoutName, pauseMenu), m_yes(this, &cReturnPage::toMain), m_no(this, &cReturnPage::toMain) {
    bind("yes", &m_yes);
    bind("no", &m_no);
}

// Sub-page 0 is the main page; without a pause menu the button does nothing.
int cReturnPage::toMain() {
    if (pauseMenu()) pauseMenu()->showSubPage(0, 0);
    return 0;
}
