#pragma once
// The on-screen keyboard: an edit line over 5 rows by 11 columns of keys,
// a cursor the pad moves over them, and five layouts (lower case, upper
// case, symbols, accented lower and upper case) switched by its special
// keys. It ends done or cancelled, and the edit box that opened it reads
// which.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/page_container.h"
#include "ui/text_button_widget.h"
#include "ui/ui_edit_line.h"
#include "ui/ui_source.h"

class cUiKeyboard;

// A key: a text button that never acts on events itself (the keyboard
// does); its handler only decides whether it looks enabled.
class cUiKeyButton : public cTextButtonWidget {
public:
    cUiKeyButton(const cUiImageList* imageList, const sUiRect& rect, cUiHandler* handler, const std::string& label,
                 const cUiFontSet* fontSet, cWidget* parent)
        : cTextButtonWidget(imageList, rect, 1, handler, nullptr, nullptr, label, nullptr, fontSet, 1, parent) {}
    int handleEvent(const sUiEvent&) override { return 1; }
};

class cUiKeyboard : public cPageContainer {
public:
    static constexpr int kRows = 5;
    static constexpr int kColumns = 11;
    static constexpr int kLayouts = 5;
    static constexpr int kKeyHeight = 32;
    static constexpr int kGap = 5;
    static constexpr float kLeft = 100.0f;
    static constexpr float kTop = 150.0f;
    static constexpr float kEditTop = 100.0f;

    enum eResult : std::int32_t { kRunning = 0, kCancelled = 1, kDone = 2 };
    enum eKeyCode : std::uint8_t {
        kBlank = 0,
        kDoneKey = 1,
        kShift = 2,
        kCapsLock = 3,
        kAccent = 4,
        kSymbol = 5,
        kAlphabet = 6,
        kSpace = 7,
        kBackspace = 8,
        kCaretLeft = 9,
        kCaretRight = 10,
        kFirstCharacter = 12,
    };

    cUiKeyboard(const cUiImageList* keyImages, const cUiImageList* editImages, const cUiImageList* caretImages,
                const cUiFontSet* keyFontSet, const cUiFontSet* editFontSet, const sUiRect& editBoxRect,
                const sUiRect& caretRect, std::int32_t maxLength, cUiHandler* acceptSource, cWidget* parent);
    ~cUiKeyboard() override;

    int handleEvent(const sUiEvent& event) override;
    int acceptsFocus() override { return 1; }
    void update(float seconds) override;
    void onFocus() override;
    void onUnfocus() override {}

    const std::string& getText() const { return m_editLine->getText(); }
    void setText(const std::string& text) { m_editLine->setText(text); }
    void setCaret(int n) { m_editLine->setCaret(n); }
    int getCaret() const { return m_editLine->getCaret(); }
    std::int32_t result() const { return m_result; }

    // A character of a keyboard device: its key is looked up in the current
    // layout, then in every layout, and the cursor goes there; typed in any case.
    void typeDeviceChar(std::int32_t code);
    // At least one character other than a space, and the accept source agrees.
    int textValid();

    int cursorColumn() const { return m_column; }
    int cursorRow() const { return m_row; }
    int layout() const { return m_layout; }
    int shift() const { return m_shift; }
    int caps() const { return m_caps; }
    // None outside 0..10 by 0..4.
    cUiKeyButton* keyAt(int column, int row) const;
    // The code at the cell in the current layout.
    std::uint8_t codeAt(int column, int row) const;
    cUiEditLine& editLine() { return *m_editLine; }
    // The localised label of a code (the character itself for characters).
    static std::string LabelOf(std::uint8_t code);
    static std::uint8_t LayoutCode(int layout, int row, int column);

private:
    int cancel();
    int done();
    int doneEnabled() { return textValid(); }
    int notFull();
    int caretNotAtMaximum();
    int caretNotAtStart();
    int nothing() { return 0; }
    void moveCursor(int column, int row);
    void setLayout(int layout);
    void toggleCase();
    void relabel();
    void type(std::int32_t code) { m_editLine->typeChar(code); }

    cUiCallback1<cUiKeyboard> m_cancel;
    cUiCallback<cUiKeyboard> m_done;
    cUiCallback<cUiKeyboard> m_notFull;
    cUiCallback<cUiKeyboard> m_caretNotAtMaximum;
    cUiCallback<cUiKeyboard> m_caretNotAtStart;
    cUiCallback1<cUiKeyboard> m_builtIn;
    cUiHandler* m_accept;
    std::unique_ptr<cUiEditLine> m_editLine;
    std::vector<std::unique_ptr<cUiKeyButton>> m_ownedKeys;
    cUiKeyButton* m_keys[kRows][kColumns] = {};
    int m_column = -1;
    int m_row = -1;
    int m_shift = 0;
    int m_caps = 0;
    int m_layout = 0;
    std::int32_t m_result = kCancelled;
};
