/*
 * Keeps a stack of pages and moves the focus whenever its top changes. Events, the rectangle and
 * focus calls go to the top page alone, while updates run from the top down and drawing from the
 * bottom up. A push or a removal also stops the repeat timer, so a running repeat does not carry
 * on into another page.
 */
#include "ui/ui_proxy_widget.h"

#include "core/host_log.h"
#include "ui/ui_draw_context.h"
#include "ui/ui_repeat_timer.h"

namespace {

// File scope: the one installed proxy layer, reached by callers that have none at hand.
cUiProxyWidget* g_layer = nullptr;

void StopRepeat() {
    cUiRepeatTimer& timer = cUiRepeatTimer::get();
    if (timer.isActive()) timer.stop();
}

}  // namespace

void SetUiProxyWidget(cUiProxyWidget* layer) { g_layer = layer; }
cUiProxyWidget* GetUiProxyWidget() { return g_layer; }

bool cUiProxyWidget::push(cWidget* page) {
    if (!page) return false;
    if (m_count == kMaxPages) {
        HostLog("ui: the page layer holds %d pages already; a push is refused\n", kMaxPages);
        return false;
    }
    // The old top must be let go before the new page goes above it, because top() then names the
    // new one.
    if (cWidget* old = top()) deactivate(old);
    m_pages[m_count++] = page;
    activate(page);
    StopRepeat();
    return true;
}

void cUiProxyWidget::remove(cWidget* page) {
    if (!page) return;
    if (isFocused(page)) deactivate(page);
    int at = 0;
    while (at < m_count && m_pages[at] != page) ++at;
    if (at == m_count) return;
    // Closing the gap keeps the order: removing B from A, B, C leaves A, C.
    for (int i = at; i + 1 < m_count; ++i) m_pages[i] = m_pages[i + 1];
    m_pages[--m_count] = nullptr;
    // After a lower page is removed the top still has the focus and is not activated twice.
    if (cWidget* now = top(); now && !isFocused(now)) activate(now);
    StopRepeat();
}

int cUiProxyWidget::contains(const cWidget* page) const {
    for (int i = 0; i < m_count; ++i)
        if (m_pages[i] == page) return 1;
    return 0;
}

int cUiProxyWidget::handleEvent(const sUiEvent& event) {
    cWidget* page = top();
    return page ? page->handleEvent(event) : 1;
}

void cUiProxyWidget::update(float seconds) {
    if (!m_count) return;
    // An update may push or remove pages; the others keep their order.
    cWidget* copy[kMaxPages];
    const int n = m_count;
    for (int i = 0; i < n; ++i) copy[i] = m_pages[i];
    // The count was taken beforehand, so a push during an update does not lengthen this walk.
    for (int i = n - 1; i >= 0; --i) {
        if (m_count == 0) return;
        // Slot 0 is read afresh, so the last step updates whichever page is at the bottom by then.
        copy[0] = m_pages[0];
        copy[i]->update(seconds);
    }
}

void cUiProxyWidget::draw(cUiDrawContext* context) {
    cWidget* page = top();
    if (!page) return;
    if (m_count > 1 && !m_topOnly) {
        for (int i = 0; i + 1 < m_count; ++i) m_pages[i]->draw(context);
        // Dimmed once, after all lower pages and before the top, which keeps its full brightness.
        context->drawDim(cUiDrawContext::kDimColour);
    }
    page->draw(context);
}

void cUiProxyWidget::getRect(sUiRect* rect) {
    if (cWidget* page = top()) page->getRect(rect);
}

void cUiProxyWidget::onFocus() {
    if (cWidget* page = top()) activate(page);
}

void cUiProxyWidget::onUnfocus() {
    if (cWidget* page = top()) deactivate(page);
}
