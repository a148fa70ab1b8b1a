#pragma once
// What shows the online front end's pages one at a time and runs its frame
// loop: pages move to each other only through showPage and end the front
// end through closePage.

#include <cstdint>

#include "ui/ui_proxy_widget.h"

class cOnlinePage;
class cUiPadInput;
struct RwCamera;
struct sUiEvent;

class cOnlinePageHolder {
public:
    explicit cOnlinePageHolder(cOnlinePage* page);
    virtual ~cOnlinePageHolder();
    cOnlinePageHolder(const cOnlinePageHolder&) = delete;
    cOnlinePageHolder& operator=(const cOnlinePageHolder&) = delete;

    virtual void handleInput(const sUiEvent& event);

    static cOnlinePageHolder* get();

    // Showing the current page leaves, enters and pushes it again.
    void showPage(cOnlinePage* page);
    // The loop ends after the frame in progress.
    void closePage();
    void update(float seconds);
    cOnlinePage* currentPage() const { return m_current; }
    cUiProxyWidget& layer() { return m_layer; }

    // Frames until no page is current, or until the frame limit (0 none):
    // the limit ends the front end as the log-on page's Back does.
    void runLoop(RwCamera* camera);
    static void setFrameLimit(int frames);
    // Frames of the loop and of the blocking steps' nested frames.
    static int framesRun();
    static void countNestedFrame();
    // One frame drawn from inside a blocking step (log-on, join): the
    // program's frame around it, the pad's events when input is set, the
    // page layer updated and drawn.
    void nestedFrame(bool input);
    // The clamped frame time of the last loop frame.
    float lastFrameSeconds() const { return m_lastSeconds; }

private:
    void frame(RwCamera* camera, std::uint32_t now);
    void readInput();
    bool limitReached() const;

    cUiProxyWidget m_layer;
    cUiProxyWidget* m_previousLayer;
    cOnlinePage* m_current = nullptr;
    cUiPadInput* m_pad = nullptr;
    RwCamera* m_camera = nullptr;
    std::uint32_t m_lastClock = 0;
    std::uint32_t m_previousButtons = 0;
    float m_lastSeconds = 0.0f;
};

// dt of two millisecond clock reads: 0..1 s, so a clock read backwards is
// no jump of days.
float FrontEndFrameSeconds(std::uint32_t now, std::uint32_t last);
