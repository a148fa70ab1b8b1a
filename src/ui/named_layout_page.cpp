#include "ui/named_layout_page.h"

#include <cmath>

#include "framework/loader_thread.h"

namespace {

// File scope: one dots clock shared by every page's animated dots, and set by tests.
float g_dots = 0.0f;

}  // namespace

cNamedLayoutPage::cNamedLayoutPage(const char* layoutName, const cUiWidgetMap* widgetMap) {
    if (layoutName && *layoutName) startLoad(layoutName, &m_bindings, widgetMap);
}

void BuildPageNow(cTopLayoutPage* page) {
    const std::int32_t state = page->getLoadState();
    if (state == kLoadIdle || state == kLoadBuilt || state == kLoadFailed) return;
    LoaderWaitIdle();
    BuildPageDuringLoad(page);
}

void BuildPageDuringLoad(cTopLayoutPage* page) {
    const std::int32_t state = page->getLoadState();
    if (state == kLoadIdle || state == kLoadBuilt || state == kLoadFailed) return;
    while (page->getLoadState() != kLoadBuilt && page->getLoadState() != kLoadFailed) page->loadStep();
}

std::string AnimateDots(const std::string& text, float seconds) {
    // Kept within one second, so it stays precise and its count in range.
    if (seconds > 0.0f) g_dots = std::fmod(g_dots + seconds, 1.0f);
    const auto n = static_cast<unsigned>(g_dots * 4.0f);
    return text + std::string(n % 4, '.');
}

float AnimateDotsClock() { return g_dots; }
void SetAnimateDotsClock(float seconds) { g_dots = seconds; }
