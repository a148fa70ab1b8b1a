/*
 * Shows a window of rows on a list of items and moves a selection through it with the pad. The
 * items belong to others: the box keeps pointers, attaches and detaches them, and asks its source
 * for column widths, whether it is enabled, and what select and cancel do. Changes to the rows or
 * the window set m_dirty, and the next draw places the cells again before drawing. Up and down
 * repeat through the repeat timer shared with the page, which is why only the focused box ticks
 * it. The creator at the end builds a box from a layout node.
 */
#include "ui/list_box_widget.h"

#include <algorithm>

#include "core/host_log.h"
#include "core/parsed_file_node.h"
#include "core/parsed_file_schema.h"
#include "ui/layout_vocabulary.h"
#include "ui/ui_font.h"
#include "ui/ui_font_set.h"
#include "ui/ui_list_item.h"
#include "ui/ui_list_source.h"
#include "ui/ui_repeat_timer.h"
#include "ui/ui_sound_player.h"

namespace {

enum : std::int32_t { kUp = 2, kDown = 3, kSelect = 4, kCancel = 7, kPageUp = 8, kPageDown = 9 };

// File scope: the one direction the held button repeats in, shared as the repeat timer is.
std::int32_t g_direction = 0;

bool IsListButton(std::int32_t button) {
    return button == kUp || button == kDown || button == kSelect || button == kCancel || button == kPageUp ||
           button == kPageDown;
}

void StopRepeat() {
    if (cUiRepeatTimer::get().isActive()) cUiRepeatTimer::get().stop();
}

}  // namespace

cListBoxWidget::cListBoxWidget(const cUiImageList* cellImages, const cUiImageList* backImages,
                               const cUiFontSet* fontSet, const sUiRect& rect, std::int32_t visibleRows,
                               std::int32_t alwaysFocusable, cUiListSource* source, float lineHeight,
                               cWidget* parent)
    : cWidget(parent),
      m_cellImages(cellImages),
      m_background(backImages),
      m_fontSet(fontSet),
      m_lineHeight(lineHeight),
      m_visibleRows(visibleRows),
      m_source(nullptr),
      m_rect(rect),
      m_alwaysFocusable(alwaysFocusable) {
    m_background.setRect(rect);
    // A source that refuses to attach is left out, and the box then works without one: no columns,
    // and nothing happens on select or cancel.
    if (source && source->attach(this)) m_source = source;
}

cListBoxWidget::~cListBoxWidget() {
    for (cUiListItem* item : m_items) item->detach();
    // The source may serve another box by now, so it is let go only if it still names this one.
    if (m_source && m_source->listBox() == this) m_source->detach();
}

int cListBoxWidget::columnCount() const { return m_source ? m_source->columnCount() : 0; }

std::int32_t cListBoxWidget::columnAlignment(int column) const {
    return m_source ? m_source->columnAlignment(column) : 0;
}

cUiListItem* cListBoxWidget::itemAt(int index) const {
    return index >= 0 && index < itemCount() ? m_items[static_cast<std::size_t>(index)] : nullptr;
}

cUiListItem* cListBoxWidget::selectedItem() const { return itemAt(m_selected); }

// The selected row stays marked without the focus, but in the alternative highlight.
std::int32_t cListBoxWidget::rowState() const { return isFocused(this) ? kUiStateHighlight : kUiStateHighlightAlt; }

// An index equal to the count appends. An item attached already is refused, so no item can stand
// in two lists or twice in one.
bool cListBoxWidget::insertItem(cUiListItem* item, int index) {
    if (!item || item->isAttached() || index < 0 || index > itemCount()) {
        HostLog("ui: a list row insert at %d of %d is refused\n", index, itemCount());
        return false;
    }
    m_items.insert(m_items.begin() + index, item);
    item->attach(this);
    // Keeps the selection on the same item: with row 2 selected, an insert at 1 makes it row 3.
    // The window keeps its row number, so an insert above it pushes the shown rows down by one.
    if (m_selected != -1 && m_selected >= index) ++m_selected;
    m_dirty = 1;
    return true;
}

void cListBoxWidget::removeItemAt(int index) {
    if (index < 0 || index >= itemCount()) return;
    cUiListItem* item = m_items[static_cast<std::size_t>(index)];
    item->detach();
    m_items.erase(m_items.begin() + index);
    const int count = itemCount();
    // A removal above the selection or the window shifts the numbers so that both stay on the same
    // items.
    if (m_selected > index) --m_selected;
    if (m_firstVisible > index) --m_firstVisible;
    // The selection and the window stay on rows that are there.
    if (m_selected >= count) m_selected = count - 1;
    // The inner max keeps the window at row 0 when the last item goes, where count - 1 would be
    // -1.
    if (m_firstVisible > std::max(count - 1, 0)) m_firstVisible = std::max(count - 1, 0);
    // The row that moved up into the removed selected place has to be marked: with row 2 of five
    // removed, the old row 3 becomes the selected row 2.
    if (cUiListItem* now = selectedItem(); now && index == m_selected) now->setState(rowState());
    m_dirty = 1;
}

