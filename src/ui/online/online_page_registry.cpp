/*
 * Owns the front end's pages in a table indexed by page id and loads their layouts a step at a
 * time through a first-in, first-out queue. createPages fills both; page updates and loadAll call
 * loadNextLayout, which drops a page from the queue once it is built. A failed page at the head
 * holds up those behind it, and the failure flag stays set until destroyPages.
 */
#include "ui/online/online_page_registry.h"

#include "core/host_log.h"
#include "ui/online/logon_page.h"
#include "ui/online/net_settings.h"
#include "ui/online/online_page.h"
#include "ui/online/session_list_page.h"
#include "ui/online/setup_pages.h"
#include "ui/online/two_option_prompt.h"
#include "ui/ui_proxy_widget.h"

int OnlineLoggedOn = 0;
int CreateSessionReturnCode = 0;

namespace {

// The log-on page comes first, as startPage shows it when OnlineLoggedOn is 0. The other ids
// follow once each, without 8, which has no page.
constexpr int kQueueOrder[] = {12, 10, 9, 11, 2, 0, 1, 5, 4, 3, 6, 7};

// File scope: the registry is static as the pages reach it by id from any action.
cOnlinePage* g_pages[cOnlinePageRegistry::kPageIds] = {};
int g_pageCount = 0;
cOnlinePage* g_queue[cOnlinePageRegistry::kPageIds] = {};
int g_queued = 0;
bool g_failed = false;

// An idle page counts as loaded too, though loadNextLayout takes a page off the queue only in the
// built state.
bool Loaded(const cOnlinePage* page) {
    const int state = page->getLoadState();
    return state == kLoadBuilt || state == kLoadIdle;
}

}  // namespace

namespace cOnlinePageRegistry {

void createPages() {
    for (int id = 0; id < kPageIds; ++id) {
        if (id == 8) continue;
        if (id == kLogOnPage)
            g_pages[id] = new cSelectPlayerPage();
        else if (id == kSessionListPage)
            g_pages[id] = new cSessionListPage();
        else
            g_pages[id] = CreateSetupPage(id);
        ++g_pageCount;
    }
    queueLayouts();
    CreateTwoOptionPrompt();
    if (cUiProxyWidget* layer = GetUiProxyWidget()) layer->setTopOnly(0);
}

void destroyPages() {
    for (cOnlinePage*& page : g_pages) {
        delete page;
        page = nullptr;
    }
    g_pageCount = 0;
    // Zeroing the count is enough to empty the queue: queuedAt and loadNextLayout read no entry of
    // g_queue at or past it.
    g_queued = 0;
    g_failed = false;
    DestroyTwoOptionPrompt();
}

bool hasPages() { return g_pageCount > 0; }

cOnlinePage* getPage(int id) { return id >= 0 && id < kPageIds ? g_pages[id] : nullptr; }

int getPageCount() { return g_pageCount; }

int countLoaded() {
    int n = 0;
    for (const cOnlinePage* page : g_pages) n += page && Loaded(page) ? 1 : 0;
    return n;
}

// With no pages created both counts are 0 and this is true.
bool allLoaded() { return countLoaded() == g_pageCount; }

void queueLayouts() {
    for (int id : kQueueOrder) queueLayout(g_pages[id]);
}

void queueLayout(cOnlinePage* page) {
    if (!page || Loaded(page) || g_queued == kPageIds) return;
    g_queue[g_queued++] = page;
}

void loadNextLayout() {
    if (g_queued == 0) return;
    cOnlinePage* head = g_queue[0];
    head->loadStep();
    if (head->getLoadState() == kLoadFailed && !g_failed) {
        g_failed = true;
        HostLog("front end: the page %s does not build; the front end cannot start\n", head->fileName().c_str());
    }
    if (head->getLoadState() != kLoadBuilt) return;
    for (int i = 1; i < g_queued; ++i) g_queue[i - 1] = g_queue[i];
    g_queue[--g_queued] = nullptr;
}

bool loadAll() {
    while (!allLoaded()) {
        loadNextLayout();
        if (g_failed) return false;
    }
    return true;
}

// An OnlineLoggedOn of 3, for instance, gives null, and so does a call before createPages.
cOnlinePage* startPage() {
    if (OnlineLoggedOn == 0) {
        SetSpeakerModeOption(1);
        return getPage(kLogOnPage);
    }
    return OnlineLoggedOn == 1 || OnlineLoggedOn == 2 ? getPage(11) : nullptr;
}

int queuedCount() { return g_queued; }
cOnlinePage* queuedAt(int n) { return n >= 0 && n < g_queued ? g_queue[n] : nullptr; }
bool loadFailed() { return g_failed; }

}  // namespace cOnlinePageRegistry
