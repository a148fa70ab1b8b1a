#pragma once
// What AI characters hear, as sound aliases report it.
// (The hearing itself comes later. The module hooks hold the pools, the
// listeners are kept, and the last report is kept so that the reporting
// side can be checked.)

#include "core/fixed_pool.h"
#include "platform/rw/rw_v3d.h"

class GameEntity;

struct RwaVirtualVoice;
namespace AUDIO {
using Voice = ::RwaVirtualVoice;
}

class AIHearing {
public:
    struct Report {
        int count = 0;
        GameEntity* source = nullptr;
        const RwV3d* position = nullptr;
        AUDIO::Voice* voice = nullptr;  // lasting sounds only
        int kind = 0;                   // 1 or 2
        float range = 0.0f;
    };

    // Start-list hook: the pools m_freeHearingParams (25 x 12) and m_freeLongSound (10 x 36).
    static void Start();
    // Restart-list hook: frees the listeners and long sounds.
    static void Restart();
    static void Shutdown();
    static const FixedPool& HearingParamsPool();
    static const FixedPool& LongSoundPool();

    // Listeners (a soldier joins when its AI becomes active), newest first.
    static void AddListener(GameEntity* entity);
    // The first record of the entity.
    static void RemoveListener(GameEntity* entity);
    static int ListenerCount();
    // What listeners hear comes later: the tick serves nothing yet.
    static void Tick(float frameTime);

    // A noise heard at once by every listener within range.
    static void MakeNoise(GameEntity* source, const RwV3d* position, int kind, float range);
    // A noise that lasts while the voice plays.
    static void AddLongSound(GameEntity* source, AUDIO::Voice* voice, int kind, float range);
    // The voice stops or goes away: the long sounds tied to it end.
    static void RemoveLongSoundsOf(const AUDIO::Voice* voice);

    static Report sm_lastNoise;
    static Report sm_lastLongSound;
};
