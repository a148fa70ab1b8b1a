/*
 * Turns select events and focus changes into calls on handlers. At each call update works out the
 * state from focus and isEnabled, while handleEvent sets the pressing state on a press and calls
 * the click handler on the release, if that state has lasted until then. The component state is
 * thus what links press and release. The creator looks up the three handlers by the names in the
 * layout node.
 */
#include "ui/button_widget.h"

#include "core/parsed_file_node.h"
#include "ui/layout_vocabulary.h"
#include "ui/ui_sound_player.h"

namespace {
constexpr std::int32_t kSelectButton = 4;
}

cButtonWidget::cButtonWidget(const cUiImageList* imageList, const sUiRect& rect, int alwaysFocusable,
                             cUiHandler* click, cUiHandler* focus, cUiHandler* unfocus, cWidget* parent)
    : cComponentWidget(imageList, rect, parent),
      m_click(click),
      m_focus(focus),
      m_unfocus(unfocus),
      m_alwaysFocusable(alwaysFocusable) {}

int cButtonWidget::isEnabled() { return m_click && m_click->isEnabled() && !isHidden() ? 1 : 0; }

int cButtonWidget::acceptsFocus() { return m_alwaysFocusable || isEnabled() ? 1 : 0; }

void cButtonWidget::update(float) {
    const bool focused = isFocused(this) != 0;
    if (!isEnabled()) {
        setComponentState(focused ? kUiStateDisHighlight : kUiStateDisabled);
    } else if (focused) {
        // A press is kept only while the button stays focused and enabled; the other branches
        // overwrite it, so a release after that does not click.
        if (componentState() != kUiStatePressing) setComponentState(kUiStateHighlight);
    } else {
        setComponentState(kUiStateNormal);
    }
}

int cButtonWidget::handleEvent(const sUiEvent& event) {
    if (event.button != kSelectButton) return 1;
    if (!m_click || componentState() == kUiStateDisabled) return 0;
    if (!event.released) {
        setComponentState(kUiStatePressing);
        UiPlaySound(kUiSoundSelect);
        return 0;
    }
    if (componentState() == kUiStatePressing) {
        m_click->invoke();
        // The button is used again after the handler returns, so the handler must not destroy it.
        setComponentState(kUiStateHighlight);
    }
    return 0;
}

void cButtonWidget::onFocus() {
    if (m_focus) m_focus->invoke();
}

void cButtonWidget::onUnfocus() {
    if (m_unfocus) m_unfocus->invoke();
}

int cButtonCreator::create(const cParsedFileNode& node, const cUiComponentTable& components,
                           const cUiFontSetTable&, const cUiSourceRegistry* sources, cWidget* parent,
                           cWidget** out) {
    const cUiImageList* images = nullptr;
    if (readComponent(node, components, &images) != kReadFound) return kReadFound;
    sUiRect rect;
    const int position = readPosition(node, images, &rect);
    if (position != kReadFound) return position;
    // Without a source registry the handler is null; for click, that keeps the button disabled.
    auto handler = [&](const cParsedFileType& key) {
        cUiHandler* h = nullptr;
        if (sources) ReadHandler(*sources, layout::StringOf(node, key), &h);
        return h;
    };
    auto* button = new cButtonWidget(images, rect, hasNoLoseFocus(node), handler(layout::kClick),
                                     handler(layout::kFocus), handler(layout::kUnfocus), parent);
    *out = button;
    readPositionSource(node, sources, button);
    return readComponentSource(node, sources, button);
}

void cButtonCreator::addKeys(cParsedFileSchema& section) { section.Merge(layout::ButtonKind()); }
