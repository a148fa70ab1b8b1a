#pragma once
// The page that owns the focus: which child has it, the navigation links
// of the layout file between children, events to the focused child first,
// a held direction repeated through the shared repeat timer, and the focus
// kept or forgotten when the page itself loses the focus.

#include <cstdint>
#include <map>
#include <utility>

#include "ui/page_container.h"

class cLayoutPage : public cPageContainer {
public:
    static constexpr std::int32_t kNoButton = 14;
    static constexpr std::int32_t kLoseFocusLink = 14;

    explicit cLayoutPage(cWidget* parent);

    int handleEvent(const sUiEvent& event) override;
    int acceptsFocus() override { return 1; }
    void update(float seconds) override;
    void onFocus() override;
    void onUnfocus() override;
    void updateSelf(float seconds) override { refocus(seconds); }
    virtual int isFocusedChild(const cWidget* widget) { return widget == m_focusedChild ? 1 : 0; }

    void addLink(cWidget* source, std::int32_t button, cWidget* target);
    void setDefaultFocus(cWidget* widget);
    int hasDefaultFocus() const { return m_defaultChild ? 1 : 0; }
    void setRetainSelection(int flag) { m_retainSelection = flag; }
    void setFocus(cWidget* widget);
    cWidget* getFocused() const { return m_focusedChild; }
    cWidget* defaultChild() const { return m_defaultChild; }
    std::int32_t heldButton() const { return m_heldButton; }
    void refocus(float seconds);

private:
    using Key = std::pair<const cWidget*, std::int32_t>;

    cWidget* linkOf(const cWidget* source, std::int32_t button) const;
    // From W along "losefocus" links to a widget that accepts the focus;
    // null when a link is missing or the chain runs in a circle. report:
    // such an end is a layout error.
    cWidget* followChain(cWidget* widget, bool report) const;
    int navigate(const sUiEvent& event);

    std::map<Key, cWidget*> m_links;
    cWidget* m_focusedChild = nullptr;
    cWidget* m_defaultChild = nullptr;
    std::int32_t m_heldButton = kNoButton;
    std::int32_t m_retainSelection = 0;
};
