/*
 * Holds a row's cells as two parallel vectors, a component and a text per column, which exist only
 * between attach() and detach(). The number of texts is the bound for both, so outside that span
 * cell writes are ignored and cell reads give empty values.
 */
#include "ui/ui_list_item.h"

#include "ui/list_box_widget.h"

namespace {
const std::string kNoText;
}  // namespace

cUiListItem::~cUiListItem() {
    // The list box holds a bare pointer to the row, so the row has to leave it before it goes.
    if (m_owner) m_owner->removeItem(this);
}

void cUiListItem::attach(cListBoxWidget* listBox) {
    m_owner = listBox;
    const int columns = listBox->columnCount();
    m_components.clear();
    m_texts.clear();
    for (int c = 0; c < columns; ++c) {
        m_components.push_back(std::make_unique<cUiComponent>(listBox->cellImageList()));
        // The 10 by 10 rectangle only holds until layoutCell() sets the real one.
        auto text = std::make_unique<cUiText>(listBox->fontSet(), sUiRect{0, 0, 10, 10}, listBox->columnAlignment(c), 1);
        text->setWrap(0);
        m_texts.push_back(std::move(text));
    }
    m_state = 0;
    // Comes last because setCellText() refuses columns whose cells do not exist yet.
    onAttached();
}

void cUiListItem::detach() {
    m_components.clear();
    m_texts.clear();
    m_owner = nullptr;
}

void cUiListItem::setCellText(int column, const std::string& text) {
    if (column < 0 || column >= cellCount()) return;
    m_texts[static_cast<std::size_t>(column)]->setText(text);
}

const std::string& cUiListItem::cellText(int column) const {
    // kNoText has file scope, so the returned reference outlives the call.
    return column >= 0 && column < cellCount() ? m_texts[static_cast<std::size_t>(column)]->text() : kNoText;
}

void cUiListItem::setState(std::int32_t state) {
    m_state = state;
    for (auto& t : m_texts) t->setState(state);
    for (auto& c : m_components) c->setState(state);
}

void cUiListItem::show() {
    for (auto& t : m_texts) t->show();
}

void cUiListItem::hide() {
    for (auto& t : m_texts) t->hide();
}

void cUiListItem::draw(cUiDrawContext* context) {
    for (std::size_t i = 0; i < m_texts.size(); ++i) {
        // The component goes first so that the text lies over it.
        m_components[i]->draw(context);
        m_texts[i]->draw(context);
    }
}

void cUiListItem::layoutCell(int column, const sUiRect& rect) {
    if (column < 0 || column >= cellCount() || !m_owner) return;
    const auto c = static_cast<std::size_t>(column);
    // Read again at each layout, so an alignment changed after attaching takes effect.
    m_texts[c]->setAlignment(m_owner->columnAlignment(column));
    m_texts[c]->setRect(rect);
    m_components[c]->setRect(rect);
}

sUiRect cUiListItem::cellRect(int column) const {
    return column >= 0 && column < cellCount() ? m_texts[static_cast<std::size_t>(column)]->getRect() : sUiRect{};
}
