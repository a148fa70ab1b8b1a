#pragma once
// The layout pages of a multiplayer level: the pause page, the legend strip
// drawn under the open page and ten overlay pages the game puts over the
// view (scoreboards, the end-of-round and end-of-game boards, the kicked,
// quit and disconnect boards, weapon and team selection, the error screen
// and the cancel warning). The HUD makes it, updates it and draws its
// legends each frame; the load sequence rebuilds the overlays; the pause
// handling opens and closes the pause page; the session opens overlays.
// A stack is current from its construction to its destruction.

#include <cstdint>
#include <memory>
#include <string>

#include "ui/ingame/ingame_page_maker.h"
#include "ui/null_widget.h"
#include "ui/ui_pad_input.h"
#include "ui/ui_proxy_widget.h"

class cIngameSubPage;
class cLegendsPage;

class cIngamePageStack {
public:
    // The pages come from the installed page maker; without one the stack
    // has no pages (the flags still work).
    cIngamePageStack();
    explicit cIngamePageStack(cIngamePageMaker* maker);
    ~cIngamePageStack();
    cIngamePageStack(const cIngamePageStack&) = delete;
    cIngamePageStack& operator=(const cIngamePageStack&) = delete;

    // The current stack, or null outside a multiplayer level.
    static cIngamePageStack* get();
    // What every update runs first (mpgame: a network error kept while a
    // level loaded is shown; none: nothing).
    static void setFrameHook(void (*hook)());

    // At a level load, while no overlay is open: the pause page entered
    // again and the ten overlays made anew for the level's game type and
    // this console's role, each built and entered.
    void refreshPages();

    int isPauseOpen() const { return m_pauseOpen ? 1 : 0; }
    bool isOverlayOpen() const { return m_overlayOpen; }
    // Any page of the stack open (the console and HUD freeze then).
    bool isAnyOpen() const { return m_pauseOpen || m_overlayOpen; }
    // 0 when the flag has that value already.
    int setPauseOpen(bool open);
    // 0 when the slot is selected already or holds no page; an open
    // overlay closes first.
    int selectOverlay(int slot);
    // 0 when the flag has that value already or the selected slot holds no
    // page.
    int setOverlayOpen(bool open);
    // The slot holds a page that did not fail to load.
    bool hasOverlay(int slot) const;
    // -1 before the first selection.
    int selectedOverlay() const { return m_slot; }
    cIngameSubPage* getSelectedOverlay() const;
    cIngameSubPage* overlay(int slot) const;
    // 0 with no overlay open, else the open overlay's answer.
    int queryOverlay();

    // The error screen's text key for slot 8.
    void setErrorText(const char* key);
    const char* errorText() const { return m_errorText; }

    // Per frame from the HUD, dt in seconds: a kept error shown, the pad's
    // events to the open pages, the pages updated, the controller notice.
    void update(float seconds);
    // Per frame from the HUD render: the open pages and their legend line.
    void drawLegends();

    cIngameSubPage* pausePage() const { return m_pause.get(); }
    cLegendsPage* legendsPage() const { return m_legends.get(); }
    cUiProxyWidget& layer() { return m_layer; }
    const cNullWidget& placeholder() const { return m_placeholder; }
    // The legend bits shown now and their line.
    std::int32_t legendBits() const { return m_legendBits; }
    const std::string& legendLine() const { return m_legendLine; }

    // The legend line of a page's bits.
    static std::string LegendText(std::int32_t bits);

private:
    void destroyOverlays();
    void createOverlayPages();
    cWidget* legendPage();

    cIngamePageMaker* m_maker;
    cUiProxyWidget m_layer;
    cUiProxyWidget* m_previousLayer;
    cNullWidget m_placeholder;
    std::unique_ptr<cIngameSubPage> m_pause;
    std::unique_ptr<cLegendsPage> m_legends;
    std::unique_ptr<cIngameSubPage> m_overlays[kOverlaySlots];
    bool m_pauseOpen = false;
    bool m_overlayOpen = false;
    int m_slot = -1;
    std::int32_t m_legendBits = 0;
    std::string m_legendLine;
    char m_errorText[256] = {};
};

// The pad input the in-game pages read (port 0), made on first use.
cUiPadInput* GetInputMenuHandler();
void FreeInputMenuHandler();
