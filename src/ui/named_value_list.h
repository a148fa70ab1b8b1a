#pragma once
// A one-column list source whose rows are texts with a value each: it owns
// its rows in the order they were added and keeps the list box's rows
// sorted by text (equal texts go in among their equals).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/ui_list_item.h"
#include "ui/ui_list_source.h"

class cNamedValueItem : public cUiListItem {
public:
    cNamedValueItem(std::string text, std::int32_t value) : m_text(std::move(text)), m_value(value) {}
    void onAttached() override { setCellText(0, m_text); }
    const std::string& text() const { return m_text; }
    std::int32_t value() const { return m_value; }

private:
    std::string m_text;
    std::int32_t m_value;
};

// Where a new row goes among n sorted rows: the binary rule the session
// list shares (below(a, b): a orders before b).
template <typename Below>
int SortedInsertIndex(int n, Below below) {
    if (n == 0) return 0;
    int lo = 0;
    int hi = n;
    while (hi - lo > 1) {
        const int mid = (lo + hi) / 2;
        if (below.newBeforeRow(mid))
            hi = mid;
        else
            lo = mid;
    }
    return below.rowBeforeNew(lo) ? lo + 1 : lo;
}

class cNamedValueList : public cUiListSource {
public:
    cNamedValueList() : cUiListSource(1) {}
    ~cNamedValueList() override;

    void add(const std::string& text, std::int32_t value);
    // Every row deleted, the list box emptied.
    void clear();
    int count() const { return static_cast<int>(m_items.size()); }
    // In the order added.
    const cNamedValueItem& item(int i) const { return *m_items[static_cast<std::size_t>(i)]; }

private:
    std::vector<std::unique_ptr<cNamedValueItem>> m_items;
};
