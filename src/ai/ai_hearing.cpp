#include "ai/ai_hearing.h"

namespace {
FixedPool g_freeHearingParams;
FixedPool g_freeLongSound;
}  // namespace

AIHearing::Report AIHearing::sm_lastNoise;
AIHearing::Report AIHearing::sm_lastLongSound;

void AIHearing::Start() {
    g_freeHearingParams.Create(25, 12, "m_freeHearingParams", 16, false);
    g_freeLongSound.Create(10, 36, "m_freeLongSound", 16, false);
}

void AIHearing::Restart() {}

void AIHearing::Shutdown() {
    g_freeHearingParams.Destroy(false);
    g_freeLongSound.Destroy(false);
}

const FixedPool& AIHearing::HearingParamsPool() { return g_freeHearingParams; }
const FixedPool& AIHearing::LongSoundPool() { return g_freeLongSound; }

void AIHearing::MakeNoise(GameEntity* source, const RwV3d* position, int kind, float range) {
    sm_lastNoise = Report{sm_lastNoise.count + 1, source, position, nullptr, kind, range};
}

void AIHearing::AddLongSound(GameEntity* source, AUDIO::Voice* voice, int kind, float range) {
    sm_lastLongSound = Report{sm_lastLongSound.count + 1, source, nullptr, voice, kind, range};
}
