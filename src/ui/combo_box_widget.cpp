/*
 * Steps through the options of a source with a pair of buttons and shows the text it is given. A
 * press steps by one and starts the shared repeat timer; update then steps again as the timer
 * ticks, while this box is highlighted. A release or a change of focus stops the timer. Component,
 * text and prompt change state together through setState, which update keeps in line with canStep.
 */
#include "ui/combo_box_widget.h"

#include "core/loc_text.h"
#include "core/parsed_file_node.h"
#include "ui/ui_repeat_timer.h"
#include "ui/ui_sound_player.h"

namespace {

// Fills the previous slot in select mode, which can then step only forward; it relies on no event
// carrying this number.
constexpr std::int32_t kNoButton = 14;

// File scope: the one direction a held combo box repeats in (1 next, 0
// previous), shared by every combo box as the repeat timer is.
std::int32_t g_direction = 1;

struct sCycleButtons {
    std::int32_t next;
    std::int32_t previous;
};

sCycleButtons ButtonsOf(layout::eCycleMode mode) {
    switch (mode) {
        case layout::kCycleModeSideways: return {1, 0};
        case layout::kCycleModeSelect: return {4, kNoButton};
        case layout::kCycleModeShoulders: return {9, 8};
        case layout::kCycleModeUpDown: break;
    }
    // kCycleModeUpDown and a value not listed above end here: button 2 is next, 3 is previous.
    return {2, 3};
}

void StopRepeat() {
    if (cUiRepeatTimer::get().isActive()) cUiRepeatTimer::get().stop();
}

}  // namespace

cComboBoxWidget::cComboBoxWidget(const cUiImageList* imageList, const sUiRect& rect, int alwaysFocusable,
                                 cUiOptionSource* source, std::string prefix, std::string postfix,
                                 const cUiFontSet* fontSet, const sPrompt& prompt, std::int32_t alignment,
                                 layout::eCycleMode cycleMode, cWidget* parent)
    : cComponentWidget(imageList, rect, parent),
      m_alwaysFocusable(alwaysFocusable),
      m_cycleMode(cycleMode),
      m_text(std::make_unique<cUiText>(fontSet, rect, alignment, 1)),
      m_prefix(std::move(prefix)),
      m_postfix(std::move(postfix)) {
    if (!prompt.text.empty()) {
        m_prompt = std::make_unique<cUiText>(prompt.fontSet, prompt.rect, prompt.alignment, 1);
        m_prompt->setText(prompt.text);
    }
    // The source receives a box still under construction, so the text and both affixes have to
    // exist by now.
    if (source) source->attach(this);
    m_text->setState(kUiStateNormal);
}

void cComboBoxWidget::setText(const std::string& text) {
    // With the prefix "Lap " and the postfix "/5", the text "3" is shown as "Lap 3/5".
    m_text->setText(m_prefix + text + m_postfix);
    sUiRect rect;
    cComponentWidget::getRect(&rect);
    // The rectangle is set again with each new text, so the text follows the component if it has
    // moved.
    m_text->setRect(rect);
}

void cComboBoxWidget::setState(std::int32_t state) {
    setComponentState(state);
    m_text->setState(state);
    if (m_prompt) m_prompt->setState(state);
}

int cComboBoxWidget::canStep() { return source() && source()->canChange() ? 1 : 0; }

int cComboBoxWidget::handleEvent(const sUiEvent& event) {
    const sCycleButtons buttons = ButtonsOf(m_cycleMode);
    if (event.button == buttons.next) {
        if (!event.released && canStep()) {
            source()->next(1);
            g_direction = 1;
            UiPlaySound(kUiSoundMove);
        }
    } else if (event.button == buttons.previous) {
        if (!event.released && canStep()) {
            source()->previous(1);
            g_direction = 0;
            UiPlaySound(kUiSoundMove);
        }
    } else {
        return 1;
    }
    // A release of either button ends the repeat, and a new press starts it afresh. This also runs
    // when the box cannot step, so the button still counts as handled.
    StopRepeat();
    if (!event.released) cUiRepeatTimer::get().start();
    return 0;
}

