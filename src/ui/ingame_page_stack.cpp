/*
 * Owns the in-game pages and gives them one layer, one pad and one line of button legends. The
 * pause page and the legends live as long as the stack, while refreshPages() remakes the overlays
 * as a level loads. update() reads the pad, turns changes into events and sends them to the layer;
 * drawLegends() draws the layer and the legend line for the page in front.
 */
#include "ui/ingame_page_stack.h"

#include <cstdio>

#include "core/host_log.h"
#include "core/loc_text.h"
#include "input/controller_input.h"
#include "ui/ingame/ingame_page_services.h"
#include "ui/ingame/ingame_sub_page.h"
#include "ui/ingame/legends_page.h"
#include "ui/ui_draw_context.h"

namespace {
// File scope: the live page stack, which get() hands to callers that have none at hand.
cIngamePageStack* g_current = nullptr;
// File scope: what each frame of the pages runs first (the pending error), installed by the program.
void (*g_frameHook)() = nullptr;
// File scope: the menu pad and the button state of the in-game pages; made
// once, they outlive every level.
cUiPadInput* g_menuPad = nullptr;
cUiButtonState g_buttons;

constexpr const char* kPauseLayout = "PauseMenu.layout";
constexpr const char* kLegendsLayout = "IngameControls.layout";

}  // namespace

cUiPadInput* GetInputMenuHandler() {
    if (!g_menuPad) cUiPadInput::create(0, &g_menuPad);
    return g_menuPad;
}

void FreeInputMenuHandler() {
    delete g_menuPad;
    g_menuPad = nullptr;
}

void cIngamePageStack::setFrameHook(void (*hook)()) { g_frameHook = hook; }

cIngamePageStack::cIngamePageStack() : cIngamePageStack(GetIngamePageMaker()) {}

cIngamePageStack::cIngamePageStack(cIngamePageMaker* maker) : m_maker(maker), m_previousLayer(GetUiProxyWidget()) {
    g_current = this;
    // The layer is installed before the pages are made, so those that ask GetUiProxyWidget() find
    // this one; the earlier layer was saved in the initialiser.
    SetUiProxyWidget(&m_layer);
    cWidget::activate(&m_layer);
    // Without a maker there is a layer but no pages, hence the null tests on m_pause and m_legends
    // elsewhere.
    if (!m_maker) return;
    m_pause.reset(m_maker->makePausePage());
    m_legends = std::make_unique<cLegendsPage>(kLegendsLayout, m_pause.get());
    BuildPageNow(m_legends.get());
    // Its widgets take their drawing resources once; it is never hidden.
    m_legends->cNamedLayoutPage::show();
}

cIngamePageStack::~cIngamePageStack() {
    // A newer stack may have taken the pointer, which then stays.
    if (g_current == this) g_current = nullptr;
    if (m_layer.contains(&m_placeholder)) m_layer.remove(&m_placeholder);
    if (m_pause && m_layer.contains(m_pause.get())) m_layer.remove(m_pause.get());
    // The overlays go before the pause page they were given as owner, and while this layer is
    // still installed, since page destructors such as cScoreOptionsPage's look it up.
    destroyOverlays();
    while (m_layer.count() > 0) m_layer.remove(m_layer.top());
    m_pause.reset();
    m_legends.reset();
    FreeInputMenuHandler();
    cWidget::deactivate(&m_layer);
    SetUiProxyWidget(m_previousLayer);
}

cIngamePageStack* cIngamePageStack::get() { return g_current; }

void cIngamePageStack::destroyOverlays() {
    for (auto& page : m_overlays) {
        // The layer holds a plain pointer, so the page leaves it before being freed.
        if (page && m_layer.contains(page.get())) m_layer.remove(page.get());
        page.reset();
    }
}

void cIngamePageStack::createOverlayPages() {
    if (!m_maker) return;
    const int gameType = m_maker->levelGameType();
    const bool host = m_maker->levelHost();
    for (int slot = 0; slot < kOverlaySlots; ++slot)
        m_overlays[slot].reset(m_maker->makeOverlay(slot, m_pause.get(), gameType, host));
}

void cIngamePageStack::refreshPages() {
    if (m_pause) m_pause->enter();
    if (m_overlayOpen) HostLog("menus: overlay %d closes\n", m_slot);
    // Cleared directly, as the open page is destroyed here and not hidden; m_slot stays, so the
    // same slot is still selected among the new pages.
    m_overlayOpen = false;
    destroyOverlays();
    createOverlayPages();
    // Called from the level's load sequence.
    for (auto& page : m_overlays) {
        if (!page) continue;
        BuildPageDuringLoad(page.get());
        page->enter();
    }
}

int cIngamePageStack::setPauseOpen(bool open) {
    if (m_pauseOpen == open) return 0;
    m_pauseOpen = open;
    HostLog("menus: the pause page %s\n", open ? "opens" : "closes");
    if (open) {
        m_layer.push(&m_placeholder);
        if (m_pause) {
            // Opening and closing both go to sub-page 0, so the menu does not reopen on the page
            // it was left at.
            m_pause->showSubPage(0, 0);
            m_pause->show();
        }
    } else {
        m_layer.remove(&m_placeholder);
        if (m_pause) {
            m_pause->showSubPage(0, 0);
            m_pause->hide();
        }
    }
    return 1;
}

