/*
 * Builds the image and text widgets of a page from parsed nodes, and holds their refusal of events
 * and focus. Each creator reads what its widget needs first, so an early return leaves nothing
 * allocated, and then hands the new widget back through out. A text takes its words from a text
 * source or from localised content; with a source it is also registered as the target for later
 * changes.
 */
#include "ui/static_image.h"

#include "core/assert_check.h"
#include "core/loc_text.h"
#include "core/parsed_file_node.h"
#include "core/parsed_file_schema.h"
#include "ui/layout_vocabulary.h"
#include "ui/ui_text_source.h"

namespace {

constexpr char kAlwaysFails[] = "Assertion - always fails at this point";

// The caller passes its own __LINE__, because expanding it here would report this helper every
// time. Both widgets share the one class name, so the line is what tells them apart.
void ProgrammingError(int line) { AssertCheck(false, "cStaticWidget", line, kAlwaysFails, eAssertAlwaysFails); }

}  // namespace

int cStaticImage::handleEvent(const sUiEvent&) {
    ProgrammingError(__LINE__);
    return 1;
}
void cStaticImage::onFocus() { ProgrammingError(__LINE__); }
void cStaticImage::onUnfocus() { ProgrammingError(__LINE__); }

cStaticText::cStaticText(const cUiFontSet* fontSet, const sUiRect& rect, std::int32_t alignment,
                         cUiTextSource* source, cWidget* parent)
    : cWidget(parent), m_text(std::make_unique<cUiText>(fontSet, rect, alignment, 1)) {
    // The source's present text is shown at once, and setTarget() then names this widget as the
    // receiver of later ones.
    if (source) {
        m_text->setText(source->text());
        source->setTarget(this);
    }
}

int cStaticText::handleEvent(const sUiEvent&) {
    ProgrammingError(__LINE__);
    return 1;
}
void cStaticText::onFocus() { ProgrammingError(__LINE__); }
void cStaticText::onUnfocus() { ProgrammingError(__LINE__); }

int cStaticImageCreator::create(const cParsedFileNode& node, const cUiComponentTable& components,
                                const cUiFontSetTable&, const cUiSourceRegistry* sources, cWidget* parent,
                                cWidget** out) {
    const cUiImageList* images = nullptr;
    if (readComponent(node, components, &images) != kReadFound) return kReadFound;
    sUiRect rect;
    const int position = readPosition(node, images, &rect);
    if (position != kReadFound) return position;
    auto* image = new cStaticImage(images, rect, parent);
    *out = image;
    // The widget is already in out here, so the caller has it whatever result comes back from the
    // source reads.
    readPositionSource(node, sources, image);
    return readComponentSource(node, sources, image);
}

void cStaticImageCreator::addKeys(cParsedFileSchema& section) { section.Merge(layout::WidgetMixin()); }

int cStaticTextCreator::create(const cParsedFileNode& node, const cUiComponentTable&,
                               const cUiFontSetTable& fontSets, const cUiSourceRegistry* sources, cWidget* parent,
                               cWidget** out) {
    sUiRect rect;
    if (readPosition(node, nullptr, &rect) != kReadFound) return kReadFound;
    const cUiFontSet* font = nullptr;
    const int fontResult = readFont(node, fontSets, &font);
    if (fontResult != kReadFound) return fontResult;
    // Codes are 0 left, 1 centre and 2 right. A node with both centre and right gives 1, and
    // kAlignLeft needs no test because 0 is the fallback.
    const std::int32_t alignment = layout::Has(node, layout::kAlignCentre)  ? 1
                                   : layout::Has(node, layout::kAlignRight) ? 2
                                                                            : 0;
    // A named source outranks content: when the name is not found the result is kReadAbsent, even
    // if the node also has content.
    if (const char* sourceName = layout::StringOf(node, layout::kSource)) {
        auto* source = static_cast<cUiTextSource*>(FindSourceIn(sources, sourceName, kUiSourceText));
        if (!source) return kReadAbsent;
        *out = new cStaticText(font, rect, alignment, source, parent);
        return kReadFound;
    }
    if (const char* key = layout::StringOf(node, layout::kContent)) {
        auto* text = new cStaticText(font, rect, alignment, nullptr, parent);
        text->setText(LocText(key, 0));
        *out = text;
        return kReadFound;
    }
    return kReadAbsent;
}

void cStaticTextCreator::addKeys(cParsedFileSchema& section) {
    section.Merge(layout::WidgetMixin());
    for (const cParsedFileType* t : {&layout::kFont, &layout::kAlignLeft, &layout::kAlignCentre,
                                     &layout::kAlignRight, &layout::kContent, &layout::kSource}) {
        section.AddType(t);
    }
}
