#pragma once
// The list box ("listbox" sections): rows of cells in the columns of its
// source, a window of visible rows over them and one selected row the pad
// moves; holding up or down repeats through the shared repeat timer.

#include <cstdint>
#include <vector>

#include "ui/ui_component.h"
#include "ui/widget.h"
#include "ui/widget_creator.h"

class cUiFontSet;
class cUiListItem;
class cUiListSource;

class cListBoxWidget : public cWidget {
public:
    cListBoxWidget(const cUiImageList* cellImages, const cUiImageList* backImages, const cUiFontSet* fontSet,
                   const sUiRect& rect, std::int32_t visibleRows, std::int32_t alwaysFocusable,
                   cUiListSource* source, float lineHeight, cWidget* parent);
    // Detaches its rows (their cells die with the list); they stay the page's.
    ~cListBoxWidget() override;

    int handleEvent(const sUiEvent& event) override;
    void show() override;
    void hide() override;
    int acceptsFocus() override;
    void update(float seconds) override;
    void draw(cUiDrawContext* context) override;
    void getRect(sUiRect* rect) override { *rect = m_rect; }
    void onFocus() override;
    void onUnfocus() override;

    // False (nothing changes) outside 0..count or for a row already in a list.
    bool insertItem(cUiListItem* item, int index);
    void removeItemAt(int index);
    void removeItem(cUiListItem* item);
    void clearItems();
    // False (nothing changes) outside -1..count-1.
    bool select(int index);
    void clearSelection();
    int selectedIndex() const { return m_selected; }
    cUiListItem* selectedItem() const;
    cUiListItem* itemAt(int index) const;
    int firstVisible() const { return m_firstVisible; }
    int visibleRows() const { return m_visibleRows; }
    int itemCount() const { return static_cast<int>(m_items.size()); }
    void markDirty() { m_dirty = 1; }
    bool dirty() const { return m_dirty != 0; }
    void setFirstVisible(int index);
    void reserveItems(int count) { m_items.reserve(static_cast<std::size_t>(count > 0 ? count : 0)); }

    const cUiImageList* cellImageList() const { return m_cellImages; }
    const cUiFontSet* fontSet() const { return m_fontSet; }
    int columnCount() const;
    std::int32_t columnAlignment(int column) const;
    cUiListSource* source() const { return m_source; }
    void dropSource() { m_source = nullptr; }
    const cUiComponent& background() const { return m_background; }

private:
    void moveUp();
    void moveDown();
    void pageUp();
    void pageDown();
    void layout();
    std::int32_t rowState() const;

    std::vector<cUiListItem*> m_items;
    const cUiImageList* m_cellImages;
    cUiComponent m_background;
    const cUiFontSet* m_fontSet;
    float m_lineHeight;
    std::int32_t m_visibleRows;
    std::int32_t m_firstVisible = 0;
    std::int32_t m_selected = -1;
    cUiListSource* m_source;
    sUiRect m_rect;
    std::int32_t m_alwaysFocusable;
    std::int32_t m_dirty = 1;
};

class cListBoxCreator : public cWidgetCreator {
public:
    const char* kindName() const override { return "listbox"; }
    int create(const cParsedFileNode& node, const cUiComponentTable& components, const cUiFontSetTable& fontSets,
               const cUiSourceRegistry* sources, cWidget* parent, cWidget** out) override;
    void addKeys(cParsedFileSchema& section) override;
};
