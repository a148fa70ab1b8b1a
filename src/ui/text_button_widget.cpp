/*
 * Lays a text over a button and keeps the two in step: showing, hiding, moving and drawing go to
 * both. The button part decides the state, and update() passes it on to the text. Words arrive
 * through setText(), at construction or later from a text source. The creator reads images,
 * position, font, handlers and text before it allocates the widget.
 */
#include "ui/text_button_widget.h"

#include "core/loc_text.h"
#include "core/parsed_file_node.h"
#include "core/parsed_file_schema.h"
#include "ui/layout_vocabulary.h"
#include "ui/ui_text_source.h"

cTextButtonWidget::cTextButtonWidget(const cUiImageList* imageList, const sUiRect& rect, int alwaysFocusable,
                                     cUiHandler* click, cUiHandler* focus, cUiHandler* unfocus,
                                     const std::string& text, cUiTextSource* textSource, const cUiFontSet* fontSet,
                                     std::int32_t alignment, cWidget* parent)
    : cButtonWidget(imageList, rect, alwaysFocusable, click, focus, unfocus, parent),
      m_text(std::make_unique<cUiText>(fontSet, rect, alignment, 1)) {
    // A source outranks the fixed text. The setText() call runs this class's version even for a
    // derived object, since the derived part does not exist yet.
    if (textSource) {
        textSource->setTarget(this);
        setText(textSource->text());
    } else {
        setText(text);
    }
}

void cTextButtonWidget::setText(const std::string& text) {
    m_text->setText(text);
    // The text box is put back on the face's rectangle after each change of text, so the two share
    // one area.
    sUiRect rect;
    cComponentWidget::getRect(&rect);
    m_text->setRect(rect);
}

void cTextButtonWidget::setRect(const sUiRect& rect) {
    cComponentWidget::setRect(rect);
    m_text->setRect(rect);
}

void cTextButtonWidget::show() {
    m_text->show();
    cButtonWidget::show();
}

void cTextButtonWidget::hide() {
    m_text->hide();
    cButtonWidget::hide();
}

void cTextButtonWidget::update(float seconds) {
    // The button goes first so the text takes the state of this update, not the one before.
    cButtonWidget::update(seconds);
    m_text->setState(componentState());
}

void cTextButtonWidget::draw(cUiDrawContext* context) {
    if (isHidden()) return;
    // Face before text, or the face would cover the words.
    cComponentWidget::draw(context);
    m_text->draw(context);
}

int cTextButtonCreator::create(const cParsedFileNode& node, const cUiComponentTable& components,
                               const cUiFontSetTable& fontSets, const cUiSourceRegistry* sources, cWidget* parent,
                               cWidget** out) {
    *out = nullptr;
    const cUiImageList* images = nullptr;
    if (readComponent(node, components, &images) != kReadFound) return kReadFound;
    sUiRect rect;
    if (const int r = readPosition(node, images, &rect); r != kReadFound) return r;
    const cUiFontSet* font = nullptr;
    if (const int r = readFont(node, fontSets, &font); r != kReadFound) return r;
    // Without a registry all three handlers are null.
    auto handler = [&](const cParsedFileType& key) {
        cUiHandler* h = nullptr;
        if (sources) ReadHandler(*sources, layout::StringOf(node, key), &h);
        return h;
    };
    cUiTextSource* textSource = nullptr;
    std::string text;
    // The presence of the source key alone decides the branch: content is then not read, and text
    // stays empty.
    if (layout::Has(node, layout::kSource)) {
        textSource = static_cast<cUiTextSource*>(
            FindSourceIn(sources, layout::StringOf(node, layout::kSource), kUiSourceText));
    } else if (const char* key = layout::StringOf(node, layout::kContent)) {
        text = LocText(key);
    }
    auto* button = new cTextButtonWidget(images, rect, hasNoLoseFocus(node), handler(layout::kClick),
                                         handler(layout::kFocus), handler(layout::kUnfocus), text, textSource, font,
                                         layout::Alignment(node, layout::kAlignLeft, layout::kAlignRight), parent);
    *out = button;
    readPositionSource(node, sources, button);
    return readComponentSource(node, sources, button);
}

void cTextButtonCreator::addKeys(cParsedFileSchema& section) {
    section.Merge(layout::WidgetMixin());
    section.Merge(layout::NavigateMixin());
    for (const cParsedFileType* t :
         {&layout::kClick, &layout::kFocus, &layout::kUnfocus, &layout::kContent, &layout::kFont, &layout::kSource,
          &layout::kAlignLeft, &layout::kAlignCentre, &layout::kAlignRight}) {
        section.AddType(t);
    }
}