int cComboBoxWidget::acceptsFocus() { return m_alwaysFocusable || canStep() ? 1 : 0; }

void cComboBoxWidget::update(float seconds) {
    // onFocus sets the highlight without asking canStep; a box that cannot change is disabled here
    // at the next update.
    const int enabled = canStep();
    if (state() == kUiStateDisabled && enabled)
        setState(isFocused(this) ? kUiStateHighlight : kUiStateNormal);
    else if (state() != kUiStateDisabled && !enabled)
        setState(kUiStateDisabled);
    cUiRepeatTimer& timer = cUiRepeatTimer::get();
    // The order matters: the timer is shared, so the state is tested before tick, or boxes without
    // the highlight would advance it as well.
    if (state() == kUiStateHighlight && timer.isActive() && timer.tick(seconds) && source()) {
        // A press steps by 1; a repeat passes the timer's count instead.
        if (g_direction == 1)
            source()->next(timer.repeatCount());
        else
            source()->previous(timer.repeatCount());
    }
}

void cComboBoxWidget::draw(cUiDrawContext* context) {
    cComponentWidget::draw(context);
    m_text->draw(context);
    if (m_prompt) m_prompt->draw(context);
}

void cComboBoxWidget::onFocus() {
    StopRepeat();
    setState(kUiStateHighlight);
}

void cComboBoxWidget::onUnfocus() {
    StopRepeat();
    setState(kUiStateNormal);
}

int cComboBoxCreator::create(const cParsedFileNode& node, const cUiComponentTable& components,
                             const cUiFontSetTable& fontSets, const cUiSourceRegistry* sources, cWidget* parent,
                             cWidget** out) {
    *out = nullptr;
    const cUiImageList* images = nullptr;
    if (const int r = readComponent(node, components, &images); r != kReadFound) return r;
    sUiRect rect;
    if (const int r = readPosition(node, images, &rect); r != kReadFound) return r;
    const cUiFontSet* font = nullptr;
    if (const int r = readFont(node, fontSets, &font); r != kReadFound) return r;
    // The cast relies on the lookup returning nothing but sources of the option kind. Without a
    // source the box cannot step, and update disables it.
    auto* source =
        static_cast<cUiOptionSource*>(FindSourceIn(sources, layout::StringOf(node, layout::kSource), kUiSourceOption));
    auto localised = [&](const cParsedFileType& key) {
        const char* k = layout::StringOf(node, key);
        return k ? LocText(k) : std::string();
    };
    cComboBoxWidget::sPrompt prompt;
    const cUiFontSet* promptFont = nullptr;
    if (layout::Has(node, layout::kContent) && layout::Has(node, layout::kPromptPos) &&
        readFontOf(node, layout::kPromptFont, fontSets, &promptFont) == kReadFound) {
        const cParsedFileValue* at = node.FindValue(&layout::kPromptPos);
        // With fewer than four numbers the prompt text stays empty, and the constructor then makes
        // no prompt.
        if (at->ComponentCount() >= 4) {
            prompt.text = localised(layout::kContent);
            prompt.rect = sUiRect{static_cast<float>(at->Component(0).AsInt()),
                                  static_cast<float>(at->Component(1).AsInt()),
                                  static_cast<float>(at->Component(2).AsInt()),
                                  static_cast<float>(at->Component(3).AsInt())};
            prompt.alignment = layout::Alignment(node, layout::kPromptAlignLeft, layout::kPromptAlignRight);
            prompt.fontSet = promptFont;
        }
    }
    auto* box = new cComboBoxWidget(images, rect, hasNoLoseFocus(node), source, localised(layout::kPrefix),
                                    localised(layout::kPostfix), font, prompt,
                                    layout::Alignment(node, layout::kAlignLeft, layout::kAlignRight),
                                    layout::CycleMode(node), parent);
    *out = box;
    // The sources are bound to a finished box, and *out is set already, so the caller has the box
    // whatever the result.
    readPositionSource(node, sources, box);
    return readComponentSource(node, sources, box);
}

void cComboBoxCreator::addKeys(cParsedFileSchema& section) { section.Merge(layout::ComboBoxKind()); }
