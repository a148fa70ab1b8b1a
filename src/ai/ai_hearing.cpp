#include "ai/ai_hearing.h"

namespace {
FixedPool g_freeHearingParams;
FixedPool g_freeLongSound;
}  // namespace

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
