#pragma once
// A button with a text on its face: the text takes the button's state, so
// its font and colour follow focus, disabling and pressing, and a text
// source may drive it. The on-screen keyboard's keys are text buttons.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/button_widget.h"
#include "ui/ui_text.h"
#include "ui/widget_creator.h"

class cUiTextSource;

class cTextButtonWidget : public cButtonWidget, public cUiTextTarget {
public:
    cTextButtonWidget(const cUiImageList* imageList, const sUiRect& rect, int alwaysFocusable, cUiHandler* click,
                      cUiHandler* focus, cUiHandler* unfocus, const std::string& text, cUiTextSource* textSource,
                      const cUiFontSet* fontSet, std::int32_t alignment, cWidget* parent);

    void show() override;
    void hide() override;
    void update(float seconds) override;
    void draw(cUiDrawContext* context) override;

    // The text target: the state stays the button's.
    void setState(std::int32_t) override {}
    void setText(const std::string& text) override;
    // Moves and sizes the face and the text.
    void setRect(const sUiRect& rect) override;

    const cUiText& text() const { return *m_text; }

private:
    std::unique_ptr<cUiText> m_text;
};

class cTextButtonCreator : public cWidgetCreator {
public:
    const char* kindName() const override { return "textbutton"; }
    int create(const cParsedFileNode& node, const cUiComponentTable& components, const cUiFontSetTable& fontSets,
               const cUiSourceRegistry* sources, cWidget* parent, cWidget** out) override;
    void addKeys(cParsedFileSchema& section) override;
};
