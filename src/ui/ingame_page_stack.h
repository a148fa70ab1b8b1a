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
    // What every update runs after the clock (mpgame: a network error kept
    // while a level loaded is shown; none: nothing).
    static void setFrameHook(void (*hook)());

    void setPauseOpen(bool open);
    int isPauseOpen() const;
    bool isOverlayOpen() const;
    // Any page of the stack open (the console and HUD freeze then).
    bool isAnyOpen() const { return m_pauseOpen || m_overlayOpen; }
    // Stands for the overlay pages opening and closing.
    void setOverlayOpen(bool open);
    // The overlay slot (0..9) the next open shows; the error screen's text
    // key for slot 8. Kept only, until the in-game pages show them (see the
    // stand-ins in src/game/waiting_hooks.md).
    void selectOverlay(int slot) { m_slot = slot; }
    int selectedOverlay() const { return m_slot; }
    void setErrorText(const char* key);
    const char* errorText() const { return m_errorText; }
    // The pages' frame (seconds): shows an error kept while a level loaded.
    void update(float seconds);
    void drawLegends() {}
    float secondsUpdated() const { return m_seconds; }

private:
    bool m_pauseOpen = false;
    bool m_overlayOpen = false;
    float m_seconds = 0.0f;
    int m_slot = -1;
    char m_errorText[256] = {};
};
