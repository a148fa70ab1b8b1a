#pragma once
// What AI characters hear. A noise is made at a position with a kind (bits
// of who or what made it), a class and a radius, once or as a long sound
// that is heard every frame while its voice plays or its duration lasts.
// An idle listener whose kind mask and side rules take the noise, and that
// is near enough, gets "AIAction_HearSound" with the noise's details. A
// long sound that marks its listeners uses up their frame: they hear
// nothing else in it. Listeners and long sounds come from fixed pools (25
// and 10); nothing is heard while the game is paused.

#include "core/fixed_pool.h"
#include "platform/rw/rw_v3d.h"

class GameEntity;

struct RwaVirtualVoice;
namespace AUDIO {
using Voice = ::RwaVirtualVoice;
}

// What hearing asks of the sound layer, which lies beside the AI:
// installed by the game. Without them no voice counts as playing.
struct AIHearingServices {
    bool (*isVoicePlaying)(const AUDIO::Voice* voice) = nullptr;
    // Where a playing voice is now; false when it has no place.
    bool (*voicePosition)(const AUDIO::Voice* voice, RwV3d* out) = nullptr;
};
void SetAIHearingServices(const AIHearingServices& services);
const AIHearingServices& GetAIHearingServices();

class AIHearing {
public:
    static constexpr int kListeners = 25;
    static constexpr int kLongSounds = 10;

    // Module hooks: the pools m_freeHearingParams and m_freeLongSound.
    static void Start();
    // Every long sound ends; the listeners stay (their entities leave).
    static void Restart();
    static void Shutdown();
    static const FixedPool& HearingParamsPool();
    static const FixedPool& LongSoundPool();

    // A soldier joins when its AI becomes active, newest first; with all
    // 25 records in use it is refused with a log line.
    static void AddListener(GameEntity* entity);
    // The first record of the entity.
    static void RemoveListener(GameEntity* entity);
    static int ListenerCount();
    static int LongSoundCount();

    // A noise heard once now, or with isLong a long sound without voice.
    // Nothing while the game is paused; a null position is the source's.
    static void MakeNoise(GameEntity* source, int kind, const RwV3d* position, int noiseClass, int isLong,
                          float radius, float duration);
    // Heard by every listener now, then kept (when a record is free): for
    // duration frames when it is above 0, else while the voice plays and
    // at least one tick. Kind 0 becomes 1 for the player's sounds and 2
    // for a soldier's. Without a position it is where its source or its
    // playing voice is; until one is known nobody hears it.
    static void AddLongSound(GameEntity* source, int kind, AUDIO::Voice* voice, const RwV3d* position,
                             int noiseClass, int mark, float radius, float duration);
    // The voice stops or goes away: the first long sound that follows it
    // ends.
    static void RemoveLongSoundsOf(const AUDIO::Voice* voice);
    // The per-frame service: marked sounds first, then expiry, then the
    // unmarked ones.
    static void Tick(float frameTime);

    // Whether the listener's AI takes a noise of that kind and class from
    // the source (or none).
    static int CanHear(GameEntity* listener, GameEntity* source, int kind, int noiseClass);
};
