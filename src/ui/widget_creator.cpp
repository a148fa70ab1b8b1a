/*
 * Reads the position, component, font and source keys of a layout section on behalf of the widget
 * creators. The component and font readers look a name up in a table and return the entry through
 * out. The source readers find a registry entry by name and kind and attach the target to it.
 * These readers tell a missing key from a name that leads nowhere, so a creator can treat the two
 * differently.
 */
#include "ui/widget_creator.h"

#include "core/parsed_file_node.h"
#include "ui/layout_vocabulary.h"
#include "ui/ui_component_source.h"
#include "ui/ui_image.h"
#include "ui/ui_position_source.h"

cUiSource* FindSourceIn(const cUiSourceRegistry* sources, const char* name, std::int32_t kind) {
    return sources && name ? findSource(*sources, name, kind) : nullptr;
}

// The four-integer form wins when both keys are present. Unlike the other readers, this one
// answers kReadUnusable when neither key is there, and rect is written only on kReadFound. With
// the two-integer form, 10 and 20 over a 64 by 32 image give the rect 10, 20, 74, 52.
int cWidgetCreator::readPosition(const cParsedFileNode& node, const cUiImageList* imageList, sUiRect* rect) {
    if (const cParsedFileValue* v = node.FindValue(&layout::kPosition)) {
        *rect = sUiRect{static_cast<float>(v->Component(0).AsInt()), static_cast<float>(v->Component(1).AsInt()),
                        static_cast<float>(v->Component(2).AsInt()), static_cast<float>(v->Component(3).AsInt())};
        return kReadFound;
    }
    const cParsedFileValue* at = node.FindValue(&layout::kPositionAt);
    if (!at || !imageList || !imageList->images[0]) return kReadUnusable;
    float width = 0.0f, height = 0.0f;
    imageList->images[0]->size(&width, &height);
    const auto x = static_cast<float>(at->Component(0).AsInt());
    const auto y = static_cast<float>(at->Component(1).AsInt());
    *rect = sUiRect{x, y, x + width, y + height};
    return kReadFound;
}

int cWidgetCreator::readPositionSource(const cParsedFileNode& node, const cUiSourceRegistry* sources,
                                       cUiPositionTarget* target) {
    const char* name = layout::StringOf(node, layout::kPosSource);
    if (!name) return kReadAbsent;
    // The cast is unchecked and relies on the lookup returning a source of the kind asked for.
    auto* source = static_cast<cUiPositionSource*>(FindSourceIn(sources, name, kUiSourcePosition));
    if (!source) return kReadUnusable;
    source->attach(target);
    return kReadFound;
}

int cWidgetCreator::readComponent(const cParsedFileNode& node, const cUiComponentTable& components,
                                  const cUiImageList** out) {
    return readComponentOf(node, layout::kComponent, components, out);
}

// out is null both for an absent key and for an unknown name, so only the result tells them apart.
int cWidgetCreator::readComponentOf(const cParsedFileNode& node, const cParsedFileType& key,
                                    const cUiComponentTable& components, const cUiImageList** out) {
    *out = nullptr;
    const char* name = layout::StringOf(node, key);
    if (!name) return kReadAbsent;
    *out = components.find(name);
    return *out ? kReadFound : kReadUnusable;
}

int cWidgetCreator::readComponentSource(const cParsedFileNode& node, const cUiSourceRegistry* sources,
                                        cUiImageListTarget* target) {
    const char* name = layout::StringOf(node, layout::kCompSource);
    if (!name) return kReadAbsent;
    auto* source = static_cast<cUiComponentSource*>(FindSourceIn(sources, name, kUiSourceComponent));
    if (!source) return kReadUnusable;
    source->attach(target);
    return kReadFound;
}

int cWidgetCreator::readFont(const cParsedFileNode& node, const cUiFontSetTable& fontSets, const cUiFontSet** out) {
    return readFontOf(node, layout::kFont, fontSets, out);
}

int cWidgetCreator::readFontOf(const cParsedFileNode& node, const cParsedFileType& key,
                               const cUiFontSetTable& fontSets, const cUiFontSet** out) {
    *out = nullptr;
    const char* name = layout::StringOf(node, key);
    if (!name) return kReadAbsent;
    *out = fontSets.find(name);
    return *out ? kReadFound : kReadUnusable;
}

// The sense is inverted: a section that has the key gives 0.
int cWidgetCreator::hasNoLoseFocus(const cParsedFileNode& node) {
    return layout::Has(node, layout::kLoseFocus) ? 0 : 1;
}
