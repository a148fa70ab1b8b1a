#pragma once
// A list source (kind 2): the columns of a list box (widths and
// alignments), whether it is enabled, and the list's events. Pages derive
// their sources from it.

#include <cstdint>
#include <vector>

#include "ui/ui_source.h"

class cListBoxWidget;
struct sUiEvent;

class cUiListSource : public cUiSource {
public:
    struct sColumn {
        std::int32_t width = 0;
        std::int32_t alignment = 1;
    };

    explicit cUiListSource(std::uint32_t columnCount) : m_columns(columnCount) {}
    // A dying source leaves its list box without one.
    ~cUiListSource() override;
    cUiListSource(const cUiListSource&) = delete;
    cUiListSource& operator=(const cUiListSource&) = delete;

    std::int32_t kind() const override { return kUiSourceList; }
    virtual void onSelectionChanged(cListBoxWidget*) {}
    virtual int isEnabled() { return 1; }
    virtual void onSelect(cListBoxWidget*, const sUiEvent&) {}
    virtual void onCancel(cListBoxWidget*, const sUiEvent&) {}
    virtual void onAttached(cListBoxWidget*) {}

    // False for a source without columns (its rows would have no cells).
    bool attach(cListBoxWidget* listBox);
    void detach() { m_listBox = nullptr; }
    cListBoxWidget* listBox() const { return m_listBox; }

    // A column outside the source's is refused.
    void setColumnWidth(int column, std::int32_t width);
    void setColumnAlignment(int column, std::int32_t alignment);
    std::int32_t columnWidth(int column) const;
    std::int32_t columnAlignment(int column) const;
    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int itemCount() const;
    int hasSelection() const;

private:
    void scaleWidths();

    cListBoxWidget* m_listBox = nullptr;
    std::vector<sColumn> m_columns;
};
