#pragma once
// The menu sound player the toolkit's widgets call while a page has set it.
// Until the menu sounds are built it records what it was asked to play and
// whether its start and stop hooks ran.

#include <cstdint>

enum eUiSound : std::int32_t {
    kUiSoundMove = 1,
    kUiSoundSelect = 2,
    kUiSoundBack = 3,
};

class cUiSoundPlayer {
public:
    virtual ~cUiSoundPlayer() = default;
    virtual void start() { m_started = true; }
    virtual void stop() { m_started = false; }
    virtual void play(std::int32_t kind);
    // Once per front-end frame.
    virtual void frameHook() {}

    bool started() const { return m_started; }
    std::int32_t lastPlayed() const { return m_last; }
    int playCount() const { return m_count; }

    // The current player; null until a page sets it.
    static cUiSoundPlayer* current();
    static void setCurrent(cUiSoundPlayer* player);

private:
    bool m_started = false;
    std::int32_t m_last = 0;
    int m_count = 0;
};

// UI sound n: played only while a player is set.
void UiPlaySound(std::int32_t kind);
