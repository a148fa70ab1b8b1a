/*
 * Rolls the player's view and shifts its position sideways while a lean input is held, and
 * searches entity list 0 for the nearest target in a cone. LeanWithView runs per frame and keeps
 * its state in the player's m_lean: saved input flags, the sideways step made, and the spring's
 * angle and velocity. The position jumps in one step, while the roll follows on the spring.
 * FindNearestInCone shares none of that state and leaves the cone rule to InTargetCone.
 */
#include "singleplayer/player/player_lean.h"

#include "actors/player/player_entity.h"
#include "input/controller_input.h"
#include "levelobjects/spawning/player_trigger.h"
#include "platform/rw/rw_frame.h"
#include "singleplayer/player/player_rules.h"
#include "world/entity/entity_list.h"

#include <cmath>

namespace SinglePlayer {

namespace {

// Moves the view position along its right axis by up to `step`, each try
// half the last while the head would meet the world; the step made (0 when
// every try was blocked).
float StepSideways(PlayerEntity* p, float step) {
    // The returned step is signed and may be shorter than asked. For -3.75 the tries are -3.75,
    // -1.875 and -0.9375; callers must add up the returned value, not the one they passed.
    RwFrame* frame = p->GetRootFrame();
    if (!frame || step == 0.0f) return 0.0f;
    RwMatrix* m = RwFrameGetMatrix(frame);
    const RwV3d right = m->right;
    for (int i = 0; i < kLeanTries; ++i, step *= 0.5f) {
        const RwV3d to{m->pos.x + right.x * step, m->pos.y + right.y * step, m->pos.z + right.z * step};
        if (p->IsSpaceBlocked(to, kLeanHeadRadius)) continue;
        m->pos = to;
        RwFrameUpdateObjects(frame);
        return step;
    }
    return 0.0f;
}

// Back to where the lean took the position from.
void StepBack(PlayerEntity* p) {
    PlayerEntity::LeanState& l = p->m_lean;
    if (l.offset == 0.0f) return;
    const float back = l.step == 0.0f ? 0.0f : StepSideways(p, -l.step);
    // A partial way back keeps what is left to go.
    l.step += back;
    // Cleared even after a partial way back, so a new lean can start. What is left stays in
    // l.step, and the next lean adds its own step to it.
    l.offset = 0.0f;
}

void LeanOff(PlayerEntity* p) {
    PlayerEntity::LeanState& l = p->m_lean;
    if (l.active) {
        for (int i = 0; i < 2; ++i) g_controllerInput.SetInputFlags(p->m_padPort, kLeanInputs[i], l.savedInputFlags[i]);
        l.active = 0;
    }
    StepBack(p);
}

}  // namespace

void LeanWithView(PlayerEntity* p, float dt) {
    if (!p) return;
    PlayerEntity::LeanState& l = p->m_lean;
    const PlayerTrigger* t = p->Trigger();
    const bool on = p->m_state <= PlayerEntity::eLanding && !p->IsZoomed() && p->ReadInput(kLeanHoldInput) > 0.0f;
    float target = 0.0f;
    if (!on) {
        LeanOff(p);
    } else {
        // The flags are saved only on the first frame of a hold. The loop below writes 0 to them
        // each frame, so a later save would store zeros and LeanOff would restore those.
        if (!l.active) {
            const ControllerPort& port = g_controllerInput.Port(p->m_padPort);
            for (int i = 0; i < 2; ++i) l.savedInputFlags[i] = port.inputs[kLeanInputs[i]].flags;
            l.active = 1;
        }
        for (int input : kLeanInputs) g_controllerInput.SetInputFlags(p->m_padPort, input, 0);
        target = LeanTarget(p->m_state, p->ReadInput(kLeanInputs[0]) > 0.0f, p->ReadInput(kLeanInputs[1]) > 0.0f,
                            kLeanAngle);
        // A non-zero offset marks a step already made, so one lean moves the position once. When
        // every try was blocked, offset stays 0 and the next frame tries again, while the roll
        // goes on regardless.
        if (target != 0.0f && l.offset == 0.0f) {
            // Leaning left (29) steps the view to its left.
            const float made = StepSideways(p, -0.25f * target);
            l.step += made;
            if (made != 0.0f) l.offset = target;
        } else if (target == 0.0f) {
            StepBack(p);
        }
    }
    // The spring also runs when the lean is off, with target 0, so the view rolls upright
    // gradually. The constants stand in when the player has no trigger.
    const float k = t ? t->m_lookSpring2K : 0.155f;
    const float damping = t ? t->m_lookSpring2Damping : 0.43f;
    SpringStepTimed(&l.angle, &l.velocity, target, k, damping, 1000.0f, dt);
}

GameEntity* FindNearestInCone(PlayerEntity* p, float radius) {
    const RwV3d* at = p ? p->GetPosition() : nullptr;
    RwFrame* frame = p ? p->GetRootFrame() : nullptr;
    if (!at || !frame || !(radius > 0.0f)) return nullptr;
    const RwV3d from{at->x, at->y - 0.5f * p->m_halfHeight, at->z};
    const RwV3d forward = RwFrameGetLTM(frame)->at;
    // Dividing by this length and the distance makes the dot a cosine, so the frame's forward axis
    // need not be of unit length. Zero lengths are refused before they reach the division.
    const float forwardLength = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    if (!(forwardLength > 0.0f)) return nullptr;
    GameEntity* best = nullptr;
    float bestDistance = radius;
    for (GameEntity* e = GetEntityList(0).head; e; e = e->m_next) {
        const RwV3d* q = e->GetPosition();
        if (!q || e == p) continue;
        const RwV3d d{q->x - from.x, q->y - from.y, q->z - from.z};
        const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        if (!(distance > 0.0f)) continue;
        const float dot = (d.x * forward.x + d.y * forward.y + d.z * forward.z) / (distance * forwardLength);
        if (!InTargetCone(dot, distance, radius, e->GetHealthFraction())) continue;
        // The strict comparison keeps the earlier entity in list order when two are equally far.
        if (!best || distance < bestDistance) {
            best = e;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace SinglePlayer
