#pragma once
// What AI characters hear, as sound aliases report it.
// (Placeholder: no listeners exist yet. The last report is kept so that
// the reporting side can be checked.)

#include "platform/rw/rw_v3d.h"

class GameEntity;

namespace AUDIO {
struct Voice;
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

    // A noise heard at once by every listener within range.
    static void MakeNoise(GameEntity* source, const RwV3d* position, int kind, float range);
    // A noise that lasts while the voice plays.
    static void AddLongSound(GameEntity* source, AUDIO::Voice* voice, int kind, float range);

    static Report sm_lastNoise;
    static Report sm_lastLongSound;
};
