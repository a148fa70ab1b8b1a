#pragma once
// One line of text with a caret, a maximum length and the handlers of
// Enter and Escape: the edit box and the on-screen keyboard type into it.
// It stores bytes, so a character code must fit one.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/caret_widget.h"
#include "ui/component_widget.h"
#include "ui/ui_text.h"

class cUiHandler;

// The codes typed besides characters.
enum eUiTypeCode : std::int32_t {
    kTypeEscape = 27,
    kTypeCaretLeft = 8882,
    kTypeCaretRight = 8883,
    kTypeBackspace = 0x10000,
    kTypeDelete = 0x10001,
    kTypeEnter = 0x1000B,
};

// At least one character other than a space.
bool HasVisibleChar(const std::string& text);

class cUiEditLine : public cComponentWidget {
public:
    cUiEditLine(const cUiImageList* imageList, const cUiImageList* caretImageList, const cUiFontSet* fontSet,
                const sUiRect& rect, const sUiRect& caretRect, std::int32_t maxLength, cUiHandler* done,
                cUiHandler* cancel, cWidget* parent);

    int handleEvent(const sUiEvent& event) override;
    void show() override;
    void hide() override { m_text->hide(); }
    int acceptsFocus() override { return 0; }
    void update(float seconds) override { m_caret->update(seconds); }
    void draw(cUiDrawContext* context) override;
    void getRect(sUiRect* rect) override { cComponentWidget::getRect(rect); }
    void onFocus() override;
    void onUnfocus() override;

    void typeChar(std::int32_t code);
    void setText(const std::string& text);
    void setCaret(int position);
    const std::string& getText() const { return m_text->text(); }
    int getCaret() const { return m_caretPosition; }
    std::int32_t maxLength() const { return m_maxLength; }

    cCaret& caret() { return *m_caret; }
    cUiText& lineText() { return *m_text; }

protected:
    // The caret under the character at its position, centred text.
    void placeCaret();
    int handlerEnabled() const;

private:
    std::unique_ptr<cUiText> m_text;
    std::unique_ptr<cCaret> m_caret;
    std::int32_t m_maxLength;
    int m_caretPosition = 0;
    cUiHandler* m_done;
    cUiHandler* m_cancel;
};