bool cIngamePageStack::hasOverlay(int slot) const {
    // A page whose layout failed to load would hold the pad with nothing on screen.
    const cIngameSubPage* page = overlay(slot);
    return page && page->getLoadState() != kLoadFailed;
}

cIngameSubPage* cIngamePageStack::overlay(int slot) const {
    return slot >= 0 && slot < kOverlaySlots ? m_overlays[slot].get() : nullptr;
}

cIngameSubPage* cIngamePageStack::getSelectedOverlay() const { return overlay(m_slot); }

int cIngamePageStack::selectOverlay(int slot) {
    if (slot == m_slot || !hasOverlay(slot)) return 0;
    // Closes the old overlay while m_slot still names it; after the change setOverlayOpen() would
    // act on the new page.
    setOverlayOpen(false);
    m_slot = slot;
    return 1;
}

int cIngamePageStack::setOverlayOpen(bool open) {
    cIngameSubPage* page = getSelectedOverlay();
    // A failed layout blocks opening but not closing.
    if (m_overlayOpen == open || !page || (open && !hasOverlay(m_slot))) return 0;
    m_overlayOpen = open;
    if (open) {
        m_layer.push(page);
        page->show();
    } else {
        HostLog("menus: overlay %d closes\n", m_slot);
        if (m_layer.contains(page)) {
            m_layer.remove(page);
            page->hide();
        }
    }
    return 1;
}

int cIngamePageStack::queryOverlay() {
    cIngameSubPage* page = getSelectedOverlay();
    return m_overlayOpen && page ? page->query() : 0;
}

// A null key clears the text; a long one is cut to fit the buffer.
void cIngamePageStack::setErrorText(const char* key) { std::snprintf(m_errorText, sizeof m_errorText, "%s", key ? key : ""); }

void cIngamePageStack::update(float seconds) {
    if (g_frameHook) g_frameHook();
    if (isAnyOpen()) {
        const cUiButtonState now = GetInputMenuHandler()->readButtons();
        cUiEventQueue events;
        // Events come from comparing this reading with the stored one, so g_buttons is replaced
        // only after the comparison.
        cUiPadInput::diffButtons(now, g_buttons, &events);
        g_buttons = now;
        while (events.hasEvents()) m_layer.handleEvent(events.pop());
        m_layer.update(seconds);
    }
    // Runs with pages open or not, as long as a notice is installed.
    if (auto notice = GetIngamePageServices().controllerNotice) notice(PadPresent != 0);
}

// Cancel wins over back when both bits are set, and move with change has one joint text. Select,
// back and move together give their three texts in that order, two spaces apart.
std::string cIngamePageStack::LegendText(std::int32_t bits) {
    std::string line;
    if (bits & kUiLegendSelect) line += LocText("LEGEND_SELECT", eLocGroupIngame) + "  ";
    if (bits & kUiLegendCancel)
        line += LocText("CANCEL_BUTTON", eLocGroupIngame);
    else if (bits & kUiLegendBack)
        line += LocText("LEGEND_BACK", eLocGroupIngame);
    if (bits & (kUiLegendCancel | kUiLegendBack)) line += "  ";
    const bool move = (bits & kUiLegendMove) != 0, change = (bits & kUiLegendChange) != 0;
    if (move && change)
        line += LocText("LEGEND_MOVE_CHANGE", eLocGroupIngame);
    else if (move)
        line += LocText("LEGEND_MOVE", eLocGroupIngame);
    else if (change)
        line += LocText("LEGEND_CHANGE", eLocGroupIngame);
    return line;
}

cWidget* cIngamePageStack::legendPage() {
    // With the controller pulled no page shows.
    if (!PadPresent) return nullptr;
    if (m_pauseOpen) {
        // A page pushed on top, such as the round settings, gives the legends before the page
        // beneath it.
        if (cWidget* top = m_layer.top()) return top;
        return m_pause ? m_pause->currentSubPage() : nullptr;
    }
    if (m_overlayOpen) {
        if (cWidget* top = m_layer.top()) return top;
        return getSelectedOverlay();
    }
    return nullptr;
}

void cIngamePageStack::drawLegends() {
    cUiDrawContext context;
    context.begin();
    std::int32_t bits = 0;
    // With no page the bits stay 0, so neither the layer nor the legends are drawn.
    if (cWidget* page = legendPage()) {
        m_layer.draw(&context);
        bits = page->legendFlags();
    }
    // The line is rebuilt when the bits change, which spares the text lookups on other frames.
    if (bits != m_legendBits) {
        m_legendBits = bits;
        m_legendLine = LegendText(bits);
        if (m_legends) m_legends->setLeftText(m_legendLine);
    }
    if (m_legendBits != 0 && m_legends) m_legends->draw(&context);
    context.end();
}
