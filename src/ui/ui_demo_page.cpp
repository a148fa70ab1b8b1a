/*
 * Runs one demonstration page for a limited number of frames, reading the pad itself and logging
 * focus moves, sounds and selections. The page binds its callbacks and status text by name before
 * it is built. The runner then installs its own layer, page and clock as the shared ones, loops
 * until Play is chosen or the frames run out, and puts the former layer and page back.
 */
#include "ui/ui_demo_page.h"

#include <cstdint>

#include "core/host_log.h"
#include "input/controller_input.h"
#include "ui/named_layout_page.h"
#include "ui/ui_front_end_services.h"
#include "ui/ui_event_queue.h"
#include "ui/ui_pad_input.h"
#include "ui/ui_page_manager.h"
#include "ui/ui_proxy_widget.h"
#include "ui/ui_sound_player.h"
#include "ui/ui_text_source.h"

namespace {

// File scope: read through the page manager's clock reader, a plain function.
// The demo's frames keep their own clock, so two runs draw alike.
std::uint32_t g_demoMs = 0;
std::uint32_t DemoClock() { return g_demoMs; }

class cUiDemoPage : public cNamedLayoutPage {
public:
    cUiDemoPage()
        : cNamedLayoutPage("DEMO.layout", nullptr),
          m_play(this, &cUiDemoPage::play),
          m_options(this, &cUiDemoPage::options) {
        bind("Play", &m_play);
        bind("Options", &m_options);
        bind("Status", &m_status);
    }

    void updateSelf(float seconds) override {
        cNamedLayoutPage::updateSelf(seconds);
        m_status.setText(AnimateDots("Waiting", seconds));
        // Logged on a change only; a focus that is no child of the page shows as -1.
        if (getFocused() != m_lastFocus) {
            m_lastFocus = getFocused();
            HostLog("ui demo: the focus moves to widget %d\n", childIndex(m_lastFocus));
        }
    }
    bool selected() const { return m_selected; }

private:
    int play() {
        HostLog("ui demo: Play selected\n");
        m_selected = true;
        return 1;
    }
    int options() {
        HostLog("ui demo: Options selected\n");
        return 1;
    }
    int childIndex(const cWidget* widget) const {
        for (std::size_t i = 0; i < children().size(); ++i)
            if (children()[i] == widget) return static_cast<int>(i);
        return -1;
    }

    cUiCallback1<cUiDemoPage> m_play;
    cUiCallback1<cUiDemoPage> m_options;
    cUiTextSource m_status;
    const cWidget* m_lastFocus = nullptr;
    bool m_selected = false;
};

}  // namespace

int UiDemoPageRun(RwCamera* camera, int frames) {
    cUiDemoPage page;
    BuildPageNow(&page);
    // Checked before the layer, current page or clock is replaced, so this return has nothing to
    // put back.
    if (page.getLoadState() != kLoadBuilt) {
        HostLog("ui demo: DEMO.layout did not build\n");
        return kUiDemoPageFailed;
    }
    cUiProxyWidget layer;
    cUiProxyWidget* previousLayer = GetUiProxyWidget();
    cWidget* previousPage = cUiPageManager::getCurrentPage();
    SetUiProxyWidget(&layer);
    cWidget::activate(&layer);
    layer.push(&page);
    page.show();
    g_demoMs = 0;
    cUiPageManager::setClockReader(&DemoClock);
    cUiPageManager::setCurrentPage(&layer);

    cUiPadInput* pad = nullptr;
    cUiPadInput::create(0, &pad);
    // Read once before the loop, so a button already held on entry is no change in the first
    // frame.
    cUiButtonState previous = pad->readButtons();
    const UiFrontEndServices& services = GetUiFrontEndServices();
    int frame = 0;
    for (; frame < frames && !page.selected(); ++frame) {
        if (services.frameBegin) services.frameBegin();
        g_controllerInput.Update();
        const cUiButtonState now = pad->readButtons();
        cUiEventQueue events;
        cUiPadInput::diffButtons(now, previous, &events);
        previous = now;
        const cUiSoundPlayer* sounds = cUiSoundPlayer::current();
        // The count taken before the events are handled shows whether they started a sound.
        const int played = sounds ? sounds->playCount() : 0;
        while (events.hasEvents()) layer.handleEvent(events.pop());
        if (sounds && sounds->playCount() != played) HostLog("ui demo: menu sound %d\n", sounds->lastPlayed());
        // Worked out from the frame number so that rounding does not pile up: 16, 33, 50, and
        // exactly 1000 after 60 frames.
        g_demoMs = static_cast<std::uint32_t>((frame + 1) * 1000 / 60);
        cUiPageManager::runFrame(camera, 1);
        if (services.frameEnd) services.frameEnd();
    }
    HostLog("ui demo: %d frames of DEMO.layout\n", frame);
    delete pad;

    cUiPageManager::setCurrentPage(previousPage);
    cUiPageManager::setClockReader(nullptr);
    page.hide();
    layer.remove(&page);
    cWidget::deactivate(&layer);
    // Must come before this function ends: layer is destroyed before page, and the page's
    // destructor asks GetUiProxyWidget() for the layer it may have to leave.
    SetUiProxyWidget(previousLayer);
    return page.selected() ? kUiDemoPageSelected : kUiDemoPageTimedOut;
}
