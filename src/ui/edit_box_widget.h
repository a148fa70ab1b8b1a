#pragma once
// The edit box: a one-line text that the player changes on the on-screen
// keyboard. Releasing select puts the keyboard on the page layer; when it
// reports done the text is copied back into the box and its text source
// and the page hears notification 0. The shoulder buttons move the caret.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/ui_edit_line.h"
#include "ui/ui_keyboard.h"
#include "ui/ui_source.h"
#include "ui/ui_text.h"
#include "ui/widget_creator.h"

class cUiTextSource;

class cEditBoxWidget : public cUiEditLine, public cUiTextTarget {
public:
    cEditBoxWidget(const cUiImageList* imageList, const cUiImageList* caretImages, const cUiImageList* keyImages,
                   const cUiImageList* keyboardEditImages, const cUiFontSet* fontSet, const cUiFontSet* keyFontSet,
                   const cUiFontSet* keyboardEditFontSet, const sUiRect& rect, const sUiRect& caretRect,
                   std::int32_t maxChars, cUiHandler* click, cUiTextSource* textSource, cWidget* parent);
    ~cEditBoxWidget() override;

    int handleEvent(const sUiEvent& event) override;
    void show() override;
    void hide() override;
    int acceptsFocus() override { return 1; }
    void update(float seconds) override;
    void draw(cUiDrawContext* context) override;

    // The text target of the source.
    void setState(std::int32_t state) override { lineText().setState(state); }
    void setText(const std::string& text) override { cUiEditLine::setText(text); }

    // The keyboard's current text.
    const std::string& getKeyboardText() const { return m_keyboard->getText(); }
    int isEditing() const { return m_editing; }
    cUiKeyboard& keyboard() { return *m_keyboard; }

private:
    // The edit line's done handler: the click handler's, or the keyboard's check.
    class cDoneHandler : public cUiHandler {
    public:
        explicit cDoneHandler(cEditBoxWidget* box) : m_box(box) {}
        int invoke() override { return m_box->m_click ? m_box->m_click->invoke() : 0; }
        int isEnabled() override {
            return m_box->m_click ? m_box->m_click->isEnabled() : m_box->m_keyboard->textValid();
        }

    private:
        cEditBoxWidget* m_box;
    };

    void openKeyboard();
    void closeKeyboard();
    void textToSource();

    cDoneHandler m_doneHandler;
    cUiHandler* m_click;
    std::unique_ptr<cUiKeyboard> m_keyboard;
    std::int32_t m_editing = 0;
};

class cEditBoxCreator : public cWidgetCreator {
public:
    const char* kindName() const override { return "editbox"; }
    int create(const cParsedFileNode& node, const cUiComponentTable& components, const cUiFontSetTable& fontSets,
               const cUiSourceRegistry* sources, cWidget* parent, cWidget** out) override;
    void addKeys(cParsedFileSchema& section) override;
};
