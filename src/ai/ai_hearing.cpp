#include "ai/ai_hearing.h"

AIHearing::Report AIHearing::sm_lastNoise;
AIHearing::Report AIHearing::sm_lastLongSound;

void AIHearing::MakeNoise(GameEntity* source, const RwV3d* position, int kind, float range) {
    sm_lastNoise = Report{sm_lastNoise.count + 1, source, position, nullptr, kind, range};
}

void AIHearing::AddLongSound(GameEntity* source, AUDIO::Voice* voice, int kind, float range) {
    sm_lastLongSound = Report{sm_lastLongSound.count + 1, source, nullptr, voice, kind, range};
}
