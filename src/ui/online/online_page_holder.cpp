/*
 * Shows one current page at a time on a page layer of its own and runs the frames that feed it.
 * runLoop repeats frame until no page is current: a frame polls the link, reads the pad, passes
 * button events to the layer, updates it, mixes the audio and draws. Page actions reach the holder
 * through get and change the page from inside those calls, so m_current may be another page or
 * null after an event or update.
 */
#include "ui/online/online_page_holder.h"

#include <algorithm>

#include "audio/audio_layer.h"
#include "core/host_log.h"
#include "framework/framework_clock.h"
#include "input/controller_input.h"
#include "multiplayer/net_debug_console.h"
#include "multiplayer/net_game_session.h"
#include "platform/rw/rw_camera.h"
#include "platform/rw/rw_types.h"
#include "tnet/net_game.h"
#include "ui/exit_flags.h"
#include "ui/named_layout_page.h"
#include "ui/online/net_settings.h"
#include "ui/online/online_page.h"
#include "ui/online/online_page_registry.h"
#include "ui/ui_draw_context.h"
#include "ui/ui_front_end_services.h"
#include "ui/ui_pad_input.h"
#include "ui/ui_page_manager.h"
#include "ui/ui_sound_player.h"

namespace {

const RwRGBA kClearColour = {0, 0, 0, 0};

// File scope: the live holder, reached by every page action; the frame count and limit span nested frames.
cOnlinePageHolder* g_holder = nullptr;
int g_frames = 0;
int g_frameLimit = 0;

}  // namespace

// The difference is taken unsigned and then read as signed, so a counter that wraps still gives
// the true step: last 0xFFFFFFF6 and now 10 make 20 ms, 0.02 s. A read 50 ms behind gives -50 and
// clamps to 0.
float FrontEndFrameSeconds(std::uint32_t now, std::uint32_t last) {
    const auto elapsed = static_cast<std::int32_t>(now - last);
    return std::clamp(static_cast<float>(elapsed) / 1000.0f, 0.0f, cUiPageManager::kMaxFrameSeconds);
}

// The new layer replaces the shared proxy widget for the holder's lifetime and the destructor puts
// the old one back, so nested holders must end in reverse order. A page given here is pushed
// without the build and onEnter that showPage does.
cOnlinePageHolder::cOnlinePageHolder(cOnlinePage* page) : m_previousLayer(GetUiProxyWidget()) {
    g_holder = this;
    SetUiProxyWidget(&m_layer);
    cWidget::activate(&m_layer);
    if (page) {
        m_current = page;
        m_layer.push(page);
    }
    cUiPageManager::setCurrentPage(&m_layer);
}

cOnlinePageHolder::~cOnlinePageHolder() {
    while (m_layer.count() > 0) m_layer.remove(m_layer.top());
    if (cUiPageManager::getCurrentPage() == &m_layer) cUiPageManager::setCurrentPage(nullptr);
    cWidget::deactivate(&m_layer);
    SetUiProxyWidget(m_previousLayer);
    if (g_holder == this) g_holder = nullptr;
}

cOnlinePageHolder* cOnlinePageHolder::get() { return g_holder; }

void cOnlinePageHolder::handleInput(const sUiEvent& event) { m_layer.handleEvent(event); }

void cOnlinePageHolder::showPage(cOnlinePage* page) {
    if (m_current) {
        m_current->onLeave();
        m_layer.remove(m_current);
    }
    // Set before the build and onEnter, so currentPage already names the new page in both. A null
    // page ends runLoop after the frame in progress.
    m_current = page;
    if (!page) return;
    BuildPageNow(page);
    // The line a pad script waits on before it presses on the page.
    for (int id = 0; id < cOnlinePageRegistry::kPageIds; ++id) {
        if (cOnlinePageRegistry::getPage(id) == page) HostLog("front end: page %d %s\n", id, page->fileName().c_str());
    }
    page->onEnter();
    m_layer.push(page);
}

void cOnlinePageHolder::closePage() {
    if (!m_current) return;
    m_current->onLeave();
    m_layer.remove(m_current);
    m_current = nullptr;
}

