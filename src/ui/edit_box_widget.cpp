/*
 * Runs a one-line text box that can be edited in place, by typed characters and caret buttons, or
 * through an on-screen keyboard it owns. Select copies text and caret to that keyboard and pushes
 * it on the proxy layer; update() then polls its result and copies the text back when it is done.
 * m_editing records that the keyboard was put on the layer, and typing in place waits while it is
 * set. Both ways of editing end in textToSource().
 */
#include "ui/edit_box_widget.h"

#include "core/parsed_file_node.h"
#include "input/keyboard.h"
#include "ui/layout_vocabulary.h"
#include "ui/ui_proxy_widget.h"
#include "ui/ui_sound_player.h"
#include "ui/ui_text_source.h"

// The base receives the address of m_doneHandler before that member is constructed, so the base
// constructor may store the pointer but must not call through it.
cEditBoxWidget::cEditBoxWidget(const cUiImageList* imageList, const cUiImageList* caretImages,
                               const cUiImageList* keyImages, const cUiImageList* keyboardEditImages,
                               const cUiFontSet* fontSet, const cUiFontSet* keyFontSet,
                               const cUiFontSet* keyboardEditFontSet, const sUiRect& rect, const sUiRect& caretRect,
                               std::int32_t maxChars, cUiHandler* click, cUiTextSource* textSource, cWidget* parent)
    : cUiEditLine(imageList, caretImages, fontSet, rect, caretRect, maxChars, &m_doneHandler, nullptr, parent),
      m_doneHandler(this),
      m_click(click),
      m_keyboard(std::make_unique<cUiKeyboard>(keyImages, keyboardEditImages, caretImages, keyFontSet,
                                               keyboardEditFontSet, rect, caretRect, maxChars, click, this)) {
    // The source's text is loaded before the box registers as its target. A text of size 5 puts
    // the caret at 5, behind the last character.
    if (textSource) {
        cUiEditLine::setText(textSource->text());
        setCaret(static_cast<int>(getText().size()));
        textSource->setTarget(this);
    }
}

// The layer was given a raw pointer to the keyboard, so it has to come off before m_keyboard frees
// it.
cEditBoxWidget::~cEditBoxWidget() {
    closeKeyboard();
}

void cEditBoxWidget::textToSource() {
    if (cUiTextSource* source = boundTextSource()) source->setText(getText());
}

int cEditBoxWidget::handleEvent(const sUiEvent& event) {
    switch (event.button) {
        case 4:
            if (event.released) {
                UiPlaySound(kUiSoundSelect);
                openKeyboard();
            }
            return 0;
        case 8:
        case 9:
            // The caret buttons act on the press, unlike select, and travel through typeChar() as
            // special codes.
            if (!event.released) {
                typeChar(event.button == 8 ? kTypeCaretLeft : kTypeCaretRight);
                textToSource();
                UiPlaySound(kUiSoundMove);
            }
            return 0;
        default: return 1;
    }
}

void cEditBoxWidget::openKeyboard() {
    m_keyboard->setText(getText());
    // While KeyboardIsActive() holds, the box draws its own caret, so that position carries over;
    // otherwise editing starts at the end of the text.
    m_keyboard->setCaret(KeyboardIsActive() ? getCaret() : static_cast<int>(getText().size()));
    cUiProxyWidget* layer = GetUiProxyWidget();
    // A full layer refuses the keyboard: the box stays closed.
    m_editing = layer && layer->push(m_keyboard.get()) ? 1 : 0;
}

// The destructor calls this without checking m_editing, so the layer's remove() has to accept a
// keyboard that is not on it.
void cEditBoxWidget::closeKeyboard() {
    m_editing = 0;
    if (cUiProxyWidget* layer = GetUiProxyWidget()) layer->remove(m_keyboard.get());
}

