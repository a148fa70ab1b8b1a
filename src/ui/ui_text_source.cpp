/*
 * Source and target share one link record, and binding or unbinding works by clearing a side of
 * it.
 */
#include "ui/ui_text_source.h"

cUiTextSource::~cUiTextSource() {
    if (m_link) m_link->source = nullptr;
}

void cUiTextSource::setTarget(cUiTextTarget* target) {
    if (m_link) m_link->source = nullptr;
    m_link.reset();
    if (!target) return;
    m_link = std::make_shared<sUiTextLink>(sUiTextLink{this, target});
    // Detaches the target's previous source, whose later setText then no longer reaches it.
    if (target->m_link) target->m_link->source = nullptr;
    target->m_link = m_link;
}

void cUiTextSource::setText(const std::string& text) {
    m_text = text;
    if (cUiTextTarget* t = target()) t->setText(m_text);
}

void cUiTextSource::notify() {
    if (cUiTextTarget* t = target()) t->setText(m_text);
}
