#pragma once
// The combo box: one value of a multiple-choice setting shown between a
// prefix and a postfix over its state image, stepped forward or back by the
// buttons of its cycle mode (held buttons repeat). The values belong to the
// option source it is bound to; it may also show a prompt of its own.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/component_widget.h"
#include "ui/layout_vocabulary.h"
#include "ui/ui_option_source.h"
#include "ui/ui_text.h"
#include "ui/widget_creator.h"

class cComboBoxWidget : public cComponentWidget, public cUiOptionDisplay {
public:
    struct sPrompt {
        std::string text;  // empty: no prompt
        sUiRect rect;
        std::int32_t alignment = 0;
        const cUiFontSet* fontSet = nullptr;
    };

    cComboBoxWidget(const cUiImageList* imageList, const sUiRect& rect, int alwaysFocusable,
                    cUiOptionSource* source, std::string prefix, std::string postfix, const cUiFontSet* fontSet,
                    const sPrompt& prompt, std::int32_t alignment, layout::eCycleMode cycleMode, cWidget* parent);

    int handleEvent(const sUiEvent& event) override;
    void show() override { m_text->show(); }
    void hide() override { m_text->hide(); }
    int acceptsFocus() override;
    void update(float seconds) override;
    void draw(cUiDrawContext* context) override;
    void getRect(sUiRect* rect) override { cComponentWidget::getRect(rect); }
    void onFocus() override;
    void onUnfocus() override;

    // The value text becomes prefix + text + postfix over the box.
    void setText(const std::string& text) override;
    void setState(std::int32_t state);
    std::int32_t state() const { return componentState(); }

    int canStep();
    cUiOptionSource* source() const { return boundSource(); }
    const cUiText& text() const { return *m_text; }
    const cUiText* prompt() const { return m_prompt.get(); }
    layout::eCycleMode cycleMode() const { return m_cycleMode; }

private:
    std::int32_t m_alwaysFocusable;
    layout::eCycleMode m_cycleMode;
    std::unique_ptr<cUiText> m_text;
    std::unique_ptr<cUiText> m_prompt;
    std::string m_prefix;
    std::string m_postfix;
};

class cComboBoxCreator : public cWidgetCreator {
public:
    const char* kindName() const override { return "combobox"; }
    int create(const cParsedFileNode& node, const cUiComponentTable& components, const cUiFontSetTable& fontSets,
               const cUiSourceRegistry* sources, cWidget* parent, cWidget** out) override;
    void addKeys(cParsedFileSchema& section) override;
};
