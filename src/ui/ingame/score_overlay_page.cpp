#include "ui/ingame/score_overlay_page.h"

cScoreOverlayPage::cScoreOverlayPage(int kind, const char* layout, const char* optionsLayout, cIngameSubPage* owner)
    : cScoreBoardPage(kind, layout, owner) {
    // Made as the level loads: built without draining the loader, which
    // serves the level's own requests in the middle of its activation.
    // "continue" is the board's: the spawn choice confirmed.
    if (optionsLayout) {
        m_options = std::make_unique<cScoreOptionsPage>(kind, optionsLayout, owner);
        BuildPageDuringLoad(m_options.get());
    }
    BuildPageDuringLoad(this);
}

cScoreOverlayPage::~cScoreOverlayPage() = default;

void cScoreOverlayPage::draw(cUiDrawContext* context) {
    cScoreBoardPage::draw(context);
    if (m_options) m_options->draw(context);
}

int cScoreOverlayPage::handleEvent(const sUiEvent& event) {
    if (m_options && m_options->handleEvent(event) == 0) return 0;
    return cScoreBoardPage::handleEvent(event);
}

void cScoreOverlayPage::update(float seconds) {
    cScoreBoardPage::update(seconds);
    if (m_options) m_options->update(seconds);
}

void cScoreOverlayPage::show() {
    cScoreBoardPage::show();
    if (!m_options) return;
    m_options->resetCountdown();
    m_options->show();
    m_options->onFocus();
}

void cScoreOverlayPage::hide() {
    if (m_options) {
        m_options->onUnfocus();
        m_options->hide();
    }
    cScoreBoardPage::hide();
}

int cScoreOverlayPage::query() { return m_options ? m_options->query() : 0; }

std::int32_t cScoreOverlayPage::legendFlags() { return m_options ? m_options->legendFlags() : 0; }
