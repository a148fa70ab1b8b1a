/*
 * Keeps the column layout of one list box. Attaching stores the box, tells the derived source, and
 * only then fits the widths to the box's rectangle. Later changes check the column index and mark
 * the box dirty if one is attached. Without a box, the item count and the selection read as 0.
 */
#include "ui/ui_list_source.h"

#include "core/host_log.h"
#include "ui/list_box_widget.h"

cUiListSource::~cUiListSource() {
    // A box that has since been given another source keeps that one.
    if (m_listBox && m_listBox->source() == this) m_listBox->dropSource();
}

bool cUiListSource::attach(cListBoxWidget* listBox) {
    if (m_columns.empty()) {
        HostLog("ui: a list source without columns is refused\n");
        return false;
    }
    m_listBox = listBox;
    onAttached(listBox);
    // The first width alone picks the mode: 0 there shares the box evenly and overwrites the other
    // widths. onAttached has already run, so widths it sets count here.
    if (m_columns[0].width != 0) {
        scaleWidths();
        return true;
    }
    sUiRect r;
    listBox->getRect(&r);
    const int each = static_cast<int>(r.width()) / columnCount();
    for (sColumn& c : m_columns) c.width = each;
    return true;
}

void cUiListSource::scaleWidths() {
    if (!m_listBox) return;
    // 64 bits, so adding many 32-bit widths cannot overflow.
    std::int64_t sum = 0;
    for (const sColumn& c : m_columns) sum += c.width;
    sUiRect r;
    m_listBox->getRect(&r);
    if (sum > 0) {
        // Widths act as weights: 1 and 3 in a box 200 wide become 50 and 150. Fractions are cut
        // off.
        for (sColumn& c : m_columns)
            c.width = static_cast<std::int32_t>(r.width() / static_cast<float>(sum) * static_cast<float>(c.width));
    }
    m_listBox->markDirty();
}

void cUiListSource::setColumnWidth(int column, std::int32_t width) {
    if (column < 0 || column >= columnCount()) return;
    m_columns[static_cast<std::size_t>(column)].width = width;
    if (m_listBox) m_listBox->markDirty();
}

void cUiListSource::setColumnAlignment(int column, std::int32_t alignment) {
    if (column < 0 || column >= columnCount()) return;
    m_columns[static_cast<std::size_t>(column)].alignment = alignment;
    if (m_listBox) m_listBox->markDirty();
}

std::int32_t cUiListSource::columnWidth(int column) const {
    return column >= 0 && column < columnCount() ? m_columns[static_cast<std::size_t>(column)].width : 0;
}

std::int32_t cUiListSource::columnAlignment(int column) const {
    return column >= 0 && column < columnCount() ? m_columns[static_cast<std::size_t>(column)].alignment : 0;
}

int cUiListSource::itemCount() const { return m_listBox ? m_listBox->itemCount() : 0; }

int cUiListSource::hasSelection() const { return m_listBox && m_listBox->selectedIndex() != -1 ? 1 : 0; }