void cListBoxWidget::removeItem(cUiListItem* item) {
    const auto at = std::find(m_items.begin(), m_items.end(), item);
    if (at != m_items.end()) removeItemAt(static_cast<int>(at - m_items.begin()));
}

void cListBoxWidget::clearItems() {
    for (cUiListItem* item : m_items) item->detach();
    m_items.clear();
    m_selected = -1;
    m_firstVisible = 0;
    m_dirty = 1;
}

// Takes -1 for no selection. It neither scrolls nor tells the source; the callers do that where it
// is wanted. The old row is reset before the new one is marked, so selecting the same row again
// leaves it marked.
bool cListBoxWidget::select(int index) {
    if (index < -1 || index >= itemCount()) return false;
    if (cUiListItem* old = selectedItem()) old->setState(kUiStateNormal);
    m_selected = index;
    if (cUiListItem* now = selectedItem()) now->setState(rowState());
    return true;
}

void cListBoxWidget::clearSelection() {
    if (cUiListItem* old = selectedItem()) old->setState(kUiStateNormal);
    m_selected = -1;
}

void cListBoxWidget::setFirstVisible(int index) {
    // A list shorter than the window starts at row 0. This also keeps an empty list from clamp,
    // whose upper bound would be -1, below the lower one.
    m_firstVisible = itemCount() < m_visibleRows ? 0 : std::clamp(index, 0, itemCount() - 1);
    m_dirty = 1;
}

int cListBoxWidget::handleEvent(const sUiEvent& event) {
    // 1 leaves the event to the page, so left and right can follow its links, while the list's own
    // buttons end here with 0 even when no row is selected.
    if (!IsListButton(event.button)) return 1;
    if (m_selected == -1) return 0;
    // Both a press and a release end the running repeat; only a new up or down starts it again.
    StopRepeat();
    if (event.released) return 0;
    switch (event.button) {
        case kUp:
            moveUp();
            cUiRepeatTimer::get().start();
            g_direction = 0;
            break;
        case kDown:
            moveDown();
            cUiRepeatTimer::get().start();
            g_direction = 1;
            break;
        case kSelect:
            if (m_source) {
                m_source->onSelect(this, event);
                UiPlaySound(kUiSoundSelect);
            }
            break;
        case kCancel:
            if (m_source) {
                m_source->onCancel(this, event);
                UiPlaySound(kUiSoundBack);
            }
            break;
        case kPageUp: pageUp(); break;
        case kPageDown: pageDown(); break;
        default: break;
    }
    return 0;
}

void cListBoxWidget::moveUp() {
    if (m_selected <= 0) return;
    // The window follows only when the selection stands on its first row; otherwise the selection
    // moves inside it.
    if (m_selected == m_firstVisible) {
        --m_firstVisible;
        m_dirty = 1;
    }
    select(m_selected - 1);
    if (m_source) m_source->onSelectionChanged(this);
    UiPlaySound(kUiSoundMove);
}

void cListBoxWidget::moveDown() {
    if (m_selected >= itemCount() - 1) return;
    // With four rows visible from row 3, row 6 is the last one shown: 3 + 4 equals 6 + 1, so the
    // window moves to row 4 before row 7 is selected.
    if (m_firstVisible + m_visibleRows == m_selected + 1) {
        ++m_firstVisible;
        m_dirty = 1;
    }
    select(m_selected + 1);
    if (m_source) m_source->onSelectionChanged(this);
    UiPlaySound(kUiSoundMove);
}

void cListBoxWidget::pageUp() {
    // With four visible rows, selection 9 and window 7 become 5 and 3; both stop at 0.
    select(std::max(m_selected - m_visibleRows, 0));
    if (itemCount() > m_visibleRows) {
        m_firstVisible = std::max(m_firstVisible - m_visibleRows, 0);
        m_dirty = 1;
    }
}

void cListBoxWidget::pageDown() {
    select(std::min(m_selected + m_visibleRows, itemCount() - 1));
    if (itemCount() > m_visibleRows) {
        // The window stops where the last page is full: ten rows, four visible and the window at 3
        // give min(7, 6), so rows 6 to 9 show.
        m_firstVisible = std::min(m_firstVisible + m_visibleRows, itemCount() - m_visibleRows);
        m_dirty = 1;
    }
}

void cListBoxWidget::show() {
    for (cUiListItem* item : m_items) item->show();
}

void cListBoxWidget::hide() {
    for (cUiListItem* item : m_items) item->hide();
}

// On a refusal the page looks for a losefocus link from this box. With the flag set, a disabled
// source does not make the box refuse.
int cListBoxWidget::acceptsFocus() {
    if (!m_source) return m_alwaysFocusable;
    return m_alwaysFocusable ? 1 : m_source->isEnabled();
}