void cEditBoxWidget::update(float seconds) {
    if (m_editing) {
        const cUiProxyWidget* layer = GetUiProxyWidget();
        // Membership is tested before the result, so a keyboard that was taken off the layer
        // counts as cancelled even if it had finished.
        if (!layer || !layer->contains(m_keyboard.get())) {
            // Another took the keyboard off the layer (the network warning): cancelled.
            m_editing = 0;
        } else if (m_keyboard->result() == cUiKeyboard::kCancelled) {
            // The keyboard worked on its own copy of the text, so cancelling copies nothing back.
            closeKeyboard();
        } else if (m_keyboard->result() == cUiKeyboard::kDone) {
            // The box and its source take the new text and the keyboard leaves the layer before
            // the notification, so a listener finds everything already settled.
            cUiEditLine::setText(m_keyboard->getText());
            setCaret(m_keyboard->getCaret());
            textToSource();
            closeKeyboard();
            notify(0, 0);
        }
    }
    // This is a fresh test rather than an else: closing the keyboard above clears m_editing, and
    // the box can then take a character in the same frame. One character at most is read per
    // frame.
    if (!m_editing && isFocused(this)) {
        if (const int c = KeyboardGetChar(); c != 0) {
            typeChar(c);
            textToSource();
        }
        caret().update(seconds);
    }
    // A keyboard that has reported a result is no longer advanced; the next update() handles that
    // result.
    if (m_editing && m_keyboard->result() == cUiKeyboard::kRunning) m_keyboard->update(seconds);
}

void cEditBoxWidget::draw(cUiDrawContext* context) {
    cComponentWidget::draw(context);
    if (KeyboardIsActive() && isFocused(this) && m_keyboard->result() != cUiKeyboard::kRunning)
        caret().draw(context);
    lineText().draw(context);
}

void cEditBoxWidget::show() {
    cUiEditLine::show();
    m_keyboard->show();
}

void cEditBoxWidget::hide() {
    // Closing clears m_editing, so later updates ignore the keyboard's result and its unfinished
    // text is dropped.
    if (m_editing) closeKeyboard();
    m_keyboard->hide();
    cUiEditLine::hide();
}

// Every read that can fail comes before the box is allocated. The first failure returns its own
// code with *out still null, so there is nothing to free.
int cEditBoxCreator::create(const cParsedFileNode& node, const cUiComponentTable& components,
                            const cUiFontSetTable& fontSets, const cUiSourceRegistry* sources, cWidget* parent,
                            cWidget** out) {
    *out = nullptr;
    const cUiImageList* images = nullptr;
    if (const int r = readComponent(node, components, &images); r != kReadFound) return r;
    sUiRect rect;
    if (const int r = readPosition(node, images, &rect); r != kReadFound) return r;
    const cUiFontSet* font = nullptr;
    if (const int r = readFont(node, fontSets, &font); r != kReadFound) return r;
    const cUiImageList* caretImages = nullptr;
    const cUiImageList* keyImages = nullptr;
    const cUiImageList* keyboardEditImages = nullptr;
    if (const int r = readComponentOf(node, layout::kCaretComp, components, &caretImages); r != kReadFound) return r;
    if (const int r = readComponentOf(node, layout::kKeyboardComp, components, &keyImages); r != kReadFound) return r;
    if (const int r = readComponentOf(node, layout::kKeyboardEditComp, components, &keyboardEditImages);
        r != kReadFound)
        return r;
    const cUiFontSet* keyFont = nullptr;
    const cUiFontSet* keyboardEditFont = nullptr;
    if (const int r = readFontOf(node, layout::kFontKeyboard, fontSets, &keyFont); r != kReadFound) return r;
    if (const int r = readFontOf(node, layout::kFontKeyboardEdit, fontSets, &keyboardEditFont); r != kReadFound)
        return r;
    // The caret is 4 by 15 unless CaretSize() changes these values.
    std::int32_t caretWidth = 4, caretHeight = 15;
    layout::CaretSize(node, &caretWidth, &caretHeight);
    // The cast relies on kUiSourceText limiting the lookup to text sources.
    auto* textSource =
        static_cast<cUiTextSource*>(FindSourceIn(sources, layout::StringOf(node, layout::kSource), kUiSourceText));
    // With no click handler, the done handler's enabled state comes from the keyboard's
    // textValid() instead.
    cUiHandler* click = nullptr;
    if (sources) ReadHandler(*sources, layout::StringOf(node, layout::kClick), &click);
    *out = new cEditBoxWidget(images, caretImages, keyImages, keyboardEditImages, font, keyFont, keyboardEditFont,
                              rect, sUiRect{0, 0, static_cast<float>(caretWidth), static_cast<float>(caretHeight)},
                              layout::MaxChars(node), click, textSource, parent);
    return kReadFound;
}

void cEditBoxCreator::addKeys(cParsedFileSchema& section) { section.Merge(layout::EditBoxKind()); }
