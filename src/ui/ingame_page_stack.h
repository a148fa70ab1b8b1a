#pragma once
// The in-game page stack of a multiplayer level: its pause page and overlay
// pages. Only what controller input and the HUD ask of it exists so far; a
// stack is current from its construction to its destruction.

class cIngamePageStack {
public:
    cIngamePageStack();
    ~cIngamePageStack();
    cIngamePageStack(const cIngamePageStack&) = delete;
    cIngamePageStack& operator=(const cIngamePageStack&) = delete;

    // The current stack, or null outside a multiplayer level.
    static cIngamePageStack* get();

    void setPauseOpen(bool open);
    int isPauseOpen() const;
    bool isOverlayOpen() const;
    // Any page of the stack open (the console and HUD freeze then).
    bool isAnyOpen() const { return m_pauseOpen || m_overlayOpen; }
    // Stands for the overlay pages opening and closing.
    void setOverlayOpen(bool open);
    // The pages' frame (seconds) and their button legends: no pages yet.
    void update(float seconds) { m_seconds += seconds; }
    void drawLegends() {}
    float secondsUpdated() const { return m_seconds; }

private:
    bool m_pauseOpen = false;
    bool m_overlayOpen = false;
    float m_seconds = 0.0f;
};
