#pragma once
// The menu sound player the toolkit's widgets call while one is set: kinds
// 0 to 3 play the four menu sound aliases of the global sound settings. In
// the front end (its sounds loaded) they play at a fixed place before the
// listener at the origin; in a level at the local player, and not before
// he exists. It also keeps what it was last asked to play (the demo page
// logs it).

#include "audio/voice_manager.h"

#include <cstdint>

enum eUiSound : std::int32_t {
    kUiSoundFocus = 0,
    kUiSoundMove = 1,
    kUiSoundSelect = 2,
    kUiSoundBack = 3,
};

class cUiSoundPlayer {
public:
    cUiSoundPlayer() = default;
    virtual ~cUiSoundPlayer();
    cUiSoundPlayer(const cUiSoundPlayer&) = delete;
    cUiSoundPlayer& operator=(const cUiSoundPlayer&) = delete;

    // Once per front-end frame.
    virtual void frameHook() {}
    virtual void play(std::int32_t kind);
    virtual void start() { m_started = true; }
    virtual void stop() { m_started = false; }

    bool started() const { return m_started; }
    std::int32_t lastPlayed() const { return m_last; }
    int playCount() const { return m_count; }
    // Sounds that reached a voice.
    int voicesStarted() const { return m_voices; }

    // The current player; null until a page sets it.
    static cUiSoundPlayer* current();
    static void setCurrent(cUiSoundPlayer* player);
    // While the front end's menu sounds are loaded they play before the
    // listener; else at the local player.
    static bool frontEndSoundsLoaded();
    static void setFrontEndSoundsLoaded(bool loaded);

    // The global settings' alias attribute of a kind, -1 for another.
    static int aliasAttributeOf(std::int32_t kind);

private:
    AUDIO::VoiceManager m_voiceManager;
    bool m_started = false;
    std::int32_t m_last = 0;
    int m_count = 0;
    int m_voices = 0;
};

// UI sound n: played only while a player is set.
void UiPlaySound(std::int32_t kind);
