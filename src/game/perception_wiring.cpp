/*
 * Fills the hearing, vision and line-of-fire service tables with functions that read voices and
 * soldiers. The tables start from their defaults, so installing them replaces earlier entries.
 */
#include "game/perception_wiring.h"

#include "actors/soldiers/soldier_entity.h"
#include "ai/perception/ai_hearing.h"
#include "ai/perception/ai_line_of_fire.h"
#include "ai/perception/ai_vision.h"
#include "audio/voice_manager.h"
#include "platform/rwa/rwa_voice.h"

void InstallPerceptionWiring() {
    AIHearingServices hearing;
    hearing.isVoicePlaying = [](const AUDIO::Voice* voice) { return IsVoicePlaying(voice); };
    // The voice must not be null; its position is copied out, so later movement needs another
    // call.
    hearing.voicePosition = [](const AUDIO::Voice* voice, RwV3d* out) {
        *out = RwV3d{voice->position[0], voice->position[1], voice->position[2]};
        return true;
    };
    SetAIHearingServices(hearing);

    AIVisionServices vision;
    // A soldier is asked through its own form of GetTargetPoint, which takes one more argument;
    // other entities use the general one.
    vision.coverTargetPoint = [](GameEntity* e, GameEntity* aimer, RwV3d* out) {
        if (SoldierEntity* s = e->AsSoldierEntity()) return s->GetTargetPoint(out, aimer, 1);
        return e->GetTargetPoint(out, aimer);
    };
    SetAIVisionServices(vision);

    AILineOfFireServices fire;
    fire.shootingPathTest = [](GameEntity* shooter, const RwV3d* aim, GameEntity* target, int twoRays, int* outFlag,
                               float* outDistance, int posture) {
        SoldierEntity* s = shooter->AsSoldierEntity();
        // Only soldiers have this test, so another shooter gets 0 and the two outputs stay
        // unwritten.
        return s ? s->CheckPostureTransition(aim, target, twoRays, outFlag, outDistance, posture) : 0;
    };
    fire.grenadeCount = [](GameEntity* e) {
        SoldierEntity* s = e->AsSoldierEntity();
        return s ? s->m_hasGrenades : 0;
    };
    SetAILineOfFireServices(fire);
}
