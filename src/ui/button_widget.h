#pragma once
// A component widget that shows its state image and calls its click
// handler when select is pressed and released on it. It is disabled while
// it has no click handler, the handler says so, or it is hidden.

#include <cstdint>

#include "ui/component_widget.h"
#include "ui/widget_creator.h"

class cUiHandler;

class cButtonWidget : public cComponentWidget {
public:
    cButtonWidget(const cUiImageList* imageList, const sUiRect& rect, int alwaysFocusable, cUiHandler* click,
                  cUiHandler* focus, cUiHandler* unfocus, cWidget* parent);

    int handleEvent(const sUiEvent& event) override;
    int acceptsFocus() override;
    void update(float seconds) override;
    void getRect(sUiRect* rect) override { cComponentWidget::getRect(rect); }
    void onFocus() override;
    void onUnfocus() override;

    int isEnabled();
    int alwaysFocusable() const { return m_alwaysFocusable; }

private:
    cUiHandler* m_click;
    cUiHandler* m_focus;
    cUiHandler* m_unfocus;
    std::int32_t m_alwaysFocusable;
};

class cButtonCreator : public cWidgetCreator {
public:
    const char* kindName() const override { return "button"; }
    int create(const cParsedFileNode& node, const cUiComponentTable& components, const cUiFontSetTable& fontSets,
               const cUiSourceRegistry* sources, cWidget* parent, cWidget** out) override;
    void addKeys(cParsedFileSchema& section) override;
};
