#include "ui/ui_text_source.h"

void cUiTextSource::setText(const std::string& text) {
    m_text = text;
    if (m_target) m_target->setText(m_text);
}

void cUiTextSource::notify() {
    if (m_target) m_target->setText(m_text);
}