void cListBoxWidget::update(float seconds) {
    cUiRepeatTimer& timer = cUiRepeatTimer::get();
    // The timer may be running for another widget, so a box without the focus must not tick it.
    if (!timer.isActive() || !isFocused(this)) return;
    if (timer.tick(seconds)) {
        if (g_direction == 0)
            moveUp();
        else
            moveDown();
    }
}

// Places only the rows in the window, one line height apart: with top 100 and height 20, the third
// shown row spans 140 to 160. Without a source the cells get no width.
void cListBoxWidget::layout() {
    float top = m_rect.top;
    const int end = std::min(m_firstVisible + m_visibleRows, itemCount());
    for (int row = m_firstVisible; row < end; ++row) {
        cUiListItem* item = m_items[static_cast<std::size_t>(row)];
        float left = m_rect.left;
        for (int c = 0; c < item->cellCount(); ++c) {
            const auto width = static_cast<float>(m_source ? m_source->columnWidth(c) : 0);
            item->layoutCell(c, sUiRect{left, top, left + width, top + m_lineHeight});
            left += width;
        }
        top += m_lineHeight;
    }
    m_dirty = 0;
}

void cListBoxWidget::draw(cUiDrawContext* context) {
    // Must come before the rows are drawn, as a row that has just entered the window still has its
    // old place.
    if (m_dirty) layout();
    m_background.draw(context);
    const int end = std::min(m_firstVisible + m_visibleRows, itemCount());
    for (int row = m_firstVisible; row < end; ++row) m_items[static_cast<std::size_t>(row)]->draw(context);
}

void cListBoxWidget::onFocus() {
    m_background.setState(kUiStateHighlight);
    if (m_selected == -1 && itemCount() > 0) {
        if (m_firstVisible != 0) {
            m_firstVisible = 0;
            m_dirty = 1;
        }
        // Set directly instead of through select, since no old row needs resetting; the line below
        // marks the new one.
        m_selected = 0;
    }
    if (cUiListItem* now = selectedItem()) now->setState(kUiStateHighlight);
}

void cListBoxWidget::onUnfocus() {
    const bool enabled = !m_source || m_source->isEnabled();
    m_background.setState(enabled ? kUiStateNormal : kUiStateDisabled);
    if (cUiListItem* now = selectedItem()) now->setState(enabled ? kUiStateHighlightAlt : kUiStateDisHighlight);
    // The timer is shared, so a repeat left running would carry on into whatever gets the focus
    // next.
    StopRepeat();
}

int cListBoxCreator::create(const cParsedFileNode& node, const cUiComponentTable& components,
                            const cUiFontSetTable& fontSets, const cUiSourceRegistry* sources, cWidget* parent,
                            cWidget** out) {
    *out = nullptr;
    sUiRect rect;
    if (const int r = readPosition(node, nullptr, &rect); r != kReadFound) return kReadFound;
    const cUiImageList* cells = nullptr;
    const cUiImageList* back = nullptr;
    const cUiFontSet* font = nullptr;
    if (const int r = readComponent(node, components, &cells); r != kReadFound) return r;
    if (const int r = readComponentOf(node, layout::kCompBack, components, &back); r != kReadFound) return r;
    if (const int r = readFont(node, fontSets, &font); r != kReadFound) return r;
    // The cast rests on the kind passed here being that of list sources.
    auto* source = static_cast<cUiListSource*>(FindSourceIn(sources, layout::StringOf(node, layout::kSource),
                                                            kUiSourceList));
    float lineHeight = 0.0f;
    // A lineheight key wins over the font's own height. The division below drops the remainder: a
    // height of 110 with lines of 20 gives five rows.
    if (const cParsedFileValue* v = node.FindValue(&layout::kLineHeight); v && v->ComponentCount() > 0)
        lineHeight = static_cast<float>(v->Component(0).AsInt());
    else if (!font->fonts[kUiStateNormal].isNull())
        lineHeight = static_cast<float>(font->fonts[kUiStateNormal]->getLineHeight());
    // Without a line of height there would be no rows (or a division by zero).
    const int rows = lineHeight >= 1.0f ? static_cast<int>(rect.height() / lineHeight) : 0;
    if (rows < 1) {
        HostLog("ui: the list box %s has no room for a line; no widget is made\n", node.GetName() ? node.GetName() : "");
        return kReadUnusable;
    }
    *out = new cListBoxWidget(cells, back, font, rect, rows, hasNoLoseFocus(node), source, lineHeight, parent);
    return kReadFound;
}

void cListBoxCreator::addKeys(cParsedFileSchema& section) {
    section.Merge(layout::NavigateMixin());
    // Only the four-integer position is listed, because the number of rows comes from the height
    // of the rectangle.
    for (const cParsedFileType* t : {&layout::kPosition, &layout::kComponent, &layout::kCompBack, &layout::kSource,
                                     &layout::kFont, &layout::kLineHeight}) {
        section.AddType(t);
    }
}
