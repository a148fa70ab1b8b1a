/*
 * Gives the in-game pages their common showing, hiding and Back. By default show and hide go
 * straight to baseShow and baseHide, which a page with its own versions can still call. Both write
 * one flag shared by all pages, so the latest call decides what the HUD reads.
 */
#include "ui/ingame/ingame_sub_page.h"

namespace {
// File scope: the one menu-shown flag the HUD reads, as every page's show and hide set it.
bool g_menuShown = false;
}  // namespace

bool IngameMenuShown() { return g_menuShown; }
void SetIngameMenuShown(bool shown) { g_menuShown = shown; }

cIngameSubPage::cIngameSubPage(const char* layoutName, cIngameSubPage* pauseMenu, const cUiWidgetMap* widgetMap)
    : cNamedLayoutPage(layoutName, widgetMap),
      m_pauseMenu(pauseMenu),
      m_backCallback(this, &cIngameSubPage::backAction),
      m_optionsCallback(this, &cIngameSubPage::optionsAction) {
    bind("Back", &m_backCallback);
    bind("Options", &m_optionsCallback);
}

cIngameSubPage::~cIngameSubPage() = default;

void cIngameSubPage::show() { baseShow(); }

void cIngameSubPage::hide() { baseHide(); }

void cIngameSubPage::baseShow() {
    BuildPageNow(this);
    cNamedLayoutPage::show();
    m_shown = 1;
    SetIngameMenuShown(true);
}

void cIngameSubPage::baseHide() {
    m_shown = 0;
    SetIngameMenuShown(false);
    cNamedLayoutPage::hide();
}

// The 0 becomes the return index of the page gone back to, so a second Back from there leads to
// the main menu page.
int cIngameSubPage::back() {
    if (m_pauseMenu) m_pauseMenu->showSubPage(m_returnIndex, 0);
    return 0;
}

int cIngameSubPage::showSubPage(int, int) { return 0; }
