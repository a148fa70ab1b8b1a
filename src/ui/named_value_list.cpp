/*
 * Adding stores the row first and then, if a list box is attached, files it there by binary
 * search; clearing empties the box before freeing the rows it points to.
 */
#include "ui/named_value_list.h"

#include "multiplayer/net_list_entry.h"
#include "ui/list_box_widget.h"

cNamedValueList::~cNamedValueList() { clear(); }

void cNamedValueList::add(const std::string& text, std::int32_t value) {
    m_items.push_back(std::make_unique<cNamedValueItem>(text, value));
    cListBoxWidget* box = listBox();
    if (!box) return;
    struct {
        cListBoxWidget* box;
        const std::string& text;
        const std::string& row(int i) const { return static_cast<const cNamedValueItem*>(box->itemAt(i))->text(); }
        bool newBeforeRow(int i) const { return SharedStringCompare(text, row(i)) < 0; }
        bool rowBeforeNew(int i) const { return SharedStringCompare(row(i), text) < 0; }
    } order{box, text};
    // With rows B, D, F, a new E narrows to lo 1, hi 2, and D before E gives index 2.
    box->insertItem(m_items.back().get(), SortedInsertIndex(box->itemCount(), order));
}

void cNamedValueList::clear() {
    if (cListBoxWidget* box = listBox()) box->clearItems();
    m_items.clear();
}
