#pragma once
// One row of a list box: a component and a one-line text per column of the
// list it is in. Page code owns its rows; the list box only points to them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/ui_component.h"
#include "ui/ui_text.h"

class cListBoxWidget;
class cUiDrawContext;

class cUiListItem {
public:
    cUiListItem() = default;
    // Removes the row from its list box when attached.
    virtual ~cUiListItem();
    cUiListItem(const cUiListItem&) = delete;
    cUiListItem& operator=(const cUiListItem&) = delete;

    // The row fills its cell texts, at the end of attaching.
    virtual void onAttached() = 0;

    void attach(cListBoxWidget* listBox);
    void detach();
    bool isAttached() const { return m_owner != nullptr; }
    cListBoxWidget* owner() const { return m_owner; }
    int cellCount() const { return static_cast<int>(m_texts.size()); }
    // A column the row has no cell for is refused.
    void setCellText(int column, const std::string& text);
    const std::string& cellText(int column) const;
    void setState(std::int32_t state);
    std::int32_t state() const { return m_state; }
    void show();
    void hide();
    void draw(cUiDrawContext* context);
    void layoutCell(int column, const sUiRect& rect);
    sUiRect cellRect(int column) const;

private:
    std::vector<std::unique_ptr<cUiComponent>> m_components;
    std::vector<std::unique_ptr<cUiText>> m_texts;
    cListBoxWidget* m_owner = nullptr;
    std::int32_t m_state = 0;
};
