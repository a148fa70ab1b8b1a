/*
 * Builds the owned component with its image list, places it, starts it in the normal state, and
 * skips drawing while hidden.
 */
#include "ui/component_widget.h"

cComponentWidget::cComponentWidget(const cUiImageList* imageList, const sUiRect& rect, cWidget* parent)
    : cWidget(parent), m_component(std::make_unique<cUiComponent>(imageList)) {
    m_component->setRect(rect);
    m_component->setState(kUiStateNormal);
}

void cComponentWidget::draw(cUiDrawContext* context) {
    if (!m_hidden) m_component->draw(context);
}
