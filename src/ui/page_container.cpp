/*
 * Passes show, hide, update and draw on to the children in list order and works out the page's
 * rectangle from theirs.
 */
#include "ui/page_container.h"

#include <algorithm>

void cPageContainer::show() {
    for (cWidget* child : m_children) child->show();
    cWidget::show();
}

void cPageContainer::hide() {
    for (cWidget* child : m_children) child->hide();
    cWidget::hide();
}

void cPageContainer::update(float seconds) {
    updateSelf(seconds);
    for (cWidget* child : m_children) child->update(seconds);
}

void cPageContainer::draw(cUiDrawContext* context) {
    for (cWidget* child : m_children) child->draw(context);
}

void cPageContainer::getRect(sUiRect* rect) {
    // Starting values that a child on the screen replaces. half is the farthest reach from the
    // centre on either side: a child from 300 to 400 gives max(80, 20) = 80, so the page spans 240
    // to 400.
    float top = 480.0f, bottom = 0.0f, half = 0.0f;
    for (cWidget* child : m_children) {
        sUiRect r;
        child->getRect(&r);
        top = std::min(top, r.top);
        bottom = std::max(bottom, r.bottom);
        half = std::max({half, r.right - kCentreX, kCentreX - r.left});
    }
    *rect = sUiRect{kCentreX - half, top, kCentreX + half, bottom};
}

void cPageContainer::reserveChildren(int count) {
    // A negative count cast to size_t would become a huge request, hence the test.
    if (count > 0) m_children.reserve(static_cast<std::size_t>(count));
}