void cOnlinePageHolder::update(float seconds) {
    if (m_current) m_layer.update(seconds);
}

void cOnlinePageHolder::setFrameLimit(int frames) { g_frameLimit = frames > 0 ? frames : 0; }
int cOnlinePageHolder::framesRun() { return g_frames; }
void cOnlinePageHolder::countNestedFrame() { ++g_frames; }

// The count is not reset between runs: with a limit of 100, a first run of 60 frames leaves 40 for
// the next.
bool cOnlinePageHolder::limitReached() const { return g_frameLimit > 0 && g_frames >= g_frameLimit; }

void cOnlinePageHolder::frame(RwCamera* camera, std::uint32_t now) {
    const UiFrontEndServices& services = GetUiFrontEndServices();
    if (cNetGame* game = GetNetGameSession().netGame()) game->pollNetworkLink(false);
    cNetDebugConsole::get().update();
    if (services.frameBegin) services.frameBegin();

    m_lastSeconds = FrontEndFrameSeconds(now, m_lastClock);
    m_lastClock = now;
    g_controllerInput.Update();
    // An event handled here can close the page, which is why update tests m_current again.
    if (m_current) readInput();
    // With the controller unplugged the shell's notice runs and the pages wait.
    const bool notice = services.controllerNotice && services.controllerNotice(PadPresent != 0);
    if (!notice && PadPresent) update(m_lastSeconds);
    // The menu sounds the frame started are mixed with it.
    const float frameTime = m_lastSeconds * 60.0f;
    AudioPreUpdate(frameTime);
    AudioUpdate(0, frameTime);
    AudioPostUpdate(frameTime);
    if (cUiSoundPlayer* sounds = cUiSoundPlayer::current()) sounds->frameHook();

    if (camera) {
        RwCameraClear(camera, &kClearColour, rwCAMERACLEARIMAGE | rwCAMERACLEARZ);
        RwCameraBeginUpdate(camera);
    }
    cUiDrawContext context;
    context.begin();
    m_layer.draw(&context);
    context.end();
    if (camera) {
        RwCameraEndUpdate(camera);
        RwCameraShowRaster(camera, nullptr, 1);
    }
    if (services.frameEnd) services.frameEnd();
    ++g_frames;
}

void cOnlinePageHolder::readInput() {
    if (!m_pad) return;
    const cUiButtonState buttons = m_pad->readButtons();
    cUiEventQueue events;
    cUiPadInput::diffButtons(buttons, cUiButtonState{m_previousButtons}, &events);
    // Stored before the events run, because a handler may start a nested frame that reads the pad
    // again; that read then compares with this one instead of the older mask.
    m_previousButtons = buttons.mask;
    while (events.hasEvents()) handleInput(events.pop());
}

// Leaves m_lastClock alone, so the next loop frame's time covers the whole blocking step, cut to
// kMaxFrameSeconds.
void cOnlinePageHolder::nestedFrame(bool input) {
    const UiFrontEndServices& services = GetUiFrontEndServices();
    if (services.frameBegin) services.frameBegin();
    g_controllerInput.Update();
    if (input) readInput();
    cUiPageManager::runFrame(m_camera, m_camera ? 1 : 0);
    if (services.frameEnd) services.frameEnd();
    ++g_frames;
}

void cOnlinePageHolder::runLoop(RwCamera* camera) {
    m_camera = camera;
    if (!m_pad) cUiPadInput::create(0, &m_pad);
    m_previousButtons = 0;
    PrepareFrontEnd();
    // Read after PrepareFrontEnd so that its time is not charged to the first frame.
    m_lastClock = ReadClock();
    while (m_current) {
        frame(camera, ReadClock());
        // A page closed during the frame already ends the loop, and the exit flag then stays as
        // that action left it.
        if (m_current && limitReached()) {
            // As the log-on page's Back: the program returns to the boot program.
            HostLog("front end: %d frames run, leaving as Back does\n", g_frames);
            ExitToBootProgram = 1;
            closePage();
        }
    }
    delete m_pad;
    m_pad = nullptr;
    cOnlinePageRegistry::destroyPages();
    SelectLevelFromSettings();
}
