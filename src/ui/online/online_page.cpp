/*
 * Builds a layout page before it takes focus, steps the layout queue on each update and keeps one
 * network warning shared by the pages that ask for it. The first such page creates the warning and
 * the last one destroyed deletes it. An update of such a page puts the warning on the page layer
 * while the network is unusable and no blocking step runs, and takes it off otherwise.
 */
#include "ui/online/online_page.h"

#include "core/loc_text.h"
#include "multiplayer/net_game_session.h"
#include "tnet/net_game.h"
#include "ui/online/online_page_holder.h"
#include "ui/online/online_page_registry.h"
#include "ui/ui_page_manager.h"
#include "ui/ui_proxy_widget.h"

namespace {

// File scope: one warning page shared by every page with the warning flag, and their count.
cOnlinePage* g_warning = nullptr;
int g_warningUsers = 0;

}  // namespace

bool NetworkUsable() {
    const cNetGame* game = GetNetGameSession().netGame();
    return !game || game->isLinkUp();
}

cOnlinePage::cOnlinePage(const char* layoutName, const cUiWidgetMap* widgetMap, int warningFlag)
    : cNamedLayoutPage(layoutName, widgetMap), m_warning(warningFlag) {
    if (!m_warning) return;
    // The warning page passes flag 0 to this constructor, so creating it here neither counts a
    // user nor comes back into this branch.
    if (g_warningUsers++ == 0) {
        g_warning = new cNetworkWarningPage();
        BuildPageNow(g_warning);
    }
}

cOnlinePage::~cOnlinePage() {
    if (m_warning && --g_warningUsers == 0) {
        delete g_warning;
        g_warning = nullptr;
    }
}

cOnlinePage* cOnlinePage::warningPage() { return g_warning; }
int cOnlinePage::warningPageUsers() { return g_warningUsers; }

void cOnlinePage::onFocus() {
    BuildPageNow(this);
    cNamedLayoutPage::onFocus();
}

void cOnlinePage::update(float seconds) {
    cNamedLayoutPage::update(seconds);
    if (cOnlinePageRegistry::hasPages()) cOnlinePageRegistry::loadNextLayout();
    if (!m_warning || !g_warning) return;
    // The contains tests below make this repeatable: the warning is pushed once, however many
    // frames the link stays down.
    cUiProxyWidget* layer = GetUiProxyWidget();
    if (!layer) return;
    // Blocking steps draw nested frames: the warning waits for an ordinary one.
    if (NetworkUsable() || cUiPageManager::isBusy()) {
        if (layer->contains(g_warning)) layer->remove(g_warning);
    } else if (!layer->contains(g_warning)) {
        layer->push(g_warning);
    }
}

cNetworkWarningPage::cNetworkWarningPage()
    : cOnlinePage("NetworkWarningContext.layout", nullptr, 0), m_acknowledge(this, &cNetworkWarningPage::acknowledge) {
    bind("Acknowledge", &m_acknowledge);
    bind("Countdown", &m_countdown);
}

void cNetworkWarningPage::update(float seconds) {
    cOnlinePage::update(seconds);
    m_countdown.setText(LocText(""));
}

int cNetworkWarningPage::acknowledge() {
    // With three pages on the layer the top two come off here; showPage then replaces the holder's
    // current page with page 12.
    cUiProxyWidget* layer = GetUiProxyWidget();
    while (layer && layer->count() > 1) layer->remove(layer->top());
    if (cOnlinePageHolder* holder = cOnlinePageHolder::get()) holder->showPage(cOnlinePageRegistry::getPage(12));
    return 0;
}
