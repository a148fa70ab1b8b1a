/*
 * Keeps a line of bytes and a caret index in step. typeChar() edits a copy of the text or moves
 * the index, setText() stores the new text and pulls the index back inside it, and placeCaret()
 * measures the text to turn the index into a screen position. The index stays between 0 and the
 * text's length, both included, since it counts the bytes before the caret. The two handlers are
 * invoked from typeChar() only while they are enabled.
 */
#include "ui/ui_edit_line.h"

#include <algorithm>

#include "ui/ui_source.h"

// An empty text gives false too; a tab counts as visible, since only spaces are passed over.
bool HasVisibleChar(const std::string& text) { return text.find_first_not_of(' ') != std::string::npos; }

cUiEditLine::cUiEditLine(const cUiImageList* imageList, const cUiImageList* caretImageList,
                         const cUiFontSet* fontSet, const sUiRect& rect, const sUiRect& caretRect,
                         std::int32_t maxLength, cUiHandler* done, cUiHandler* cancel, cWidget* parent)
    : cComponentWidget(imageList, rect, parent),
      m_text(std::make_unique<cUiText>(fontSet, rect, 1, 1)),
      m_caret(std::make_unique<cCaret>(caretImageList, sUiRect{0, 0, caretRect.width(), caretRect.height()}, this)),
      m_maxLength(maxLength),
      m_done(done),
      m_cancel(cancel) {
    m_text->setWrap(0);
}

int cUiEditLine::handleEvent(const sUiEvent& event) {
    return event.button == 4 || event.button == 8 || event.button == 9 ? 1 : 0;
}

void cUiEditLine::show() {
    m_caretPosition = static_cast<int>(getText().size());
    placeCaret();
    m_text->show();
}

void cUiEditLine::draw(cUiDrawContext* context) {
    cComponentWidget::draw(context);
    m_caret->draw(context);
    m_text->draw(context);
}

// Without a done handler the line counts as enabled; otherwise that handler decides whether the
// focus changes pick the normal or the disabled looks.
int cUiEditLine::handlerEnabled() const { return !m_done || m_done->isEnabled() ? 1 : 0; }

void cUiEditLine::onFocus() {
    const std::int32_t state = handlerEnabled() ? kUiStateHighlight : kUiStateDisHighlight;
    m_text->setState(state);
    setComponentState(state);
}

void cUiEditLine::onUnfocus() {
    const std::int32_t state = handlerEnabled() ? kUiStateNormal : kUiStateDisabled;
    m_text->setState(state);
    setComponentState(state);
}

void cUiEditLine::setText(const std::string& text) {
    m_text->setText(text);
    sUiRect rect;
    cComponentWidget::getRect(&rect);
    m_text->setRect(rect);
    // Lowers the index but does not raise it: with a new text of 3 bytes, index 5 becomes 3 and
    // index 2 stays. Done before placeCaret(), which measures up to the index.
    m_caretPosition = std::min(m_caretPosition, static_cast<int>(text.size()));
    placeCaret();
}

void cUiEditLine::setCaret(int position) {
    m_caretPosition = std::clamp(position, 0, static_cast<int>(getText().size()));
    placeCaret();
}

void cUiEditLine::typeChar(std::int32_t code) {
    const int length = static_cast<int>(getText().size());
    std::string text = getText();
    if (code == kTypeEscape) {
        if (m_cancel && m_cancel->isEnabled()) m_cancel->invoke();
        return;
    }
    // Escape is 27, so it has to be handled before this test drops the control codes.
    if (code < 32) return;
    switch (code) {
        case kTypeBackspace:
            if (m_caretPosition > 0) {
                // Moved before the erase, so that setText() finds the index already in range:
                // "abc" with the caret at 3 gives index 2 and "ab". Moving it afterwards would
                // step back twice, as setText() would already have lowered 3 to 2.
                --m_caretPosition;
                text.erase(static_cast<std::size_t>(m_caretPosition), 1);
                setText(text);
            }
            break;
        case kTypeCaretLeft:
            if (m_caretPosition > 0) --m_caretPosition;
            break;
        case kTypeCaretRight:
            if (m_caretPosition < length) ++m_caretPosition;
            break;
        case kTypeDelete:
            if (m_caretPosition < length) {
                text.erase(static_cast<std::size_t>(m_caretPosition), 1);
                setText(text);
            }
            break;
        case kTypeEnter:
            if (m_done && m_done->isEnabled()) m_done->invoke();
            return;
        default:
            // The text holds bytes: a wider code would be cut to another character.
            if (code > 0xFF) return;
            if (length < m_maxLength) {
                text.insert(static_cast<std::size_t>(m_caretPosition), 1, static_cast<char>(code));
                sUiRect face;
                cComponentWidget::getRect(&face);
                // The longer text is tried on the local copy, and a character that would make it
                // as wide as the face or wider is dropped.
                if (static_cast<float>(m_text->measure(text.c_str(), -1)) < face.width()) {
                    setText(text);
                    m_caretPosition = std::min(m_caretPosition + 1, static_cast<int>(text.size()));
                }
            }
            break;
    }
    // Needed even after setText(), which placed the caret before the insertion moved the index on
    // by one.
    placeCaret();
}

void cUiEditLine::placeCaret() {
    const std::string& text = getText();
    const int tw = m_text->measure(text.c_str(), -1);
    const int co = m_text->measure(text.c_str(), m_caretPosition);
    sUiRect face;
    cComponentWidget::getRect(&face);
    sUiRect caret;
    m_caret->getRect(&caret);
    // Centre of the face, less half the text, plus the width before the caret, less half the
    // caret. For a face from 100 to 300, a text 80 wide, 30 of it before the caret, and a caret 4
    // wide: 200 - 40 + 30 - 2 = 188.
    const int x = static_cast<int>((face.left + face.right) * 0.5f - static_cast<float>(tw / 2) +
                                   static_cast<float>(co) - caret.width() * 0.5f);
    const int y = static_cast<int>(face.bottom - caret.height());
    cUiPositionTarget::moveTo(m_caret.get(), x, y);
}
